// The proportional resize: boxes by the width and height ratios, fonts by
// the smaller ratio to the design size rounded half-even, combos keeping their height, and no
// drift across repeated resizes because boxes stay in double twips.
#include <QRandomGenerator>

#include "GuiTestSupport.h"
#include <QLineEdit>

#include "core/ModLingue.h"
#include "gui/ComboBox.h"
#include "gui/FormTimer.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/Line.h"
#include "gui/Page.h"

using namespace gui;

namespace {

ControlSpec desc(ControlKind kind, const std::string& name, TwipsRect box, double points = 0, int index = -1) {
  ControlSpec s;
  s.kind = kind;
  s.name = name;
  s.index = index;
  s.box = box;
  if (points > 0) s.font = {"Arial", points, false};
  return s;
}

struct SamplePage {
  FormsEnvironment env;
  Page page{env, kPageSize};
  KqButton* button = page.add<KqButton>(desc(ControlKind::KqButton, "Cmd", {120, 240, 1500, 495}, 8));
  Label* label = page.add<Label>(desc(ControlKind::Label, "Lbl", {3000, 1000, 2005, 315}, 9));
  ComboBox* combo = page.add<ComboBox>(desc(ControlKind::ComboBox, "Cmb", {6000, 3000, 1815, 315}, 10));
  Line* line = page.add<Line>(desc(ControlKind::Line, "Lin", {}));
  FormTimer* timer = page.add<FormTimer>(desc(ControlKind::Timer, "Tmr", {}));
};

}  // namespace

TEST(Resize, BoxesFollowTheRatiosAndCombosKeepTheirHeight) {
  struct Case {
    double w, h;
    TwipsRect button, label, combo;
    double buttonPt, labelPt, comboPt;
  } cases[] = {
      // Half the width and height: 8 x 0.5 = 4, 9 x 0.5 = 4.5 -> 4, 10 -> 5.
      {6000, 3502.5, {60, 120, 750, 247.5}, {1500, 500, 1002.5, 157.5}, {3000, 1500, 907.5, 315}, 4, 4, 5},
      // 1.5 times wider, same height: the fonts follow the smaller ratio and
      // keep their size, so a two-line caption keeps its label's height.
      {18000, 7005, {180, 240, 2250, 495}, {4500, 1000, 3007.5, 315}, {9000, 3000, 2722.5, 315}, 8, 9, 10},
      // 1.5 times wider and higher: fonts 12, 13.5 -> 14, 15.
      {18000, 10507.5, {180, 360, 2250, 742.5}, {4500, 1500, 3007.5, 472.5}, {9000, 4500, 2722.5, 315}, 12, 14, 15},
  };
  for (const Case& c : cases) {
    SamplePage s;
    s.page.resizeTo(c.w, c.h);
    EXPECT_EQ(s.button->box(), c.button) << c.w;
    EXPECT_EQ(s.label->box(), c.label) << c.w;
    EXPECT_EQ(s.combo->box(), c.combo) << c.w;
    EXPECT_EQ(s.button->FontSize(), c.buttonPt);
    EXPECT_EQ(s.label->FontSize(), c.labelPt);
    EXPECT_EQ(s.combo->FontSize(), c.comboPt);
    EXPECT_FLOAT_EQ(s.page.RapportoLarghezza(), static_cast<float>(c.w / 12000));
  }
}

TEST(Resize, IsIncrementalFromTheSizesReached) {
  SamplePage s;
  s.page.resizeTo(6000, 7005);
  // 9 pt -> 4.5 -> 4 (half to even), then doubled back from 4, not from 9.
  EXPECT_EQ(s.label->FontSize(), 4);
  s.page.resizeTo(12000, 7005);
  EXPECT_EQ(s.label->FontSize(), 8);
  EXPECT_EQ(s.label->box(), (TwipsRect{3000, 1000, 2005, 315}));
  EXPECT_EQ(s.page.previousSize().Width, 12000);
}

TEST(Resize, RepeatedResizesKeepNoDrift) {
  SamplePage s;
  const double dpi = logicalDpi(&s.page);
  const QRect before = toPixels(s.label->box(), dpi);
  QRandomGenerator rng(7);
  for (int i = 0; i < 60; ++i) s.page.resizeTo(6000 + rng.bounded(12000), 4000 + rng.bounded(8000));
  s.page.resizeTo(12000, 7005);
  const TwipsRect& b = s.label->box();
  EXPECT_NEAR(b.Left, 3000, 0.05);
  EXPECT_NEAR(b.Top, 1000, 0.05);
  EXPECT_NEAR(b.Width, 2005, 0.05);
  EXPECT_NEAR(b.Height, 315, 0.05);
  EXPECT_EQ(toPixels(b, dpi), before);
  EXPECT_EQ(s.label->geometry(), before);
}

TEST(Resize, PreviousSizeIsTheNewSizeRoundedToWholeTwips) {
  SamplePage s;
  s.page.resizeTo(9000.4, 5000.6);
  EXPECT_EQ(s.page.previousSize().Width, 9000);
  EXPECT_EQ(s.page.previousSize().Height, 5001);
}

TEST(Resize, LinesAndTimersAreSkipped) {
  SamplePage s;
  s.line->setPoints(100, 100, 1100, 100);
  s.page.resizeTo(6000, 3502.5);
  EXPECT_EQ(s.line->X2(), 1100);
  EXPECT_EQ(s.timer->Interval(), 0);
}

