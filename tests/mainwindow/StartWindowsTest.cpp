// The splash fade, the busy indicator's blinking and hiding, the first
// start's language list, and a picture of the main window as the user first
// sees it.
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "MainWindowTestSupport.h"
#include "core/ClsLingue.h"
#include "core/ModMain.h"
#include "gui/Label.h"
#include "gui/OptionButton.h"
#include "shell/AvvioShell.h"
#include "shell/FrmLingua.h"
#include "shell/FrmPrima.h"
#include "shell/FrmUpdate.h"
#include "support/DizionarioProdotto.h"
#include "support/TestStage.h"

using namespace mwtest;

// ---- Busy indicator ----

class BusyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AzzeraStato();
    area = std::make_unique<QWidget>();
    busy = new shell::FrmUpdate(area.get());
    busy->Orologio = [this] { return adesso; };
    busy->hide();
  }
  void TearDown() override {
    area.reset();
    ModMain::OperazioneRichiesta = 0;
  }
  std::unique_ptr<QWidget> area;
  shell::FrmUpdate* busy = nullptr;
  double adesso = 1e6;
};

TEST_F(BusyTest, QueuedOperationStartsItAndItBlinksUntil250msAfterTheCodeClears) {
  EXPECT_FALSE(busy->TimerAttivo());
  ASSERT_TRUE(ModMain::RichiediOperazione(22, true));
  EXPECT_TRUE(busy->TimerAttivo());
  int lampeggi = 0;
  int ultimo = busy->Label1()->BackStyle();
  // The operation stays pending for 3 s: 100 ticks of 30 ms.
  for (int i = 0; i < 100; ++i, adesso += 30000) {
    busy->Timer1_Timer();
    ASSERT_FALSE(busy->isHidden()) << i;
    if (busy->Label1()->BackStyle() != ultimo) ++lampeggi;
    ultimo = busy->Label1()->BackStyle();
  }
  EXPECT_EQ(lampeggi, 100);
  ModMain::OperazioneRichiesta = 0;
  int tickVisibili = 0;
  while (busy->TimerAttivo() && tickVisibili < 100) {
    busy->Timer1_Timer();
    adesso += 30000;
    ++tickVisibili;
  }
  // The deadline was 250 ms after the last pending tick: 9 more ticks.
  EXPECT_EQ(tickVisibili, 9);
  EXPECT_TRUE(busy->isHidden());
  EXPECT_TRUE(busy->Label1()->isHidden());
  EXPECT_EQ(busy->ScadenzaNascondi, 0);
}

TEST_F(BusyTest, StartedAfterTheCodeClearedShowsForOneTickOnly) {
  busy->AvviaTimer();
  busy->Timer1_Timer();
  EXPECT_TRUE(busy->isHidden());
  EXPECT_FALSE(busy->TimerAttivo());
}

TEST_F(BusyTest, LabelCoversTheWholeIndicatorAfterTheMainWindowPlacesIt) {
  busy->setGeometryTwips(1000, 1000, 3000, 375);
  EXPECT_EQ(busy->Label1()->box(), (gui::TwipsRect{0, 0, 3000, 375}));
  // Its word is the dictionary's, taken when it starts.
  QTemporaryDir dir;
  const ClsLingue prima = ModMain::Dizionario;
  kvrtest::CaricaDizionarioProdotto(ModMain::Dizionario, CartellaStage(), dir.path().toStdString());
  busy->AvviaTimer();
  EXPECT_EQ(busy->Label1()->Caption(), QStringLiteral("UPDATE"));
  ModMain::Dizionario = prima;
}

// ---- Splash ----

