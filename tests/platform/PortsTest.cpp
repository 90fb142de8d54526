#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "TempDir.h"
#include "platform/Ports.h"
#include "platform/TextFile.h"

using platform::PortEntry;
using platform::portTable;

namespace {

namespace fs = std::filesystem;

// A fake /dev and /sys/class/tty with the serial devices a PC may have.
class PortsTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dev());
    fs::create_directories(sys());
    fs::create_directories(bin());
    for (const char* name : {"ttyUSB0", "ttyUSB10", "ttyUSB2", "ttyACM0", "rfcomm0", "ttyS0", "ttyS1",
                             "ttyS2", "ttyS4x", "ttyUSB", "tty0", "console", "null", "ttyprintk"}) {
      addDevice(name);
    }
    uart("ttyS0", true, "4");   // a 16550A
    uart("ttyS1", true, "0");   // a node with no UART behind it
    uart("ttyS2", false, "4");  // no driver bound
  }

  std::string dev() const { return root_.file("dev"); }
  std::string sys() const { return root_.file("sys"); }
  std::string bin() const { return root_.file("bin"); }
  std::string mapFile() const { return bin() + "/PortMap.ini"; }
  std::string d(const std::string& name) const { return dev() + "/" + name; }

  void addDevice(const std::string& name) const { platform::writeFileBytes(d(name), ""); }
  void uart(const std::string& name, bool driver, const std::string& type) const {
    fs::create_directories(sys() + "/" + name + (driver ? "/device/driver" : "/device"));
    platform::writeFileBytes(sys() + "/" + name + "/type", type + "\n");
  }
  std::vector<PortEntry> table() const { return portTable(bin(), dev(), sys()); }
  std::string mapBytes() const { return platform::readFileBytes(mapFile()).value_or("<none>"); }

  // "n device [b] [absent]" per entry, for compact comparisons.
  static std::vector<std::string> describe(const std::vector<PortEntry>& t) {
    std::vector<std::string> out;
    for (const auto& e : t) {
      std::string s = std::to_string(e.number) + " " + fs::path(e.device).filename().string();
      if (e.bluetooth) s += " bt";
      if (!e.present) s += " absent";
      out.push_back(s);
    }
    return out;
  }

  testutil::TempDir root_;
};

}  // namespace

TEST_F(PortsTest, NewDevicesNumberedInNameOrderAndKeptAcrossRuns) {
  const std::vector<std::string> expected = {"1 rfcomm0 bt", "2 ttyACM0", "3 ttyS0",
                                             "4 ttyUSB0",    "5 ttyUSB2", "6 ttyUSB10"};
  EXPECT_EQ(describe(table()), expected);
  const std::string written = "[COM1]\r\n" + d("rfcomm0") + "\r\n[COM2]\r\n" + d("ttyACM0") + "\r\n[COM3]\r\n" +
                              d("ttyS0") + "\r\n[COM4]\r\n" + d("ttyUSB0") + "\r\n[COM5]\r\n" + d("ttyUSB2") +
                              "\r\n[COM6]\r\n" + d("ttyUSB10") + "\r\n";
  EXPECT_EQ(mapBytes(), written);

  // Second run: same numbers, file untouched.
  EXPECT_EQ(describe(table()), expected);
  EXPECT_EQ(mapBytes(), written);

  // A device unplugged keeps its number; a new one gets the next free one.
  fs::remove(d("ttyUSB0"));
  addDevice("ttyUSB1");
  EXPECT_EQ(describe(table()), (std::vector<std::string> {"1 rfcomm0 bt", "2 ttyACM0", "3 ttyS0", "4 ttyUSB0 absent",
                                                          "5 ttyUSB2", "6 ttyUSB10", "7 ttyUSB1"}));
  EXPECT_EQ(mapBytes(), written + "[COM7]\r\n" + d("ttyUSB1") + "\r\n");
  EXPECT_EQ(platform::portDevice(bin(), 7, dev(), sys()), d("ttyUSB1"));
  EXPECT_EQ(platform::portDevice(bin(), 8, dev(), sys()), "");
  EXPECT_EQ(platform::portDevice(bin(), 0, dev(), sys()), "");
}

