// The LED-bar indicator: which LEDs a value lights and where the cursor
// stands (single-precision band edges, clamping, the default and reversed
// ranges), the whole-number range, the band look, the range that waits for
// the next value, and the resize of parts and fonts.
#include <cmath>
#include <limits>
#include <set>

#include "ShellDashTestSupport.h"
#include "gui/Page.h"
#include "shell/SlideIndicatore.h"
#include "support/CaseNames.h"

using shell::SlideIndicatore;

namespace {

std::set<int> accesi(const SlideIndicatore& s) {
  std::set<int> out;
  for (int k = 0; k < SlideIndicatore::kNumeroLed; ++k)
    if (s.LedAcceso(k)) out.insert(k);
  return out;
}

std::set<int> da(int a, int b) {
  std::set<int> out;
  for (int k = a; k <= b; ++k) out.insert(k);
  return out;
}

// The cursor centred on LED k at the design size: (150 - 375) / 2 = -112.5
// rounds to -112 (halves to even), (495 - 375) / 2 = 60.
double sinistraCursore(int k) { return 120.0 + 480.0 * k + 112.0; }
constexpr double kTopCursore = 420.0;

}  // namespace

struct CasoLed {
  int min, max;
  float valore;
  float memorizzato;
  std::set<int> accesi;
  int ledCursore;  // -1: the cursor stays at its design place
};

class LedTest : public ::testing::TestWithParam<CasoLed> {};

TEST_P(LedTest, ValueLightsLedsAndPlacesCursor) {
  const CasoLed& c = GetParam();
  SlideIndicatore s;
  s.setSL_ValMax(c.max);
  s.setSL_ValMin(c.min);
  s.setSL_ValOre(c.valore);
  EXPECT_EQ(s.SL_ValOre(), c.memorizzato);
  EXPECT_EQ(accesi(s), c.accesi);
  const auto& cur = s.SHP_CURSOR();
  if (c.ledCursore < 0) {
    EXPECT_EQ(cur.box.Left, 3600);
    EXPECT_EQ(cur.box.Top, 360);
    EXPECT_EQ(cur.riempimento, 0xFF0000u) << "design colour kept";
  } else {
    EXPECT_EQ(cur.box.Left, sinistraCursore(c.ledCursore));
    EXPECT_EQ(cur.box.Top, kTopCursore);
    // In the LED look the cursor wears its LED's colours, lit or dim.
    EXPECT_EQ(cur.bordo, s.SHP_IND(c.ledCursore).bordo);
    EXPECT_EQ(cur.riempimento, s.SHP_IND(c.ledCursore).riempimento);
  }
}

std::string CaseName(const CasoLed& c) {
  return "from" + casenames::Number(c.min) + "_to" + casenames::Number(c.max) + "_value" +
         casenames::Number(c.valore);
}
void PrintTo(const CasoLed& c, std::ostream* os) { *os << CaseName(c); }

INSTANTIATE_TEST_SUITE_P(
    Valori, LedTest,
    ::testing::Values(
        // Only the centre band holds 2.5.
        CasoLed{0, 5, 2.5f, 2.5f, {7}, 7},
        // Every band from the value's up to the centre is lit.
        CasoLed{0, 5, 0.0f, 0.0f, da(0, 7), 0}, CasoLed{0, 5, 5.0f, 5.0f, da(7, 14), 14},
        CasoLed{0, 5, 1.2f, 1.2f, da(3, 7), 3}, CasoLed{0, 5, 4.0f, 4.0f, da(7, 12), 11},
        // On the edge between bands 2 and 3: the cursor takes the lower band, which is dim.
        CasoLed{0, 5, 1.0f, 1.0f, da(3, 7), 2},
        // The top edge of 0..63 is a single just below 63: no band holds the value.
        CasoLed{0, 63, 63.0f, 63.0f, da(7, 14), -1},
        // Clamped to the range.
        CasoLed{0, 5, 7.0f, 5.0f, da(7, 14), 14}, CasoLed{0, 5, -1.0f, 0.0f, da(0, 7), 0},
        CasoLed{0, 5, std::numeric_limits<float>::quiet_NaN(), 0.0f, da(0, 7), 0},
        // The default range 0..0: everything becomes 0, the cursor stands on LED 0.
        CasoLed{0, 0, 3.0f, 0.0f, da(7, 14), 0},
        // Minimum above the maximum: below the minimum gives the minimum, any
        // other value the maximum; the bands run backwards and hold nothing.
        CasoLed{5, 0, 2.0f, 5.0f, da(7, 14), -1}, CasoLed{5, 0, 7.0f, 0.0f, da(0, 7), -1},
        // Negative ranges work the same way.
        CasoLed{-2500, 2500, -2500.0f, -2500.0f, da(0, 7), 0}),
    casenames::ByCaseName());

