// The main live-data page with the real forms layer: its state after the
// load, the texts it loads when shown, the resize, and the refresh from the
// image (bars, gauges, lambda indicators, OBD boxes, lamps) as tables of
// image values against what the controls show.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "LiveTestSupport.h"
#include "core/ModMain.h"
#include "ecu/LiveData.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckTipi.h"
#include "gui/Label.h"
#include "gui/ProgressBar.h"
#include "gui/Shape.h"
#include "shell/FRM_KVRMain.h"
#include "shell/SlideIndicatore.h"
#include "shell/Tachyonizer.h"

namespace {

using livetest::SetValue;
using shell::FRM_KVRMain;

// Gives each test its own page over a reset image. Tests write raw values into the image, run one
// refresh step of the page and read back what the controls hold; nothing is refreshed until a test
// asks for it.
class LivePage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before the page is built, so the load never meets values left by another
    // test. The image is global and outlives the fixture.
    livetest::ResetImage();
    dict = livetest::PageDictionary();
    // The page reaches the texts through this pointer. A test may therefore assign a new table to
    // dict later and the page finds it at the next language load.
    env.dictionary = &dict;
    page = std::make_unique<FRM_KVRMain>(nullptr, env);
  }
  // Runs the four refresh steps in a row. The lambda scale is not among them: a test that needs it
  // calls AggiornaScalaSonda itself.
  void Refresh() {
    page->VisualizzazioneBarreTempoInj();
    page->AggiornaStatoEcu();
    page->AggiornaParametriObd();
    page->AggiornaCorrezioniVarie();
  }
  std::string Caption(const char* name) const {
    return page->get<gui::Label>(name)->Caption().toStdString();
  }
  // Four lambda sensor types; the one at index 3 reads backwards.
  void SensorTable() {
    ModBlck::TabellaSondeLambda.clear();
    // The ids differ from the indexes, so the sensor must be found by its Id: 2 leads to index 1
    // (0 to 5000) and 9 to index 3 (5000 to 0).
    const int ids[] = {1, 2, 5, 9};
    for (int k = 0; k < 4; ++k) {
      ModelloSondaLambda m;
      m.Id = ids[k];
      // Scale ends are in thousandths of a volt: 5000 appears as 5 in the bar's captions.
      m.ScalaInizio = k == 3 ? 5000 : 0;
      m.ScalaFine = k == 3 ? 0 : (k == 1 ? 5000 : 1000);
      ModBlck::TabellaSondeLambda.push_back(m);
    }
  }

  // Members are destroyed in reverse order, so page goes first, while env and the dictionary it
  // points to still exist. Keep page last.
  livetest::TableDictionary dict;
  gui::FormsEnvironment env;
  std::unique_ptr<FRM_KVRMain> page;
};

