// The OBD page against the real bridge and the simulated ECU: every write
// path of the page's settings ends as the value the ECU then holds and as
// the page's own read-back; a refused or unanswered write is shown and the
// page falls back to what the ECU holds; the side windows' writes (the step
// dialog's Stop, the mini-map's Reset, the switch-off dialog's Yes and
// Replace through the map editors' guard) reach the ECU too.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <functional>

#include "support/FinestraPagine.h"
#include "support/ControlloEcusim.h"
#include "support/FineBridge.h"
#include "support/FinestraSenzaCollegamento.h"
#include "adaptive/FrmMappetta.h"
#include "core/ConfigIni.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModBlckTipi.h"
#include "ecu/ModMainModelli.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/TextBox.h"
#include "integration/BridgeRig.h"
#include "mainwindow/GlobaliCollegamento.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "obd/FrmAbilAutoAdat.h"
#include "obd/FrmCalcoloVacuum.h"
#include "obd/FrmObd.h"
#include "platform/Pty.h"
#include "platform/TextFile.h"
#include "support/TableDictionary.h"
#include "DizionarioReale.h"
#include "shell/RegistroLingua.h"
#include "support/TestStage.h"
#include <QDir>
#include <QTimer>
#include <chrono>
#include <thread>

void RegistraPagine_obd(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_adaptive(mainwindow::OpzioniMDIFrm& o);

namespace {

// The main window connected by the test; the OBD initialisation runs for
// real only where a test asks for it.
class MDIFrmObdEcu : public kvrtest::MDIFrmSenzaCollegamento {
 public:
  using kvrtest::MDIFrmSenzaCollegamento::MDIFrmSenzaCollegamento;
  bool inizializzazioneReale = false;
  void InizializzaObd() override {
    if (inizializzazioneReale) mainwindow::MDIFrm::InizializzaObd();
  }
};

class ObdEcuTest : public ::testing::Test, protected kvrtest::ControlloEcusim {
 protected:
  void SetUp() override {
    msgbox::setSink([this](const msgbox::Request& r) {
      scatole.push_back(r.text);
      return r.buttons == msgbox::Buttons::YesNo ? msgbox::Yes : msgbox::defaultAnswer(r.buttons);
    });
    dizionarioReale().current = 0;
    CaricaDefinizioniEConfigurazione();
    ModMain::OperazioneRichiesta = 0;
    ModMain::RispostaAbilAutoAdat = 0;
    ModMain::DomandaAdattamentoSospesa = 0;

    avviaEcuEBridge(cartella, ecu, argomentiEcu);
    if (HasFatalFailure()) return;
    // The car's gates open: second bank and the MIL switch-off offered.
    chiedi("set 12:84=129");

    mdi = kvrtest::ApriFinestraCollegata<MDIFrmObdEcu>({RegistraPagine_obd, RegistraPagine_adaptive}, OpzioniDizionarioReale());
    leggiTutto();
    ModMain::FunzioneCancErrSel = -1;
    p = kvrtest::MostraPagina<obd::FrmObd>(*mdi, 7, "FrmObd");
    ASSERT_NE(p, nullptr);
  }
  void TearDown() override {
    kvrtest::ChiudiFinestraCollegata(mdi);
    ModMain::FunzioneCancErrSel = 0;
    ModMain::MappettaAperta = 0;
    adaptive::ScegliFile = {};
  }
  void leggiTutto() {
    leggi({0, 1, 2, 3, 5, 9, 12, 14, 20, 21});
    if (HasFatalFailure()) return;
    leggiMappa();
  }
  // The executor's next tick.
  void esegui() {
    ModMain::StatoConnessione = 2;
    mdi->Timer1_Timer();
  }
  // Refreshes until the page queues `codice` (running the timed reads that
  // come first), then runs it; false when the page never queued it.
  bool servi(int32_t codice) {
    for (int i = 0; i < 6; ++i) {
      if (ModMain::OperazioneRichiesta == 0) {
        p->AggiornaVisualizzazione();
        if (ModMain::OperazioneRichiesta == 0) p->AggiornaVisualizzazioni(true);
      }
      const int32_t q = ModMain::OperazioneRichiesta;
      if (q == 0) return false;
      esegui();
      // A follow-up code (86 by 7) runs in the same call.
      if (ModMain::OperazioneRichiesta != 0 && ModMain::OperazioneRichiesta != q) esegui();
      if (q == codice) return true;
    }
    return false;
  }
  // Page 7 in both languages as the refresh shows it, saved into
  // <build>/screenshots/<nome>-en.png and -it.png.
  void fotografaPagina(const std::string& nome) {
    const QString dove = kvrtest::CartellaFoto();
    for (int lingua : {0, 1}) {
      dizionarioReale().current = lingua;
      ModMain::SeparatoreDecimale = lingua == 0 ? "." : ",";
      shell::RegistroLingua::Esegui(shell::RegistroLingua::OrdineImpostazioni(), mdi.get());
      mdi->SelezioneScheda(7);
      ModMain::OperazioneRichiesta = 0;
      p->AggiornaSelezioniObd();
      p->AggiornaVisualizzazione();
      p->AggiornaVisualizzazioni(true);
      if (ModMain::OperazioneRichiesta != 0) esegui();
      p->AggiornaVisualizzazioni(true);
      p->AggiornaParametriObd();
      ModMain::OperazioneRichiesta = 0;
      mdi->show();
      QApplication::processEvents();
      const QString file = QString::fromStdString("/" + nome + (lingua == 0 ? "-en.png" : "-it.png"));
      EXPECT_TRUE(mdi->grab().save(dove + file));
    }
    dizionarioReale().current = 0;
    ModMain::SeparatoreDecimale = ".";
  }
  gui::ComboBox* combo(const char* n) const { return p->get<gui::ComboBox>(n); }
  gui::CheckBox* spunta(const char* n) const { return p->get<gui::CheckBox>(n); }
  // The slot of block 20 (2 to 26) that holds `codice` in the ECU, or -1.
  int slotDelCodice(int32_t codice) {
    for (int k = 2; k <= 26; ++k)
      if (numero("get 20:" + std::to_string(k)) == codice) return k;
    return -1;
  }
  std::vector<QString> elencoSelettivo() const {
    auto* l = p->get<gui::ListBox>("LST_Selettivo");
    std::vector<QString> v;
    for (int i = 0; i < l->ListCount(); ++i) v.push_back(l->List(i));
    return v;
  }
  int voce(const char* n, const QString& testo) const {
    auto* c = combo(n);
    for (int i = 0; i < c->ListCount(); ++i)
      if (c->List(i) == testo) return i;
    return -1;
  }

  std::vector<std::string> argomentiEcu;  // a derived fixture's ecusim settings
  rig::Cartella cartella;
  rig::Ecusim ecu;
  std::vector<std::string> scatole;
  std::unique_ptr<MDIFrmObdEcu> mdi;
  obd::FrmObd* p = nullptr;
};

TEST_F(ObdEcuTest, EveryWritePathEndsInTheEcuAndOnThePage) {
  struct Riga {
    const char* nome;
    std::function<void()> azione;
    int32_t codice;
    std::function<void()> verifica;
  };
  const int target = voce("CmbTarget", "-5");
  const int periodo = voce("CmbPeriodAcq", "4");
  const int ritardo = voce("CmbClosedLoopDelay", "1.5") >= 0 ? voce("CmbClosedLoopDelay", "1.5")
                                                             : voce("CmbClosedLoopDelay", "1,5");
  const std::vector<Riga> righe = {
      {"second bank", [&] { spunta("ChkBankB2")->setValue(1); }, 21,
       [&] {
         EXPECT_EQ(numero("get 12:21"), 8);
         EXPECT_EQ(numero("get 12:22"), 9);
         EXPECT_EQ(spunta("ChkBankB2")->Value(), 1);
       }},
      {"MIL switch-off", [&] { spunta("ChkSpegnispia")->setValue(1); }, 21,
       [&] { EXPECT_EQ(numero("get 12:25"), 1); }},
      {"protocol", [&] { combo("CmbTipoObd")->setListIndex(voce("CmbTipoObd", "CAN STD500")); }, 21,
       [&] {
         EXPECT_EQ(numero("get 12:1"), 6);
         EXPECT_EQ(combo("CmbTipoObd")->List(combo("CmbTipoObd")->ListIndex()), "CAN STD500");
       }},
      {"management 1", [&] { combo("CmbGestObd")->setListIndex(1); }, 86,
       [&] {
         EXPECT_EQ(numero("get 14:0"), 1);
         EXPECT_EQ(numero("get 3:49"), 15);
       }},
      {"adaptation mode 2", [&] { combo("CmbAbilObd")->setListIndex(2); }, 36,
       [&] {
         EXPECT_EQ(numero("get 2:2") & 0x0C, 0x08);
         EXPECT_EQ(combo("CmbAbilObd")->ListIndex(), 2);
       }},
      {"stop", [&] { p->CmdStopObd_Click(); }, 36, [&] { EXPECT_EQ(numero("get 2:2") & 0x2C, 0); }},
      {"period", [&] { combo("CmbPeriodAcq")->setListIndex(periodo); }, 28, [&] { EXPECT_EQ(numero("cb 12"), 4); }},
      {"load threshold", [&] { combo("CmbSogliaVac")->setListIndex(3); }, 28, [&] { EXPECT_EQ(numero("cb 11"), 3); }},
      {"target", [&] { combo("CmbTarget")->setListIndex(target); }, 28,
       [&] {
         EXPECT_EQ(numero("cb 13"), 251);
         EXPECT_EQ(combo("CmbTarget")->ListIndex(), target);
       }},
      {"idle allowed again", [&] { p->CmdWizSIOBDMin_Click(); }, 28,
       [&] {
         EXPECT_EQ(numero("cb 11"), 0);
         EXPECT_EQ(numero("cb 5"), 0);
       }},
      {"largest correction", [&] { combo("CmbMaxValCorr")->setListIndex(2); }, 7,
       [&] { EXPECT_EQ(numero("get 3:49"), 20); }},
      {"minimum difference", [&] { combo("CmbMiDiff")->setListIndex(3); }, 7, [&] { EXPECT_EQ(numero("get 3:51"), 5); }},
      {"closed-loop delay", [&] { combo("CmbClosedLoopDelay")->setListIndex(ritardo); }, 49,
       [&] { EXPECT_EQ(ModBlck::ValoreBlocco(14, 2), 1500); }},
      {"hours always", [&] { combo("CmbOreAdat")->setListIndex(0); }, 49,
       [&] { EXPECT_EQ(ModBlck::ValoreBlocco(14, 3), 65535); }},
      {"rpm threshold", [&] { combo("CmbSOH_RPM_ADAT")->setListIndex(2); }, 28, [&] { EXPECT_EQ(numero("cb 5"), 2); }},
      {"static map", [&] { spunta("ChkAdatStat")->setValue(1); }, 27,
       [&] { EXPECT_EQ(numero("get 2:2") & 0x28, 0x08); }},
      {"erase type 1",
       [&] {
         // The firmware gate follows the identification at each resize;
         // this sim's build predates it, the ECU still answers blocks 20, 21.
         ModMain::FunzioneCancErrSel = -1;
         p->AggiornaVisualizzazioni(true);
         if (ModMain::OperazioneRichiesta != 0) esegui();
         combo("CmbTypeEraseErr")->setListIndex(1);
       },
       99,  // the MIL switch-off is already on: block 20 alone
       [&] { EXPECT_EQ(numero("get 20:0"), 8); }},
      {"erase at key on", [&] { spunta("chkEraseKeyOn")->setValue(1); }, 99,
       [&] {
         EXPECT_EQ(numero("get 20:0") & 0x10, 0x10);
         EXPECT_EQ(spunta("chkEraseKeyOn")->Value(), 1);
       }},
      {"erase at key off", [&] { spunta("chkEraseKeyOff")->setValue(1); }, 99,
       [&] {
         EXPECT_EQ(numero("get 20:0") & 0x02, 0x02);
         EXPECT_EQ(spunta("chkEraseKeyOff")->Value(), 1);
       }},
      {"code added to the selective list",
       [&] {
         p->get<gui::TextBox>("TXT_Errore")->setText("U0100");
         spunta("CHK_AggiungiErrore")->setValue(1);
       },
       99,
       [&] {
         EXPECT_EQ(slotDelCodice(0xC100), 2) << "the first free slot";
         p->AggiornaElencoErroriSelettiviOBD();
         EXPECT_EQ(elencoSelettivo(), std::vector<QString>{"U0100"});
       }},
      {"code taken off the selective list",
       [&] {
         p->AggiornaElencoErroriSelettiviOBD();
         p->get<gui::ListBox>("LST_Selettivo")->setListIndex(0);
         spunta("CHK_TogliErrore")->setValue(1);
       },
       99,
       [&] {
         EXPECT_EQ(slotDelCodice(0xC100), -1);
         EXPECT_EQ(numero("get 20:2"), 0);
         p->AggiornaElencoErroriSelettiviOBD();
         EXPECT_TRUE(elencoSelettivo().empty());
       }},
      {"erase type 0", [&] { combo("CmbTypeEraseErr")->setListIndex(0); }, 102,
       [&] {
         EXPECT_EQ(numero("get 12:25"), 0);
         EXPECT_EQ(numero("get 20:0"), 0);
       }},
      {"clear the learnt tables", [&] { p->CmdCancIsto_Click(); }, 32, [&] {}},
      {"temperature", [&] { combo("CmbTempAdat")->setListIndex(voce("CmbTempAdat", "60")); }, 15,
       [&] {
         const size_t ultimo = ModBlck::BlocchiEcu[9].Valori.size() - 1;
         EXPECT_EQ(numero("get 9:" + std::to_string(ultimo)), 60);
       }},
      {"warning lamp off",
       [&] {
         // The lamp button serves only while the OBD adaptation runs, with
         // the key on and the gas system on.
         chiedi("key on");
         chiedi("set 2:0=1");
         chiedi("set 2:2=4");
         leggi({1, 2});
         p->AggiornaVisualizzazioni(true);
         if (ModMain::OperazioneRichiesta != 0) esegui();
         ASSERT_TRUE(p->get<gui::KqButton>("CmdMil")->isEnabled());
         p->get<gui::KqButton>("CmdMil")->click();
       },
       27, [&] { EXPECT_EQ(numero("get 2:2") & 0x40, 0x40); }},
  };
  for (const Riga& r : righe) {
    SCOPED_TRACE(r.nome);
    r.azione();
    scatole.clear();
    EXPECT_TRUE(servi(r.codice));
    EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
    EXPECT_TRUE(scatole.empty()) << (scatole.empty() ? "" : scatole[0]);
    // The page redraws from the read-back.
    p->AggiornaVisualizzazioni(true);
    if (ModMain::OperazioneRichiesta != 0) esegui();
    r.verifica();
  }
}

TEST_F(ObdEcuTest, RefusedWritesAreShownAndThePageFallsBack) {
  struct Caso {
    const char* guasto;
    std::function<void()> azione;
    int32_t codice;
    std::function<void()> verifica;
  };
  const int prima13 = numero("cb 13");
  const std::vector<Caso> casi = {
      {"status=0xFE cmd=0x45 always", [&] { spunta("ChkBankB2")->setValue(1); }, 21,
       [&] {
         EXPECT_EQ(numero("get 12:21"), 0);
         EXPECT_EQ(spunta("ChkBankB2")->Value(), 0);
       }},
      {"status=0xFE cmd=0x32 always", [&] { combo("CmbTarget")->setListIndex(0); }, 28,
       [&] {
         EXPECT_EQ(numero("cb 13"), prima13);
         EXPECT_NE(combo("CmbTarget")->ListIndex(), 0);
       }},
      {"status=0xFE cmd=0x63 always", [&] { combo("CmbClosedLoopDelay")->setListIndex(5); }, 49,
       [&] { EXPECT_NE(ModBlck::ValoreBlocco(14, 2), 10000); }},
      {"status=0xFE cmd=0x9C always", [&] { spunta("chkEraseKeyOn")->setValue(1); }, 99,
       [&] { EXPECT_EQ(numero("get 20:0") & 0x10, 0); }},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.guasto);
    chiedi(std::string("fault ") + c.guasto);
    scatole.clear();
    c.azione();
    servi(c.codice);
    EXPECT_FALSE(scatole.empty());
    chiedi("fault clear");
    p->AggiornaSelezioniObd();
    p->AggiornaVisualizzazioni(true);
    if (ModMain::OperazioneRichiesta != 0) esegui();
    c.verifica();
  }
}

TEST_F(ObdEcuTest, SilentEcuRaisesTheConnectRequest) {
  chiedi("fault silent always");
  scatole.clear();
  spunta("ChkBankB2")->setValue(1);
  servi(21);
  EXPECT_EQ(ModMain::RichiestaConnessione, 1);
  ModMain::RichiestaConnessione = 0;
  chiedi("fault clear");
  EXPECT_EQ(numero("get 12:21"), 0);
}

// Run (operation 20): the OBD initialisation against the simulated car
// (key on, engine running), then the default adaptation settings written as
// its follow-up; the ECU holds them and the page shows them.
TEST_F(ObdEcuTest, RunInitialisesTheLinkAndWritesTheDefaults) {
  chiedi("set 2:2=0");
  chiedi("set 12:1=6");  // the car's CAN protocol, as a former run left it
  chiedi("key on");
  chiedi("engine start");
  leggiTutto();
  p->AggiornaSelezioniObd();
  mdi->inizializzazioneReale = true;
  // The procedure's pauses serve the events; a box left open by a failed
  // run is closed as a user would, so the test never waits for ever.
  int pause = 0;
  ModBlck::PausaProcedura = [&pause](double) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (++pause > 4000) ModMain::AnnullaInizializzazioneObd = -1;
  };
  scatole.clear();
  p->CmdRunObd_Click();
  EXPECT_TRUE(servi(20));
  ModBlck::PausaProcedura = {};
  mdi->inizializzazioneReale = false;
  EXPECT_EQ(ModMain::InizializzazioneObdRiuscita, -1) << int(ModMain::EsitoInizializzazioneObd);
  // The follow-up writes the defaults (blocks 2, 14, 3 and the mode bytes).
  if (ModMain::OperazioneRichiesta == 1) esegui();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_TRUE(scatole.empty()) << (scatole.empty() ? "" : scatole[0]);
  const auto& d = ModMain::DefaultAdattamentoObd;
  EXPECT_NE(numero("get 2:2") & 0x04, 0);
  EXPECT_EQ(numero("get 3:49"), d[19]);
  EXPECT_EQ(numero("get 3:51"), d[17]);
  EXPECT_EQ(numero("cb 12"), d[18]);
  EXPECT_EQ(numero("cb 13"), d[16]);
  leggiTutto();
  p->AggiornaSelezioniObd();
  p->AggiornaVisualizzazioni(true);
  EXPECT_EQ(ModBlck::ByteConfigurazione[12], d[18]);
  EXPECT_NE(combo("CmbAbilObd")->ListIndex(), 0);

  // The page as the installer sees it after Run, in both languages.
  fotografaPagina("obd-page-after-run");
}