TEST(SlideIndicatore, LedFamiliesAndCursorColours) {
  SlideIndicatore s;
  for (int k = 0; k < 15; ++k) EXPECT_FALSE(s.LedAcceso(k)) << "all LEDs dim before the first value";
  s.setSL_ValMax(5);
  s.setSL_ValOre(5.0f);
  // Green 0-4, yellow 5-9, red 10-14, each with its dim and lit pair.
  EXPECT_EQ(s.SHP_IND(2).bordo, 0x004000u);
  EXPECT_EQ(s.SHP_IND(2).riempimento, 0x008000u);
  EXPECT_EQ(s.SHP_IND(8).bordo, 0x00C0C0u);
  EXPECT_EQ(s.SHP_IND(8).riempimento, 0x00FFFFu);
  EXPECT_EQ(s.SHP_IND(14).bordo, 0x0000C0u);
  EXPECT_EQ(s.SHP_IND(14).riempimento, 0x0000FFu);
  EXPECT_EQ(s.SHP_CURSOR().riempimento, 0x0000FFu);
  s.setSL_ValOre(0.0f);
  EXPECT_EQ(s.SHP_IND(14).riempimento, 0x000080u);
  EXPECT_EQ(s.SHP_IND(7).riempimento, 0x00FFFFu) << "the centre LED is always lit";
  EXPECT_EQ(s.SHP_IND(0).riempimento, 0x00FF00u);
  // The cursor on the dim LED 2 of the edge case wears dim green.
  s.setSL_ValOre(1.0f);
  EXPECT_EQ(s.SHP_CURSOR().bordo, 0x004000u);
  EXPECT_EQ(s.SHP_CURSOR().riempimento, 0x008000u);
}

TEST(SlideIndicatore, RangeIsWholeNumbersHalvesToEven) {
  struct Caso {
    double dato;
    int32_t letto;
  };
  for (const Caso& c : {Caso{2.5, 2}, Caso{3.5, 4}, Caso{-2.5, -2}, Caso{0.5, 0}, Caso{1.5, 2}, Caso{4.4, 4},
                        Caso{4.6, 5}, Caso{-2500, -2500}}) {
    SlideIndicatore s;
    s.setSL_ValMin(c.dato);
    s.setSL_ValMax(c.dato);
    EXPECT_EQ(s.SL_ValMin(), c.letto) << c.dato;
    EXPECT_EQ(s.SL_ValMax(), c.letto) << c.dato;
  }
  // What is no whole number of 32 bits leaves the end as it was.
  SlideIndicatore s;
  s.setSL_ValMax(9);
  s.setSL_ValMax(std::numeric_limits<double>::quiet_NaN());
  s.setSL_ValMax(1e12);
  EXPECT_EQ(s.SL_ValMax(), 9);
  // The rounded maximum is the one the value is clamped to.
  s.setSL_ValMax(4.5);
  s.setSL_ValOre(4.4f);
  EXPECT_EQ(s.SL_ValOre(), 4.0f);
}