TEST_F(LivePage, AfterTheLoadTheInstrumentsStandAtTheirStartValues) {
  // The needle counts in hundreds: 35 goes with the text 3500, and the end of the scale, 60, is
  // 6000.
  EXPECT_FLOAT_EQ(page->TK_RPM->TK_ValOre(), 35);
  EXPECT_EQ(page->TK_RPM->TK_ValCha().toStdString(), "3500");
  EXPECT_EQ(page->TK_RPM->TK_Dida1().toStdString(), "RPM");
  EXPECT_EQ(page->TK_RPM->TK_ValMax(), 60);
  EXPECT_FLOAT_EQ(page->TK_TRID->TK_ValOre(), 0);
  EXPECT_EQ(page->TK_TRID->TK_ValMax(), 120);
  EXPECT_FLOAT_EQ(page->TK_Press->TK_ValOre(), 0);
  EXPECT_EQ(page->TK_Press->TK_ValMax(), 42);
  for (shell::SlideIndicatore* s : {page->SLD_Lambda1, page->SLD_Lambda2}) {
    // The cursor waits in the middle of 0 to 5 while the text shows that there is no reading yet.
    EXPECT_FLOAT_EQ(s->SL_ValOre(), 2.5f);
    EXPECT_EQ(s->SL_ValMin(), 0);
    EXPECT_EQ(s->SL_ValMax(), 5);
    EXPECT_EQ(s->SL_STRVal().toStdString(), " --- ");
  }
  EXPECT_EQ(page->SLD_Lambda2->SL_STRTit().toStdString(), "Sensore Lambda #2");
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(page->PRG_Ben[static_cast<size_t>(k)]->Value(), 0);
    EXPECT_EQ(page->PRG_Gas[static_cast<size_t>(k)]->Value(), 0);
    EXPECT_EQ(page->PRG_Ben[static_cast<size_t>(k)]->BarColor(), gui::RGB(255, 0, 0));
    EXPECT_EQ(page->PRG_Gas[static_cast<size_t>(k)]->BarColor(), gui::RGB(0, 255, 255));
    EXPECT_EQ(page->get<gui::Label>("LAB_Cil", k)->Caption().toStdString(), "#" + std::to_string(k + 1));
  }
  // Places of the table, in twips.
  EXPECT_EQ(page->TK_RPM->box(), (gui::TwipsRect{3480, 2460, 4095, 4095}));
  EXPECT_EQ(page->SLD_Lambda2->box(), (gui::TwipsRect{7680, 5640, 4215, 1215}));
  // The bars stand 480 twips apart, so the last gas bar starts at 8130 + 3360 = 11490.
  EXPECT_EQ(page->PRG_Gas[7]->box(), (gui::TwipsRect{8130 + 480 * 7, 2910, 210, 975}));
  EXPECT_EQ(Caption("LBL_Main_B1_Val"), "---");
  // The gas-temperature lamp and its caption are hidden controls.
  EXPECT_TRUE(page->SHP_TGas->isHidden());
}

TEST_F(LivePage, TextsComeFromTheirSections) {
  // The load alone leaves design texts; this call replaces them. Each dictionary entry is named
  // after its section and number, so a caption shows exactly which entry it was read from.
  page->CaricaLingua_Gen();
  EXPECT_EQ(Caption("LBL_TitoloCorrezioni"), "Generale 31");
  EXPECT_EQ(Caption("LBL_OBDStatus"), "Generale 32");
  EXPECT_EQ(page->SLD_Lambda1->SL_STRTit().toStdString(), "Generale 33 #1");
  EXPECT_EQ(page->TK_TRID->TK_Dida1().toStdString(), "Generale 34");
  EXPECT_EQ(page->TK_Press->TK_Dida2().toStdString(), "Generale 37");
  EXPECT_EQ(page->TK_RPM->LAB_1().Testo.toStdString(), "Generale 38");
  EXPECT_EQ(Caption("LBL_AdattitivoOBD"), "Generale 40");
  EXPECT_EQ(Caption("LBL_CompensaGas"), "FrmCompensaTbl 1");
  EXPECT_EQ(Caption("LBL_CompAccDec"), "FrmCompensaTbl 4");
  // Two entries make up this caption, the name and, in brackets, entry 4, which the next caption
  // shares.
  EXPECT_EQ(Caption("LBL_MassimoBenz"), "Param 1 (Param 4)");
  EXPECT_EQ(Caption("LBL_MinimoBenz"), "Param 2 (Param 4)");
  EXPECT_EQ(Caption("LBL_ContributoBenz"), "Param 5");
  EXPECT_EQ(Caption("LBL_FiltroExtra"), "Matrix 10");
  EXPECT_EQ(Caption("LBL_Main_B2"), "KVR_DASHBOARD 15");
  EXPECT_EQ(Caption("LBL_Fast_2"), "KVR_DASHBOARD 16");
  EXPECT_EQ(Caption("LBL_Slow_1"), "KVR_DASHBOARD 17");
}

