// End to end: the real main window connects through the real Linkhop to the
// simulated ECU running an older firmware, goes to the firmware page by
// itself, updates the ECU with the shipped image (checked by the simulator
// at 0 differences) and carries the configuration across; the files page
// saves and loads a configuration file against the same ECU.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>

#include "PagineSupporto.h"
#include "core/FirmwareImage.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "firmware/FRM_KVRLoadSave.h"
#include "firmware/FrmFirmware.h"
#include <QClipboard>

#include "gui/ComboBox.h"
#include "gui/FlexGrid.h"
#include "gui/KqButton.h"
#include "gui/ListBox.h"
#include "gui/TextBox.h"
#include "integration/BridgeRig.h"
#include "mainwindow/GlobaliFinestra.h"
#include "platform/Pty.h"
#include "platform/TextFile.h"
#include "platform/Wait.h"
#include "maps/FrmMatrix.h"
#include "shell/FRM_KVRMenu.h"
#include "shell/FrmMisc.h"
#include "support/ControlloEcusim.h"

void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o);

namespace {

namespace fs = std::filesystem;

class EcuSimTest : public fwtest::RigPagine {
 protected:
  void SetUp() override {
    fwtest::PagineTest::SetUp();
    const std::string stage = fwtest::CartellaStage();
    log = (cartella_.p / "sim.log").string();
    avviaEcuEBridge(cartella_, ecu,
                    {"--log", log, "--seed", stage + "/lng/06 LPG_ZR100-MAPPA.xqn", "--set",
                     "ident=" + fwtest::IdentificazioneVecchia(), "--set", "expect_image=" + stage + "/bin/KvrQuillon_MKC.frh",
                     "--set", "engine=manual", "--set", "key=off"});
    if (HasFatalFailure()) return;
    FileProgrammaSulRig(cartella_.p.string());
    ModMain::StatoConnessione = 0;
  }
  // A connection as the program makes it: port search, identification,
  // full read, the firmware check.
  void connetti() {
    ModMain::RichiestaConnessione = 1;
    mdi->Timer1_Timer();
  }

  // Connected to the simulated ECU with the firmware the program expects,
  // as a workshop finds it.
  void connettiStessaVersione() {
    ModMain::FirmwareAtteso = ModMain::LeggiIdFirmware(2);
    connetti();
    ASSERT_EQ(ModMain::StatoConnessione, 2);
    ModMain::OperazioneRichiesta = 0;
  }
  // The settings page's search button, as the user brings the link back.
  void cercaPorta() {
    auto* misc = dynamic_cast<shell::FrmMisc*>(mdi->Form("FrmMisc"));
    ASSERT_NE(misc, nullptr);
    QTest::mouseClick(misc->get<gui::KqButton>("CmdSearchCom"), Qt::LeftButton);
    ASSERT_EQ(ModMain::RichiestaConnessione, 1);
    mdi->Timer1_Timer();
  }

