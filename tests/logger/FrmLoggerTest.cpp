// The logger page with the real main window, offscreen: start and stop, the
// live sweep, save (the log a copy of Logger.tmp, the snapshot through
// operation 8, a name without extension given the log's), its failures,
// open (offline switch, snapshot through operation 18, the message without
// one), export, Esc, the variable choice redecoding the log, the view's
// buttons and the cursor read-out; the channel names and the OBD read-out
// through a live language switch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "LoggerTestSupport.h"
#include "core/ClsLingue.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/LiveData.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/OptionButton.h"
#include "gui/PictureBox.h"
#include "gui/ScrollBar.h"
#include "logger/FrmLogger.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "platform/TextFile.h"
#include "shell/RegistroForm.h"
#include "shell/RegistroLingua.h"
#include "support/FinestraPagine.h"
#include "support/TableDictionary.h"

void RegistraPagine_logger(mainwindow::OpzioniMDIFrm& o);

namespace {

namespace fs = std::filesystem;

kvrtest::TableDictionary& dizionarioLogger() {
  static kvrtest::TableDictionary d = [] {
    kvrtest::TableDictionary t;
    std::vector<std::string> en(10, "-"), it(10, "-");
    en.push_back("[Frm_Logger]");
    it.push_back("[Frm_Logger]");
    for (int i = 1; i <= 22; ++i) {
      en.push_back("EN" + std::to_string(i));
      it.push_back("IT" + std::to_string(i));
    }
    t.languages = {en, it};
    return t;
  }();
  return d;
}

class FrmLoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    loggertest::CaricaBlocchi();
    fileLogger.Prepara(tmp.path().toStdString(), dir("Logger.tmp"));
    ModMain::OperazioneRichiesta = 0;
    ModMain::ApriLoggerRichiesto = 0;
    ModMain::PercorsoFileLogger.clear();
    ModLogger::StatoLogger = 0;
    ModBlck::Blocco1Precedente = BloccoEcu{};
    dizionarioLogger().current = 0;
    msgbox::setSink([this](const msgbox::Request& r) {
      scatole.push_back(r.text);
      return msgbox::Ok;
    });
    orologio = 1'000'000;
    ModLogger::OrologioMicrosecondi = [this] { return orologio; };
    mainwindow::OpzioniMDIFrm o;
    o.dizionario = &dizionarioLogger();
    altreForm(o);
    mdi = kvrtest::ApriFinestraCollegata<mainwindow::MDIFrm>({RegistraPagine_logger}, o, 1200, 800, true);
    mdi->SelezioneScheda(1);
    p = dynamic_cast<logger::FrmLogger*>(mdi->Form("FrmLogger"));
    ASSERT_NE(p, nullptr);
    QApplication::processEvents();
  }
  void TearDown() override {
    mdi.reset();
    ModOscillo::FermaRegistrazione();
    ModLogger::StatoLogger = 0;
    ModLogger::OrologioMicrosecondi = nullptr;
    msgbox::setSink({});
    fileLogger.Ripristina();
    ModMain::OperazioneRichiesta = 0;
    ModMain::RichiestaOffline = 0;
    ModMain::ApriLoggerRichiesto = 0;
    ModMain::StatoConnessione = 0;
  }
  // Other forms and the dictionary of a test that needs them.
  virtual void altreForm(mainwindow::OpzioniMDIFrm& o) { (void)o; }
  std::string dir(const std::string& nome) const { return tmp.filePath(QString::fromStdString(nome)).toStdString(); }
  gui::KqButton* tasto(const char* nome) const { return p->get<gui::KqButton>(nome); }
  void run(int i) { p->get<gui::OptionButton>("OptRun", i)->setValue(true); }
  // The poll's decode of one block-1 answer 50 ms after the last.
  void campione(int32_t v15) {
    orologio += 50'000;
    auto& b = ModBlck::BlocchiEcu[1];
    b.RispostaGrezza = loggertest::Blocco1({{15, v15}, {7, 3}});
    ModBlck::DecodificaBlocco(b.RispostaGrezza, b);
  }
  // A recording of n samples, stopped.
  void registra(int n) {
    run(0);
    ASSERT_EQ(ModLogger::StatoLogger, 1);
    for (int i = 0; i < n; ++i) campione(1000 + 10 * i);
    run(1);
  }
  std::string salvaLog(const std::string& nome) {
    const std::string f = dir(nome);
    p->ScegliFileSalva = [f](QWidget*) { return QString::fromStdString(f); };
    p->CmdSaveLogOsc_Click();
    return f;
  }
  // What the main window's Timer1 does offline with the open request.
  void tickOffline() {
    ModMain::RichiestaOffline = 0;
    ModMain::StatoConnessione = 4;
    mdi->Timer1_Timer();
  }

  QTemporaryDir tmp;
  loggertest::FileLogger fileLogger;
  std::vector<std::string> scatole;
  double orologio = 0;
  std::unique_ptr<mainwindow::MDIFrm> mdi;
  logger::FrmLogger* p = nullptr;
};