TEST_F(LivePage, MarkersOfTheCurrentLanguageOnlyAreSoughtThere) {
  dict = livetest::PageDictionary(false);
  // With language 1 current, the section behind the next three captions is looked for in that
  // language only. Its marker is not found there, so the texts come out empty and just the fixed
  // space and brackets remain.
  dict.current = 1;
  page->CaricaLingua_Gen();
  EXPECT_EQ(Caption("LBL_MassimoBenz"), " ()");
  EXPECT_EQ(Caption("LBL_MinimoBenz"), " ()");
  EXPECT_EQ(Caption("LBL_ContributoBenz"), "");
  // The language-0 markers still lead to the current language's texts.
  EXPECT_EQ(Caption("LBL_TitoloCorrezioni"), "Generale 31 #1");
  EXPECT_EQ(Caption("LBL_FiltroExtra"), "Matrix 10 #1");
}

TEST_F(LivePage, AMissingGeneralMarkerKeepsTheNumberFoundBefore) {
  // The first load must succeed, since it stores the marker's position that the second load falls
  // back on.
  page->CaricaLingua_Gen();
  const int16_t before = page->InizioFrmGenerale();
  // The marker is overwritten, not erased, in every language. The entries after it keep their
  // positions, so the stored number still leads to the right texts.
  for (auto& l : dict.languages)
    for (auto& e : l)
      if (e == "[Frm_Generale]") e = "gone";
  page->CaricaLingua_Gen();
  EXPECT_EQ(page->InizioFrmGenerale(), before);
  EXPECT_EQ(Caption("LBL_OBDStatus"), "Generale 32");
  // The other sections' texts hang on their own markers.
  EXPECT_EQ(Caption("LBL_CompensaPress"), "FrmCompensaTbl 3");
}

TEST_F(LivePage, ResizeScalesFromTheSizesReached) {
  auto* title = page->get<gui::Label>("LBL_TitoloCorrezioni");
  // Half the width at an unchanged height: left, width and font size halve, top and height stay.
  // Places keep their fractions (4095 becomes 2047.5), but the font size is rounded to a whole
  // number.
  page->resizeTo(6000, 7005);
  EXPECT_DOUBLE_EQ(title->Left(), 1260);
  EXPECT_DOUBLE_EQ(title->Width(), 1327.5);
  EXPECT_DOUBLE_EQ(title->Top(), 180);
  EXPECT_DOUBLE_EQ(title->FontSize(), 6);  // 5.625 rounded
  EXPECT_DOUBLE_EQ(page->TK_RPM->Width(), 2047.5);
  EXPECT_DOUBLE_EQ(page->TK_RPM->Height(), 4095);
  EXPECT_EQ(page->LarghezzaPrecedente(), 6000);
  // The factor is the new width over the previous one, 12000 / 6000 = 2. Places return to their
  // first values, while the font size carries on from its rounded one.
  page->resizeTo(12000, 7005);
  EXPECT_DOUBLE_EQ(title->Left(), 2520);
  EXPECT_DOUBLE_EQ(title->FontSize(), 12);  // doubled from 6, not the design 11.25
  EXPECT_EQ(page->LarghezzaPrecedente(), 12000);
}

TEST_F(LivePage, InjectionBars) {
  struct Case {
    const char* what;
    int32_t cylinders, fuel, petrol, gas;
    double petrolBar, gasBar;
  };
  // A bar shows the raw time divided by 100, halves going to even: 2549 is 25.49 and gives 25,
  // 2550 is 25.5 and gives 26, 2450 is 24.5 and gives 24. The rows run on one page, so bars carry
  // over from row to row.
  const Case cases[] = {
      {"2549 rounds down", 8, 1, 2549, 2549, 25, 25},
      {"2550 rounds to even 26", 8, 1, 2550, 2550, 26, 26},
      {"2450 rounds to even 24", 8, 1, 2450, 2450, 24, 24},
      {"on petrol the gas bar is 0", 8, 0, 1200, 900, 12, 0},
      {"25200 is refused, the bar keeps 12", 8, 1, 25200, 25200, 12, 12},
  };
  for (const Case& c : cases) {
    SetValue(3, 1, c.cylinders);
    SetValue(2, 1, c.fuel);
    SetValue(1, 15, c.petrol);  // cylinder 1
    SetValue(1, 7, c.gas);
    // 25200 would be 252, which the bar does not take. Both bars get a known 12 first, as the row
    // before leaves the gas bar at 0. The row is recognised by the start of its text, so keep that
    // prefix when renaming it.
    if (std::string(c.what).rfind("25200", 0) == 0) {
      page->PRG_Ben[0]->setValue(12);
      page->PRG_Gas[0]->setValue(12);
    }
    page->VisualizzazioneBarreTempoInj();
    EXPECT_EQ(page->PRG_Ben[0]->Value(), c.petrolBar) << c.what;
    EXPECT_EQ(page->PRG_Gas[0]->Value(), c.gasBar) << c.what;
  }
}

