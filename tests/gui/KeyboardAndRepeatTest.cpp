// Keys as the pages read them, the form-level preview, the held-key repeat
// loops and the small window services.
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include "GuiTestSupport.h"
#include "gui/ComboBox.h"
#include "gui/Keyboard.h"
#include "gui/KqButton.h"
#include "gui/MouseArgs.h"
#include "gui/Page.h"
#include "gui/Repeater.h"
#include "gui/TextBox.h"
#include "gui/WindowHelpers.h"

using namespace gui;

TEST(Keyboard, KeyCodesFollowTheRuntime) {
  const struct {
    int key;
    Qt::KeyboardModifiers mods;
    int code;
  } cases[] = {
      {Qt::Key_Plus, Qt::KeypadModifier, 107},  {Qt::Key_Minus, Qt::KeypadModifier, 109},
      {Qt::Key_Equal, Qt::NoModifier, 187},     {Qt::Key_Plus, Qt::ShiftModifier, 187},
      {Qt::Key_Minus, Qt::NoModifier, 189},     {Qt::Key_Underscore, Qt::ShiftModifier, 189},
      {Qt::Key_Return, Qt::NoModifier, 13},     {Qt::Key_Enter, Qt::KeypadModifier, 13},
      {Qt::Key_X, Qt::ControlModifier, 88},     {Qt::Key_Escape, Qt::NoModifier, 27},
      {Qt::Key_5, Qt::KeypadModifier, 101},     {Qt::Key_Delete, Qt::NoModifier, 46},
      {Qt::Key_Shift, Qt::ShiftModifier, 16},
  };
  for (const auto& c : cases) {
    QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
    EXPECT_EQ(vbKeyCode(&e), c.code) << c.key;
  }
  // Shift on the Italian "+" key gives "*"; Shift+8 on a US keyboard too,
  // told apart by the key's place (X key code 17 is the "8" of the digit row).
  QKeyEvent italianPlus(QEvent::KeyPress, Qt::Key_Asterisk, Qt::ShiftModifier, 35, 0, 0, "*");
  EXPECT_EQ(vbKeyCode(&italianPlus), 187);
  QKeyEvent usEight(QEvent::KeyPress, Qt::Key_Asterisk, Qt::ShiftModifier, 17, 0, 0, "*");
  EXPECT_EQ(vbKeyCode(&usEight), 56);
  QKeyEvent keypadStar(QEvent::KeyPress, Qt::Key_Asterisk, Qt::KeypadModifier, 63, 0, 0, "*");
  EXPECT_EQ(vbKeyCode(&keypadStar), 106);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(keyAscii(&enter), 13);
  QKeyEvent euro(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("€"));
  EXPECT_EQ(keyAscii(&euro), 0x80);
  EXPECT_EQ(shiftMask(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier), 7);
}

namespace {

class PreviewPage : public Page {
 public:
  using Page::Page;
  std::vector<std::string> log;
  bool swallowX = false;
  void Form_KeyDown(int& code, int shift) override {
    log.push_back("down " + std::to_string(code) + " " + std::to_string(shift));
    if (swallowX && code == 88) code = 0;
  }
  void Form_KeyUp(int& code, int shift) override {
    log.push_back("up " + std::to_string(code) + " " + std::to_string(shift));
  }
};

// A preview page with one control, and the application's key preview for
// the time of the test.
template <class Ctl>
struct PreviewRig {
  PreviewRig(ControlKind kind, const char* name) : page(env, kPageSize) {
    qApp->installEventFilter(&filter);
    page.setKeyPreview(true);
    ControlSpec s;
    s.kind = kind;
    s.name = name;
    s.box = {100, 100, 2000, 300};
    control = page.add<Ctl>(s);
  }
  ~PreviewRig() { qApp->removeEventFilter(&filter); }
  KeyPreviewFilter filter;
  FormsEnvironment env;
  PreviewPage page;
  Ctl* control = nullptr;
};

}  // namespace