// The link lost in the middle of a write: the page says so, the connect
// request goes up, the edit is not shown as done and nothing waits.
TEST_F(ObdEcuTest, LinkLostMidWriteIsShownAndLosesNothing) {
  const int32_t prima = numero("cb 13");
  const int target = voce("CmbTarget", "-5");
  ASSERT_GE(target, 0);
  chiedi("fault drop-after=0 mode=silent cmd=0x32");
  scatole.clear();
  combo("CmbTarget")->setListIndex(target);
  EXPECT_TRUE(servi(28));
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_FALSE(scatole.empty());
  EXPECT_EQ(ModMain::RichiestaConnessione, 1);
  ModMain::RichiestaConnessione = 0;
  // The page's next refresh falls back to the image, which still holds the
  // ECU's byte.
  EXPECT_EQ(ModBlck::ByteConfigurazione[13], prima);
  p->AggiornaSelezioniObd();
  p->AggiornaVisualizzazioni(true);
  EXPECT_NE(combo("CmbTarget")->ListIndex(), target);
  ASSERT_NO_FATAL_FAILURE(riattacca());
  EXPECT_EQ(numero("cb 13"), prima);
}

TEST_F(ObdEcuTest, SideWindowsWritesReachTheEcu) {
  // The step dialog's confirmed Stop clears the petrol samples.
  chiedi("table TBenz=" + std::string(240, '1'));
  p->CmdInfoSogliaVac_Click();
  auto* d = obd::FrmCalcoloVacuum::Apri();
  ASSERT_NE(d, nullptr);
  d->CaricaMessaggio(0, "m", QString());
  d->CmdCancObdBenz_Click();
  d->Timer1_Timer();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 96);
  esegui();
  EXPECT_EQ(chiedi("table TBenz").substr(3, 4), "0000");

  // The mini-map's Reset clears the correction table.
  chiedi("table TRisult=" + std::string(240, '2'));
  auto* m = dynamic_cast<adaptive::FrmMappetta*>(mdi->Finestra("FrmMappetta"));
  ASSERT_NE(m, nullptr);
  m->CmdMappaReset_Click();
  m->Timer1_Timer();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 32);
  esegui();
  EXPECT_EQ(chiedi("table TRisult").substr(3, 4), "0000");

  // The mini-map's Save writes a file its Open takes back.
  const std::string file = (cartella.p / "tabella.cqn").string();
  chiedi("table TRisult=" + std::string(238, '0') + "05");
  adaptive::ScegliFile = [&](bool, const std::string&, const std::string&) { return file; };
  ModBlck::TabellaTRisult.clear();
  m->CmdMappaSave_Click();
  m->Timer1_Timer();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 8);
  esegui();
  ASSERT_TRUE(std::filesystem::exists(file));
  chiedi("table TRisult=" + std::string(240, '0'));
  m->CmdMappaOpen_Click();
  m->Timer1_Timer();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 38);
  esegui();
  const std::string t = chiedi("table TRisult");
  EXPECT_EQ(t.substr(t.size() - 2), "05");
  m->close();

  // The switch-off dialog through the map editors' guard: Yes, then Replace.
  ModBlck::FinestraDisabilitaAdattamento = -1;
  chiedi("set 2:2=4");
  chiedi("set 3:50=0");
  leggiTutto();
  bool chiesto = false;
  QTimer::singleShot(50, [&] {
    auto* a = dynamic_cast<obd::FrmAbilAutoAdat*>(mdi->FinestraCaricata("FrmAbilAutoAdat"));
    ASSERT_NE(a, nullptr);
    chiesto = true;
    a->CmdSi_Click();
  });
  EXPECT_TRUE(ModMain::VerificaAutoAdattamento());
  EXPECT_TRUE(chiesto);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 27);
  esegui();
  EXPECT_EQ(numero("get 2:2") & 0x24, 0);
  auto* a = dynamic_cast<obd::FrmAbilAutoAdat*>(mdi->FinestraCaricata("FrmAbilAutoAdat"));
  ASSERT_NE(a, nullptr);
  a->CmdReplace_Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 27);
  esegui();
  EXPECT_EQ(numero("get 2:2") & 0x24, 0x04);
  ModBlck::FinestraDisabilitaAdattamento = 0;
}

