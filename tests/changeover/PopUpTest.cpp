// The two pop-ups and the switch panel with the real main window: rows and
// layout by cylinder count, offset edits with locked rows, the lock mask
// in the write copy, the sequence's lists, refusals and anticipated rule,
// activation, close and Esc, the switch's lamps and presses.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "CommutazioneSupport.h"
#include "core/ModMain.h"
#include "core/ModLingue.h"
#include "core/ModPipe.h"
#include "gui/CheckBox.h"
#include "gui/KqButton.h"
#include "gui/ComboBox.h"
#include "gui/Label.h"
#include "mainwindow/GlobaliFinestra.h"
#include "pages/changeover/FrmCommutatore.h"
#include "pages/changeover/FrmInjSetPopUp.h"
#include "pages/changeover/FrmSeqInj.h"
#include "shell/FrmMisc.h"
#include "shell/RegistroLingua.h"

void RegistraPagine_diagnosis(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_pages_config(mainwindow::OpzioniMDIFrm& o);

using namespace cotest;

namespace {

TEST_F(CommutazioneTest, InjectorPopUpRowsAndLayoutFollowTheCylinders) {
  struct Caso {
    int32_t n;
    bool bandiera;
  };
  for (const Caso& c : {Caso{4, false}, Caso{6, true}, Caso{8, true}}) {
    SCOPED_TRACE(c.n);
    Valore(3, 1, c.n);
    ModMain::StatoConnessione = 4;
    mdi->SelezioneScheda(3);
    auto* f = injSet();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->isWindow());
    for (int k = 0; k < 8; ++k) {
      EXPECT_EQ(f->control("LblInj", k)->Visible(), k < c.n) << k;
      EXPECT_EQ(f->control("ImhChkBank_UnLock", k)->Visible(), k < c.n) << k;
    }
    EXPECT_EQ(f->control("ImgFlag")->Visible(), c.bandiera);
    EXPECT_EQ(f->AltezzaTwips(), 1830 + 675 * c.n);
    // The state label of each row sits on its row.
    EXPECT_NEAR(f->control("LblStatoInj", 2)->Top() - f->control("LblInj", 2)->Top(), 165, 1);
  }
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);  // offline: no read of block 3
}

TEST_F(CommutazioneTest, InjectorTimesAndOffsetEditsWithLockedRows) {
  Valore(3, 1, 6);
  Valore(1, 7, 2345);
  Valore(1, 15, 5);
  Valore(3, 16, 3);
  Valore(3, 15, 0);
  Valore(3, 24, 5);
  Valore(3, 22, 2);
  Valore(3, 21, 7);
  ModBlck::ByteConfigurazione[14] = 0x01 | 0x04 | 0x08 | 0x40;  // 0x40 beyond 6 cylinders
  ModMain::StatoConnessione = 4;
  mdi->SelezioneScheda(3);
  auto* f = injSet();
  EXPECT_EQ(ModBlck::ByteConfigurazione[14], 0x0D);  // the mask limited to the cylinders
  f->AggiornaTempiInj();
  EXPECT_EQ(f->Lbl("LblTimeGas", 0)->Caption().toStdString(), "2.34");
  EXPECT_EQ(f->Lbl("LblTimeBenz", 0)->Caption().toStdString(), "0.00");
  EXPECT_EQ(f->Lbl("LblTimeGas", 1)->Caption().toStdString(), "0");  // state 0
  EXPECT_EQ(f->Lbl("LblTimeCor", 0)->Caption().toStdString(), "5");
  EXPECT_EQ(f->Lbl("LblTimeCor", 0)->BackColor(), 0xC0C000u);
  f->HScrTime_P_Click(0);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 7);
  EXPECT_EQ(Descrivi(ModBlck::ModificheBlocco3), "(6,24,0)(6,22,0)(6,21,0)");
  // Pending: nothing more.
  f->CmdDefaultTime_Click(1);
  EXPECT_EQ(Descrivi(ModBlck::ModificheBlocco3), "(6,24,0)(6,22,0)(6,21,0)");
  ModMain::OperazioneRichiesta = 0;
  f->HScrTime_M_Click(1);
  EXPECT_EQ(Descrivi(ModBlck::ModificheBlocco3), "(-1,23,0)");
  ModMain::OperazioneRichiesta = 0;
  // Self-adaptation on (no dialog yet): the edit is dropped.
  Valore(2, 2, 0x04);
  ModBlck::FinestraDisabilitaAdattamento = -1;
  ListeMarcate();
  f->HScrTime_P_Click(2);
  EXPECT_TRUE(ListeIntatte());
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  ModBlck::FinestraDisabilitaAdattamento = 0;
}