TEST_F(FrmLoggerTest, LoadsChannelsVariablesTextsAndButtonStates) {
  EXPECT_EQ(p->Canali().size(), 8u);
  EXPECT_EQ(p->Canali()[0].IdVariabile, 15);
  EXPECT_EQ(p->Canali()[0].Didascalia, "Petrol time cyl. 1");
  EXPECT_EQ(p->LstVar()->ListCount(), static_cast<int>(p->Variabili().size()));
  EXPECT_TRUE(p->get<gui::OptionButton>("OptRun", 1)->Value());
  EXPECT_FALSE(tasto("CmdSaveLogOsc")->isEnabled());
  EXPECT_TRUE(tasto("CmdEsporta")->isVisible());  // the page switch shows it
  EXPECT_FALSE(tasto("CmdEsporta")->isEnabled());
  EXPECT_TRUE(tasto("CmdOpen")->toolTip().contains("EN5"));
  EXPECT_EQ(p->OffsetDizionario, 10);
  dizionarioLogger().current = 1;
  shell::RegistroLingua::Esegui(shell::RegistroLingua::OrdineImpostazioni(), mdi.get());
  EXPECT_TRUE(tasto("CmdOpen")->toolTip().contains("IT5"));
  // The plot fills the page right of the labels.
  EXPECT_NEAR(p->Pct()->Width(), p->ScaleWidth() - 2520 - 120, 1);
}

TEST_F(FrmLoggerTest, StartStopSaveWritesTheLogAndAsksForTheSnapshot) {
  ModMain::SchedaCorrente = 1;
  run(0);
  EXPECT_FALSE(tasto("CmdOpen")->isEnabled());
  EXPECT_FALSE(tasto("CmdZin")->isEnabled());
  for (int i = 0; i < 30; ++i) campione(1000 + 10 * i);
  EXPECT_EQ(p->Vista().NumeroPunti, 29);  // the live sweep drew every step
  p->MostraValoriCursore(400);  // read from the rings while recording
  EXPECT_TRUE(p->LblTime2()->Caption().startsWith("Time: 0'0\""));
  run(1);
  EXPECT_EQ(ModLogger::StatoLogger, 2);
  EXPECT_TRUE(tasto("CmdSaveLogOsc")->isEnabled());
  EXPECT_TRUE(tasto("CmdOpen")->isEnabled());

  const std::string f = salvaLog("run.vfl");
  EXPECT_EQ(platform::readFileBytes(f), platform::readFileBytes(ModMain::FileLoggerTemporaneo));
  EXPECT_EQ(ModMain::OperazioneRichiesta, 8);
  EXPECT_EQ(ModMain::FileConfigurazioneDaSalvare, f + ".cqn");
  EXPECT_EQ(ModLogger::StatoLogger, 0);
  EXPECT_FALSE(tasto("CmdSaveLogOsc")->isEnabled());
  EXPECT_TRUE(tasto("CmdEsporta")->isEnabled());
  ASSERT_EQ(p->CampioniLogger().size(), 30u * 9);  // the empty first record is skipped
  EXPECT_EQ(p->CampioniLogger()[1], 1000);
  EXPECT_EQ(p->CampioniLogger()[9 * 29 + 1], 1290);
  EXPECT_TRUE(scatole.empty());
  // Save does nothing once saved.
  p->ScegliFileSalva = [](QWidget*) -> QString {
    ADD_FAILURE() << "no dialog";
    return {};
  };
  p->CmdSaveLogOsc_Click();
}

