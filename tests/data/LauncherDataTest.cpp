// The launcher's command list and its entries' link files: every entry
// loads, and each product's ECU (its identifications, as the main program's
// block-definition file lists them) lights its own tile first, the other
// product's never; an ECU in its boot loader is found by every entry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "launcher/ImpostazioniLinea.h"
#include "launcher/ModSuite.h"

namespace fs = std::filesystem;

namespace {

fs::path DatiBin() {
  if (const char* src = std::getenv("KVR_SOURCE_DIR")) return fs::path(src) / "data" / "bin";
  return fs::path(__FILE__).parent_path().parent_path().parent_path() / "data" / "bin";
}

struct LauncherData : ::testing::Test {
  fs::path dir;
  launcher::DatiSuite suite;
  std::vector<launcher::ComandoSuite> comandi;
  void SetUp() override {
    std::string modello = (fs::temp_directory_path() / "launcherdata-XXXXXX").string();
    dir = ::mkdtemp(modello.data());
    // The data files as they ship, and stand-ins for the programs (the
    // reader only asks that they exist).
    for (const auto& e : fs::directory_iterator(DatiBin()))
      if (e.path().extension() == ".ini") fs::copy_file(e.path(), dir / e.path().filename());
    for (const char* p : {"CorvidOBD_KVR", "CorvidVRX_KVR", "KVRMKA"}) std::ofstream(dir / p) << "x";
    ASSERT_TRUE(launcher::LeggiLauncherIni((dir / "Launcher.ini").string(), suite, comandi));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The first entry whose link file accepts the answer; -1 for none.
  int PrimaVoce(const std::string& risposta) {
    for (size_t i = 0; i < comandi.size(); ++i) {
      launcher::ImpostazioniLinea imp;
      EXPECT_TRUE(launcher::LeggiImpostazioniLinea(comandi[i].FileImpostazioni, imp));
      if (launcher::RispostaCorrisponde(risposta, imp)) return static_cast<int>(i);
    }
    return -1;
  }
  std::vector<std::string> Identificazioni(const char* file) {
    launcher::ImpostazioniLinea imp;
    EXPECT_TRUE(launcher::LeggiImpostazioniLinea((dir / file).string(), imp));
    EXPECT_FALSE(imp.Firmware.empty()) << file;
    return imp.Firmware;
  }
};

TEST_F(LauncherData, EveryEntryLoadsWithItsOwnLinkFile) {
  ASSERT_EQ(comandi.size(), 3u);
  const std::vector<std::pair<std::string, std::string>> attese = {
      {"LinkObd.ini", "CorvidOBD_KVR"}, {"LinkVrx.ini", "CorvidVRX_KVR"}, {"LinkMka.ini", "KVRMKA"}};
  for (size_t i = 0; i < comandi.size(); ++i) {
    EXPECT_EQ(fs::path(comandi[i].FileImpostazioni).filename(), attese[i].first);
    EXPECT_EQ(fs::path(comandi[i].Programma).filename(), attese[i].second);
    EXPECT_EQ(fs::path(comandi[i].FilePorta).filename(), "PortCom.ini");
    EXPECT_GE(comandi[i].TentativiCom, 1);
  }
  EXPECT_NE(suite.PROG_BAR, 0);
}

TEST_F(LauncherData, EachProductsEcuLightsItsOwnTile) {
  for (const std::string& id : Identificazioni("SetObd.ini")) EXPECT_EQ(PrimaVoce(id), 0);
  for (const std::string& id : Identificazioni("SetVrx.ini")) EXPECT_EQ(PrimaVoce(id), 1);
  // The earlier edition takes the main product's first generation only.
  launcher::ImpostazioniLinea mka;
  ASSERT_TRUE(launcher::LeggiImpostazioniLinea(comandi[2].FileImpostazioni, mka));
  for (const std::string& id : Identificazioni("SetVrx.ini")) EXPECT_FALSE(launcher::RispostaCorrisponde(id, mka));
  // Boot loaders answer every entry.
  for (const auto& c : comandi) {
    launcher::ImpostazioniLinea imp;
    ASSERT_TRUE(launcher::LeggiImpostazioniLinea(c.FileImpostazioni, imp));
    ASSERT_TRUE(imp.VersioneEcuFaultPresente);
    EXPECT_TRUE(launcher::RispostaCorrisponde(std::string("\x42\x01\x04\x21\x00\x66", 6), imp));
  }
}

}  // namespace