TEST(Keyboard, APreviewFormSeesItsControlsKeysFirst) {
  PreviewRig<TextBox> rig(ControlKind::TextBox, "Txt");
  PreviewPage& page = rig.page;
  auto* text = rig.control;
  page.show();
  QWidget* editor = text->focusProxy();
  QTest::keyClick(editor, Qt::Key_A);
  QTest::keyClick(editor, Qt::Key_X, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  // The modifier keys come as keys of their own, as they did on the runtime.
  EXPECT_EQ(page.log, (std::vector<std::string>{"down 65 0", "up 65 0", "down 16 1", "down 17 3", "down 18 7",
                                                "down 88 7", "up 88 7", "up 18 3", "up 17 1", "up 16 0"}));
  const QString before = text->Text();
  page.swallowX = true;
  QTest::keyClick(editor, Qt::Key_X);
  EXPECT_EQ(text->Text(), before);
  // Auto-repeat: more KeyDowns, one KeyUp at the end.
  page.log.clear();
  QTest::keyEvent(QTest::Press, editor, Qt::Key_B);
  QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, "b", true);
  QApplication::sendEvent(editor, &repeatUp);
  QKeyEvent repeatDown(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b", true);
  QApplication::sendEvent(editor, &repeatDown);
  QTest::keyEvent(QTest::Release, editor, Qt::Key_B);
  EXPECT_EQ(page.log, (std::vector<std::string>{"down 66 0", "down 66 0", "up 66 0"}));
}

TEST(Keyboard, EscOnAnOpenListClosesOnlyTheList) {
  PreviewRig<ComboBox> rig(ControlKind::ComboBox, "Cmb");
  PreviewPage& page = rig.page;
  auto* combo = rig.control;
  combo->setStyle(2);
  combo->AddItem("1");
  combo->AddItem("2");
  page.show();
  page.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
  // Keys go to the windows as the keyboard's do: the press to the open
  // list, which holds the keyboard while it is up; the release, after the
  // list has closed on the press, to the page's window.
  QWindow* window = page.windowHandle();
  QTest::mouseClick(combo, Qt::LeftButton);
  ASSERT_TRUE(combo->view()->isVisible());
  QTest::keyPress(combo->view()->window()->windowHandle(), Qt::Key_Escape);
  QTest::keyRelease(window, Qt::Key_Escape);
  EXPECT_FALSE(combo->view()->isVisible());
  EXPECT_EQ(page.log, std::vector<std::string>{});
  // On the closed list Esc is the form's again.
  QTest::keyPress(window, Qt::Key_Escape);
  QTest::keyRelease(window, Qt::Key_Escape);
  EXPECT_EQ(page.log, (std::vector<std::string>{"down 27 0", "up 27 0"}));
}

TEST(Repeat, StepsAtOnceThenOnTheTimerWithTheShiftOfThePress) {
  Repeater r;
  std::vector<int> steps;
  int finished = 0;
  r.step = [&](int shift) { steps.push_back(shift); };
  r.finished = [&](int) { ++finished; };
  r.start(1, RepeatSchedule{true, 20});
  EXPECT_EQ(steps.size(), 1u);
  r.start(0, RepeatSchedule{true, 20}, true);  // an auto-repeat press: ignored
  EXPECT_TRUE(QTest::qWaitFor([&] { return steps.size() >= 3; }, 5000));
  r.stop();
  r.stop();
  EXPECT_EQ(finished, 1);
  for (int s : steps) EXPECT_EQ(s, 1);
  const size_t after = steps.size();
  QTest::qWait(60);
  EXPECT_EQ(steps.size(), after);
}

TEST(Repeat, FocusLossStopsTheLoop) {
  QWidget window;
  KqButton a(&window), b(&window);
  a.setGeometry(0, 0, 50, 20);
  b.setGeometry(60, 0, 50, 20);
  window.show();
  QApplication::setActiveWindow(&window);
  a.setFocus();
  Repeater r;
  int finished = 0;
  r.finished = [&](int) { ++finished; };
  r.watch(&a);
  r.start(0, RepeatSchedule{false, 1000});
  b.setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(r.active());
  EXPECT_EQ(finished, 1);
}

TEST(Repeat, TheLineEditorScheduleSpeedsUpToItsFloor) {
  Repeater r;
  int steps = 0;
  r.step = [&](int) { ++steps; };
  // 0.2 s divided by 1.2 while above 1/80 s.
  r.start(0, RepeatSchedule{true, 200, 1.2, 12.5});
  EXPECT_TRUE(QTest::qWaitFor([&] { return r.currentIntervalMs() < 12.5; }, 10000));
  EXPECT_GT(r.currentIntervalMs(), 10.0);
  r.stop();
}

TEST(WindowHelpers, ReentryFlags) {
  int flag = 0;
  {
    ReentryGuard outer(flag);
    EXPECT_TRUE(outer.entered());
    ReentryGuard inner(flag);
    EXPECT_FALSE(inner.entered());
  }
  EXPECT_EQ(flag, 0);
  {
    ReentryGuard quit(flag);
    quit.keep();
  }
  EXPECT_EQ(flag, 1);
}