TEST(Splash, FadesInEightStepsThenClosesOnTheTenthTick) {
  ModGlobFunct::VersioneWindows(ModMain::InfoSistema);
  QPointer<shell::FrmPrima> s = new shell::FrmPrima();
  s->show();
  s->Timer1_Timer();
  EXPECT_EQ(s->LivelloAlfa, 225);  // waiting: nothing happens
  s->FADEME = -1;
  std::vector<int> opacita;
  for (int i = 0; i < 8; ++i) {
    s->Timer1_Timer();
    opacita.push_back(qRound(s->windowOpacity() * 255));
  }
  EXPECT_EQ(opacita, (std::vector<int>{200, 175, 150, 125, 100, 75, 50, 25}));
  s->Timer1_Timer();
  EXPECT_EQ(s->ChiudiOra, -1);
  EXPECT_FALSE(s->Scaricata());
  s->Timer1_Timer();
  EXPECT_TRUE(s->Scaricata());
  EXPECT_EQ(shell::FrmPrima::Attiva(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(s.isNull());
}

TEST(Splash, OldSystemsStayOpaqueForTheSameTicks) {
  ModMain::InfoSistema.IdPiattaforma = 1;
  ModMain::InfoSistema.Nome = "Windows 98";
  shell::FrmPrima* s = new shell::FrmPrima();
  EXPECT_FALSE(s->Stratificata());
  s->FADEME = -1;
  for (int i = 0; i < 9; ++i) {
    s->Timer1_Timer();
    EXPECT_DOUBLE_EQ(s->windowOpacity(), 1.0) << i;
  }
  s->Timer1_Timer();
  EXPECT_TRUE(s->Scaricata());
  ModGlobFunct::VersioneWindows(ModMain::InfoSistema);
}

TEST(Splash, ClickClosesAtOnceAndTheMainWindowStillGetsItsIcon) {
  QPointer<shell::FrmPrima> s = new shell::FrmPrima();
  QWidget* consegnato = s;  // what the start routine hands over
  s->show();
  QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(shell::FrmPrima::Attiva(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(s.isNull());
  AzzeraStato();
  auto o = shell::OpzioniFinestraPrincipale(consegnato);
  o.timerReali = false;
  mainwindow::MDIFrm mdi(o);
  mdi.MDIForm_Load();  // the fade hook finds no splash and does nothing
  EXPECT_FALSE(mdi.windowIcon().isNull());
}

// ---- Language list ----

class LinguaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    salvato = ModMain::Dizionario;
    ModMain::Dizionario = ClsLingue();
    ModMain::Dizionario.SetPathAttualeLingua(dir.filePath("dqn.con").toStdString());
  }
  void TearDown() override { ModMain::Dizionario = salvato; }
  void lingue(const std::vector<std::string>& nomi) {
    std::string diz;
    for (const auto& n : nomi) diz += "###\r\n#" + n + "&1&XX\r\nKVR Test\r\n";
    ModMain::Dizionario.CaricaDaByte(diz);
  }
  QTemporaryDir dir;
  ClsLingue salvato;
};

TEST_F(LinguaTest, OptionsFillTwoColumnsAndTheDialogFitsThem) {
  struct Caso {
    std::vector<std::string> nomi;
    double altezza;
  };
  for (const Caso& c : {Caso{{"English", "Italiano", "Deutsch"}, 2070}, Caso{{"English"}, 1530}}) {
    lingue(c.nomi);
    ASSERT_EQ(ModMain::Dizionario.UboundLingue() + 1, static_cast<int>(c.nomi.size()));
    shell::FrmLingua d;
    EXPECT_DOUBLE_EQ(d.AltezzaTwips(), c.altezza);
    auto opzioni = d.array<gui::OptionButton>("Option1");
    ASSERT_EQ(opzioni.size(), c.nomi.size());
    EXPECT_EQ(opzioni[0]->box(), (gui::TwipsRect{240, 360, 3015, 420}));
    if (c.nomi.size() == 3) {
      EXPECT_EQ(opzioni[1]->box(), (gui::TwipsRect{3375, 360, 3015, 420}));
      EXPECT_EQ(opzioni[2]->box(), (gui::TwipsRect{240, 900, 3015, 420}));
      EXPECT_EQ(opzioni[1]->Caption(), QStringLiteral("Italiano"));
    }
  }
}

TEST_F(LinguaTest, CloseBoxIsRefusedAndAnyMouseButtonChooses) {
  lingue({"English", "<i>Italiano</i>"});  // "&" separates header fields
  shell::FrmLingua d;
  d.show();
  EXPECT_FALSE(d.close());  // close box, Alt+F4
  EXPECT_TRUE(d.isVisible());
  auto* o1 = d.get<gui::OptionButton>("Option1", 1);
  // Names are shown as written, never as markup.
  EXPECT_EQ(o1->Caption(), QStringLiteral("<i>Italiano</i>"));
  EXPECT_EQ(o1->text(), QStringLiteral("<i>Italiano</i>"));
  QTest::mouseClick(o1, Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_TRUE(d.Scelta());
  EXPECT_EQ(ModMain::Dizionario.IdLingua(), 1);
  EXPECT_FALSE(d.isVisible());
}

// A dictionary that reads but holds no language offers nothing to choose:
// the choice must not wait for ever; the first language is taken.
TEST_F(LinguaTest, NoLanguageInTheDictionaryTakesTheFirstWithoutAList) {
  ModMain::Dizionario.CaricaDaByte("KVR Test\r\n");
  ASSERT_LT(ModMain::Dizionario.UboundLingue(), 0);
  shell::ScegliLingua();  // would block in a modal loop if a list were shown
  EXPECT_EQ(ModMain::Dizionario.IdLingua(), 0);
}

// ---- What the user sees ----

TEST(MainWindowPicture, HomeStandInRendersInTheFrame) {
  AzzeraStato();
  ModMain::TitoloProgramma = "CorvidOBD KVR";
  auto o = shell::OpzioniFinestraPrincipale(nullptr);
  o.timerReali = false;
  mainwindow::MDIFrm mdi(o);
  mdi.resize(1024, 700);
  mdi.MDIForm_Load();
  mdi.show();
  QCoreApplication::processEvents();
  const QImage img = mdi.grab().toImage();
  ASSERT_FALSE(img.isNull());
  const QString cartella = kvrtest::CartellaFoto();
  EXPECT_TRUE(img.save(cartella + "/main_window_home.png"));
  // The page area's grey shows between the corner panel and the home page.
  EXPECT_EQ(img.pixelColor(img.width() / 2, gui::twipsToPixels(900, 96)).rgb(), QColor(119, 119, 119).rgb());
  EXPECT_TRUE(mdi.Form("FRM_KVRMenu")->isVisible());
  mdi.hide();
}

// ---- The main window on its own timers ----

TEST(MainWindowRun, GoesOfflineLoadsTheDefaultFileAndClosesThroughTheQuitRequest) {
  AzzeraStato();
  msgbox::setSink([](const msgbox::Request& r) { return msgbox::defaultAnswer(r.buttons); });
  ModMain::PrimoAvvioOffline = 1;
  ModMain::FileDefaultGpl = CartellaStage() + "/lng/06 LPG_ZR100-MAPPA.xqn";
  ModBlck::BlocchiEcu[2].RispostaGrezza.clear();
  auto o = shell::OpzioniFinestraPrincipale(nullptr);
  QPointer<mainwindow::MDIFrm> mdi = new mainwindow::MDIFrm(o);
  mdi->setAttribute(Qt::WA_DeleteOnClose);
  mdi->resize(1024, 700);
  mdi->MDIForm_Load();
  mdi->show();
  // Without a port search the first link tick works on the image.
  QTRY_COMPARE_WITH_TIMEOUT(ModMain::StatoConnessione, 4, 20000);
  QTRY_COMPARE_WITH_TIMEOUT(ModMain::OperazioneRichiesta, 0, 20000);
  EXPECT_FALSE(ModBlck::BlocchiEcu[2].RispostaGrezza.empty());
  QTRY_COMPARE_WITH_TIMEOUT(mdi->FotogrammaMostrato(), 5, 20000);
  mdi->close();  // the close box: a quit request, served by the next link tick
  EXPECT_EQ(ModMain::RichiestaUscita, 1);
  QTRY_VERIFY_WITH_TIMEOUT(mdi.isNull(), 20000);
  EXPECT_EQ(ModMain::StatoConnessione, 5);
  msgbox::setSink({});
}
