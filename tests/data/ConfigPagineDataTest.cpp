// The configuration INIs as the configuration pages read them: every
// section a page reads is there once with its value lines, the model
// tables hold what the pages rely on (lambda ids 0, 1, 2 ... in file order,
// temperature numbers equal to their position, level thresholds rising
// within 0..1023), and every list item and preset fits the byte it is
// written into.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ecu/ModBlck.h"
#include "ecu/ModBlckTipi.h"
#include "pages/config/CalcoliCarburazione.h"
#include "pages/config/CalcoliGestione.h"
#include "platform/TextFile.h"

namespace {

namespace fs = std::filesystem;

// Loads the three configuration files from the data folder and passes their lines to the parsers
// and byte conversions in ModBlck and config. righeIni supplies the lines and voci splits a list
// line into numbers. The model tables are globals refilled by a load, so they are checked before
// the next file is read. The data folder comes from KVR_SOURCE_DIR or, without it, from the place
// of this source file.
std::string cartellaDatiConfig() {
  if (const char* src = std::getenv("KVR_SOURCE_DIR")) return std::string(src) + "/data";
  // The file lies in tests/data, so the first parent is its folder, the second tests and the third
  // the source root.
  return (fs::path(__FILE__).parent_path().parent_path().parent_path() / "data").string();
}

const char* const kIniConfig[] = {"lng/ConfigScObd.ini", "lng/ConfigVantry.ini", "lng/ConfigScale.ini"};

std::vector<std::string> righeIni(const std::string& rel) {
  // A file that can't be read gives an empty list, which the first test reports by name.
  return platform::readLines(cartellaDatiConfig() + "/" + rel).value_or(std::vector<std::string>{});
}

// Splits at each bar and keeps empty pieces as 0: "500||2000" gives 500, 0, 2000, and an empty
// line gives a single 0.
std::vector<double> voci(const std::string& riga) {
  std::vector<double> v;
  size_t da = 0;
  while (true) {
    const size_t a = riga.find('|', da);
    v.push_back(std::atof(riga.substr(da, a == std::string::npos ? std::string::npos : a - da).c_str()));
    // Tested after the push, so the piece behind the last bar is kept.
    if (a == std::string::npos) break;
    da = a + 1;
  }
  return v;
}

TEST(ConfigPagineData, SectionsOnceWithTheirValueLines) {
  // The number is how many value lines must follow the heading.
  const std::pair<const char*, int> sezioni[] = {
      {"[Tolleranze]", 2},          {"[RPMperMaxPower]", 2},       {"[Isteresi rpm decelerazione]", 1},
      {"[RPMperMinPowerUPTH]", 1},  {"[RPMperMinPower]", 1},       {"[cmbTempoInjBen]", 2},
      {"[CmbNumIniettateRientro]", 1}, {"[CONTRIBUTO]", 1},         {"[TMORTOINJ]", 1},
      {"[maxpowdef]", 3},           {"[contridef]", 3},            {"[Ritardo attivazione Emulaz s]", 1},
      {"[Filtro lambda]", 1},       {"[Pressione di fine gas bar]", 1}, {"[Tempo di fine gas ms]", 1},
      {"[Tipo sensore pressione]", 2}, {"[CmbMinTempGas]", 1},     {"[CmbDeltaMinTempGas]", 1}};
  for (const char* f : kIniConfig) {
    const std::vector<std::string> r = righeIni(f);
    ASSERT_FALSE(r.empty()) << f;
    for (const auto& [s, n] : sezioni) {
      int volte = 0;
      for (size_t i = 0; i < r.size(); ++i)
        if (r[i] == s) {
          ++volte;
          // The last value line has index i + n: a heading at index 10 with three lines needs at
          // least 14 lines in the file.
          EXPECT_LT(i + static_cast<size_t>(n), r.size()) << f << " " << s;
        }
      // Catches a missing heading as well as a repeated one.
      EXPECT_EQ(volte, 1) << f << " " << s;
    }
    const config::Tolleranze t = config::PescaTolleranze(r);
    EXPECT_GT(t.pressione, 0) << f;
    EXPECT_GT(t.giri, 0) << f;
  }
}

TEST(ConfigPagineData, ModelTablesAsThePagesUseThem) {
  for (const char* f : kIniConfig) {
    ModBlck::LeggiTipo_Inj_SensLevel_Lambda(righeIni(f));
    const auto& lambda = ModBlck::TabellaSondeLambda;
    ASSERT_GE(lambda.size(), 6u) << f;  // positions 1, 4 and 5 have meanings of their own
    for (size_t i = 0; i < lambda.size(); ++i) EXPECT_EQ(lambda[i].Id, static_cast<int32_t>(i)) << f;
    const auto& temp = ModBlck::TabellaSensoriTemperatura;
    // The last entry's number is not compared. Writing i + 1 < size() avoids size() - 1, which
    // would wrap round on an empty table.
    for (size_t i = 0; i + 1 < temp.size(); ++i) EXPECT_EQ(temp[i].Id, static_cast<int32_t>(i)) << f;
    for (const auto* tab : {&ModBlck::TabellaSensoriLivello, &ModBlck::TabellaSensoriLivelloMkb})
      for (const ModelloSensoreLivello& m : *tab) {
        if (m.Nome.empty()) continue;
        // Thresholds are checked at indexes 1 to 4; index 0 is left out.
        for (int k = 1; k <= 4; ++k) {
          EXPECT_GE(m.Soglie[k], 0) << f << " " << m.Nome;
          EXPECT_LE(m.Soglie[k], 1023) << f << " " << m.Nome;
          if (k > 1) {
            // Equal neighbours pass here; only a falling pair fails.
            EXPECT_LE(m.Soglie[k - 1], m.Soglie[k]) << f << " " << m.Nome;
          }
        }
      }
  }
}

TEST(ConfigPagineData, EveryItemAndPresetFitsItsByte) {
  using config::ScalaByte;
  const std::pair<const char*, ScalaByte> liste[] = {
      {"[RPMperMaxPower]", ScalaByte::Giri100}, {"[RPMperMinPowerUPTH]", ScalaByte::Giri50},
      {"[RPMperMinPower]", ScalaByte::Giri50},  {"[CONTRIBUTO]", ScalaByte::Tempo32},
      {"[TMORTOINJ]", ScalaByte::Tempo32},      {"[cmbTempoInjBen]", ScalaByte::TempoBenzina}};
  for (const char* f : kIniConfig) {
    const std::vector<std::string> r = righeIni(f);
    for (size_t i = 0; i + 1 < r.size(); ++i)
      for (const auto& [s, scala] : liste) {
        if (r[i] != s) continue;
        // These two sections have a second value line. The names are turned into std::string
        // because comparing the char pointers would compare addresses.
        const size_t righe = std::string(s) == "[RPMperMaxPower]" || std::string(s) == "[cmbTempoInjBen]" ? 2 : 1;
        for (size_t k = 1; k <= righe && i + k < r.size(); ++k)
          for (double v : voci(r[i + k])) {
            // Lists of times are microseconds in the file, milliseconds on the page.
            const bool tempo = scala == ScalaByte::Tempo32 || scala == ScalaByte::TempoBenzina;
            // A time of 2500 in the file is passed as 2.5. An empty result means that the entry
            // has no byte value.
            const auto b = config::ByteDaVoce(scala, tempo ? v / 1000 : v);
            EXPECT_TRUE(b.has_value()) << f << " " << s << " " << v;
            // The minimum rpm also sets the upper threshold 4 steps above.
            if (std::string(s) == "[RPMperMinPower]" && b) {
              // The largest byte allowed is therefore 251. The test of b before it is needed
              // because a failed EXPECT does not stop the loop.
              EXPECT_LE(*b + 4, 255) << f << " " << v;
            }
          }
      }
    const config::Preset p = config::SettaDeffoInit(r);
    // Presets are held as 32-bit numbers, so a value such as 256 is still visible here, whereas
    // narrowed to a byte it would become 0.
    for (int32_t v : p.MaxPowDef) EXPECT_TRUE(v >= 0 && v <= 255) << f;
    for (int32_t v : p.ContriDef) EXPECT_TRUE(v >= 0 && v <= 255) << f;
  }
}

}  // namespace
