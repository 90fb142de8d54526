// Supported and monitored PIDs in step with block 19, and SelPar.ini.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "diagnosis/ModTesterSelezione.h"
#include "ecu/ModBlck.h"
#include "platform/TextFile.h"

namespace {

namespace T = diagnosis::ModTester;
using diagnosis::DefinizionePid;

// Gives a zeroed block with a few values set by index. Indexes are not checked, so each must stay
// below n.
BloccoEcu blocco19(std::initializer_list<std::pair<size_t, int32_t>> valori = {}, size_t n = 62) {
  BloccoEcu b;
  b.Id = 19;
  b.Valori.assign(n, 0);
  for (auto [i, v] : valori) b.Valori[i] = v;
  return b;
}

// Supported bits of the given PIDs in values 20 on.
void supporta(BloccoEcu& b, std::initializer_list<int> pids) {
  // Eight PIDs per value, the lowest in the top bit. PID 0x0C is 12: (12 - 1) / 8 = 1 picks value
  // 21, and 7 - 11 % 8 = 4 sets bit 0x10. PIDs must start from 1, since 0 has no bit.
  for (int p : pids) b.Valori[20 + static_cast<size_t>((p - 1) / 8)] |= 1 << (7 - (p - 1) % 8);
}

// Only the PID number is filled in; tests set the marks they need, with -1 for yes and 0 for no.
// The order matters, as slots are handed out in table order.
std::vector<DefinizionePid> tabella(std::initializer_list<int> pids) {
  std::vector<DefinizionePid> t;
  for (int p : pids) {
    DefinizionePid d;
    d.Pid = static_cast<uint8_t>(p);
    t.push_back(d);
  }
  return t;
}

// The first 16 values are the monitor slots, so the block must hold at least that many.
std::vector<int32_t> slot(const BloccoEcu& b) { return std::vector<int32_t>(b.Valori.begin(), b.Valori.begin() + 16); }

TEST(ModTesterSelection, BitmapMarksSupportedPids) {
  // 0xBE is 1011 1110: PIDs 1 and 3 to 7 are supported, 2 and 8 are not. PID 0, last in the table,
  // has no bit and stays unsupported.
  BloccoEcu b = blocco19({{20, 0xBE}});
  auto t = tabella({1, 2, 3, 4, 5, 6, 7, 8, 0});
  T::SegnaPidSupportati(b, t);
  std::vector<int> s;
  for (const auto& d : t) s.push_back(d.Supportato);
  EXPECT_EQ(s, (std::vector<int>{-1, 0, -1, -1, -1, -1, -1, 0, 0}));
}

TEST(ModTesterSelection, MarksFollowTheSlots) {
  // PID 0x0D sits in slot 10 but gets no bit below, so its slot alone must not mark it as
  // monitored.
  BloccoEcu b = blocco19({{9, 0x0C}, {10, 0x0D}, {0, 0x03}});
  supporta(b, {0x03, 0x0C});
  auto t = tabella({0x0C, 0x0D, 0x03, 0x0C});
  for (auto& d : t) d.Monitorato = -1;  // as the file listed them
  T::SegnaPidSupportati(b, t);
  EXPECT_EQ(t[0].Monitorato, -1);
  EXPECT_EQ(t[0].IndiceMonitor, 9);
  EXPECT_EQ(t[1].Monitorato, 0);  // in a slot but not supported
  EXPECT_EQ(t[1].IndiceMonitor, -1);
  EXPECT_EQ(t[2].IndiceMonitor, 0);
  EXPECT_EQ(t[3].IndiceMonitor, 9);  // a group shares its slot
}

TEST(ModTesterSelection, ShortBlockReadsAsUnsupportedAndFree) {
  // Ten values end before the bitmap at 20 and inside the slots. Reads past the end must count as
  // 0, and composing must first grow the block to 16 values.
  BloccoEcu b = blocco19({}, 10);
  auto t = tabella({0x0C, 0xFF});
  for (auto& d : t) d.Monitorato = -1;
  T::SegnaPidSupportati(b, t);
  EXPECT_EQ(t[0].Supportato, 0);
  EXPECT_EQ(t[1].Supportato, 0);
  EXPECT_TRUE(T::PidMonitorabile(b, t[0]));
  std::vector<ParametroScrittura> m;
  T::ComponiPidMonitorati(b, t, m);
  EXPECT_EQ(m.size(), 16u);
  EXPECT_GE(b.Valori.size(), 16u);
}

// Slots 0 to 7 belong to fixed PIDs and 8 to 15 to the user's choice. PID 3 goes to slot 0, while
// 5, 12 and 13 fill 8, 9 and 10 in table order.
TEST(ModTesterSelection, ComposeFixedAndUserSlots) {
  BloccoEcu b = blocco19({{5, 99}, {12, 77}});  // whatever stood there before
  supporta(b, {0x05, 0x0C, 0x0D, 0x03});
  auto t = tabella({0x05, 0x0C, 0x0D, 0x03});
  for (auto& d : t) d.Monitorato = d.Supportato = -1;
  std::vector<ParametroScrittura> m;
  T::ComponiPidMonitorati(b, t, m);
  EXPECT_EQ(slot(b), (std::vector<int32_t>{3, 0, 0, 0, 0, 0, 0, 0, 5, 12, 13, 0, 0, 0, 0, 0}));
  ASSERT_EQ(m.size(), 16u);
  // The write list names all 16 slots, empty ones included, so the old 99 in slot 5 and 77 in slot
  // 12 are replaced by 0.
  for (size_t s = 0; s < 16; ++s) {
    EXPECT_EQ(m[s].Indice, static_cast<int32_t>(s));
    EXPECT_EQ(m[s].Valore, b.Valori[s]);
    EXPECT_EQ(m[s].Maschera, 0);
  }
  EXPECT_EQ(t[3].IndiceMonitor, 0);
  EXPECT_EQ(t[1].IndiceMonitor, 9);
}

TEST(ModTesterSelection, NothingSelectedStillAsksForPid1) {
  BloccoEcu b = blocco19();
  auto t = tabella({0x0C});
  std::vector<ParametroScrittura> m;
  T::ComponiPidMonitorati(b, t, m);
  ASSERT_EQ(m.size(), 16u);
  // With no PID chosen the write list carries PID 1 in slot 7, so the list sent is not all zeros.
  for (size_t s = 0; s < 16; ++s) EXPECT_EQ(m[s].Valore, s == 7 ? 1 : 0) << s;
  EXPECT_EQ(b.Valori[7], 0);  // the image keeps the free slot
}

TEST(ModTesterSelection, FullListSwitchesTheLaterPidsOff) {
  BloccoEcu b = blocco19();
  std::vector<int> pids = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13};
  auto t = tabella({});
  for (int p : pids) {
    supporta(b, {p});
    DefinizionePid d;
    d.Pid = static_cast<uint8_t>(p);
    d.Monitorato = d.Supportato = -1;
    t.push_back(d);
  }
  std::vector<ParametroScrittura> m;
  T::ComponiPidMonitorati(b, t, m);
  // Ten PIDs compete for eight user slots: 0x0A takes slot 8 and 0x11 takes slot 15. The last two,
  // 0x12 and 0x13, find none and lose their mark and index.
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(t[i].IndiceMonitor, static_cast<int32_t>(8 + i));
  EXPECT_EQ(t[8].Monitorato, 0);
  EXPECT_EQ(t[9].IndiceMonitor, -1);
  DefinizionePid nuovo;
  nuovo.Pid = 0x20;
  EXPECT_FALSE(T::PidMonitorabile(b, nuovo));
  EXPECT_TRUE(T::PidMonitorabile(b, t[3]));  // already in a slot
  // Fixed PIDs have slots of their own, so a full user range does not shut them out.
  nuovo.Pid = 0x06;
  EXPECT_TRUE(T::PidMonitorabile(b, nuovo));  // fixed
}