TEST_F(LivePage, OnlyTheBarsOfExistingCylindersMove) {
  SetValue(2, 1, 1);
  // The cylinders are stored backwards: cylinder 1 is at 15 for petrol and 7 for gas, cylinder 8
  // at 8 and 0. Each gets a different time, so a bar that read another cylinder's place would show
  // it.
  for (int i = 0; i < 8; ++i) {
    SetValue(1, static_cast<size_t>(15 - i), 1000 * (i + 1));  // petrol of cylinder i + 1
    SetValue(1, static_cast<size_t>(7 - i), 500 * (i + 1));    // gas of cylinder i + 1
  }
  // A cylinder count of 0 leaves all the bars at their start value, although the image holds times
  // for eight.
  SetValue(3, 1, 0);
  page->VisualizzazioneBarreTempoInj();
  for (gui::ProgressBar* b : page->PRG_Ben) EXPECT_EQ(b->Value(), 0);
  SetValue(3, 1, 4);
  page->VisualizzazioneBarreTempoInj();
  for (size_t k = 0; k < 8; ++k) {
    // For k = 2 the petrol time is 3000 and the bar 30, the gas time 1500 and the bar 15. Bars
    // from the fifth on have times in the image too, but must stay at 0.
    EXPECT_EQ(page->PRG_Ben[k]->Value(), k < 4 ? 10.0 * (k + 1) : 0) << k;
    EXPECT_EQ(page->PRG_Gas[k]->Value(), k < 4 ? 5.0 * (k + 1) : 0) << k;
  }
  // More cylinders than bars: the eight bars move, nothing else happens.
  SetValue(3, 1, 12);
  page->VisualizzazioneBarreTempoInj();
  EXPECT_EQ(page->PRG_Ben[7]->Value(), 80);
}

TEST_F(LivePage, GaugesShowSpeedTemperatureAndPressure) {
  struct Case {
    int32_t rpm, water, pressure;
    const char* separator;
    float rpmNeedle;
    const char* rpmText;
    float pressureNeedle;
    const char* pressureText;
  };
  // Needles and texts round separately. Pressure 1250 puts the needle at 12 (12.5, half to even)
  // while the text keeps 1.25; 1350 gives 14 from 13.5. The text drops trailing zeros, so 1200
  // reads 1,2. At 9000 rpm the needle stops at 60 but the text still says 9000.
  const Case cases[] = {
      {3456, 85, 1250, ".", 34.56f, "3456", 12, "1.25"},
      {800, 20, 1350, ".", 8, "800", 14, "1.35"},
      {0, -5, 1200, ",", 0, "0", 12, "1,2"},
      {9000, 130, 2345, ",", 60, "9000", 23, "2,34"},  // 2.345: half to even
  };
  for (const Case& c : cases) {
    // The separator is a global read while the text is built, so it has to be set before the
    // refresh.
    ModMain::SeparatoreDecimale = c.separator;
    SetValue(1, 32, c.rpm);
    SetValue(1, 42, c.water);
    SetValue(1, 33, c.pressure);
    page->AggiornaStatoEcu();
    EXPECT_FLOAT_EQ(page->TK_RPM->TK_ValOre(), c.rpmNeedle) << c.rpm;
    EXPECT_EQ(page->TK_RPM->LAB_VALUE().Testo.toStdString(), c.rpmText);
    // Only the needle is held within 0 to 120; at -5 it rests on 0 and the text below still shows
    // -5.
    EXPECT_FLOAT_EQ(page->TK_TRID->TK_ValOre(), std::clamp(c.water, 0, 120)) << c.water;
    EXPECT_EQ(page->TK_TRID->TK_ValCha().toStdString(), std::to_string(c.water));
    EXPECT_FLOAT_EQ(page->TK_Press->TK_ValOre(), c.pressureNeedle) << c.pressure;
    EXPECT_EQ(page->TK_Press->TK_ValCha().toStdString(), c.pressureText);
  }
}

