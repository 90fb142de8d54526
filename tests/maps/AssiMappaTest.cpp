// The axis model: the typed-value rule, the derived breakpoints, the check,
// the chooser positions, the predefined key sets, the resampling of the map
// and its dump file.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "maps/AssiMappa.h"

namespace {

using maps::AsseRpmByte;
using maps::AsseTInjByte;

TEST(AssiValore, TypedTextBecomesAWholeNumberOfSteps) {
  struct Caso {
    const char* testo;
    int colonna;
    const char* separatore;
    float atteso;
  };
  const Caso casi[] = {
      {"1,5", 0, ",", 1.536f}, {"1.5", 0, ".", 1.536f}, {"23", 0, ",", 22.784f}, {"-3", 0, ".", 0.0f},
      {"", 0, ".", 0.0f},       {",", 0, ",", 0.0f},     {"1000", 1, ".", 1024.0f}, {"9000", 1, ".", 8000.0f},
      {"4000", 1, ".", 3968.0f}, {"abc", 1, ".", 0.0f},  {"1e300", 1, ".", 0.0f},   {"99999999999999", 1, ".", 8000.0f},
  };
  for (const auto& c : casi)
    EXPECT_FLOAT_EQ(maps::ControllaValore(QString::fromLatin1(c.testo), c.colonna, QString::fromLatin1(c.separatore)),
                    c.atteso)
        << c.testo;
}

TEST(AssiSpiana, MidpointsAndThirdsFromTheKeys) {
  AsseTInjByte t{};
  AsseRpmByte r{};
  for (size_t k = 0; k < 12; ++k) {
    t[maps::PuntatoriTInj[k]] = static_cast<uint8_t>(10 * (k + 1));
    r[maps::PuntatoriRpm[k]] = static_cast<uint8_t>(8 * (k + 1));
  }
  t[maps::PuntatoriTInj[3]] = 100;  // index 6
  t[maps::PuntatoriTInj[4]] = 105;  // index 8: midpoint 102 (2.5 rounds to 2)
  t[maps::PuntatoriTInj[5]] = 112;  // index 10: 105 and 112 give 109 (3.5 -> 4)
  r[20] = 100;
  r[23] = 117;
  t[0] = 9;
  maps::SpianaAssi(t, r);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[7], 102);
  EXPECT_EQ(t[9], 109);
  EXPECT_EQ(t[3], 25);  // between keys 20 and 30
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(r[21], 106);
  EXPECT_EQ(r[22], 112);
  EXPECT_EQ(r[3], 20);
  EXPECT_EQ(r[19], 90);
}

TEST(AssiControllo, ListsEveryBreakpointNotAStepAboveTheOneBefore) {
  QStringList tinj, rpm;
  for (int i = 0; i < 23; ++i) tinj << QString::number(i * 0.256, 'f', 3).replace('.', ',');
  for (int i = 0; i < 24; ++i) rpm << QString::number(i * 64);
  EXPECT_TRUE(maps::ElencoErroriAssi(tinj, rpm, "ms", "rpm", ",").isEmpty());  // exactly one step apart passes

  rpm[5] = rpm[4];     // equal
  rpm[10] = "100";     // falling
  tinj[3] = ",";       // a lone separator reads as 0
  tinj[8] = "1,793";   // 0.001 ms above the one before
  EXPECT_EQ(maps::ElencoErroriAssi(tinj, rpm, "ms", "rpm", ","),
            "rpm: 256/256\r\nrpm: 576/100\r\nms: 0,512/,\r\nms: 1,792/1,793\r\n");
}

TEST(AssiPosizione, ChooserPositionOfAnAxisValue) {
  const auto rpm = maps::VociChiaveRpm();
  const auto tinj = maps::VociChiaveTInj();
  ASSERT_EQ(rpm.size(), 31u);
  ASSERT_EQ(tinj.size(), 45u);
  struct Caso {
    bool perRpm;
    int32_t valore;
    int16_t atteso;
  };
  const Caso casi[] = {
      {true, 62, 14},   // 3968 rpm: the item 4000 rounds to it
      {true, 116, 28},  // 7424 rpm: 7500 (7488) is not more than a step above
      {true, 125, 30},  // 8000 rpm, the default axes' last breakpoint
      {true, 5, -1},    // below the first item
      {true, 200, -1},  // past the list
      {true, 9, 0},     // 576 rpm: the item 500 (512)
      {true, 10, 0},    // 640 rpm: the last item not more than a step above is 512
      {false, 62, 15},  // 7.936 ms: the item 8 ms
      {false, 4, 0},    // 0.512 ms: 0.5 ms
      {false, 0, -1},
  };
  for (const auto& c : casi)
    EXPECT_EQ(c.perRpm ? maps::TrovaValoreRPM(c.valore, rpm) : maps::TrovaValoreTNJ(c.valore, tinj), c.atteso)
        << c.perRpm << " " << c.valore;
}