TEST_F(PortsTest, ListedEntriesKeptAndNewOnesTakeTheLowestFreeNumbers) {
  // The simulated ECU's pseudo-terminal on COM1, a USB adapter pinned to
  // COM3, no final line end.
  const std::string fixed = "[COM1]\r\n" + root_.file("pts/7") + "\r\n[COM3]\r\n" + d("ttyUSB2");
  ASSERT_TRUE(platform::writeFileBytes(mapFile(), fixed));
  EXPECT_EQ(describe(table()), (std::vector<std::string> {"1 7 absent", "2 rfcomm0 bt", "3 ttyUSB2", "4 ttyACM0",
                                                          "5 ttyS0", "6 ttyUSB0", "7 ttyUSB10"}));
  const std::string after = mapBytes();
  EXPECT_EQ(after.substr(0, fixed.size() + 2), fixed + "\r\n");
  EXPECT_EQ(after.substr(fixed.size() + 2, 8), "[COM2]\r\n");
  table();
  EXPECT_EQ(mapBytes(), after);  // stable
}

TEST_F(PortsTest, OddLinesOfTheFile) {
  fs::create_symlink(d("ttyUSB0"), d("serial-by-id"));
  const std::string lines =
      "  [com2]  \r\n"
      "\t" + d("ttyACM0") + "  \r\n"           // blanks trimmed, any case of COM
      "[COM0]\r\n/dev/zero\r\n"                  // 0 is the USB interface, not COMn
      "[COM256]\r\n/dev/zero\r\n"                // does not fit the bridge's byte
      "[COM9]\r\n[COM8]\r\n" + d("ttyS0") + "\r\n"  // a header without its device
      "[COM10]\r\nrelative/path\r\n"             // not a device path
      "[COM11]\r\n" + d("ttyUSB10") + "\r\n"
      "[COM11]\r\n" + d("ttyUSB2") + "\r\n"      // repeated: the last one holds
      "[COM12]\r\n" + d("serial-by-id") + "\r\n"  // ttyUSB0 under another name
      "[COM13]\r\n/dev/\x01\xff\r\n";
  ASSERT_TRUE(platform::writeFileBytes(mapFile(), lines));
  auto t = table();
  EXPECT_EQ(describe(t), (std::vector<std::string> {"1 rfcomm0 bt", "2 ttyACM0", "3 ttyUSB10", "8 ttyS0", "11 ttyUSB2",
                                                    "12 serial-by-id"}));
  EXPECT_EQ(platform::portLabel(t[1]), "COM2 (" + d("ttyACM0") + ")");
}

TEST_F(PortsTest, GarbageFileIsNoErrorAndNumbersStayStable) {
  std::mt19937 rng(1234);
  std::string garbage;
  for (int i = 0; i < 20000; ++i) garbage += static_cast<char>(rng() & 0xFF);
  garbage += "[COM";  // a header cut short at the end
  ASSERT_TRUE(platform::writeFileBytes(mapFile(), garbage));
  auto first = describe(table());
  EXPECT_EQ(first.size(), 6u);
  const std::string after = mapBytes();
  EXPECT_EQ(after.substr(0, garbage.size()), garbage);  // kept as it was, entries appended
  EXPECT_EQ(describe(table()), first);
  EXPECT_EQ(mapBytes(), after);
}

TEST_F(PortsTest, UnreadableOrUnwritableFileIsNoError) {
  // A PortMap.ini that cannot be read (here a folder) is never replaced.
  fs::create_directory(mapFile());
  EXPECT_EQ(table().size(), 6u);
  EXPECT_TRUE(fs::is_directory(mapFile()));

  // A program folder that cannot be written: the devices are still listed.
  auto t = portTable(root_.file("no/such/bin"), dev(), sys());
  EXPECT_EQ(describe(t).front(), "1 rfcomm0 bt");
  EXPECT_EQ(t.size(), 6u);

  // No devices folder at all: only what the file lists.
  auto none = portTable(root_.file("no/such/bin"), root_.file("nodev"), sys());
  EXPECT_TRUE(none.empty());
}

TEST(Ports, RealDevicesListWithoutError) {
  testutil::TempDir bin;
  for (const auto& e : portTable(bin.path())) {
    EXPECT_GE(e.number, 1);
    EXPECT_TRUE(e.present);
    EXPECT_EQ(e.device.rfind("/dev/", 0), 0u);
  }
}
