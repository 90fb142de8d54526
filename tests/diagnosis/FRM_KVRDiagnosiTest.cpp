// The diagnosis page with the real main window, offscreen: the INI's
// condition pictures, the live conditions, injector rows following the
// cylinder count, an injector click kept until the queue is free, exactly
// one error clear after a verdict of procedures 4 to 6, the six buttons held
// while the wizard runs, and the language change.
#include "BancoDiagnosi.h"

#include <QDir>

#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/PictureBox.h"
#include "shell/RegistroLingua.h"

using namespace diagtest;

namespace {

using FRM_KVRDiagnosiTest = BancoDiagnosi;

// Two picture boxes count as showing the same condition when their tooltips are equal, so an
// expected picture is named by its PicRef index instead of by comparing images. The default -1 is
// for a control addressed without an index, such as PicChiaveReal.
QString suggerimento(const diagnosis::FRM_KVRDiagnosi* p, const char* nome, int i = -1) {
  return p->get<gui::PictureBox>(nome, i)->toolTip();
}

TEST_F(FRM_KVRDiagnosiTest, ConditionPicturesComeFromTheIniAndTheLiveStateFromTheImage) {
  const diagnosis::DatiDiagnosi& d = diagnosis::Diagnosi;
  for (int j = 0; j < 14; ++j) {
    SCOPED_TRACE(j);
    const int32_t chiave = d.Immagini[static_cast<size_t>(j)][0];
    ASSERT_GE(chiave, 0) << "the shipped INI names every row";
    EXPECT_EQ(suggerimento(pagina, "PicChiave", j), suggerimento(pagina, "PicRef", chiave));
  }
  EXPECT_GT(d.SogliaPressioneGasMax, 0);
  EXPECT_FALSE(d.TabellaPressione.empty());

  struct Caso {
    int32_t b37, rpm, gas;
    int chiave, motore, carburante;
  };
  // The fourth case shows the precedence: with the key off, 900 rpm still gives the running
  // picture 3, but the fuel picture is 4 although the gas value is 3. Fuel 5 or 6 appears only in
  // the cases with the key on.
  for (const Caso& c : {Caso{0, 0, 0, 0, 2, 4}, Caso{1, 0, 0, 1, 2, 5}, Caso{1, 900, 3, 1, 3, 6}, Caso{0, 900, 3, 0, 3, 4}}) {
    valore(1, 37, c.b37);
    valore(1, 32, c.rpm);
    valore(2, 1, c.gas);
    pagina->AggiornaRealTime();
    EXPECT_EQ(suggerimento(pagina, "PicChiaveReal"), suggerimento(pagina, "PicRef", c.chiave));
    EXPECT_EQ(suggerimento(pagina, "PicMotoreReal"), suggerimento(pagina, "PicRef", c.motore));
    EXPECT_EQ(suggerimento(pagina, "PicCarburanteReal"), suggerimento(pagina, "PicRef", c.carburante));
  }
}

TEST_F(FRM_KVRDiagnosiTest, InjectorRowsFollowTheCylinderCountAndAClickWaitsForTheQueue) {
  for (int cilindri : {4, 6, 8}) {
    valore(3, 1, cilindri);
    pagina->AggiornaIniettorame();
    // Rows 6 to 13 are the injector rows, so with 4 cylinders buttons 6 to 9 are enabled and 10 to
    // 13 are not.
    for (int j = 6; j < 14; ++j)
      EXPECT_EQ(pagina->get<gui::KqButton>("cmd_diagexec", j)->isEnabled(), j - 6 < cilindri) << cilindri << " " << j;
  }
  valore(3, 1, 4);
  // The injector number counts from zero here: number n is on row 6 + n and its state is value 16
  // - n of block 3. Injector 1 is therefore row 7 and value 15, and injector 2 is row 8 and value
  // 14.
  valore(3, 16 - 1, 1);  // injector 1 in state 1: petrol, a click asks for state 0
  valore(3, 16 - 2, 3);
  pagina->AggiornaIniettorame();
  EXPECT_EQ(suggerimento(pagina, "PicEsito", 7), suggerimento(pagina, "PicRef", 5));
  EXPECT_EQ(suggerimento(pagina, "PicEsito", 8), suggerimento(pagina, "PicRef", 6));
  // A pending operation 2 keeps the queue busy, so both clicks must be held by the page. The
  // refresh that follows must neither overwrite the 2 nor drop the click; only the refresh made
  // with the queue at 0 turns it into operation 13.
  ModMain::OperazioneRichiesta = 2;
  pagina->cmd_diagexec_Click(6);
  pagina->cmd_diagexec_Click(7);
  pagina->AggiornaIniettorame();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 2) << "armed until the queue is free";
  EXPECT_FALSE(pagina->get<gui::KqButton>("cmd_diagexec", 7)->isEnabled());
  EXPECT_EQ(ModBlck::IniettoreScelto, 1) << "the last click wins";
  EXPECT_EQ(ModBlck::ValoreIniettore, 0);
  ModMain::OperazioneRichiesta = 0;
  pagina->AggiornaIniettorame();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 13);
  EXPECT_EQ(pagina->PulsanteInAttesa(), -1);
  EXPECT_TRUE(pagina->get<gui::KqButton>("cmd_diagexec", 7)->isEnabled());

  // Block 3 every 2 s at most, never offline.
  ModMain::OperazioneRichiesta = 0;
  pagina->RichiediAggiornamentoBlocco3();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 2);
  // The queue is emptied by hand so that the 0 expected after the second call can only come from
  // the time limit, not from a request still pending.
  ModMain::OperazioneRichiesta = 0;
  pagina->RichiediAggiornamentoBlocco3();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
}

