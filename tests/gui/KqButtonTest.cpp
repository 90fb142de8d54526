// The owner-drawn button: the latch moves before the user's Click, code sets
// raise nothing, option mode releases the array's other elements, and the
// mouse events come for any button.
#include <QSignalSpy>
#include <QTest>

#include "GuiTestSupport.h"
#include "gui/KqButton.h"

using namespace gui;

namespace {

// Each test builds its own row of buttons in one shown window. The parent widget owns the buttons
// and deletes them with itself, so the vector holds plain pointers that are good only as long as
// the Strip lives.
struct Strip {
  QWidget parent;
  std::vector<KqButton*> buttons;
  explicit Strip(int n, KqButton::Mode mode) {
    parent.resize(600, 100);
    for (int i = 0; i < n; ++i) {
      auto* b = new KqButton(&parent);
      // The elements share one name and differ only by index, which makes them one array. Option
      // mode relies on this to find the elements it must release.
      b->setIdentity("Cmd", i);
      b->setButtonMode(mode);
      // A step of 100 pixels and a width of 90 leave gaps of 10, so button 1 covers x from 100 to
      // 189 in the parent.
      b->setGeometry(i * 100, 0, 90, 40);
      buttons.push_back(b);
    }
    parent.show();
  }
};

}  // namespace

TEST(KqButton, UserClickTogglesTheLatchBeforeClick) {
  Strip s(1, KqButton::Latching);
  KqButton* b = s.buttons[0];
  std::vector<bool> seen;
  // The handler reads the latch while Click is being raised, so the log proves the order. A latch
  // that moved after Click would give false, true instead of true, false.
  QObject::connect(b, &KqButton::Click, [&] { seen.push_back(b->Value()); });
  QTest::mouseClick(b, Qt::LeftButton);
  QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(KqButton, CodeSetValueRaisesNoClick) {
  Strip s(1, KqButton::Latching);
  QSignalSpy clicks(s.buttons[0], &KqButton::Click);
  s.buttons[0]->setValue(true);
  s.buttons[0]->setValue(false);
  EXPECT_EQ(clicks.count(), 0);
}

TEST(KqButton, OptionModeReleasesTheOtherElements) {
  Strip s(3, KqButton::Option);
  s.buttons[0]->setValue(true);
  QTest::mouseClick(s.buttons[2], Qt::LeftButton);
  EXPECT_FALSE(s.buttons[0]->Value());
  EXPECT_TRUE(s.buttons[2]->Value());
  // Clicking the latched one keeps it latched.
  QTest::mouseClick(s.buttons[2], Qt::LeftButton);
  EXPECT_TRUE(s.buttons[2]->Value());
  // A set from code releases the other elements just as a click does, though it raises no Click.
  s.buttons[1]->setValue(true);
  EXPECT_FALSE(s.buttons[2]->Value());
}

TEST(KqButton, PushButtonsNeverLatch) {
  Strip s(1, KqButton::Push);
  QSignalSpy clicks(s.buttons[0], &KqButton::Click);
  QTest::mouseClick(s.buttons[0], Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_FALSE(s.buttons[0]->Value());
}

TEST(KqButton, MouseEventsComeForAnyButtonAndOnlyTheLeftClicks) {
  Strip s(1, KqButton::Push);
  KqButton* b = s.buttons[0];
  std::vector<std::string> log;
  QObject::connect(b, &KqButton::MouseDown, [&](int button, int shift, double x, double) {
    log.push_back("down " + std::to_string(button) + " " + std::to_string(shift) + " " + std::to_string(int(x)));
  });
  QObject::connect(b, &KqButton::MouseUp, [&](int button, int, double, double) { log.push_back("up " + std::to_string(button)); });
  QObject::connect(b, &KqButton::Click, [&] { log.push_back("click"); });
  QTest::mouseClick(b, Qt::RightButton, Qt::ShiftModifier, QPoint(10, 10));
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(2, 2));
  // The events report positions in twips, so the expected text is worked out from the pixels at
  // the widget's own resolution. At 96 dpi, 10 pixels are 150 twips and 2 pixels are 30.
  const double dpi = logicalDpi(b);
  const std::string x10 = std::to_string(int(pixelsToTwips(10, dpi)));
  const std::string x2 = std::to_string(int(pixelsToTwips(2, dpi)));
  EXPECT_EQ(log, (std::vector<std::string>{"down 2 1 " + x10, "up 2", "down 1 0 " + x2, "up 1", "click"}));
}

TEST(KqButton, AReleaseOutsideReachesThePressedButtonWithoutClick) {
  Strip s(2, KqButton::Push);
  QSignalSpy ups(s.buttons[0], &KqButton::MouseUp);
  QSignalSpy clicks(s.buttons[0], &KqButton::Click);
  QTest::mousePress(s.buttons[0], Qt::LeftButton, {}, QPoint(5, 5));
  // The point is relative to button 0, which is 90 pixels wide, so x = 150 lies outside it and
  // over button 1.
  QTest::mouseRelease(s.buttons[0], Qt::LeftButton, {}, QPoint(150, 5));
  EXPECT_EQ(ups.count(), 1);
  EXPECT_EQ(clicks.count(), 0);
}

TEST(KqButton, DisabledButtonsTakeNoClicksButStillChangeTheirLook) {
  Strip s(1, KqButton::Latching);
  KqButton* b = s.buttons[0];
  b->setEnabled(false);
  QSignalSpy clicks(b, &KqButton::Click);
  QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 0);
  b->setCaption("12");
  b->setBackColor(RGB(255, 0, 0));
  EXPECT_EQ(b->Caption(), "12");
  EXPECT_EQ(b->BackColor(), RGB(255, 0, 0));
}
