// The logger end to end: the real bridge on pipes, the simulated ECU on a
// pseudo-terminal, the main window polling it offscreen. A recording of
// real answers, saved with its snapshot, opened offline and replayed into
// the live page; the recording through an unplugged cable, a killed bridge
// and the program's end. Saves the pictures of the page recording, of a log
// with the cursor read-out, of the replay window and of the page in Italian
// into screenshots/ of the working folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <filesystem>

#include "LoggerTestSupport.h"
#include "core/ClsLingue.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/LiveData.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "gui/Dictionary.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/OptionButton.h"
#include "integration/BridgeRig.h"
#include "logger/FrmLogger.h"
#include "logger/FrmReplay.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "platform/TextFile.h"
#include "shell/FRM_KVRMain.h"
#include "shell/FrmMisc.h"
#include "shell/RegistroForm.h"
#include "shell/Tachyonizer.h"
#include "support/FinestraPagine.h"
#include "support/ControlloEcusim.h"
#include "support/FineBridge.h"
#include "support/TestStage.h"

void RegistraPagine_logger(mainwindow::OpzioniMDIFrm& o);

namespace {

namespace fs = std::filesystem;

// The main window connected by the test: a lost link is set up again on
// COM1 the way the port search would find it.
class MDIFrmLogger : public mainwindow::MDIFrm {
 public:
  using mainwindow::MDIFrm::MDIFrm;
  void CercaPortaEConnetti() override {
    ModMain::StatoConnessione = 1;
    if (ModPipe::InviaComando(3, std::string(1, '\1'), ModBlck::AttesaPipeUsec) == 0 && ModPipe::StatoRisposta == 1)
      ModMain::StatoConnessione = 2;
  }
  void VerificaVersioneFirmware(const std::string&, const std::string&) override {}
  void RinviaRisultatiTuning() override {}
  void InizializzaObd() override {}
};

// The shipped dictionary, read-only, in the language asked for.
struct Lingua {
  ClsLingue d;
  std::unique_ptr<gui::DizionarioTexts> testi;
  Lingua(const std::string& cartella, int lingua) {
    // The current language lives in the test's folder: a dictionary loaded
    // without one would write it beside the staged dictionary.
    platform::writeLines(cartella + "/dqn.con", {std::to_string(lingua)});
    d.SetPathAttualeLingua(cartella + "/dqn.con");
    d.SetPathDizionario(kvrtest::CartellaStage() + "/lng/dqn.diz");
    d.LoadDizionario();
    testi = std::make_unique<gui::DizionarioTexts>(d);
  }
};

class LoggerEcuTest : public ::testing::Test, public kvrtest::ControlloEcusim {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    cartella = tmp.path().toStdString();
    fs::create_directories(cartella + "/bin");
    fileLogger.Prepara(cartella, cartella + "/bin/Logger.tmp");
    ModMain::PercorsoBase = cartella;
    ModMain::PrimoAvvioOffline = 0;
    ModMain::OperazioneRichiesta = 0;
    ModMain::RichiestaOffline = ModMain::RichiestaUscita = 0;
    ModLogger::StatoLogger = 0;
    ModLogger::OrologioMicrosecondi = nullptr;
    ModBlck::Blocco1Precedente = BloccoEcu{};
    msgbox::setSink([this](const msgbox::Request& r) {
      scatole.push_back(r.text);
      return msgbox::defaultAnswer(r.buttons);
    });
    loggertest::CaricaBlocchi();
  }
  void TearDown() override {
    mdi.reset();
    kvrtest::ChiudiBridge();
    ModOscillo::FermaRegistrazione();
    ModLogger::StatoLogger = 0;
    msgbox::setSink({});
    fileLogger.Ripristina();
    ModMain::OperazioneRichiesta = 0;
    ModMain::StatoConnessione = 0;
    ModMain::RichiestaOffline = ModMain::RichiestaUscita = ModMain::RichiestaConnessione = 0;
    ModMain::RisposteReplay.clear();
    ModMain::TempiReplay.clear();
    ModMain::IndiceReplay = 0;
  }