TEST(ModTesterSelection, FixedPids) {
  struct Caso {
    int pid, gruppo;
    bool fisso;
  };
  // PID 1 is fixed only in some groups: 1 and 2 in these rows, not 0 or 3.
  const Caso casi[] = {{1, 1, true}, {1, 2, true}, {1, 0, false}, {1, 3, false}, {3, 3, true}, {4, 0, true},
                       {6, 0, true}, {7, 0, true}, {8, 0, true},  {9, 4, true},  {5, 0, false}, {2, 1, false}};
  for (const auto& c : casi) {
    DefinizionePid d;
    d.Pid = static_cast<uint8_t>(c.pid);
    d.StatoGruppo = c.gruppo;
    EXPECT_EQ(T::PidFisso(d), c.fisso) << c.pid << "/" << c.gruppo;
  }
}

TEST(ModTesterSelection, SelParReadAndWrite) {
  auto t = tabella({1, 2, 3, 4, 5});
  // Each line is a row index from 0, not a PID: 3 marks the fourth row and " 1 " the second,
  // blanks trimmed. The empty line, the text, 999 and -1 match no row and are skipped.
  T::LeggiSelParDaTesto("3\r\n\r\nabc\r\n999\r\n -1\r\n 1 \r\n", t);
  std::vector<int> m;
  for (const auto& d : t) m.push_back(d.Monitorato);
  EXPECT_EQ(m, (std::vector<int>{0, -1, 0, -1, 0}));
  t[1].Supportato = -1;
  t[4].Supportato = -1;  // supported but not monitored
  // A row is written only when both monitored and supported. Row 3 is monitored but not supported
  // and row 4 the reverse, which leaves row 1.
  EXPECT_EQ(T::TestoSelPar(t), "1\r\n");

  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("kvr_selpar_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "SelPar.ini").string();
  // The last argument picks the direction: 1 writes the file from the table, 0 reads it into the
  // table.
  T::LeggiScriviSelPar(file, t, 1);
  EXPECT_EQ(platform::readFileBytes(file).value_or("?"), "1\r\n");
  auto u = tabella({1, 2, 3});
  T::LeggiScriviSelPar(file, u, 0);
  EXPECT_EQ(u[1].Monitorato, -1);
  auto v = tabella({1});
  // A missing file leaves the marks at 0 and raises nothing.
  T::LeggiScriviSelPar((dir / "missing.ini").string(), v, 0);
  EXPECT_EQ(v[0].Monitorato, 0);
  // A folder in the way: nothing written, nothing raised.
  T::LeggiScriviSelPar(dir.string(), t, 1);
  // The checks above are EXPECT, which do not leave the test, so the folder is removed even after
  // a failed one.
  std::filesystem::remove_all(dir);
}

}  // namespace