TEST_F(CommutazioneTest, LockBoxBuildsTheMaskInTheWriteCopyOnly) {
  ModMain::StatoConnessione = 4;
  mdi->SelezioneScheda(3);
  auto* f = injSet();
  ModBlck::ByteConfigurazione[14] = 0x01;
  ModBlck::ByteConfigurazione[3] = 0x55;
  f->AggiornaSelezioni(true);
  f->ChkBank(2)->setValue(1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 39);
  EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[14], 0x05);
  EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[3], 0x55);
  EXPECT_EQ(ModBlck::ByteConfigurazione[14], 0x01) << "the image waits for the read-back";
  // Offline the executor gives the image the copy.
  ModMain::StatoConnessione = 4;
  mdi->Timer1_Timer();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(ModBlck::ByteConfigurazione[14], 0x05);
  EXPECT_EQ(f->ChkBank(2)->Value(), 1);
  // A click while pending: nothing written.
  ModMain::OperazioneRichiesta = 99;
  ModBlck::ByteConfigurazioneScrittura = {};
  f->ChkBank(3)->setValue(1);
  EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[14], 0);
  ModMain::OperazioneRichiesta = 0;
}

TEST_F(CommutazioneTest, PopUpsDisableThePagesAndCloseOrEscGiveThemBack) {
  ModMain::StatoConnessione = 4;
  mdi->SelezioneScheda(3);
  auto* f = injSet();
  emit f->Activate();
  EXPECT_FALSE(mdi->Form("FRM_KVRCommutazione")->isEnabled());
  int cancel = 0;
  f->QueryUnload(cancel, 0);
  EXPECT_EQ(cancel, 1);
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(ModMain::SchedaCorrente, 22);
  EXPECT_TRUE(mdi->Form("FRM_KVRCommutazione")->isEnabled());
  // The chord shows the driving frame; Esc goes home.
  mdi->SelezioneScheda(3);
  int k = 88;
  f->Form_KeyUp(k, 7);
  EXPECT_TRUE(f->control("FrmPilotaggioInj")->Visible());
  k = 88;
  f->Form_KeyUp(k, 7);
  EXPECT_FALSE(f->control("FrmPilotaggioInj")->Visible());
  emit f->Activate();
  k = 27;
  f->Form_KeyUp(k, 0);
  EXPECT_EQ(ModMain::SchedaCorrente, 16);
  EXPECT_FALSE(f->isVisible());
  EXPECT_TRUE(mdi->Form("FRM_KVRCommutazione")->isEnabled());
  // The sequence pop-up: close goes to page 20, Esc home.
  mdi->SelezioneScheda(15);
  auto* s = seqInj();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->isVisible());
  emit s->Activate();
  EXPECT_FALSE(mdi->Form("FRM_KVRCommutazione")->isEnabled());
  cancel = 0;
  s->QueryUnload(cancel, 0);
  EXPECT_EQ(cancel, 1);
  EXPECT_EQ(ModMain::SchedaCorrente, 20);
  EXPECT_TRUE(mdi->Form("FRM_KVRCommutazione")->isEnabled());
  // The host pages open the pop-ups.
  altrePagine = {RegistraPagine_diagnosis, RegistraPagine_pages_config};
  Crea();
  mdi->SelezioneScheda(22);
  mdi->Form("FRM_KVRDiagnosi")->get<gui::KqButton>("CmdSwtchRitardo")->Click();
  EXPECT_EQ(ModMain::SchedaCorrente, 3);
  mdi->SelezioneScheda(20);
  mdi->Form("FRM_KVRGestione")->get<gui::KqButton>("CmdSeqInj")->Click();
  EXPECT_EQ(ModMain::SchedaCorrente, 15);
}

TEST_F(CommutazioneTest, SequencePopUpListsRulesAndRefusals) {
  for (int k = 0; k < 8; ++k) Valore(15, 6 + k, k);
  Valore(15, 7, 5);  // beyond the list of four
  Valore(15, 77, 0);
  for (int k = 0; k < 4; ++k) Valore(15, 78 + k, (k * 2) % 4);
  mdi->SelezioneScheda(15);
  auto* s = seqInj();
  EXPECT_EQ(s->CmbNInj(0)->ListCount(), 4);
  EXPECT_FALSE(s->control("CmbNInj", 4)->Visible());
  EXPECT_EQ(s->CmbNInj(1)->Text().toStdString(), " - - ");
  EXPECT_EQ(s->Didascalia("LblOutGas").toStdString(), " CH: -1-2-3-4-\r\nOUT: -1-6-3-4-");
  EXPECT_TRUE(s->Didascalia("LblSequenza").endsWith("-1-3-1-3-"));
  EXPECT_TRUE(s->SonoAnticipato());
  EXPECT_TRUE(changeover::SonoAnticipato());
  EXPECT_EQ(s->Chkanticipato()->Value(), 1);
  Valore(15, 77, 2);
  s->AggiornaSelezioni(true);
  EXPECT_FALSE(s->SonoAnticipato());
  // The user clicking the check box changes nothing.
  s->Chkanticipato()->setValue(1);
  EXPECT_EQ(s->Chkanticipato()->Value(), 0);
  // CH2 gets the injector CH1 shows: the warning, and the write anyway.
  s->CmbNInj(1)->setListIndex(0);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 54);
  EXPECT_EQ(Descrivi(ModBlck::ModificheBlocco15), "(0,7,0)");
  EXPECT_EQ(scatole.size(), 1u);
  ModMain::OperazioneRichiesta = 0;
  scatole.clear();
  // Reset and acquisition need the engine on petrol.
  s->CmdResetSeq_Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(scatole.size(), 1u);
  Valore(1, 37, 1);
  Valore(1, 32, 800);
  s->CmdResetSeq_Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 54);
  EXPECT_EQ(ModBlck::ModificheBlocco15.size(), 8u);
  ModMain::OperazioneRichiesta = 0;
  scatole.clear();
  Valore(3, 14, 4);  // injector 3 in state 4
  s->CmdAcquire_Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  ASSERT_EQ(scatole.size(), 1u);
  Valore(3, 14, 3);
  Valore(3, 41, 5);
  scatole.clear();
  s->CmdAcquire_Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 56);
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_NE(scatole[0].text.find(": 0"), std::string::npos);
  EXPECT_TRUE(ModBlck::MostraSequenzaImpossibile);
}