  std::string log;
};

TEST_F(EcuSimTest, UpdateFromAnOlderFirmwareCarriesTheConfigurationAcross) {
  // A configuration of this vehicle, different from the seed.
  dato("map 4,5=201");
  dato("cb 3=77");
  // The vehicle's OBD adaptation on (2:2 bit 0x04), which the update turns
  // off for the reflash.
  dato("set 2:2=5");
  const std::string cella = dato("map 4,5");
  connetti();
  ASSERT_EQ(ModMain::StatoConnessione, 2);
  // The connection went to the firmware page through the sections strip.
  EXPECT_EQ(ModMain::SchedaCorrente, 13);
  auto* p = firmware();
  EXPECT_TRUE(p->control("CmdUpdate")->Enabled());
  fotografa(p, "firmware-advice");

  p->get<gui::KqButton>("CmdUpdate")->Click();
  mdi->Timer1_Timer();
  ASSERT_EQ(ModMain::StatoConnessione, 6);
  p->get<gui::KqButton>("CmdOk")->Click();
  ASSERT_EQ(p->UltimoEsito(), firmware::Esito::Riuscito) << p->Messaggio().toStdString();
  EXPECT_TRUE(ModGlobFunct::EsisteFile(ModMain::FileBackupConfigurazione));
  const std::string registro = platform::readFileBytes(log).value_or("");
  EXPECT_NE(registro.find("image check: 0 differences"), std::string::npos);
  // The new firmware runs with the vehicle's configuration.
  EXPECT_EQ(ModBlck::BlocchiEcu[0].RispostaGrezza, ModMain::FirmwareAtteso);
  EXPECT_EQ(dato("map 4,5"), cella);
  EXPECT_EQ(dato("cb 3"), "77");
  EXPECT_EQ(dato("get 2:2"), "5");

  // The next tick leaves state 6, the one after connects again: same build
  // now. The outcome stays on the page until the user moves on.
  mdi->Timer1_Timer();
  mdi->Timer1_Timer();
  EXPECT_EQ(ModMain::StatoConnessione, 2);
  EXPECT_EQ(p->Messaggio().trimmed(), p->T(21));
  QTest::mouseClick(mdi->Form("FRM_KVRConnected")->get<gui::KqButton>("BUT_HOME"), Qt::LeftButton);
  ASSERT_EQ(ModMain::SchedaCorrente, 16);
  mdi->SelezioneScheda(13);
  EXPECT_EQ(p->Messaggio().trimmed(), p->T(23));
}

TEST_F(EcuSimTest, SaveAndOpenAConfigurationFileThroughTheFilesPage) {
  ModMain::FirmwareAtteso = ModMain::LeggiIdFirmware(2);
  connetti();
  ASSERT_EQ(ModMain::StatoConnessione, 2);
  ModMain::OperazioneRichiesta = 0;
  mdi->SelezioneScheda(21);
  auto* f = file();
  dato("map 1,1=123");
  f->CmdSave_Click();
  f->get<gui::ComboBox>("CmbCostruttori")->setText("FIAT");
  f->get<gui::TextBox>("TxtModello")->setText("PANDA");
  f->CmdOk_Click();
  ASSERT_EQ(ModMain::OperazioneRichiesta, 8);
  mdi->Timer1_Timer();
  const std::string salvato = ModMain::CartellaDati + "FIAT_PANDA__.cqn";
  ASSERT_TRUE(ModGlobFunct::EsisteFile(salvato));
  EXPECT_TRUE(testi().empty());

  // Changed in the ECU, then the file opened from the list writes it back.
  dato("map 1,1=9");
  f->CmdApriTutto_Click();
  auto* l = f->get<gui::ListBox>("LstFile");
  ASSERT_EQ(l->ListCount(), 1);
  l->setListIndex(0);
  f->CmdOk_Click();
  ASSERT_EQ(ModMain::OperazioneRichiesta, 18);
  mdi->Timer1_Timer();
  EXPECT_EQ(dato("map 1,1"), "123");
  EXPECT_TRUE(testi().empty());
}

// A file load that loses the link half way may have left part of the file
// in the ECU: the user is told that the next read tells, and to load it
// again, and the title never names the file as loaded. The link back, the
// connection puts the ECU back on what it had and says so.
TEST_F(EcuSimTest, AFileLoadCutHalfWaySaysTheEcuHoldsPartOfItAndNamesNoFile) {
  connettiStessaVersione();
  dato("map 1,1=123");
  dato("map 20,20=77");
  ASSERT_EQ(dato("dump-ram " + ModMain::CartellaDati + "FIAT_PANDA__.cqn").empty(), false);
  dato("map 1,1=9");
  dato("map 20,20=8");
  // The third map chunk never gets an answer.
  dato("fault drop-after=2 cmd=0x13 mode=silent");

  mdi->SelezioneScheda(21);
  auto* f = file();
  f->CmdApriTutto_Click();
  auto* l = f->get<gui::ListBox>("LstFile");
  ASSERT_EQ(l->ListCount(), 1);
  l->setListIndex(0);
  f->CmdOk_Click();
  ASSERT_EQ(ModMain::OperazioneRichiesta, 18);
  scatole.clear();
  mdi->Timer1_Timer();
  ASSERT_EQ(testi().size(), 1u);
  auto verifica = [](int n) { return fwtest::TestoDopo("[MDIFrm_Verifica]", n); };
  // The file, and that only a read tells what of it the ECU holds.
  const std::string t = testi().back();
  EXPECT_EQ(t.rfind(verifica(28), 0), 0u) << t;
  EXPECT_NE(t.find(verifica(25)), std::string::npos) << t;
  EXPECT_EQ(t.find(verifica(14)), std::string::npos) << t;
  EXPECT_NE(t.find(ModMain::CartellaDati + "FIAT_PANDA__.cqn"), std::string::npos) << t;
  // Why: the link; this ECU has no backup kept by an update.
  EXPECT_NE(t.find(fwtest::TestoDopo("[MDIFrm_CaricamentoInterrotto]", 1)), std::string::npos) << t;
  EXPECT_EQ(t.find(fwtest::TestoDopo("[MDIFrm_CaricamentoInterrotto]", 3)), std::string::npos) << t;
  EXPECT_TRUE(ModMain::SuffissoTitolo.empty());
  EXPECT_EQ(ModMain::RichiestaConnessione, 1);

  // The link back: the ECU, which held the first chunks of the file, is put
  // back on what it had and a box says so; the title names no file.
  ASSERT_NO_FATAL_FAILURE(riattacca());
  mdi->Timer1_Timer();
  ASSERT_NO_FATAL_FAILURE(riconnetti());
  ASSERT_EQ(testi().size(), 2u);
  const std::string dopo = testi().back();
  EXPECT_EQ(dopo.rfind(verifica(26), 0), 0u) << dopo;
  EXPECT_NE(dopo.find(verifica(13)), std::string::npos) << dopo;
  EXPECT_NE(dopo.find(ModMain::CartellaDati + "FIAT_PANDA__.cqn"), std::string::npos) << dopo;
  EXPECT_EQ(dato("map 1,1"), "9");
  EXPECT_EQ(dato("map 20,20"), "8");
  EXPECT_FALSE(mdi->windowTitle().contains(QStringLiteral("FIAT_PANDA")));
}

// An edit made offline (the changeover overlap, block 3 value 5) is never
// dropped in silence by the full read of the next connection: the user is
// asked to save it to a file first.
TEST_F(EcuSimTest, OfflineEditsAreOfferedForSavingBeforeTheFullReadReplacesThem) {
  struct Caso {
    const char* nome;
    int risposta;
    const char* file;  // the dialog's answer; empty: cancelled
    bool collegato;
  };
  const Caso casi[] = {
      {"no: the ECU is read, the edit dropped", msgbox::No, "", true},
      {"yes and a name: saved, then the ECU is read", msgbox::Yes, "offline", true},
      {"yes and cancelled: still offline with the edit", msgbox::Yes, "", false},
  };
  std::string scelto;
  mdi->ScegliFileModificheOffline = [&scelto](QWidget*) { return QString::fromStdString(scelto); };
  connettiStessaVersione();
  const int32_t ecuSovrapposizione = ModBlck::BlocchiEcu[3].Valori[5];
  ASSERT_NE(ecuSovrapposizione, 300);
  // Offline, and the overlap set to 300 as the changeover page sets it.
  auto offlineConModifica = [this] {
    if (ModMain::StatoConnessione != 4) {
      ModMain::RichiestaOffline = 1;
      mdi->Timer1_Timer();
    }
    ASSERT_EQ(ModMain::StatoConnessione, 4);
    ModBlck::ModificheBlocco3 = {ParametroScrittura{300, 5, 0}};
    ASSERT_TRUE(ModMain::RichiediOperazione(7, true));
    mdi->Timer1_Timer();
    ASSERT_EQ(ModBlck::BlocchiEcu[3].Valori[5], 300);
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    offlineConModifica();
    if (HasFatalFailure()) return;

    scelto = *c.file ? percorso(c.file) : std::string();
    risposta = c.risposta;
    scatole.clear();
    cercaPorta();
    ASSERT_EQ(testi().size(), 1u);
    EXPECT_EQ(testi()[0], mdi->TestoFile(2));
    EXPECT_EQ(scatole[0].buttons, msgbox::Buttons::YesNo);
    if (!c.collegato) {
      EXPECT_EQ(ModMain::StatoConnessione, 4);
      EXPECT_EQ(ModBlck::BlocchiEcu[3].Valori[5], 300);
      continue;
    }
    EXPECT_EQ(ModMain::StatoConnessione, 2);
    EXPECT_EQ(ModBlck::BlocchiEcu[3].Valori[5], ecuSovrapposizione);
    if (*c.file) {
      int32_t salvato = 0;
      ASSERT_TRUE(ModMain::LeggiSezioneInBlocco(3, percorso(c.file) + ".cqn", "[BLK_3]", 5, salvato));
      EXPECT_EQ(salvato, 300);
    }
  }

  // Saved from the files page offline: nothing is asked at the connection.
  offlineConModifica();
  if (HasFatalFailure()) return;
  mdi->SelezioneScheda(21);
  auto* f = file();
  f->CmdSave_Click();
  f->get<gui::ComboBox>("CmbCostruttori")->setText("FIAT");
  f->get<gui::TextBox>("TxtModello")->setText("PANDA");
  f->CmdOk_Click();
  mdi->Timer1_Timer();
  ASSERT_TRUE(ModGlobFunct::EsisteFile(ModMain::CartellaDati + "FIAT_PANDA__.cqn"));
  scatole.clear();
  risposta = -1;
  cercaPorta();
  EXPECT_TRUE(testi().empty());
  EXPECT_EQ(ModMain::StatoConnessione, 2);

  EXPECT_EQ(mdi->TestoFile(2).rfind("The configuration holds changes made offline", 0), 0u);
  lingua(1);
  EXPECT_EQ(mdi->TestoFile(2).rfind("La configurazione contiene modifiche", 0), 0u);
}

// Offline, with the gas map page beside the files page: an edit pasted into
// the map is kept from every replacement of the image (a file opened, the
// full read, the end of the program) until the user has said what to do.
class ModificheOfflineTest : public EcuSimTest {
 protected:
  void SetUp() override {
    altrePagine = {RegistraPagine_maps};
    EcuSimTest::SetUp();
  }
  static void clic(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
  // The settings page's offline button, as the user leaves the ECU.
  void offline() {
    auto* misc = dynamic_cast<shell::FrmMisc*>(mdi->Form("FrmMisc"));
    ASSERT_NE(misc, nullptr);
    clic(misc->get<gui::KqButton>("CmdRun"));
    mdi->Timer1_Timer();
    ASSERT_EQ(ModMain::StatoConnessione, 4);
  }
  // 201 pasted with Ctrl+V into the map cell of injection-time row 4, rpm
  // column 6, and the write the paste asks for served unless `servita` is
  // false.
  void incolla(bool servita = true) {
    auto* m = dynamic_cast<maps::FrmMatrix*>(mdi->Form("FrmMatrix"));
    ASSERT_NE(m, nullptr);
    mdi->SelezioneScheda(12);
    ModMain::OperazioneRichiesta = 0;
    gui::FlexGrid* g = m->GrdInj();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->cellRect(5, 7).center());
    QApplication::clipboard()->setText(QStringLiteral("201"));
    QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
    if (servita) mdi->Timer1_Timer();
    ASSERT_EQ(ModBlck::MappaIniezione[4][6], 201);
  }
  // The open panel's list entry `nome` clicked, then Open, then the tick.
  void apri(const char* nome) {
    mdi->SelezioneScheda(21);
    auto* f = file();
    clic(f->get<gui::KqButton>("CmdApriTutto"));
    auto* l = f->get<gui::ListBox>("LstFile");
    const auto voci = l->findItems(QString::fromLatin1(nome), Qt::MatchExactly);
    ASSERT_EQ(voci.size(), 1);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(voci[0]).center());
    clic(f->get<gui::KqButton>("CmdOk"));
    ASSERT_EQ(ModMain::OperazioneRichiesta, 18);
    mdi->Timer1_Timer();
  }
};