TEST_F(LivePage, LambdaSensorWiredToTheGasEcu) {
  SensorTable();
  // A value of 1 here makes the page take sensor 1 from the smoothed readings, where entry 35 is
  // in thousandths of a volt: 456 becomes 0.456 V.
  SetValue(11, 69, 1);
  ModBlck::ValoriFiltrati()[35] = 456;
  SetValue(3, 38, 2);  // index 1, 0 to 5 V
  // The scale goes first, because the bar applies a new range only when it gets its next value,
  // and that comes from the status refresh.
  page->AggiornaScalaSonda();
  page->AggiornaStatoEcu();
  EXPECT_FALSE(page->SLD_Lambda1->isHidden());
  EXPECT_EQ(page->SLD_Lambda1->SL_STRVal().toStdString(), "0.456 V");
  EXPECT_FLOAT_EQ(page->SLD_Lambda1->SL_ValOre(), 0.456f);
  EXPECT_EQ(page->SLD_Lambda1->SL_STRLef().toStdString(), "0");
  EXPECT_EQ(page->SLD_Lambda1->SL_STRRig().toStdString(), "5");
  // The backwards type: captions 5 and 0, ends 0 and 5, cursor at 5 - 0.456.
  SetValue(3, 38, 9);
  ModMain::SeparatoreDecimale = ",";
  page->AggiornaScalaSonda();
  page->AggiornaStatoEcu();
  EXPECT_EQ(page->SLD_Lambda1->SL_STRLef().toStdString(), "5");
  EXPECT_EQ(page->SLD_Lambda1->SL_STRRig().toStdString(), "0");
  // The range keeps rising even for a backwards sensor: a bar with its minimum above its maximum
  // finds no band for its cursor. The captions are swapped and the value mirrored instead, while
  // the text keeps the true reading.
  EXPECT_EQ(page->SLD_Lambda1->SL_ValMin(), 0);
  EXPECT_EQ(page->SLD_Lambda1->SL_ValMax(), 5);
  EXPECT_NEAR(page->SLD_Lambda1->SL_ValOre(), 4.544f, 1e-6);
  EXPECT_EQ(page->SLD_Lambda1->SL_STRVal().toStdString(), "0,456 V");
}

TEST_F(LivePage, LambdaScaleOfAnUnknownSensorIsZero) {
  SensorTable();
  // No entry of the table has Id 77, so both ends of the scale become 0. The same value 38 serves
  // both bars; this test looks at the second one.
  SetValue(3, 38, 77);
  page->AggiornaScalaSonda();
  EXPECT_EQ(page->SLD_Lambda2->SL_STRLef().toStdString(), "0");
  EXPECT_EQ(page->SLD_Lambda2->SL_STRRig().toStdString(), "0");
  EXPECT_EQ(page->SLD_Lambda2->SL_ValMax(), 0);
  // No status refresh has run, so the scale step itself has brought the value down from the 2.5 of
  // the load.
  EXPECT_FLOAT_EQ(page->SLD_Lambda2->SL_ValOre(), 0);
}