TEST(SlideIndicatore, NewRangeShowsOnlyAtTheNextValue) {
  SlideIndicatore s;
  s.setSL_ValMax(5);
  s.setSL_ValOre(5.0f);
  ASSERT_EQ(accesi(s), da(7, 14));
  s.setSL_ValMax(10);
  EXPECT_EQ(accesi(s), da(7, 14));
  EXPECT_EQ(s.SHP_CURSOR().box.Left, sinistraCursore(14));
  s.setSL_ValOre(5.0f);
  EXPECT_EQ(accesi(s), da(7, 7));
  EXPECT_EQ(s.SHP_CURSOR().box.Left, sinistraCursore(7));
}

TEST(SlideIndicatore, BandLookHidesLedsAndWhitensTheCursor) {
  SlideIndicatore s;
  s.setSL_LambTy(false);
  s.setSL_ValMin(-2500);
  s.setSL_ValMax(2500);
  s.setSL_ValOre(0.0f);
  for (int k = 0; k < 15; ++k) EXPECT_FALSE(s.SHP_IND(k).visibile);
  for (int k = 0; k < 5; ++k) EXPECT_TRUE(s.SHP_COLBAR(k).visibile);
  EXPECT_EQ(s.SHP_COLBAR(0).riempimento, 0x0000C0u);
  EXPECT_EQ(s.SHP_COLBAR(2).riempimento, 0x00C000u);
  // The middle of the green band is LED 7's place.
  EXPECT_EQ(s.SHP_CURSOR().box.Left, sinistraCursore(7));
  EXPECT_EQ(s.SHP_CURSOR().bordo, 0xC0C0C0u);
  EXPECT_EQ(s.SHP_CURSOR().riempimento, 0xFFFFFFu);
  s.setSL_LambTy(true);
  EXPECT_TRUE(s.SHP_IND(7).visibile);
  EXPECT_FALSE(s.SHP_COLBAR(2).visibile);
}

TEST(SlideIndicatore, LookAndTextProperties) {
  SlideIndicatore s;
  // Design captions until the texts are set; the default look is applied at once.
  EXPECT_EQ(s.LBL_TITLE().caption, "TITOLO");
  EXPECT_EQ(s.LAB_LEFT().caption, "SX");
  EXPECT_EQ(s.LAB_RIGHT().caption, "DX");
  EXPECT_EQ(s.LAB_CENTER().caption, "CENTER");
  EXPECT_EQ(s.LBL_TITLE().nomeFont, "Arial");
  EXPECT_TRUE(s.LBL_TITLE().bold);
  EXPECT_FALSE(s.LAB_CENTER().bold);
  EXPECT_EQ(s.SHP_BACK().riempimento, 0xFFFFFFu);
  EXPECT_TRUE(s.SHP_BACK().visibile);

  s.setSL_STRTit("Lambda 1");
  s.setSL_STRLef("0 V");
  s.setSL_STRRig("5 V");
  s.setSL_STRVal("2.50 V");
  EXPECT_EQ(s.LBL_TITLE().caption, "Lambda 1");
  EXPECT_EQ(s.LAB_LEFT().caption, "0 V");
  EXPECT_EQ(s.LAB_RIGHT().caption, "5 V");
  EXPECT_EQ(s.LAB_CENTER().caption, "2.50 V");

  s.setSL_BACK_Color(0x202020);
  s.setSL_BARRA_Color(0x404040);
  s.setSL_BORDER_Color(0x0000FF);
  s.setSL_TITLEFont_Nome("Tahoma");
  s.setSL_TITLEFont_Colore(0x00FFFF);
  s.setSL_TITLEFont_Bold(false);
  s.setSL_OTHERFont_Nome("Courier New");
  s.setSL_OTHERFont_Colore(0xFFFFFF);
  s.setSL_OTHERFont_Bold(true);
  s.setSL_ShpBkVis(false);
  EXPECT_EQ(s.SHP_BACK().riempimento, 0x202020u);
  EXPECT_EQ(s.SHP_BORDER().riempimento, 0x404040u);
  EXPECT_EQ(s.SHP_BORDER().bordo, 0x0000FFu);
  EXPECT_EQ(s.SHP_BACK().bordo, 0x0000FFu);
  EXPECT_FALSE(s.SHP_BACK().visibile);
  EXPECT_EQ(s.LBL_TITLE().nomeFont, "Tahoma");
  EXPECT_EQ(s.LBL_TITLE().colore, 0x00FFFFu);
  EXPECT_FALSE(s.LBL_TITLE().bold);
  for (const auto* e : {&s.LAB_LEFT(), &s.LAB_CENTER(), &s.LAB_RIGHT()}) {
    EXPECT_EQ(e->nomeFont, "Courier New");
    EXPECT_EQ(e->colore, 0xFFFFFFu);
    EXPECT_TRUE(e->bold);
  }
  // The look leaves the LEDs and the cursor alone.
  EXPECT_EQ(s.SHP_CURSOR().box.Left, 3600);
  EXPECT_FALSE(s.LedAcceso(3));
}

