// Texts from the dictionary, files and the ECU are shown as written: never
// markup, links or mnemonics. Boxes go through the sink, so a box opened in
// a timer tick is answered at once in tests and is modal and plain for real.
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "GuiTestSupport.h"
#include "platform/gui/AnsiText.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/MessageBoxes.h"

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
  RecordingMessageSink sink;
  sink.answer = [](const MessageRequest&) { return vbNo; };
  QWidget owner;
  int answer = 0;
  QTimer tick;
  tick.setSingleShot(true);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    answer = MsgBox(sink, &owner, "Replace?", vbYesNo | vbQuestion, "KVR");
  });
  tick.start(0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return answer == vbNo; }, 5000));
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(sink.shown[0].parent, &owner);
  EXPECT_EQ(sink.shown[0].buttons, vbYesNo);
  EXPECT_EQ(sink.shown[0].icon, vbQuestion);
}

TEST(MessageBoxes, ErrorBoxHasTheProgramTitleAndWarningIcon) {
  RecordingMessageSink sink;
  showErrorBox(sink, nullptr, "Error 007 - Time Out", "KVR");
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(sink.shown[0].title, "KVR: Error");
  EXPECT_EQ(sink.shown[0].icon, vbExclamation);
}

TEST(MessageBoxes, RealBoxesArePlainTextAndModal) {
  QtMessageSink sink;
  QWidget owner;
  Qt::TextFormat format = Qt::AutoText;
  QString text;
  // Answer the modal box from inside its own event loop.
  QTimer::singleShot(50, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        format = box->textFormat();
        text = box->text();
        box->button(QMessageBox::Cancel)->click();
      }
    }
  });
  const int answer = MsgBox(sink, &owner, "<b>5 < 6</b>", vbOKCancel, "KVR");
  EXPECT_EQ(answer, vbCancel);
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(text, "<b>5 < 6</b>");
}