TEST(AssiPredefiniti, KeySetsAreTakenWholeOrRefused) {
  const std::string dodici = "1|2|4|6|8|10|14|18|22|28|36|44";
  struct Caso {
    std::vector<std::string> righe;
    bool atteso;
    size_t quanti;
  };
  const Caso casi[] = {
      {{"[TInjStandard]", dodici}, true, 12},
      {{"[TInjStandard]", "0|1|2", "[TInjStandard]", dodici + "|3"}, true, 13},  // the later one counts
      {{"[TInjRestricted]", dodici}, false, 0},                                  // missing
      {{"[TInjStandard]", "1|2|3|4|5|6|7|8|9|10|11"}, false, 0},                 // short
      {{"[TInjStandard]", "1|2|3|4|5|6|7|8|9|10|11|45"}, false, 0},              // past 22.5 ms
      {{"[TInjStandard]", "-1|2|3|4|5|6|7|8|9|10|11|12"}, false, 0},
      {{"[TInjStandard]", "1|2|3|4|5|x|7|8|9|10|11|12"}, false, 0},
      {{"[TInjStandard]"}, false, 0},  // the section's value line is missing
  };
  for (const auto& c : casi) {
    std::vector<int32_t> indici{7};
    EXPECT_EQ(maps::PredisponiAssiDef(c.righe, "[TInjStandard]", indici), c.atteso);
    EXPECT_EQ(indici.size(), c.quanti);
  }
}

TEST(AssiRicampiona, InterpolationAndItsLimits) {
  EXPECT_EQ(maps::InterpolaValore(96, 100, 98, 120, 128), 124);
  EXPECT_EQ(maps::InterpolaValore(96, 100, 110, 120, 128), 148);
  EXPECT_EQ(maps::InterpolaValore(96, 100, 110, 120, 250), 255);
  EXPECT_EQ(maps::InterpolaValore(96, 100, 110, 250, 120), 0);
  EXPECT_EQ(maps::InterpolaValore(50, 50, 70, 33, 99), 33);  // no slope between equal breakpoints
}

struct AssiMappaCampione {
  AsseTInjByte t{};
  AsseRpmByte r{};
  ModBlck::MappaGas m{};
  AssiMappaCampione() {
    for (size_t i = 0; i < 23; ++i) t[i] = static_cast<uint8_t>(4 * i);
    for (size_t j = 0; j < 24; ++j) r[j] = static_cast<uint8_t>(4 * j);
    for (size_t i = 0; i < 23; ++i)
      for (size_t j = 0; j < 24; ++j) m[i][j] = static_cast<uint8_t>(100 + i + 2 * j);
  }
};

TEST(AssiRicampiona, SameAxesCopyTheMap) {
  AssiMappaCampione c;
  ModBlck::MappaGas m = c.m;
  maps::RicalcolaMappa(c.t, c.r, c.t, c.r, m);
  EXPECT_EQ(m, c.m);
}

TEST(AssiRicampiona, NewBreakpointsBetweenAndBeyondTheOldOnes) {
  AssiMappaCampione c;
  AsseTInjByte t = c.t;
  AsseRpmByte r = c.r;
  t[5] = 18;   // between old rows 4 (16) and 5 (20)
  t[6] = 24;   // old row 6
  r[23] = 100; // past the old last column (92): extrapolated from columns 22 and 23
  ModBlck::MappaGas m = c.m;
  maps::RicalcolaMappa(c.t, c.r, t, r, m);
  EXPECT_EQ(m[4][3], c.m[4][3]);
  EXPECT_EQ(m[5][3], (c.m[4][3] + c.m[5][3]) / 2);
  EXPECT_EQ(m[6][3], c.m[6][3]);
  // Old columns 22 and 23 hold 144+i and 146+i at 88 and 92: 100 gets 150+i.
  EXPECT_EQ(m[0][23], 150);
  EXPECT_EQ(m[22][23], 172);
}

TEST(AssiRicampiona, UnsoundAxesFromOutsideStayInsideTheMap) {
  AssiMappaCampione c;
  AsseTInjByte vecchio{};  // all zero: no breakpoint but the first
  AsseRpmByte vecchioR{};
  for (auto& v : vecchioR) v = 255;
  ModBlck::MappaGas m = c.m;
  maps::RicalcolaMappa(vecchio, vecchioR, c.t, c.r, m);
  SUCCEED();
}

TEST(AssiDump, AlwaysTheSameShapeAndSkippedWhenUnwritable) {
  AssiMappaCampione c;
  c.m[0][0] = 7;
  c.m[22][23] = 255;
  const std::string t = maps::TestoFileDebug(c.t, c.r, c.m);
  ASSERT_EQ(t.size(), 2421u);
  EXPECT_EQ(t.substr(0, 10), "\t  0\t  4\t ");
  const size_t riga2 = t.find("\r\n") + 2;
  EXPECT_EQ(t.substr(riga2, 8), "  0\t  7\t");
  EXPECT_EQ(t.substr(t.size() - 6), "\t255\r\n");

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::filesystem::path p = dir.filePath("dopo.txt").toStdString();
  ASSERT_TRUE(maps::CreaFileDebug(c.t, c.r, c.m, p));
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  EXPECT_EQ(s.str(), t);
  EXPECT_FALSE(maps::CreaFileDebug(c.t, c.r, c.m, std::filesystem::path(dir.path().toStdString()) / "none" / "dopo.txt"));
}

}  // namespace