TEST_F(FrmLoggerTest, ANameTypedWithoutAnExtensionIsSavedAsALog) {
  // Run, stop and save clicked as a user does, the name typed in the page's
  // own save dialog or handed back by another.
  auto clic = [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); };
  // The file dialog keeps its history in the user's settings: here, the test's.
  for (auto formato : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(formato, QSettings::UserScope, tmp.path());
  const auto dialogoDellaPagina = p->ScegliFileSalva;
  std::string scritto;
  QStringList domande;
  QPointer<QWidget> servito;
  QTimer utente;
  QObject::connect(&utente, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || w == servito) return;
    servito = w;
    // Each answer is given once this pass is over: a click that opens the
    // next question must not wait inside it.
    if (auto* domanda = qobject_cast<QMessageBox*>(w)) {
      domande << domanda->text();
      QAbstractButton* si = domanda->button(QMessageBox::Yes);
      QTimer::singleShot(0, si, [si] { QTest::mouseClick(si, Qt::LeftButton); });
    } else if (auto* nome = w->findChild<QLineEdit*>("fileNameEdit")) {
      QTest::keyClicks(nome, QString::fromStdString(scritto));
      auto* pulsanti = w->findChild<QDialogButtonBox*>();
      for (QAbstractButton* b : pulsanti ? pulsanti->buttons() : QList<QAbstractButton*>())
        if (pulsanti->buttonRole(b) == QDialogButtonBox::AcceptRole)
          QTimer::singleShot(0, b, [b] { QTest::mouseClick(b, Qt::LeftButton); });
    } else if (auto* altro = qobject_cast<QDialog*>(w)) {
      ADD_FAILURE() << "unexpected " << altro->metaObject()->className();
      altro->reject();
    }
  });
  utente.start(20);
  struct Caso {
    const char* scritto;
    const char* salvato;
    bool dialogo;
  };
  const Caso casi[] = {{"walk0", "walk0.vfl", true},  {"walk0", "walk0.vfl", true},  {"walk1", "walk1.vfl", false},
                       {"walk2.vfl", "walk2.vfl", false}, {"walk3.txt", "walk3.txt", false}};
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.scritto);
    clic(p->get<gui::OptionButton>("OptRun", 0));
    ASSERT_EQ(ModLogger::StatoLogger, 1);
    for (int i = 0; i < 3; ++i) campione(1000 + i);
    clic(p->get<gui::OptionButton>("OptRun", 1));
    ASSERT_EQ(ModLogger::StatoLogger, 2);
    scritto = c.scritto;
    if (c.dialogo) p->ScegliFileSalva = dialogoDellaPagina;
    else p->ScegliFileSalva = [this, &c](QWidget*) { return QString::fromStdString(dir(c.scritto)); };
    clic(tasto("CmdSaveLogOsc"));
    const std::string f = dir(c.salvato);
    EXPECT_EQ(platform::readFileBytes(f), platform::readFileBytes(ModMain::FileLoggerTemporaneo));
    if (std::string(c.scritto) != c.salvato) {
      EXPECT_FALSE(fs::exists(dir(c.scritto)));
    }
    EXPECT_EQ(ModMain::PercorsoFileLogger, f);
    EXPECT_EQ(ModMain::OperazioneRichiesta, 8);
    EXPECT_EQ(ModMain::FileConfigurazioneDaSalvare, f + ".cqn");
    EXPECT_EQ(ModLogger::StatoLogger, 0);
    ModMain::OperazioneRichiesta = 0;
  }
  // The second "walk0" was asked about before the log it names was replaced.
  ASSERT_EQ(domande.size(), 1);
  EXPECT_TRUE(domande[0].contains("walk0.vfl")) << domande[0].toStdString();
  EXPECT_TRUE(scatole.empty());
}

TEST_F(FrmLoggerTest, SaveOfflineWritesNoSnapshotAndARefusedOneIsTold) {
  registra(3);
  ModMain::StatoConnessione = 4;
  salvaLog("off.vfl");
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  ModMain::StatoConnessione = 2;
  registra(3);
  ModMain::OperazioneRichiesta = 5;
  salvaLog("busy.vfl");
  EXPECT_EQ(ModMain::OperazioneRichiesta, 5);
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_EQ(scatole[0], "EN21");
}