TEST_F(LivePage, LambdaFromTheCarsObdOrHidden) {
  SetValue(11, 69, 0);
  // The OBD reading needs three things at once: bit 0x04 here, a 1 in value 0 of block 12, and the
  // bank's own flag, value 23 for bank 1 and 24 for bank 2.
  SetValue(2, 2, 0x04);
  SetValue(12, 0, 1);
  SetValue(12, 23, 1);
  // The voltage counts in steps of 0.005: 91 gives 0.455 V. The correction is centred on 128: (124
  // - 128) * 100 / 128 = -3.125, shown as -3.1.
  SetValue(12, 46, 91);
  SetValue(12, 48, 124);
  page->AggiornaStatoEcu();
  EXPECT_FALSE(page->SLD_Lambda1->isHidden());
  EXPECT_FLOAT_EQ(page->SLD_Lambda1->SL_ValOre(), 0.455f);
  EXPECT_EQ(page->SLD_Lambda1->SL_STRVal().toStdString(), "0.455 V (-3.1 %)");
  // Sensor 2: no wire, no OBD reading of bank 2.
  EXPECT_TRUE(page->SLD_Lambda2->isHidden());
  // Clearing the flag alone hides the bar, although voltage and correction are still in the image;
  // setting it again brings the bar back.
  SetValue(12, 23, 0);
  page->AggiornaStatoEcu();
  EXPECT_TRUE(page->SLD_Lambda1->isHidden());
  SetValue(12, 23, 1);
  page->AggiornaStatoEcu();
  EXPECT_FALSE(page->SLD_Lambda1->isHidden());
  // Bank 2 through the low four bits of block 11 value 70 and values 50, 52.
  SetValue(11, 70, 0x30);
  SetValue(12, 24, 1);
  SetValue(12, 50, 180);
  SetValue(12, 52, 136);
  page->AggiornaStatoEcu();
  EXPECT_FALSE(page->SLD_Lambda2->isHidden());
  EXPECT_EQ(page->SLD_Lambda2->SL_STRVal().toStdString(), "0.9 V (6.2 %)");
}

TEST_F(LivePage, ObdStatusAndTrims) {
  SetValue(2, 2, 0x04);
  SetValue(12, 0, 1);
  struct Status {
    int32_t available, bits;
    std::string text;
  };
  // The bits choose the text: 0x02 gives entry 3, 0x08 entry 5, 0x10 entry 6 and no bit entry 7.
  // 0x03 has two bits set and gives entry 2, so bit 0 goes before bit 1. An availability of 0
  // still shows a text; -1 shows the dashes whatever the bits are.
  const Status statuses[] = {
      {1, 0x03, "MapObd 2"}, {1, 0x02, "MapObd 3"}, {1, 0x10, "MapObd 6"},
      {1, 0, "MapObd 7"},    {0, 0x08, "MapObd 5"}, {-1, 0x01, " - - "},
  };
  for (const Status& s : statuses) {
    SetValue(12, 18, s.available);
    // Values 26 and 27 are the status bits of bank 1 and bank 2; the availability in value 18
    // holds for both.
    SetValue(12, 26, s.bits);
    SetValue(12, 27, s.bits);
    page->AggiornaParametriObd();
    EXPECT_EQ(Caption("LBL_Main_B1_Val"), s.text) << s.bits;
    EXPECT_EQ(Caption("LBL_Main_B2_Val"), s.text) << s.bits;
    // Tooltips are shown as plain text (escaped for Qt).
    const QString tip = page->LBL_Main_B1_Val->toolTip();
    // The tooltip repeats the status text, and must be emptied again when the status goes away.
    // The row with -1 stands last, so an old tooltip is there to be cleared.
    if (s.available < 0) EXPECT_TRUE(tip.isEmpty()) << tip.toStdString();
    else EXPECT_TRUE(tip.contains(QString::fromStdString(s.text))) << tip.toStdString();
  }
  struct Trim {
    size_t raw;
    int32_t value;
    const char* label;
    std::string text;
  };
  // A trim is (raw - 128) * 100 / 128 with one decimal: 255 gives 99.2, 100 gives -21.9. The raw
  // value 384 separates two trims: the first fast one reads 0, as its low byte 128 would, while
  // the first slow one uses the whole number and reads 200.
  const Trim trims[] = {
      {30, 128, "LBL_Fast_1_Val", "0"},     {30, 0, "LBL_Fast_1_Val", "-100"},
      {30, 255, "LBL_Fast_1_Val", "99.2"},  {30, 136, "LBL_Fast_1_Val", "6.2"},
      {30, 384, "LBL_Fast_1_Val", "0"},     {34, 384, "LBL_Slow_1_Val", "200"},
      {38, 100, "LBL_Fast_2_Val", "-21.9"}, {42, 255, "LBL_Slow_2_Val", "99.2"},
  };
  // Values 19 to 22 are the availability flags of the four trims; with a flag at 0 the trim shows
  // dashes.
  for (size_t i = 19; i <= 22; ++i) SetValue(12, i, 1);
  for (const Trim& t : trims) {
    SetValue(12, t.raw, t.value);
    page->AggiornaParametriObd();
    EXPECT_EQ(Caption(t.label), t.text) << t.label << " " << t.value;
  }
  // Flag 21 belongs to the fast trim of bank 2 alone, so the slow trim of that bank keeps its
  // 99.2.
  SetValue(12, 21, 0);
  page->AggiornaParametriObd();
  EXPECT_EQ(Caption("LBL_Fast_2_Val"), " - - ");
  EXPECT_EQ(Caption("LBL_Slow_2_Val"), "99.2");
}