TEST_F(ObdEcuTest, SuggestionWaitsForTheEleventhSampledCell) {
  chiedi("table TBenz=" + std::string(240, '0'));
  ModMain::RichiediOperazione(33, false);
  esegui();
  p->CmdInfoMinDiff_Click();
  ASSERT_EQ(ModMain::InfoObdInAttesa, 1);
  ASSERT_NE(mdi->FinestraCaricata("Frm_OBD_Mobile"), nullptr);
  // The ECU's petrol samples arrive one cell at a time.
  for (int k = 0; k < 11; ++k) {
    chiedi("cell TBenz " + std::to_string(k * 9) + "=" + std::to_string(k % 2 ? -4 : 6));
    ModMain::RichiediOperazione(33, false);
    esegui();
    mdi->Timer2_Timer();
    if (ModMain::OperazioneRichiesta != 0) esegui();
    QApplication::processEvents();
    if (k < 10) {
      EXPECT_NE(mdi->FinestraCaricata("Frm_OBD_Mobile"), nullptr) << k;
      EXPECT_EQ(ModMain::InfoObdInAttesa, 1);
    }
  }
  EXPECT_EQ(mdi->FinestraCaricata("Frm_OBD_Mobile"), nullptr);
  EXPECT_EQ(ModMain::InfoObdInAttesa, 0);
  auto* d = dynamic_cast<obd::FrmCalcoloVacuum*>(mdi->FinestraCaricata("FrmCalcoloVacuum"));
  ASSERT_NE(d, nullptr);
  // Samples 6 and -4: (6 - -4) / 2 + 1 = 6.
  EXPECT_TRUE(d->get<gui::Label>("LblMessaggio")->Caption().endsWith("6"));
}