TEST_F(FrmLoggerTest, AFailedSaveKeepsTheRecordingUnsavedAndTheOldLogWhole) {
  registra(4);
  const std::string vecchio = dir("keep.vfl");
  ASSERT_TRUE(platform::writeFileBytes(vecchio, "old log\r\n"));
  p->ScegliFileSalva = [this](QWidget*) { return QString::fromStdString(dir("no/such/folder/x.vfl")); };
  p->CmdSaveLogOsc_Click();
  EXPECT_EQ(ModLogger::StatoLogger, 2);
  EXPECT_TRUE(tasto("CmdSaveLogOsc")->isEnabled());
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  ASSERT_EQ(scatole.size(), 1u);
  // Then a good target: saved.
  salvaLog("keep.vfl");
  EXPECT_EQ(ModLogger::StatoLogger, 0);
  EXPECT_NE(*platform::readFileBytes(vecchio), "old log\r\n");
}

TEST_F(FrmLoggerTest, AStartWithoutLoggerTmpStaysIdle) {
  ModMain::FileLoggerTemporaneo = dir("missing/Logger.tmp");
  run(0);
  EXPECT_EQ(ModLogger::StatoLogger, 0);
  EXPECT_TRUE(p->get<gui::OptionButton>("OptRun", 1)->Value());
  EXPECT_EQ(scatole.size(), 1u);
  EXPECT_FALSE(tasto("CmdSaveLogOsc")->isEnabled());
  EXPECT_TRUE(tasto("CmdOpen")->isEnabled());
}

TEST_F(FrmLoggerTest, OpenGoesOfflineLoadsTheSnapshotAndShowsTheLog) {
  registra(12);
  ModMain::StatoConnessione = 4;
  const std::string f = salvaLog("drive.vfl");
  // A snapshot beside it: the image's configuration as a file.
  fs::copy_file(kvrtest::CartellaStage() + "/lng/06 LPG_ZR100-MAPPA.xqn", f + ".cqn");
  ModMain::StatoConnessione = 2;
  p->ScegliFileApri = [f](QWidget*) { return QString::fromStdString(f); };
  p->CmdOpen_Click();
  EXPECT_EQ(ModMain::RichiestaOffline, 1);
  EXPECT_EQ(ModMain::ApriLoggerRichiesto, 1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 18);
  EXPECT_EQ(ModMain::FileConfigurazioneDaCaricare, f + ".cqn");
  EXPECT_TRUE(scatole.empty());
  tickOffline();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(ModMain::ApriLoggerRichiesto, 0);
  EXPECT_EQ(p->CampioniLogger().size(), 12u * 9);
  EXPECT_TRUE(p->ScrlTime()->isVisible());
  EXPECT_TRUE(tasto("CmdEsporta")->isEnabled());
  // The cursor reads the sample under it.
  p->MostraValoriCursore(p->Vista().MargineSinistro + 3);
  EXPECT_TRUE(p->Segnale(0)->Caption().contains("1,01") || p->Segnale(0)->Caption().contains("1.01"))
      << p->Segnale(0)->Caption().toStdString();
  EXPECT_EQ(p->LblTime2()->Caption(), "Time: 0'0\"3");

  // Without a snapshot: the message at +14, the log still opened.
  fs::remove(f + ".cqn");
  p->CmdOpen_Click();
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_EQ(scatole[0], "EN14");
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  tickOffline();
  EXPECT_EQ(p->CampioniLogger().size(), 12u * 9);
}

TEST_F(FrmLoggerTest, ExportEscAndVariableChoice) {
  registra(5);
  const std::string f = salvaLog("v.vfl");
  const std::string esportato = dir("out.txt");
  p->ScegliFileEsporta = [esportato](QWidget*) { return QString::fromStdString(esportato); };
  p->CmdEsporta_Click();
  auto righe = platform::readLines(esportato);
  ASSERT_TRUE(righe);
  ASSERT_EQ(righe->size(), 6u);
  EXPECT_EQ((*righe)[0].rfind("Tempo # Petrol time cyl. 1 # ", 0), 0u);

  // Right click on channel 1's label: the list at its top, its variable chosen.
  p->LblSignal_MouseDown(1, 2);
  EXPECT_EQ(p->CanaleSelezionato, 1);
  ASSERT_TRUE(p->LstVar()->isVisible());
  int giri = -1;
  for (size_t i = 0; i < p->Variabili().size(); ++i)
    if (p->Variabili()[i].Id == 15) giri = static_cast<int>(i);
  ASSERT_GE(giri, 0);
  p->LstVar()->setListIndex(giri);
  EXPECT_FALSE(p->LstVar()->isVisible());
  EXPECT_EQ(p->Canali()[1].IdVariabile, 15);
  EXPECT_EQ(p->CampioniLogger()[2], 1000);  // redecoded: channel 1 now shows value 15
  std::vector<ModOscillo::CanaleLogger> letti = ModOscillo::CanaliPredefiniti();
  ModOscillo::LeggiSettaggiCanali(ModMain::FileSettaggiCanali, letti);
  EXPECT_EQ(letti[1].IdVariabile, 15);

  // Esc with the list shown hides it and goes home in the same key press.
  p->LblSignal_MouseDown(2, 2);
  int esc = 27;
  p->Form_KeyUp(esc, 0);
  EXPECT_FALSE(p->LstVar()->isVisible());
  EXPECT_EQ(ModMain::SchedaCorrente, 16);
  EXPECT_FALSE(p->isVisible());
  (void)f;
}

