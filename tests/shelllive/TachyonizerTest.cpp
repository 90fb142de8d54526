// The round gauge on its own: geometry of ticks, needle and scale numbers at
// the design size and after a resize, the needle's zones, the clamping of the
// value, and that a refresh that changes nothing writes nothing.
#include <gtest/gtest.h>

#include "LiveTestSupport.h"
#include "gui/Colors.h"
#include "shell/Tachyonizer.h"

namespace {

using shell::Tachyonizer;

struct Point {
  double x, y;
};

// Compares almost exactly, so the whole numbers passed in also require the gauge to round its
// coordinates.
void ExpectLine(const Tachyonizer::Linea& l, Point a, Point b) {
  EXPECT_DOUBLE_EQ(l.X1, a.x);
  EXPECT_DOUBLE_EQ(l.Y1, a.y);
  EXPECT_DOUBLE_EQ(l.X2, b.x);
  EXPECT_DOUBLE_EQ(l.Y2, b.y);
}

// A gauge configured as the hosts do: properties, redraw, scale, value.
void Configure(Tachyonizer& t, int32_t min, int32_t max, float second, float third) {
  t.setTK_ValMin(min);
  t.setTK_ValMax(max);
  t.setTK_Val2ND(second);
  t.setTK_Val3RD(third);
  t.setTK_Colore1(gui::RGB(0, 255, 0));
  t.setTK_Colore2(gui::RGB(255, 255, 0));
  t.setTK_Colore3(gui::RGB(255, 0, 0));
  t.Aggiorna_Parametri_Visuali();
  t.RiposizionaScala();
}

// The seven ticks span -36 to 216 degrees, 42 apart, with 0 pointing left and 90 up. At 6000 the
// centre is 3000 and the ticks run from radius 2000 to 2200. Tick 0 therefore starts at x = 3000 -
// 2000 * cos 36 = 1382 and y = 3000 + 2000 * sin 36 = 4176.
TEST(Tachyonizer, TicksAtTheDesignSizeFollowTheWorkedExample) {
  Tachyonizer t;
  Configure(t, 0, 60, 40, 50);
  t.Move(0, 0, 6000, 6000);
  ExpectLine(t.LINE_SCALA(0), {1382, 4176}, {1220, 4293});
  ExpectLine(t.LINE_SCALA(3), {3000, 1000}, {3000, 800});
  ExpectLine(t.LINE_SCALA(6), {4618, 4176}, {4780, 4293});
}

TEST(Tachyonizer, ResizeToTheRpmGaugeSizeMovesTicksNeedleAndFonts) {
  Tachyonizer t;
  Configure(t, 0, 60, 40, 50);
  t.Move(0, 0, 4095, 4095);
  // Centre 2048, tick radii 1365 and 1502, needle 1228.
  ExpectLine(t.LINE_SCALA(3), {2048, 683}, {2048, 546});
  t.setTK_ValOre(30);  // straight up
  ExpectLine(t.LINE_MAIN(), {2048, 2048}, {2048, 820});
  // Fonts scaled by 0.6825 and rounded; the caption size of both lines.
  EXPECT_EQ(t.LAB_VALUE().FontSize, 22);
  EXPECT_EQ(t.LAB_SCALE(0).FontSize, 11);
  EXPECT_EQ(t.LAB_1().FontSize, 10);
  EXPECT_EQ(t.LAB_2().FontSize, 10);
  // Back to the design size from the unrounded sizes: no drift.
  t.Move(0, 0, 6000, 6000);
  EXPECT_EQ(t.LAB_VALUE().FontSize, 32);
  EXPECT_EQ(t.LAB_SCALE(0).FontSize, 16);
  // This size would reveal drift: 14 shrinks to 9.555, shown as 10, and scaling that 10 back up
  // would give 14.65, so 15 instead of 14.
  EXPECT_EQ(t.LAB_1().FontSize, 14);
}

TEST(Tachyonizer, ScaleNumbersStandBesideTheOuterTickEnds) {
  Tachyonizer t;
  Configure(t, 0, 100, 60, 80);
  // Range 100: rounded step 17.
  const char* expected[] = {"0", "17", "34", "51", "68", "85", "102"};
  // Seven numbers make six steps, and 100 / 6 = 16.67 rounds to 17. The rounded step is what gets
  // multiplied, so the last number is 102, beyond the maximum.
  for (int k = 0; k < 7; ++k) EXPECT_EQ(t.LAB_SCALE(k).Testo.toStdString(), expected[k]) << k;
  const auto& l0 = t.LAB_SCALE(0);
  // The side a number stands on depends on its tick: left and below for the first, centred above
  // for the top one, to the right and centred in height for tick 5. The gap is 15 each time.
  EXPECT_DOUBLE_EQ(l0.Left, t.LINE_SCALA(0).X2 - l0.Width - 15);
  EXPECT_DOUBLE_EQ(l0.Top, t.LINE_SCALA(0).Y2 + 15);
  const auto& l3 = t.LAB_SCALE(3);
  EXPECT_DOUBLE_EQ(l3.Left, t.LINE_SCALA(3).X2 - l3.Width / 2);
  EXPECT_DOUBLE_EQ(l3.Top, t.LINE_SCALA(3).Y2 - l3.Height - 15);
  const auto& l5 = t.LAB_SCALE(5);
  EXPECT_DOUBLE_EQ(l5.Left, t.LINE_SCALA(5).X2 + 15);
  EXPECT_DOUBLE_EQ(l5.Top, t.LINE_SCALA(5).Y2 - l5.Height / 2);
}

// One unit is 252 / 60 = 4.2 degrees, and fractions of a degree are dropped before the zones are
// compared. The second zone starts above 132 degrees, the angle of 40: 40.2 gives 132.84, so 132
// and still green, while 40.24 gives 133.008, so 133 and yellow. Likewise 50 itself is still
// yellow.
TEST(Tachyonizer, NeedleColourByWholeDegreeZones) {
  struct Case {
    float value;
    int32_t angle;
    gui::BgrColor colour;
  };
  const Case cases[] = {
      {0, -36, gui::RGB(0, 255, 0)},       {40, 132, gui::RGB(0, 255, 0)},
      {40.2f, 132, gui::RGB(0, 255, 0)},   {40.24f, 133, gui::RGB(255, 255, 0)},
      {50, 174, gui::RGB(255, 255, 0)},    {51, 178, gui::RGB(255, 0, 0)},
      {-5, -36, gui::RGB(0, 255, 0)},      {75, 216, gui::RGB(255, 0, 0)},
  };
  Tachyonizer t;
  Configure(t, 0, 60, 40, 50);
  // One gauge runs through all cases, so -5 after 51 also checks that the colour returns from red
  // to green.
  for (const Case& c : cases) {
    t.setTK_ValOre(c.value);
    EXPECT_EQ(t.Angolo(t.TK_ValOre()), c.angle) << c.value;
    EXPECT_EQ(t.LINE_MAIN().Colore, c.colour) << c.value;
    EXPECT_EQ(t.ColoreCentro(), c.colour) << c.value;
  }
}

TEST(Tachyonizer, ValueIsClampedToTheScale) {
  Tachyonizer t;
  Configure(t, 0, 60, 40, 50);
  t.setTK_ValOre(-12);
  // The stored value itself is limited, not just the needle's position.
  EXPECT_EQ(t.TK_ValOre(), 0);
  t.setTK_ValOre(99);
  EXPECT_EQ(t.TK_ValOre(), 60);
  // At 6000 x 6000: 216 degrees is the lower right end of the arc.
  t.Move(0, 0, 6000, 6000);
  EXPECT_DOUBLE_EQ(t.LINE_MAIN().X2, 3000 + 1456);
  EXPECT_DOUBLE_EQ(t.LINE_MAIN().Y2, 3000 + 1058);
}

// The needle stops at 216 degrees, while a limit of 70 on this scale would lie at 258, so the
// second colour remains at full scale.
TEST(Tachyonizer, ThirdZoneAboveTheMaximumNeverShows) {
  Tachyonizer t;
  Configure(t, 0, 60, 40, 70);
  t.setTK_ValOre(60);
  EXPECT_EQ(t.LINE_MAIN().Colore, gui::RGB(255, 255, 0));
}

TEST(Tachyonizer, UnchangedTextsAndColoursAreNotWrittenAgain) {
  Tachyonizer t;
  Configure(t, 0, 60, 40, 50);
  t.setTK_ValOre(10);
  t.setTK_ValCha("1000");
  t.setTK_Dida1("RPM");
  t.setTK_Dida2("(x100)");
  // The counts are taken after the first values are set, since those writes are real changes.
  const int texts = t.ScrittureTesti();
  const int colours = t.ScrittureColore();
  for (int i = 0; i < 3; ++i) {
    // 11 to 13 move the needle but stay in the first zone, so no colour write is due.
    t.setTK_ValOre(11 + i);
    t.setTK_ValCha("1000");
    t.setTK_Dida1("RPM");
    t.setTK_Dida2("(x100)");
  }
  EXPECT_EQ(t.ScrittureTesti(), texts);
  EXPECT_EQ(t.ScrittureColore(), colours);
  t.setTK_ValCha("1100");
  EXPECT_EQ(t.ScrittureTesti(), texts + 1);
  EXPECT_EQ(t.LAB_VALUE().Testo.toStdString(), "1100");
}

TEST(Tachyonizer, ValueTextStaysCentredOnTheDialAxis) {
  Tachyonizer t;
  Configure(t, 0, 60, 40, 50);
  t.Move(0, 0, 4095, 4095);
  t.setTK_ValCha("3500");
  const double centre = t.LAB_VALUE().Left + t.LAB_VALUE().Width / 2;
  // A shorter text changes the label's width, so its left edge has to move to keep the middle in
  // place.
  t.setTK_ValCha("8");
  EXPECT_NEAR(t.LAB_VALUE().Left + t.LAB_VALUE().Width / 2, centre, 1e-6);
  EXPECT_NEAR(centre, 2047.5, 1.0);
}

// With minimum equal to maximum the range is 0 and cannot serve as a divisor; the angle has to
// fall back to -36.
TEST(Tachyonizer, EmptyScaleKeepsTheNeedleAtTheStart) {
  Tachyonizer t;
  Configure(t, 10, 10, 10, 10);
  t.setTK_ValOre(10);
  EXPECT_EQ(t.Angolo(10), -36);
}

}  // namespace