// The simulated ECU learning on its own (petrol with the OBD link up, the
// drive cycle walking the cells): the suggestion waits in the floating
// table view, which closes itself once the ECU's samples reach eleven cells,
// and the step dialog shows the suggestion.
class ObdApprendimentoTest : public ObdEcuTest {
 protected:
  void SetUp() override {
    for (const char* kv : {"key=on", "engine_running=1", "drive=1", "drive_dwell_s=1.2",
                           "car.protocol=6", "coolant_c=85", "obd_learning=1", "gas_after_s=100000"}) {
      argomentiEcu.push_back("--set");
      argomentiEcu.push_back(kv);
    }
    ObdEcuTest::SetUp();
  }
};

TEST_F(ObdApprendimentoTest, SuggestionFromTheLearningEcu) {
  // Eight cells sampled before, so the ECU's own learning brings the last
  // three within a few seconds.
  chiedi("table TBenz=" + std::string(240, '0'));
  for (int k = 0; k < 8; ++k) chiedi("cell TBenz " + std::to_string(119 - k * 3) + "=3");
  ModMain::RichiediOperazione(33, false);
  esegui();
  p->CmdInfoMinDiff_Click();
  ASSERT_EQ(ModMain::InfoObdInAttesa, 1);
  ASSERT_NE(mdi->FinestraCaricata("Frm_OBD_Mobile"), nullptr);
  // The page's refresh reads the samples as the ECU fills them, until the
  // view closes (generous: a loaded machine runs the sim slower).
  for (int i = 0; i < 600 && mdi->FinestraCaricata("Frm_OBD_Mobile") != nullptr; ++i) {
    ModMain::RichiediOperazione(33, false);
    esegui();
    mdi->Timer2_Timer();
    if (ModMain::OperazioneRichiesta != 0) esegui();
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(mdi->FinestraCaricata("Frm_OBD_Mobile"), nullptr);
  EXPECT_EQ(ModMain::InfoObdInAttesa, 0);
  int campioni = 0;
  const std::string t = chiedi("table TBenz").substr(3);
  for (size_t i = 0; i + 1 < t.size(); i += 2) campioni += t.compare(i, 2, "00") != 0;
  EXPECT_GE(campioni, 11);
  auto* d = dynamic_cast<obd::FrmCalcoloVacuum*>(mdi->FinestraCaricata("FrmCalcoloVacuum"));
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->get<gui::Label>("LblMessaggio")->Caption().isEmpty());
}