TEST_F(CommutazioneTest, AcquisitionNoteNamesTheValuesTheAcquisitionWorksWith) {
  // The page holds a delay of 200 ms and an overlap of 300 ms; the note says
  // the acquisition works with 0 for both, and says it of the acquisition,
  // not of the page's settings.
  ImmagineBase();
  Valore(1, 37, 1);
  Valore(1, 32, 800);
  Valore(3, 41, 200);
  Valore(3, 5, 300);
  const struct {
    int lingua;
    const char* titolo;
  } casi[] = {
      {0, "During the acquisition the ECU works with these values, whatever the changeover page holds:"},
      {1, "Durante l'acquisizione la centralina lavora con questi valori, qualunque sia l'impostazione della "
          "pagina Passaggio:"},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.lingua);
    Lingua(c.lingua);
    shell::RegistroLingua::Esegui(shell::RegistroLingua::OrdinePannello(), mdi.get());
    mdi->SelezioneScheda(17);
    mdi->SelezioneScheda(15);
    ModMain::OperazioneRichiesta = 0;
    scatole.clear();
    auto* s = seqInj();
    ASSERT_NE(s, nullptr);
    QTest::mouseClick(s->get<gui::KqButton>("CmdAcquire"), Qt::LeftButton);
    EXPECT_EQ(ModMain::OperazioneRichiesta, 56);
    ASSERT_EQ(scatole.size(), 1u);
    auto* p = pagina();
    const std::string nota = ModLingue::TestoProdotto(p->Didascalia("LBLTempoSeqInj")) + ": 0\r\n" +
                             ModLingue::TestoProdotto(p->Didascalia("LblSwitchSovra")) + ": 0\r\n";
    EXPECT_EQ(scatole[0].text, ModLingue::TestoProdotto(QString::fromUtf8(c.titolo)) + "\r\n\r\n" + nota);
  }
}

TEST_F(CommutazioneTest, SwitchPanelLampsAndPresses) {
  auto* c = commutatore();
  ASSERT_NE(c, nullptr);
  double ora = 1000000;
  c->Orologio = [&ora] { return ora; };
  Valore(1, 49, 0x3FFF);
  Valore(1, 37, 1);
  c->VisualizzaStatoCommutatore();
  EXPECT_EQ(c->FaseLampeggio(), 1);
  EXPECT_EQ(c->ColoreLampada(0), 65280u);
  EXPECT_EQ(c->ColoreLampada(6), 33023u);
  // Calls closer than the period keep the phase.
  ora += 100000;
  c->VisualizzaStatoCommutatore();
  EXPECT_EQ(c->FaseLampeggio(), 1);
  ora += 150000;
  c->VisualizzaStatoCommutatore();
  EXPECT_EQ(c->FaseLampeggio(), 2);
  // A press: 12 with the key on; with Shift, bit 0x10 of block 15 value 5.
  c->ImgLogoS_MouseDown(0);
  EXPECT_TRUE(c->Premuto());
  EXPECT_EQ(ModMain::OperazioneRichiesta, 12);
  c->ImgLogoS_MouseUp();
  EXPECT_FALSE(c->Premuto());
  ListeMarcate();
  c->ImgLogoS_MouseDown(1);  // pending: nothing
  EXPECT_TRUE(ListeIntatte());
  ModMain::OperazioneRichiesta = 0;
  c->ImgLogoS_MouseDown(1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 54);
  EXPECT_EQ(Descrivi(ModBlck::ModificheBlocco15), "(16,5,16)");
  EXPECT_FALSE(c->Premuto());
  ModMain::OperazioneRichiesta = 0;
  Valore(1, 37, 0);
  c->ImgLogoS_MouseDown(0);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  c->ImgLogoS_MouseUp();
  // A picture that fails keeps the built-in one.
  c->CaricaImgCommutatore(cartella.path().toStdString() + "/missing.jpg");
  EXPECT_EQ(c->control("ImgLogoS")->Left(), 98);
}

}  // namespace