TEST_F(FrmLoggerTest, ViewButtons) {
  registra(400);
  salvaLog("long.vfl");
  auto& v = p->Vista();
  p->CmdZin_Click();
  p->CmdZin_Click();
  p->CmdZin_Click();
  EXPECT_EQ(v.ScalaTempo, 10);
  EXPECT_FALSE(tasto("CmdZin")->isEnabled());
  p->CmdZOut_Click();
  p->CmdZOut_Click();
  p->CmdZOut_Click();
  EXPECT_EQ(v.ScalaTempo, 100);
  EXPECT_FALSE(tasto("CmdZOut")->isEnabled());

  // 400 samples of 50 ms: 20 s, more than a page.
  EXPECT_TRUE(tasto("CmdNext")->isEnabled());
  for (int i = 0; i < 10 && tasto("CmdNext")->isEnabled(); ++i) p->CmdNext_Click();
  EXPECT_FALSE(tasto("CmdNext")->isEnabled());
  EXPECT_GT(v.TempoInizioVista, 5000);
  EXPECT_GT(p->ScrlTime()->Value(), 0);
  for (int i = 0; i < 10; ++i) p->CmdPrev_Click();
  EXPECT_EQ(v.TempoInizioVista, p->CampioniLogger()[0]);
  EXPECT_EQ(p->ScrlTime()->Value(), 0);

  // Zoom, height, visibility and reset of the selected channel, saved at once.
  p->EvidenziaCanale(5);  // value 42
  p->CmdZoomIn_Click();
  EXPECT_EQ(p->Canali()[5].ZoomPercento, 2100);
  const int32_t h = p->Canali()[5].OffsetPercento;
  p->CmdUp_Click();
  EXPECT_EQ(p->Canali()[5].OffsetPercento, std::max(0, h - 1));
  if (p->Canali()[5].Visibile == 0) p->PctMostra_Click(5);
  p->PctMostra_Click(5);
  EXPECT_EQ(p->Canali()[5].Visibile, 0);
  EXPECT_EQ(p->Segnale(5)->Caption().toStdString(), p->Canali()[5].Didascalia) << "hidden: the name alone";
  p->CmdReset_Click();
  int mostrati = 0;
  for (const auto& c : p->Canali()) mostrati += c.Visibile == -1;
  EXPECT_EQ(p->Canali()[0].OffsetPercento, 100 / (mostrati + 1));
  std::vector<ModOscillo::CanaleLogger> letti = ModOscillo::CanaliPredefiniti();
  ModOscillo::LeggiSettaggiCanali(ModMain::FileSettaggiCanali, letti);
  EXPECT_EQ(letti[5].ZoomPercento, 2100);
  EXPECT_EQ(letti[5].Visibile, 0);
  EXPECT_EQ(letti[0].OffsetPercento, 100 / (mostrati + 1));

  // The scroll thumb dragged to 1 starts the view at sample 10.
  p->ScrlTime()->setSliderPosition(1);
  p->ScrlTime_Scroll();
  p->ScrlTime()->setValue(1);
  EXPECT_EQ(v.IndiceInizioVista, 90);
  EXPECT_EQ(v.TempoInizioVista, p->CampioniLogger()[90]);
}

TEST_F(FrmLoggerTest, ClosingTheProgramDuringARecordingStopsItWithTheFileWhole) {
  run(0);
  for (int i = 0; i < 5; ++i) campione(i);
  mdi.reset();
  EXPECT_EQ(ModLogger::StatoLogger, 2);
  EXPECT_FALSE(ModLogger::FileLogger.is_open());
  ModOscillo::Campioni s;
  ModOscillo::CampioniObd o;
  ModOscillo::DecodificaFileLogger(s, o, ModMain::FileLoggerTemporaneo, ModOscillo::CanaliPredefiniti());
  EXPECT_EQ(s.size(), 5u * 9);
}