TEST_F(FRM_KVRDiagnosiTest, OneErrorClearAfterAVerdictOfProcedures4To6Only) {
  valore(1, 37, 0x11);
  for (int procedura : {2, 5}) {
    SCOPED_TRACE(procedura);
    diagnosis::Diagnosi.SogliaTemperaturaMax = 1000;
    auto* w = avvia(procedura);
    premi(w->CmdSi());
    tick(103);
    premi(w->CmdEx());
    tick();
    ASSERT_EQ(wizard(), nullptr);
    operazioni.clear();
    int quattro = 0;
    for (int i = 0; i < 30; ++i) {
      pagina->AggiornaRealTime();
      // Counted before esegui() runs, while the request is still as the page left it. Thirty
      // refreshes give a repeated clear ample time to show up, and procedure 2 must cause none at
      // all.
      if (ModMain::OperazioneRichiesta == 4) ++quattro;
      esegui();
    }
    EXPECT_EQ(quattro, procedura == 5 ? 1 : 0);
  }
}

TEST_F(FRM_KVRDiagnosiTest, TheSixButtonsWaitWhileTheWizardRuns) {
  ModMain::EcuVerNewMka = 0;
  pagina->AggiornaRealTime();
  for (int k = 0; k < 6; ++k) EXPECT_EQ(pagina->get<gui::KqButton>("cmd_diagexec", k)->isEnabled(), k < 2) << k;
  auto* w = avvia(1);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(pagina->get<gui::Label>("lbl_diagtitle", 0)->Caption().size() > 0);
  for (int k = 0; k < 6; ++k) EXPECT_FALSE(pagina->get<gui::KqButton>("cmd_diagexec", k)->isEnabled());
  // Changing the tab and refreshing the page must not enable the buttons again while the wizard is
  // open.
  mdi->SelezioneScheda(22);
  pagina->AggiornaRealTime();
  EXPECT_FALSE(pagina->get<gui::KqButton>("cmd_diagexec", 0)->isEnabled());
  pagina->cmd_diagexec_Click(1);
  EXPECT_EQ(w->Step, 10) << "a second start never replaces the running one";
  EXPECT_EQ(ModMain::StatoDiagnosi[1], 2);
  premi(w->CmdEx());
  tick();
  pagina->AggiornaRealTime();
  EXPECT_TRUE(pagina->get<gui::KqButton>("cmd_diagexec", 0)->isEnabled());
  // The exit came before any verdict, so procedure 1 ends in state 2 and its row shows the result
  // picture of that same index.
  EXPECT_EQ(suggerimento(pagina, "PicEsito", 0), suggerimento(pagina, "PicRes", 2));
}

TEST_F(FRM_KVRDiagnosiTest, LanguageChangeReloadsTextsAndTooltips) {
  const QString prima = pagina->get<gui::Label>("lbl_diagtitle", 0)->Caption();
  dizionarioReale().current = 1;
  shell::RegistroLingua::Esegui(shell::RegistroLingua::OrdineImpostazioni(), mdi.get());
  EXPECT_NE(pagina->get<gui::Label>("lbl_diagtitle", 0)->Caption(), prima);
  EXPECT_EQ(suggerimento(pagina, "PicChiave", 0),
            suggerimento(pagina, "PicRef", diagnosis::Diagnosi.Immagini[0][0]));
  // Row 6 is the first injector row and its caption counts from 1, unlike the injector number sent
  // with the command, which counts from 0.
  EXPECT_TRUE(pagina->get<gui::Label>("lbl_diagtitle", 6)->Caption().endsWith(QStringLiteral(" 1")));
  dizionarioReale().current = 0;
}

}  // namespace