TEST(Resize, SetGeometryTwipsWalksAtOnceEvenWhileHidden) {
  SamplePage s;
  ASSERT_FALSE(s.page.isVisible());
  s.page.setGeometryTwips(0, 0, 6000, 3502.5);
  EXPECT_EQ(s.button->Width(), 750);
  // The delayed Qt resize of the same size changes nothing more.
  s.page.show();
  QApplication::processEvents();
  EXPECT_EQ(s.button->Width(), 750);
  EXPECT_EQ(s.page.previousSize().Width, 6000);
}

TEST(Resize, QtResizeOfAWindowWalksFromPixels) {
  SamplePage s;
  const double dpi = logicalDpi(&s.page);
  s.page.show();
  s.page.resize(twipsToPixels(6000, dpi), twipsToPixels(7005, dpi));
  QApplication::processEvents();
  EXPECT_NEAR(s.button->Width(), 1500 * pixelsToTwips(twipsToPixels(6000, dpi), dpi) / 12000, 1e-3);
}

TEST(Resize, FormRulesChangeTheWalk) {
  {
    SamplePage s;  // port-search strip: boxes scaled, fonts not
    s.page.resizeRule().scaleFonts = false;
    s.page.resizeTo(6000, 7005);
    EXPECT_EQ(s.button->FontSize(), 8);
    EXPECT_EQ(s.button->Width(), 750);
  }
  {
    SamplePage s;  // language panel: Tag "0" stays
    s.label->setTag("0");
    s.page.resizeRule().skipTagZero = true;
    s.page.resizeTo(6000, 7005);
    EXPECT_EQ(s.label->Width(), 2005);
    EXPECT_EQ(s.button->Width(), 750);
  }
  {
    SamplePage s;  // corner panel: no resize
    s.page.resizeRule().enabled = false;
    s.page.resizeTo(6000, 7005);
    EXPECT_EQ(s.button->Width(), 1500);
  }
  {
    SamplePage s;  // earlier edition's strip: the face is forced
    s.page.resizeRule().forcedFamily = "Comic Sans MS";
    s.page.resizeTo(12000, 7005);
    EXPECT_EQ(s.label->FontName(), "Comic Sans MS");
  }
}

TEST(Resize, ZeroSizesNeverDivideByZero) {
  SamplePage s;
  s.page.resizeTo(0, 0);
  EXPECT_EQ(s.button->Width(), 1500);
  s.page.resizeTo(6000, 7005);
  EXPECT_EQ(s.button->Width(), 750);
}

TEST(Resize, ControlArraysLoadedAtRunTimeTakeElementZeroLook) {
  FormsEnvironment env;
  Page page(env, kStripSize);
  page.add<KqButton>(desc(ControlKind::KqButton, "Cmd", {0, 0, 900, 600}, 9, 0));
  KqButton* second = page.Load<KqButton>("Cmd", 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Width(), 900);
  EXPECT_FALSE(second->Visible());
  EXPECT_EQ(page.Load<KqButton>("Cmd", 1), nullptr);
  EXPECT_EQ(page.array<KqButton>("Cmd").size(), 2u);
}

namespace {

// A form whose own layout sets its height, as the pop-ups with a fitted
// grid do: the nested resize is not walked again.
class FittingPage : public Page {
 public:
  using Page::Page;
  int layouts = 0;

 protected:
  void layoutHook() override {
    ++layouts;
    setGeometryTwips(0, 0, ScaleWidth(), 5000);
  }
};

}  // namespace

TEST(Resize, ALayoutThatSetsTheFormsHeightIsNotWalkedAgain) {
  FormsEnvironment env;
  FittingPage page(env, kPageSize);
  ControlSpec s = desc(ControlKind::Label, "Lbl", {0, 1000, 1000, 1000}, 9);
  auto* label = page.add<Label>(s);
  page.resizeTo(12000, 14010);
  EXPECT_EQ(page.layouts, 1);
  EXPECT_EQ(label->Top(), 2000);
  EXPECT_EQ(page.ScaleHeight(), 5000);
  EXPECT_EQ(page.previousSize().Height, 14010);
}

// An editable combo shows its text in its own edit field: that text follows
// the combo's font through the resize, also after the main window's walk of
// the interface font over every widget (which gives the inner edit field a
// font of its own), as the text of a drop-down list does.
TEST(Resize, EditableComboTextFollowsTheCombosFont) {
  SamplePage s;
  auto* editabile = s.page.add<ComboBox>(desc(ControlKind::ComboBox, "CmbEdit", {6000, 4000, 1815, 315}, 10));
  editabile->setStyle(0);
  ASSERT_NE(editabile->lineEdit(), nullptr);
  ModMain::ApplicaFont(&s.page, 0, "DejaVu Serif");
  s.page.resizeTo(24000, 14010);
  EXPECT_EQ(editabile->FontSize(), 20);
  EXPECT_EQ(editabile->lineEdit()->font().pointSizeF(), 20);
  EXPECT_EQ(editabile->lineEdit()->font().family(), "DejaVu Serif");
  ModMain::ApplicaFont(&s.page, 0, "DejaVu Sans");
  s.page.resizeTo(12000, 7005);
  EXPECT_EQ(editabile->lineEdit()->font().pointSizeF(), 10);
  EXPECT_EQ(editabile->lineEdit()->font().family(), "DejaVu Sans");
}
