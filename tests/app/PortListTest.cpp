// The list of ports the port search tries, from the port table.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>

#include "core/DevLister.h"
#include "ecu/ModBlck.h"
#include "platform/Pty.h"
#include "platform/TextFile.h"

namespace {

TEST(DevInfoStorage, ComNumberAndBluetoothFromTheName) {
  struct Case {
    std::string friendly, description;
    int32_t com;
    bool bluetooth;
  };
  const std::vector<Case> cases = {
      {"USB Serial Port (COM12)", "", 12, false},
      {"", "Standard port (COM3)", 3, false},  // judged by the description
      {"Port (COM)", "", -1, false},
      {"Port (com4)", "", -1, false},  // case-sensitive marker
      {"No number here", "", -1, false},
      {"Standard Serial over BlueTooth link (COM7)", "", 7, true},
      {"BLUETOOTH (COM8) (COM9)", "", 8, true},
      {"Port (COM99999999999)", "", -1, false},  // no port has such a number
  };
  for (const Case& c : cases) {
    DevInfo_Storage d;
    d.SPDRP_FRIENDLYNAME = c.friendly;
    d.SPDRP_DEVICEDESC = c.description;
    EXPECT_EQ(d.GetIDCOM(), c.com) << c.friendly << c.description;
    EXPECT_EQ(d.isBluetoothCOM(), c.bluetooth) << c.friendly << c.description;
  }
  EXPECT_EQ(DevLister::StrTrimToNull(std::string("abc\0def", 7)), "abc");
  EXPECT_EQ(DevLister::StrTrimToNull("abc"), "abc");
}

class PortListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    bin = dir.path().toStdString();
    ASSERT_TRUE(ptyA.open());
    ASSERT_TRUE(ptyB.open());
    saved = ModBlck::TipoPorta;
  }
  void TearDown() override { ModBlck::TipoPorta = saved; }

  // Ports of the list that this test's table names (the machine may have
  // serial devices of its own, appended after them).
  std::vector<ModMain::PortaCom> listed() {
    std::vector<ModMain::PortaCom> out;
    for (const auto& p : ModMain::ListaPorte) {
      if (p.Numero == 0 || p.Numero == 5 || p.Numero == 7 || p.Numero == 9 || p.Numero == 11) out.push_back(p);
    }
    return out;
  }

  QTemporaryDir dir;
  std::string bin;
  platform::PseudoTerminal ptyA, ptyB;
  int32_t saved = 0;
};

TEST_F(PortListTest, UsbFirstThenThePresentComPorts) {
  // A Bluetooth serial link is known by its device name.
  const std::string rfcomm = bin + "/rfcomm7";
  std::filesystem::create_symlink(ptyA.slavePath(), rfcomm);
  platform::writeLines(bin + "/PortMap.ini", {"[COM9]", ptyB.slavePath(), "[COM5]", ptyA.slavePath(), "[COM11]",
                                              "/dev/kvr-not-there", "[COM7]", rfcomm});
  ModBlck::TipoPorta = 0;
  EXPECT_TRUE(ModMain::ElencaPorteCom(bin, ModBlck::TipoPorta));
  ASSERT_FALSE(ModMain::ListaPorte.empty());
  EXPECT_EQ(ModMain::ListaPorte[0].Numero, 0);
  EXPECT_EQ(ModMain::ListaPorte[0].Tipo, 0);
  const auto got = listed();
  ASSERT_EQ(got.size(), 4u);  // the absent COM11 is left out
  EXPECT_EQ(got[1].Numero, 5);
  EXPECT_EQ(got[1].Tipo, 1);
  EXPECT_EQ(got[2].Numero, 7);
  EXPECT_EQ(got[2].Tipo, 2);
  EXPECT_EQ(got[3].Numero, 9);
  EXPECT_EQ(got[3].Tipo, 1);

  // Serial ports only: the USB entry goes, the COM ports keep their order.
  ModBlck::TipoPorta = 2;
  ModMain::ElencaPorteCom(bin, ModBlck::TipoPorta);
  ASSERT_FALSE(ModMain::ListaPorte.empty());
  EXPECT_NE(ModMain::ListaPorte[0].Numero, 0);
  const auto serialOnly = listed();
  ASSERT_EQ(serialOnly.size(), 3u);
  EXPECT_EQ(serialOnly[0].Numero, 5);
  EXPECT_EQ(serialOnly[1].Numero, 7);
  EXPECT_EQ(serialOnly[2].Numero, 9);
}

TEST_F(PortListTest, SerialOnlyWithNoPortLeavesCom1) {
  // A table whose every device is absent, in a tree where the machine's own
  // serial devices may or may not exist: only the rule's outcome is fixed.
  platform::writeLines(bin + "/PortMap.ini", {"[COM5]", "/dev/kvr-not-there"});
  ModBlck::TipoPorta = 2;
  ModMain::ElencaPorteCom(bin, ModBlck::TipoPorta);
  ASSERT_FALSE(ModMain::ListaPorte.empty());
  for (const auto& p : ModMain::ListaPorte) EXPECT_NE(p.Tipo, 0);
  if (ModMain::ListaPorte.size() == 1) {
    EXPECT_EQ(ModMain::ListaPorte[0].Numero, 1);
    EXPECT_EQ(ModMain::ListaPorte[0].Tipo, 1);
  }
}

TEST_F(PortListTest, MissingOrGarbagePortTableIsNoError) {
  ModBlck::TipoPorta = 0;
  EXPECT_TRUE(ModMain::ElencaPorteCom(bin + "/no-such-folder", ModBlck::TipoPorta));
  EXPECT_EQ(ModMain::ListaPorte[0].Numero, 0);
  platform::writeFileBytes(bin + "/PortMap.ini", std::string("\xFF\x00[COM\r\n[COM-3]\r\n\x01\r\n[COM99999999999]\r\nx", 40));
  EXPECT_TRUE(ModMain::ElencaPorteCom(bin, ModBlck::TipoPorta));
  EXPECT_EQ(ModMain::ListaPorte[0].Numero, 0);
  for (const auto& p : ModMain::ListaPorte) EXPECT_GE(p.Numero, 0);
}

}  // namespace
