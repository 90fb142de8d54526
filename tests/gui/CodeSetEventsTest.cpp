// Values set from code raise the same events as the user's changes, so the
// pages' own guards decide, as they did on the original runtime; the fills
// of lists raise nothing.
#include <QSignalSpy>
#include <QTest>

#include "GuiTestSupport.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/ListBox.h"
#include "gui/OptionButton.h"
#include "gui/ScrollBar.h"
#include "gui/Slider.h"
#include "gui/TextBox.h"

using namespace gui;

TEST(CodeSetEvents, ComboClickFollowsListIndexButNotTheFills) {
  ComboBox c;
  QSignalSpy clicks(&c, &ComboBox::Click);
  c.AddItem("a");
  c.AddItem("b");
  c.AddItem("c");
  EXPECT_EQ(c.ListIndex(), -1);
  EXPECT_EQ(clicks.count(), 0);
  c.setListIndex(2);
  EXPECT_EQ(clicks.count(), 1);
  // Choosing the index already selected is no change, so the count stays at 1.
  c.setListIndex(2);
  EXPECT_EQ(clicks.count(), 1);
  c.setListIndex(7);  // refused
  EXPECT_EQ(c.ListIndex(), 2);
  // Clear takes ListIndex from 2 to -1, yet raises no Click: emptying a list counts as a fill, not
  // as a choice.
  c.Clear();
  EXPECT_EQ(c.ListIndex(), -1);
  EXPECT_EQ(clicks.count(), 1);
}

TEST(CodeSetEvents, AGuardedComboHandlerRunsOnEveryRefresh) {
  // A refresh that selects the same item the handler warns about shows its
  // box again each time the selection comes back to it.
  ComboBox c;
  for (const char* t : {"0", "1", "2"}) c.AddItem(t);
  int loading = 0, warnings = 0;
  // The handler counts before it looks at the flag, so loading cannot hold the warning back; only
  // code placed after the return would be skipped.
  QObject::connect(&c, &ComboBox::Click, [&] {
    if (c.ListIndex() == 2) ++warnings;  // the message comes before the guard
    if (loading) return;
  });
  for (int refresh = 0; refresh < 3; ++refresh) {
    loading = 1;
    // Moving away to 0 first makes the following set to 2 a real change. Without it the second and
    // third refresh would raise no Click, and the count would stop at 1 instead of 3.
    c.setListIndex(0);
    c.setListIndex(2);
    loading = 0;
  }
  EXPECT_EQ(warnings, 3);
}

TEST(CodeSetEvents, ComboUserChoiceRaisesClickAndKeepsItemValues) {
  ComboBox c;
  const std::string separator = ModMain::SeparatoreDecimale;
  // The separator is a program-wide setting; the comma is what makes the second value read "2,5"
  // below.
  ModMain::SeparatoreDecimale = ",";
  QSignalSpy early(&c, &ComboBox::Click);
  // The core's fill goes through the plain QComboBox interface; the combo
  // still selects nothing and raises nothing.
  ModGlobFunct::RiempiComboDaLista("10|25|n.a.", &c, 10);
  // Restored before the first ASSERT, because a failing ASSERT leaves the test at once and later
  // tests would inherit the comma.
  ModMain::SeparatoreDecimale = separator;
  ASSERT_EQ(c.ListCount(), 3);
  EXPECT_EQ(c.ListIndex(), -1);
  EXPECT_EQ(c.currentIndex(), -1);
  EXPECT_EQ(early.count(), 0);
  EXPECT_EQ(c.List(1), "2,5");
  // The divisor 10 passed to the fill turns 25 into 2.5, kept as a number beside its text, so
  // readers need not parse the comma.
  EXPECT_DOUBLE_EQ(c.ItemData(1), 2.5);
  EXPECT_EQ(c.List(2), "n.a.");
  QSignalSpy clicks(&c, &ComboBox::Click);
  c.show();
  c.setFocus();
  // With nothing selected, the Down key goes from -1 to the first item, and as a user's choice it
  // raises Click.
  QTest::keyClick(&c, Qt::Key_Down);
  EXPECT_EQ(c.ListIndex(), 0);
  EXPECT_EQ(clicks.count(), 1);
  // Rewriting the text of the selected item leaves the selection where it is, so no second Click
  // follows.
  c.setList(0, "1,0");
  EXPECT_EQ(c.ListIndex(), 0);
  EXPECT_EQ(clicks.count(), 1);
}

