// The page inside the real main window: the page switch shows it with its
// texts, the display tick redraws it from the image, and its two keys (Esc
// to the home page, Shift+Ctrl+Alt+X to the expert window) work through the
// application's key preview and without it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "LiveTestSupport.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "gui/Keyboard.h"
#include "gui/Label.h"
#include "gui/ProgressBar.h"
#include "shell/FRM_KVRMain.h"
#include "shell/Tachyonizer.h"

namespace {

using livetest::SetValue;

class LiveInMainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    livetest::ResetImage();
    ModMain::StatoConnessione = 4;
    ModMain::RichiestaConnessione = ModMain::RichiestaOffline = ModMain::RichiestaUscita = 0;
    ModMain::OperazioneRichiesta = 0;
    ModMain::FinestraEspertoAperta = 0;
    // Answers each message box with its default button, so no box waits for a user.
    msgbox::setSink([](const msgbox::Request& r) { return msgbox::defaultAnswer(r.buttons); });
    dict = livetest::PageDictionary();
    mainwindow::OpzioniMDIFrm o;
    o.dizionario = &dict;
    o.timerReali = false;
    gui::FormsEnvironment env;
    env.dictionary = &dict;
    // env is a local of SetUp(), so the factory keeps its own copy; the dictionary pointer inside
    // it stays good because dict is a fixture member.
    o.pagine["FRM_KVRMain"] = [env](QWidget* area) -> mainwindow::PaginaMDI* {
      return new shell::FRM_KVRMain(area, env);
    };
    o.finestreLaterali["FrmExpert"] = [](QWidget* owner) -> mainwindow::PaginaMDI* {
      auto* p = new mainwindow::PaginaMDI("FrmExpert", gui::kPageSize, owner);
      p->setWindowFlag(Qt::Tool);
      return p;
    };
    mdi = std::make_unique<mainwindow::MDIFrm>(o);
    mdi->resize(1200, 800);
    mdi->MDIForm_Load();
    // Cleared a second time so that nothing the load may have requested carries over into the test
    // body.
    ModMain::RichiestaConnessione = 0;
    page = dynamic_cast<shell::FRM_KVRMain*>(mdi->Form("FRM_KVRMain"));
    ASSERT_NE(page, nullptr);
  }
  void TearDown() override {
    // The window goes first, while the sink still answers any box raised during its destruction.
    mdi.reset();
    msgbox::setSink({});
  }

  // Declared before mdi because the window holds its address: members are destroyed in reverse
  // order, so dict outlives the window.
  livetest::TableDictionary dict;
  std::unique_ptr<mainwindow::MDIFrm> mdi;
  shell::FRM_KVRMain* page = nullptr;
};

TEST_F(LiveInMainWindow, ThePageSwitchShowsItAndTheDisplayTickRedrawsIt) {
  EXPECT_TRUE(page->isHidden());
  mdi->SelezioneScheda(0);
  EXPECT_FALSE(page->isHidden());
  EXPECT_EQ(page->get<gui::Label>("LBL_TitoloCorrezioni")->Caption().toStdString(), "Generale 31");
  EXPECT_EQ(page->TK_RPM->TK_Dida1().toStdString(), "Generale 38");
  // Laid out in the page area of the main window.
  EXPECT_EQ(page->LarghezzaPrecedente(), static_cast<int32_t>(page->ScaleWidth()));

  // The three large values differ so that a mixed-up source shows: divided by 100 they give 25 on
  // the gauge and 31 and 29 on the bars.
  SetValue(1, 32, 2500);
  SetValue(1, 15, 3100);
  SetValue(2, 1, 1);
  SetValue(1, 7, 2900);
  SetValue(2, 2, 0x04);
  SetValue(12, 0, 1);
  mdi->Timer2_Timer();
  EXPECT_FLOAT_EQ(page->TK_RPM->TK_ValOre(), 25);
  EXPECT_EQ(page->PRG_Ben[0]->Value(), 31);
  EXPECT_EQ(page->PRG_Gas[0]->Value(), 29);
  EXPECT_EQ(page->SHP_OBDAd->Colore(), shell::FRM_KVRMain::kVerde);

  // Another page: the tick leaves this one alone.
  mdi->SelezioneScheda(10);
  EXPECT_TRUE(page->isHidden());
  // A redraw would move the gauge to 40; it has to stay at 25 while the page is hidden.
  SetValue(1, 32, 4000);
  mdi->Timer2_Timer();
  EXPECT_FLOAT_EQ(page->TK_RPM->TK_ValOre(), 25);
}

// Runs the same key sequence twice, first with the page receiving the keys directly, then with the
// filter on the application seeing them first. Both passes share one window, so each has to leave
// it as it found it.
TEST_F(LiveInMainWindow, EscShowsTheHomePageAndShiftCtrlAltXOpensTheExpertWindow) {
  for (bool preview : {false, true}) {
    SCOPED_TRACE(preview ? "with the application's key preview" : "without it");
    gui::KeyPreviewFilter filter;
    if (preview) qApp->installEventFilter(&filter);
    mdi->SelezioneScheda(0);
    page->setFocus();
    // X with any other combination does nothing.
    QTest::keyClick(page, Qt::Key_X, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(page, Qt::Key_X, Qt::ShiftModifier);
    EXPECT_EQ(ModMain::FinestraEspertoAperta, 0);
    // The window is not loaded yet in the first pass and is loaded but hidden in the second, so
    // both count as closed.
    const auto* expert = mdi->FinestraCaricata("FrmExpert");
    EXPECT_TRUE(expert == nullptr || expert->isHidden());
    QTest::keyClick(page, Qt::Key_X, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // The open flag is -1, not 1.
    EXPECT_EQ(ModMain::FinestraEspertoAperta, -1);
    ASSERT_NE(mdi->FinestraCaricata("FrmExpert"), nullptr);
    EXPECT_TRUE(mdi->FinestraCaricata("FrmExpert")->isVisible());
    EXPECT_EQ(ModMain::SchedaCorrente, 0);
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_EQ(ModMain::SchedaCorrente, 16);
    EXPECT_TRUE(page->isHidden());
    if (preview) qApp->removeEventFilter(&filter);
    // Hiding the window and clearing the flag by hand restores the closed state that the next pass
    // checks for at its start.
    mdi->FinestraCaricata("FrmExpert")->hide();
    ModMain::FinestraEspertoAperta = 0;
  }
}

}  // namespace