TEST_F(LivePage, WithoutObdEveryObdValueReadsNothing) {
  SetValue(12, 0, 2);
  SetValue(12, 18, 1);
  // All availability flags are set, so only the state of the OBD link can blank the texts.
  for (size_t i = 19; i <= 22; ++i) SetValue(12, i, 1);
  // Two ways of having no OBD: switched off while value 0 of block 12 is 2, and switched on while
  // that value is 0.
  for (const int32_t obd : {0x00, 0x04}) {
    SetValue(2, 2, obd);
    SetValue(12, 0, obd ? 0 : 2);
    page->AggiornaParametriObd();
    for (const char* l : {"LBL_Main_B1_Val", "LBL_Main_B2_Val", "LBL_Fast_1_Val", "LBL_Slow_1_Val",
                          "LBL_Fast_2_Val", "LBL_Slow_2_Val"})
      EXPECT_EQ(Caption(l), " - - ") << l << " obd " << obd;
  }
}

TEST_F(LivePage, CorrectionLamps) {
  using C = gui::BgrColor;
  const C G = FRM_KVRMain::kVerde, A = FRM_KVRMain::kAmbra, N = FRM_KVRMain::kGrigio;
  // The enabling value is the next to last of its block, counted from the end because block
  // lengths differ. With fewer than two values the index wraps round and at() throws.
  auto enable = [](size_t block, int32_t v) {
    auto& values = ModBlck::BlocchiEcu.at(block).Valori;
    values.at(values.size() - 2) = v;
  };
  struct Case {
    const char* what;
    std::function<void()> set;
    // A pointer to member lets each row name its lamp; it is applied to the page in the loop
    // below.
    shell::Lampada* FRM_KVRMain::*lamp;
    C colour;
  };
  // The rows share one image and run in order, and some lean on the row before: "idle return
  // acting" sets only the live bit and needs the 0x10 configured just above it. Do not reorder
  // them. For the lean-out lamp 0x40 in value 44 is not acting and 0x02 is; the same 0x40 is what
  // lights the contribution lamp.
  const Case cases[] = {
      {"gas temperature off", [&] { enable(8, 0); }, &FRM_KVRMain::SHP_TGas, N},
      {"gas temperature on", [&] { enable(8, 3); }, &FRM_KVRMain::SHP_TGas, G},
      {"water off", [&] { enable(7, 0); }, &FRM_KVRMain::SHP_TWater, N},
      {"water on", [&] { enable(7, 1); }, &FRM_KVRMain::SHP_TWater, G},
      {"pressure on", [&] { enable(9, 1); }, &FRM_KVRMain::SHP_PGas, G},
      {"lean-out off", [&] { enable(13, 0); SetValue(1, 44, 0x0F); }, &FRM_KVRMain::SHP_SmagAcc, N},
      {"lean-out idle", [&] { enable(13, 1); SetValue(1, 44, 0x40); }, &FRM_KVRMain::SHP_SmagAcc, A},
      {"lean-out acting", [&] { enable(13, 1); SetValue(1, 44, 0x02); }, &FRM_KVRMain::SHP_SmagAcc, G},
      {"extra filter 1", [&] { SetValue(3, 48, 1); }, &FRM_KVRMain::SHP_Extra, N},
      {"extra filter 2", [&] { SetValue(3, 48, 2); }, &FRM_KVRMain::SHP_Extra, G},
      {"idle return not configured", [&] { ModBlck::ByteConfigurazione[15] = 0x40; SetValue(1, 37, 0x40); },
       &FRM_KVRMain::SHP_MinBenz, N},
      {"idle return configured (0x10)", [&] { ModBlck::ByteConfigurazione[15] = 0x10; SetValue(1, 37, 0); },
       &FRM_KVRMain::SHP_MinBenz, A},
      {"idle return acting", [&] { SetValue(1, 37, 0x40); }, &FRM_KVRMain::SHP_MinBenz, G},
      {"full power not configured", [&] { ModBlck::ByteConfigurazione[15] = 0x10; }, &FRM_KVRMain::SHP_MaxBenz, N},
      {"contribution not configured", [&] {}, &FRM_KVRMain::SHP_Contributo, N},
      {"full power idle", [&] { ModBlck::ByteConfigurazione[15] = 0xC0; SetValue(1, 37, 0x40); },
       &FRM_KVRMain::SHP_MaxBenz, A},
      {"full power acting", [&] { SetValue(1, 37, 0x20); }, &FRM_KVRMain::SHP_MaxBenz, G},
      {"contribution idle", [&] { SetValue(1, 44, 0); }, &FRM_KVRMain::SHP_Contributo, A},
      {"contribution acting", [&] { SetValue(1, 44, 0x40); }, &FRM_KVRMain::SHP_Contributo, G},
      {"OBD off", [&] { SetValue(2, 2, 0); SetValue(12, 0, 3); }, &FRM_KVRMain::SHP_OBDAd, N},
      {"OBD on, no answer", [&] { SetValue(2, 2, 0x04); SetValue(12, 0, 0); }, &FRM_KVRMain::SHP_OBDAd, A},
      {"OBD on and answering", [&] { SetValue(12, 0, 1); }, &FRM_KVRMain::SHP_OBDAd, G},
  };
  for (const Case& c : cases) {
    c.set();
    page->AggiornaCorrezioniVarie();
    EXPECT_EQ(((*page).*(c.lamp))->Colore(), c.colour) << c.what;
  }
}

TEST_F(LivePage, ShortBlocksSkipOnlyWhatTheyLack) {
  // Ten values keep the answer in value 0 of block 12 but cut off the flags and readings from 18
  // on. Block 13 is left without a next-to-last value, and block 11 without the sensor wiring.
  ModBlck::BlocchiEcu.at(12).Valori.resize(10);
  ModBlck::BlocchiEcu.at(13).Valori.resize(1);
  ModBlck::BlocchiEcu.at(11).Valori.clear();
  SetValue(2, 2, 0x04);
  SetValue(12, 0, 1);
  SetValue(1, 32, 2000);
  SetValue(7, ModBlck::BlocchiEcu.at(7).Valori.size() - 2, 1);
  // The refresh has to get through all four steps without throwing. What can still be read must
  // show: 2000 rpm puts the needle at 20, and the water lamp lights from the intact block 7.
  Refresh();
  EXPECT_FLOAT_EQ(page->TK_RPM->TK_ValOre(), 20);
  EXPECT_EQ(page->SHP_TWater->Colore(), FRM_KVRMain::kVerde);
  EXPECT_EQ(page->SHP_SmagAcc->Colore(), gui::RGB(224, 224, 224));
}

}  // namespace
