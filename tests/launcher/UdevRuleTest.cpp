// The udev rule that opens the FTDI cables to the logged-in user: it names
// the vendor with every product libftdi looks for, and udev accepts it where
// the machine can check it. Nothing here installs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/Process.h"
#include "platform/Wait.h"

namespace fs = std::filesystem;

namespace {

fs::path FileRegola() {
  const char* src = std::getenv("KVR_SOURCE_DIR");
  fs::path base = src ? fs::path(src) : fs::path(__FILE__).parent_path().parent_path().parent_path();
  return base / "scripts" / "udev" / "70-kvr-ftdi.rules";
}

TEST(RegolaUdev, NamesTheVendorAndEveryDefaultProduct) {
  std::ifstream f(FileRegola());
  ASSERT_TRUE(f) << FileRegola();
  std::set<std::string> prodotti;
  std::string riga;
  const std::string prodotto = "ATTR{idProduct}==\"";
  while (std::getline(f, riga)) {
    if (riga.empty() || riga[0] == '#') continue;
    for (const char* parte : {"ATTR{idVendor}==\"0403\"", "GROUP=\"plugdev\"", "TAG+=\"uaccess\"", "MODE=\"0660\""})
      EXPECT_NE(riga.find(parte), std::string::npos) << parte << " in " << riga;
    const size_t p = riga.find(prodotto);
    ASSERT_NE(p, std::string::npos) << riga;
    prodotti.insert(riga.substr(p + prodotto.size(), 4));
  }
  EXPECT_EQ(prodotti, (std::set<std::string>{"6001", "6010", "6011", "6014", "6015"}));
}

TEST(RegolaUdev, UdevAcceptsIt) {
  std::string udevadm;
  for (const char* d : {"/usr/bin/udevadm", "/bin/udevadm", "/sbin/udevadm", "/usr/sbin/udevadm"})
    if (fs::exists(d)) udevadm = d;
  if (udevadm.empty()) GTEST_SKIP() << "no udevadm on this machine";
  // "verify" came with a later udev; older ones have no offline check.
  platform::ChildProcess prova;
  ASSERT_TRUE(prova.start(udevadm, {"verify", "--help"}));
  platform::waitUntil([&] { return !prova.running(); }, 10e6);
  if (prova.exitCode() != 0) GTEST_SKIP() << "this udevadm has no verify";
  platform::ChildProcess verifica;
  ASSERT_TRUE(verifica.start(udevadm, {"verify", FileRegola().string()}));
  platform::waitUntil([&] { return !verifica.running(); }, 10e6);
  EXPECT_EQ(verifica.exitCode(), 0);
}

}  // namespace