  // The simulated ECU with a running engine, the bridge on it, the blocks
  // the live data needs read, the main window on the logger page.
  void Avvia(const gui::TextSource* dizionario) {
    avviaEcu(fs::path(cartella), ecu);
    if (HasFatalFailure()) return;
    for (const char* c : {"key on", "engine start", "rpm 2500"})
      ASSERT_EQ(comandi.request(c).rfind("OK", 0), 0u) << c;
    ASSERT_TRUE(rig::AvviaBridgeSuCom1(fs::path(cartella), ecu.pty));
    leggiImmagine({2, 3});
    if (HasFatalFailure()) return;
    ModBlck::FattoreRpm = ModBlck::CalcolaFattoreRpm(ModBlck::ValoreBlocco(3, 1), ModBlck::ValoreBlocco(3, 0));
    mainwindow::OpzioniMDIFrm o;
    o.dizionario = dizionario;
    mdi = kvrtest::ApriFinestraCollegata<MDIFrmLogger>({shell::RegistraForm, RegistraPagine_logger}, o, 1280, 860, true);
    mdi->SelezioneScheda(1);
    p = dynamic_cast<logger::FrmLogger*>(mdi->Form("FrmLogger"));
    ASSERT_NE(p, nullptr);
  }
  // n ticks of the main window's link timer (polling while connected),
  // `passo` ms apart as the timer would space them.
  void Tick(int n, int passo = 0) {
    for (int i = 0; i < n; ++i) {
      mdi->Timer1_Timer();
      if (passo > 0) QTest::qWait(passo); else QApplication::processEvents();
    }
  }
  // An x within the drawn samples of the view.
  double XInMezzo() const {
    const auto& x = p->Vista().XPunti;
    return x.size() > 2 ? x[x.size() / 2] - 1 : p->Vista().MargineSinistro;
  }
  void Registra() { p->get<gui::OptionButton>("OptRun", 0)->setValue(true); }
  void Ferma() { p->get<gui::OptionButton>("OptRun", 1)->setValue(true); }
  // Records in the file, and whether every one of them decodes.
  void DecodificaIntero(const std::string& file, size_t& record, size_t& campioni) {
    const std::string t = platform::readFileBytes(file).value_or("");
    record = 0;
    for (size_t i = 0; (i = t.find("CMD_READ_", i)) != std::string::npos; ++i) ++record;
    ModOscillo::Campioni s;
    ModOscillo::CampioniObd o;
    ModOscillo::DecodificaFileLogger(s, o, file, ModOscillo::CanaliPredefiniti());
    campioni = s.size() == 1 ? 0 : s.size() / 9;
    // Every line is whole: the file ends with its line end.
    EXPECT_EQ(t.substr(t.size() - 2), "\r\n");
  }

  QTemporaryDir tmp;
  std::string cartella;
  loggertest::FileLogger fileLogger;
  std::vector<std::string> scatole;
  rig::Ecusim ecu;
  std::unique_ptr<MDIFrmLogger> mdi;
  logger::FrmLogger* p = nullptr;
};

TEST_F(LoggerEcuTest, RecordSaveOpenOfflineAndReplayIntoTheLivePage) {
  Lingua en(cartella, 0);
  Avvia(en.testi.get());
  Registra();
  ASSERT_EQ(ModLogger::StatoLogger, 1);
  Tick(60, 20);
  ASSERT_NEAR(ModBlck::ValoreBlocco(1, 32), 2500, 100);
  QApplication::processEvents();
  EXPECT_TRUE(p->grab().save(kvrtest::CartellaFoto() + "/logger-recording.png"));
  Ferma();

  // Save: the log, and the snapshot written online by operation 8.
  const std::string log = cartella + "/drive.vfl";
  p->ScegliFileSalva = [log](QWidget*) { return QString::fromStdString(log); };
  p->CmdSaveLogOsc_Click();
  ASSERT_EQ(ModMain::OperazioneRichiesta, 8);
  Tick(1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  ASSERT_TRUE(fs::exists(log + ".cqn"));
  EXPECT_EQ(platform::readFileBytes(log), platform::readFileBytes(ModMain::FileLoggerTemporaneo));
  size_t record = 0, campioni = 0;
  DecodificaIntero(log, record, campioni);
  EXPECT_EQ(campioni + 1, record);  // all but the empty first record
  EXPECT_GE(campioni, 60u);

  // Open it offline: the image from the snapshot, the traces the recorded values.
  const uint8_t cella = ModBlck::MappaIniezione[2][3];
  ModBlck::MappaIniezione[2][3] = static_cast<uint8_t>(cella ^ 0x55);
  p->ScegliFileApri = [log](QWidget*) { return QString::fromStdString(log); };
  p->CmdOpen_Click();
  EXPECT_TRUE(scatole.empty());
  for (int i = 0; i < 5 && ModMain::ApriLoggerRichiesto == 1; ++i) Tick(1);
  EXPECT_EQ(ModMain::StatoConnessione, 4);
  EXPECT_EQ(ModMain::ApriLoggerRichiesto, 0);
  EXPECT_EQ(ModBlck::MappaIniezione[2][3], cella);
  const auto& s = p->CampioniLogger();
  ASSERT_EQ(s.size(), campioni * 9);
  int32_t giri = -1;
  for (size_t k = 0; k < 8; ++k)
    if (p->Canali()[k].IdVariabile == 32) giri = static_cast<int32_t>(k);
  ASSERT_GE(giri, 0) << "a channel shows the engine speed";
  EXPECT_NEAR(s[9 * (campioni / 2) + 1 + static_cast<size_t>(giri)], 2500, 100);
  // The engine speed shown, the channels spread over the plot.
  if (p->Canali()[static_cast<size_t>(giri)].Visibile != -1) p->PctMostra_Click(giri);
  p->CmdReset_Click();
  p->MostraValoriCursore(XInMezzo());
  QApplication::processEvents();
  EXPECT_TRUE(p->LblTime2()->Caption().startsWith("Time: 0'"));
  EXPECT_TRUE(p->Segnale(giri)->Caption().contains("rpm")) << p->Segnale(giri)->Caption().toStdString();
  EXPECT_TRUE(p->grab().save(kvrtest::CartellaFoto() + "/logger-log.png"));

  // Replay it from the settings page: the live page shows the recorded speed.
  ModBlck::BlocchiEcu[1].Valori[32] = 0;
  auto* misc = dynamic_cast<shell::FrmMisc*>(mdi->Form("FrmMisc"));
  ASSERT_NE(misc, nullptr);
  misc->ScegliFileReplay = [log](QWidget*) { return QString::fromStdString(log); };
  misc->CmdReplay_Click();
  auto* w = dynamic_cast<logger::FrmReplay*>(mdi->FinestraCaricata("FrmReplay"));
  ASSERT_NE(w, nullptr);
  QApplication::processEvents();
  EXPECT_TRUE(w->grab().save(kvrtest::CartellaFoto() + "/logger-replay.png"));
  w->CmdSpeed_Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->CmdSpeed()->isEnabled(); }, 30000));
  EXPECT_NEAR(ModBlck::ValoreBlocco(1, 32), 2500, 100);
  mdi->SelezioneScheda(0);
  auto* live = dynamic_cast<shell::FRM_KVRMain*>(mdi->Form("FRM_KVRMain"));
  ASSERT_NE(live, nullptr);
  live->AggiornaStatoEcu();
  EXPECT_NEAR(live->TK_RPM->TK_ValCha().toInt(), 2500, 100);
  w->close();
}