// The product's dictionary in the program's own store and the language
// panel beside the logger, as the user switches the language.
class FrmLoggerLinguaTest : public FrmLoggerTest {
 protected:
  void altreForm(mainwindow::OpzioniMDIFrm& o) override {
    salvato = ModMain::Dizionario;
    ModMain::Dizionario.CaricaDaByte(platform::readFileBytes(kvrtest::CartellaStage() + "/lng/dqn.diz").value_or(""));
    ModMain::Dizionario.SetPathAttualeLingua(dir("dqn.con"));
    ModMain::Dizionario.SetIdLingua(0);
    o.dizionario = nullptr;  // the main window reads ModMain::Dizionario
    shell::RegistraFormImpostazioni(o);
  }
  void TearDown() override {
    FrmLoggerTest::TearDown();
    ModMain::Dizionario = salvato;
  }
  // A click on a flag of the language panel on the home page, then back to
  // the logger.
  void lingua(int i) {
    mdi->SelezioneScheda(16);
    auto* bandiera = mdi->Form("FRM_KVRLanguage")->get<gui::KqButton>("BUT_Lang", i);
    ASSERT_NE(bandiera, nullptr);
    QTest::mouseClick(bandiera, Qt::LeftButton);
    ASSERT_EQ(ModMain::Dizionario.IdLingua(), i);
    mdi->SelezioneScheda(1);
  }
  std::string segnale(int k) const { return p->Segnale(k)->Caption().toStdString(); }
  ClsLingue salvato;
};

TEST_F(FrmLoggerLinguaTest, ChannelNamesAndTheObdReadOutFollowALiveLanguageSwitch) {
  // Idle page: every label names its channel, hidden ones too.
  EXPECT_EQ(segnale(0), "Petrol time cyl. 1");
  EXPECT_EQ(segnale(5), "Reducer temperature");
  lingua(1);
  EXPECT_EQ(segnale(0), "Tempo benzina cil. 1");
  EXPECT_EQ(segnale(5), "Temperatura riduttore");
  lingua(0);

  // A log opened: the read-out, and the hidden channels 5 to 8 still named.
  registra(12);
  ModMain::StatoConnessione = 4;
  const std::string f = salvaLog("walk.vfl");
  p->ScegliFileApri = [f](QWidget*) { return QString::fromStdString(f); };
  p->CmdOpen_Click();
  scatole.clear();  // no snapshot beside it: said, and the log opened all the same
  tickOffline();
  ASSERT_EQ(p->CampioniLogger().size(), 12u * 9);
  p->MostraValoriCursore(p->Vista().MargineSinistro + 3);
  ASSERT_EQ(p->Canali()[4].Visibile, 0);
  EXPECT_EQ(segnale(4), "Lambda 1");
  EXPECT_EQ(segnale(7), "Engine speed");
  EXPECT_EQ(segnale(0).rfind("Petrol time cyl. 1 [x100]\n", 0), 0u) << segnale(0);
  EXPECT_TRUE(p->LblObdVal()->Caption().contains("OBD bank 1"));

  lingua(1);
  EXPECT_EQ(segnale(0).rfind("Tempo benzina cil. 1 [x100]\n", 0), 0u) << segnale(0);
  EXPECT_EQ(segnale(4), "Lambda 1");
  EXPECT_EQ(segnale(5), "Temperatura riduttore");
  EXPECT_TRUE(p->LblObdVal()->Caption().contains("OBD banco 1")) << p->LblObdVal()->Caption().toStdString();
  EXPECT_FALSE(p->LblObdVal()->Caption().contains("bank"));
  EXPECT_EQ(p->Canali()[0].Didascalia, "Tempo benzina cil. 1");
  int giri = -1;
  for (size_t i = 0; i < p->Variabili().size(); ++i)
    if (p->Variabili()[i].Id == 32) giri = static_cast<int>(i);
  ASSERT_GE(giri, 0);
  EXPECT_EQ(p->LstVar()->List(giri), "Giri motore");
  EXPECT_EQ(p->LstVar()->ListCount(), static_cast<int>(p->Variabili().size()));
  EXPECT_TRUE(p->get<gui::KqButton>("CmdOpen")->toolTip().contains("Apri un log"));
  lingua(0);
  EXPECT_EQ(segnale(5), "Reducer temperature");
}

}  // namespace
