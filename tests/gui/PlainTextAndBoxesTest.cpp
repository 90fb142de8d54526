// Texts from the dictionary, files and the ECU are shown as written: never
// markup, links or mnemonics. Boxes go through the sink, so a box opened in
// a timer tick is answered at once in tests and is modal and plain for real.
#include <QTest>
#include <QTimer>

#include "GuiTestSupport.h"
#include "gui/AnsiText.h"
#include "gui/CheckBox.h"
#include "gui/Label.h"
#include "gui/MessageBoxes.h"

using namespace gui;

TEST(PlainText, LabelsShowMarkupAsWritten) {
  Label l;
  l.setCaption("<b>bold</b> <a href=\"x\">link</a> & more");
  EXPECT_EQ(l.textFormat(), Qt::PlainText);
  EXPECT_EQ(l.text(), "<b>bold</b> <a href=\"x\">link</a> & more");
  EXPECT_FALSE(l.openExternalLinks());
}

TEST(PlainText, TooltipsAndQtCaptionsAreEscaped) {
  EXPECT_EQ(plainToolTip("<i>x</i> & y"), "<qt>&lt;i&gt;x&lt;/i&gt; &amp; y</qt>");
  EXPECT_EQ(withoutMnemonic("Save & Exit"), "Save && Exit");
  CheckBox c;
  c.setCaption("A&B");
  EXPECT_EQ(c.Caption(), "A&B");
  EXPECT_EQ(c.text(), "A&&B");
}

TEST(MessageBoxes, TheSinkAnswersBoxesOpenedInsideATimerTick) {
  std::vector<msgbox::Request> shown;
  msgbox::setSink([&](const msgbox::Request& r) {
    shown.push_back(r);
    return msgbox::No;
  });
  int answer = 0;
  QTimer tick;
  tick.setSingleShot(true);
  QObject::connect(&tick, &QTimer::timeout, [&] { answer = MsgBox("Replace?", vbYesNo | vbQuestion, "KVR"); });
  tick.start(0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return answer == vbNo; }, 5000));
  msgbox::setSink({});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].buttons, msgbox::Buttons::YesNo);
  EXPECT_EQ(shown[0].icon, msgbox::Icon::Question);
  EXPECT_EQ(shown[0].title, "KVR");
}

TEST(MessageBoxes, StylesMapToButtonsAndIcons) {
  const struct {
    int style;
    msgbox::Buttons buttons;
    msgbox::Icon icon;
  } cases[] = {
      {vbOKOnly, msgbox::Buttons::Ok, msgbox::Icon::None},
      {vbOKCancel | vbExclamation, msgbox::Buttons::OkCancel, msgbox::Icon::Warning},
      {vbYesNo | vbCritical, msgbox::Buttons::YesNo, msgbox::Icon::Critical},
      {vbInformation, msgbox::Buttons::Ok, msgbox::Icon::Information},
  };
  for (const auto& c : cases) {
    const msgbox::Request r = messageRequest("t", c.style, "T");
    EXPECT_EQ(r.buttons, c.buttons) << c.style;
    EXPECT_EQ(r.icon, c.icon) << c.style;
  }
}

TEST(MessageBoxes, HeadlessBoxesNeverBlock) {
  // The offscreen platform: the default sink answers with the first button.
  EXPECT_EQ(MsgBox("<b>5 < 6</b>", vbYesNo), vbYes);
  EXPECT_EQ(MsgBox("x", vbOKCancel), vbOK);
}