TEST(SlideIndicatore, ResizeFollowsTheHostPageAndKeepsUnroundedFonts) {
  dashtest::TableDictionary dict;
  gui::FormsEnvironment env;
  env.dictionary = &dict;
  gui::Page pagina(env, gui::kPageSize);
  gui::ControlSpec d;
  d.kind = gui::ControlKind::PictureBox;
  d.name = "SLD_Lambda1";
  d.box = {0, 0, SlideIndicatore::kLarghezzaDisegno, SlideIndicatore::kAltezzaDisegno};
  auto* s = pagina.add<SlideIndicatore>(d);
  ASSERT_EQ(pagina.get<SlideIndicatore>("SLD_Lambda1"), s);
  EXPECT_EQ(s->LBL_TITLE().dimensioneFont, 13.5);

  // The page's walk doubles the control's width: every part's left and width
  // and both font sizes double, tops and heights stay.
  pagina.resizeTo(2 * gui::kPageSize.Width, gui::kPageSize.Height);
  EXPECT_EQ(s->Width(), 2 * SlideIndicatore::kLarghezzaDisegno);
  EXPECT_EQ(s->SHP_IND(3).box.Left, 2 * (120 + 480 * 3));
  EXPECT_EQ(s->SHP_IND(3).box.Width, 750);
  EXPECT_EQ(s->SHP_IND(3).box.Top, 480);
  EXPECT_EQ(s->SHP_BORDER().box.Width, 2 * 7335);
  EXPECT_EQ(s->LAB_RIGHT().box.Left, 9600);
  EXPECT_EQ(s->LBL_TITLE().dimensioneFont, 27);
  EXPECT_EQ(s->LAB_CENTER().dimensioneFont, 27);

  // Back to the first width: 13.5 again, shown as 14.
  pagina.resizeTo(gui::kPageSize.Width, gui::kPageSize.Height);
  EXPECT_FLOAT_EQ(s->DimensioneFontTitolo(), 13.5f);
  EXPECT_FLOAT_EQ(s->DimensioneFontAltri(), 13.5f);
  EXPECT_EQ(s->LBL_TITLE().dimensioneFont, 14);
  EXPECT_EQ(s->LAB_LEFT().dimensioneFont, 14);
  EXPECT_EQ(s->SHP_IND(3).box.Left, 120 + 480 * 3);

  // The cursor is placed on its LED at the size reached, and the page's
  // interface font never replaces the control's own.
  pagina.resizeTo(2 * gui::kPageSize.Width, 2 * gui::kPageSize.Height);
  s->setSL_ValMax(5);
  s->setSL_ValOre(0.0f);
  EXPECT_EQ(s->SHP_CURSOR().box.Left, 240 - std::nearbyint((300.0 - 750.0) / 2));
  EXPECT_EQ(s->SHP_CURSOR().box.Top, 960 - std::nearbyint((990.0 - 750.0) / 2));
  pagina.ApplicaFont(0, "Courier New");
  EXPECT_EQ(s->LBL_TITLE().nomeFont, "Arial");
}