TEST_F(LoggerEcuTest, UnpluggedCableKilledBridgeAndProgramEndLeaveAWholeLog) {
  Lingua en(cartella, 0);
  Avvia(en.testi.get());
  ModBlck::AttesaPipeUsec = 2000000;
  Registra();
  Tick(10);
  ASSERT_EQ(comandi.request("unplug").rfind("OK", 0), 0u);
  Tick(4);
  EXPECT_EQ(ModLogger::StatoLogger, 1);
  size_t prima = 0, campioni = 0;
  DecodificaIntero(ModMain::FileLoggerTemporaneo, prima, campioni);
  ASSERT_EQ(comandi.request("replug").rfind("OK", 0), 0u);
  // The link is set up again and the recording goes on.
  for (int i = 0; i < 40 && ModMain::StatoConnessione != 2; ++i) Tick(1);
  ASSERT_EQ(ModMain::StatoConnessione, 2);
  Tick(10);
  size_t dopo = 0;
  DecodificaIntero(ModMain::FileLoggerTemporaneo, dopo, campioni);
  EXPECT_GT(dopo, prima + 5);
  EXPECT_EQ(campioni + 1, dopo);

  // The bridge killed: the poll's exchange fails, the program asks to end.
  ASSERT_GT(ModPipe::PidBridge(), 0);
  ::kill(static_cast<pid_t>(ModPipe::PidBridge()), SIGKILL);
  Tick(3);
  EXPECT_EQ(ModLogger::StatoLogger, 1);  // still recording until the end
  size_t conBridgeUcciso = 0;
  DecodificaIntero(ModMain::FileLoggerTemporaneo, conBridgeUcciso, campioni);
  EXPECT_EQ(campioni + 1, conBridgeUcciso);
  // The program's end stops it as the stop button does.
  ModMain::RichiestaUscita = 1;
  Tick(1);
  mdi.reset();
  EXPECT_EQ(ModLogger::StatoLogger, 2);
  EXPECT_FALSE(ModLogger::FileLogger.is_open());
  size_t finale = 0;
  DecodificaIntero(ModMain::FileLoggerTemporaneo, finale, campioni);
  EXPECT_EQ(campioni + 1, finale);
  EXPECT_EQ(finale, conBridgeUcciso);
}

TEST_F(LoggerEcuTest, PageInItalianWithALogOpened) {
  Lingua it(cartella, 1);
  Avvia(it.testi.get());
  Registra();
  Tick(40, 20);
  Ferma();
  const std::string log = cartella + "/it.vfl";
  ModMain::StatoConnessione = 4;
  p->ScegliFileSalva = [log](QWidget*) { return QString::fromStdString(log); };
  p->CmdSaveLogOsc_Click();
  p->MostraValoriCursore(XInMezzo());
  QApplication::processEvents();
  EXPECT_TRUE(p->Segnale(0)->Caption().contains("benzina")) << p->Segnale(0)->Caption().toStdString();
  EXPECT_TRUE(p->LblObdVal()->Caption().contains("OBD banco 1")) << p->LblObdVal()->Caption().toStdString();
  EXPECT_TRUE(p->get<gui::KqButton>("CmdOpen")->toolTip().contains("Apri"));
  EXPECT_TRUE(p->grab().save(kvrtest::CartellaFoto() + "/logger-it.png"));
}

}  // namespace