TEST(CodeSetEvents, EditableComboShowsAConvertedValueWithNoItem) {
  ComboBox c;
  c.setStyle(0);
  c.AddItem("1");
  c.AddItem("2");
  c.setListIndex(1);
  // The text matches neither "1" nor "2", so the earlier choice of index 1 must be dropped while
  // the typed value stays visible.
  c.setText("1,75");
  EXPECT_EQ(c.ListIndex(), -1);
  EXPECT_EQ(c.Text(), "1,75");
}

TEST(CodeSetEvents, InsertsAndRemovesKeepTheSelectedItem) {
  ComboBox c;
  c.AddItem("b");
  c.AddItem("c");
  c.setListIndex(1);
  // Inserting in front moves the selected "c" from index 1 to 2: the selection follows the item,
  // not the position.
  c.AddItem("a", 0);
  EXPECT_EQ(c.ListIndex(), 2);
  EXPECT_EQ(c.Text(), "c");
  c.RemoveItem(0);
  EXPECT_EQ(c.ListIndex(), 1);
  // Here the selected item itself goes. The combo must end with no selection rather than slide to
  // the neighbour that is left.
  c.RemoveItem(1);
  EXPECT_EQ(c.ListIndex(), -1);
  EXPECT_EQ(c.currentIndex(), -1);
}

TEST(CodeSetEvents, ListBoxClickFollowsListIndex) {
  ListBox l;
  QSignalSpy clicks(&l, &ListBox::Click);
  l.AddItem("a");
  l.AddItem("b");
  EXPECT_EQ(clicks.count(), 0);
  l.setListIndex(1);
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(l.Text(), "b");
}

TEST(CodeSetEvents, CheckBoxClicksOnCodeChangesEvenWhileDisabled) {
  CheckBox c;
  c.setEnabled(false);
  QSignalSpy clicks(&c, &CheckBox::Click);
  c.setValue(1);
  c.setValue(1);
  c.setValue(0);
  // Of the three sets only 0 to 1 and 1 to 0 change the value; the repeated 1 is silent.
  EXPECT_EQ(clicks.count(), 2);
  c.setEnabled(true);
  c.show();
  QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(5, c.height() / 2));
  EXPECT_EQ(c.Value(), 1);
  EXPECT_EQ(clicks.count(), 3);
}

TEST(CodeSetEvents, OptionButtonsAreExclusiveAndClickWhenChosen) {
  QWidget parent;
  OptionButton a(&parent), b(&parent);
  QSignalSpy clickA(&a, &OptionButton::Click), clickB(&b, &OptionButton::Click);
  a.setValue(true);
  b.setValue(true);
  EXPECT_FALSE(a.Value());
  EXPECT_TRUE(b.Value());
  // Choosing b switched a off, but that raised no Click on a: its count is still the one from its
  // own choice.
  EXPECT_EQ(clickA.count(), 1);
  EXPECT_EQ(clickB.count(), 1);
  b.setValue(true);
  EXPECT_EQ(clickB.count(), 1);
}

TEST(CodeSetEvents, TextBoxChangeFromCodeAndTyping) {
  TextBox t;
  QSignalSpy changes(&t, &TextBox::Change);
  t.setText("12");
  t.setText("12");
  EXPECT_EQ(changes.count(), 1);
  t.show();
  t.setFocus();
  // A KeyPress filter of the pages: digits only, "." typed as ",".
  QObject::connect(&t, &TextBox::KeyPress, [](int& ascii) {
    if (ascii == '.') ascii = ',';
    else if (ascii >= 32 && (ascii < '0' || ascii > '9')) ascii = 0;
  });
  // Puts the caret behind "12", so the typed characters are appended.
  t.setSelStart(2);
  // The keys go to the focus proxy, the widget that really takes the typing. The filter drops "x"
  // by setting it to 0, turns "." into "," and lets "5" pass, so two changes join the one made
  // from code.
  QTest::keyClicks(t.focusProxy(), "x.5");
  EXPECT_EQ(t.Text(), "12,5");
  EXPECT_EQ(changes.count(), 3);
}

TEST(CodeSetEvents, ScrollBarAndSliderChangeOnCodeSets) {
  ScrollBar s;
  // The range is set before the spy is attached, so only the value sets are counted.
  s.setMax(100);
  QSignalSpy change(&s, &ScrollBar::Change);
  s.setValue(40);
  s.setValue(40);
  EXPECT_EQ(change.count(), 1);
  Slider d;
  d.setMax(25);
  QSignalSpy dchange(&d, &Slider::Change);
  d.setValue(5);
  EXPECT_EQ(dchange.count(), 1);
}