TEST_F(ModificheOfflineTest, APastedEditIsAskedForBeforeAFileTheFullReadOrTheExitReplacesIt) {
  std::string scelto;
  mdi->ScegliFileModificheOffline = [&scelto](QWidget*) { return QString::fromStdString(scelto); };
  connettiStessaVersione();
  // The vehicle's file holds 123 in the cell; the ECU then 9.
  dato("map 4,6=123");
  ASSERT_FALSE(dato("dump-ram " + ModMain::CartellaDati + "FIAT_PANDA__.cqn").empty());
  dato("map 4,6=9");
  offline();
  if (HasFatalFailure()) return;
  incolla();
  if (HasFatalFailure()) return;
  const QString titolo = mdi->windowTitle();

  // A file opened: yes and the dialog cancelled keeps the paste and the title.
  scatole.clear();
  risposta = msgbox::Yes;
  apri("FIAT_PANDA__.cqn");
  if (HasFatalFailure()) return;
  ASSERT_EQ(testi().size(), 1u);
  EXPECT_EQ(testi()[0], mdi->TestoFile(6));
  EXPECT_EQ(scatole[0].buttons, msgbox::Buttons::YesNo);
  EXPECT_EQ(ModBlck::MappaIniezione[4][6], 201);
  EXPECT_EQ(mdi->windowTitle(), titolo);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  // No: the file replaces the paste and the title names it.
  scatole.clear();
  risposta = msgbox::No;
  apri("FIAT_PANDA__.cqn");
  if (HasFatalFailure()) return;
  EXPECT_EQ(testi().size(), 1u);
  EXPECT_EQ(ModBlck::MappaIniezione[4][6], 123);
  EXPECT_TRUE(mdi->windowTitle().endsWith(QStringLiteral(" - [FIAT_PANDA__.cqn] "))) << mdi->windowTitle().toStdString();
  // The file just opened holds the image: opening it again asks nothing.
  scatole.clear();
  apri("FIAT_PANDA__.cqn");
  EXPECT_TRUE(testi().empty());

  // The paste again, and the connection asked before the tick that serves
  // the paste's write: asked; no reads the ECU's 9.
  incolla(false);
  if (HasFatalFailure()) return;
  scatole.clear();
  cercaPorta();
  ASSERT_EQ(testi().size(), 1u);
  EXPECT_EQ(testi()[0], mdi->TestoFile(2));
  ASSERT_EQ(ModMain::StatoConnessione, 2);
  EXPECT_EQ(ModBlck::MappaIniezione[4][6], 9);
  EXPECT_EQ(dato("map 4,6"), "9");
  ModMain::OperazioneRichiesta = 0;

  // The paste offline, then HOME -> Exit: yes and cancelled stays open with
  // it; yes and a name saves it and closes.
  offline();
  if (HasFatalFailure()) return;
  incolla();
  if (HasFatalFailure()) return;
  auto* menu = dynamic_cast<shell::FRM_KVRMenu*>(mdi->Form("FRM_KVRMenu"));
  ASSERT_NE(menu, nullptr);
  mdi->SelezioneScheda(16);
  scatole.clear();
  risposta = msgbox::Yes;
  scelto.clear();
  clic(menu->BUT_Round(7));
  ASSERT_EQ(testi().size(), 1u);
  EXPECT_EQ(testi()[0], mdi->TestoFile(4));
  EXPECT_EQ(ModMain::RichiestaUscita, 0);
  scelto = percorso("uscita");
  clic(menu->BUT_Round(7));
  EXPECT_EQ(ModMain::RichiestaUscita, 1);
  ModMain::RichiestaUscita = 0;
  ModBlck::MappaIniezione[4][6] = 0;
  std::string file = percorso("uscita.cqn");
  int32_t codice = 18;
  mdi->CaricaFileConfigurazione(codice, file);
  EXPECT_EQ(ModBlck::MappaIniezione[4][6], 201);

  EXPECT_EQ(mdi->TestoFile(4).rfind("The configuration holds changes made offline", 0), 0u);
  lingua(1);
  EXPECT_EQ(mdi->TestoFile(4).rfind("La configurazione contiene modifiche", 0), 0u);
  EXPECT_EQ(mdi->TestoFile(6).rfind("La configurazione contiene modifiche", 0), 0u);
}

}  // namespace