TEST_F(ObdEcuTest, PicturesOfThePageWithTheOBDLinkUp) {
  // The link as the initialisation leaves it, a CAN car answering.
  for (const char* c : {"set 12:1=6", "set 12:14=0", "set 12:15=0", "set 12:16=7", "set 12:17=232", "set 2:2=12",
                        "set 3:50=1", "set 3:49=20", "set 3:51=4", "cb 13=2", "cb 2=5", "cb 3=12", "set 12:18=3",
                        "set 12:19=6", "set 12:20=7", "set 12:21=8", "set 12:22=9"})
    chiedi(c);
  std::string risultato;
  for (int k = 0; k < 120; ++k) {
    char h[3];
    std::snprintf(h, sizeof h, "%02X", static_cast<unsigned>((k * 37 % 41) - 20) & 0xFFu);
    risultato += h;
  }
  chiedi("table TRisult=" + risultato);
  for (int k = 0; k < 8; ++k) chiedi("cell TBenz " + std::to_string(k * 13) + "=4");
  for (int i = 0; i < 100 && numero("get 12:0") < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_GE(numero("get 12:0"), 1);
  leggiTutto();
  ModMain::RichiediOperazione(33, false);
  esegui();
  fotografaPagina("obd-page-connected");
}

}  // namespace
