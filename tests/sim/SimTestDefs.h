/*
 * Builds a complete set of block definitions in memory and drives a simulated ECU with it.
 * layouts() describes the values of each block, defsLines() wraps them with read requests and
 * identification frames, and the result is either parsed by defs() or written to a file for the
 * real program. Bench joins an ECU, its line and a clock that moves just when a test sends
 * something or waits, so runs do not depend on real time. The tables of read commands, layouts and
 * data lengths share the block number as index and must change together.
 */
#pragma once
// A block-definition file for the simulator's tests, laid out as the product
// data set lays out its blocks (22 entries, each block's values packed in
// byte order), plus helpers to build request frames and run exchanges with a
// fake clock.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ecu/ModBlck.h"
#include "sim/SimEcu.h"
#include "sim/SimLine.h"

namespace simtest {

// XOR of every byte: the check byte a frame ends with.
inline uint8_t xorAll(const std::string& s) {
  // Bytes 41 02 give 43, and running it again over 41 02 43 gives 0, so a whole frame with a
  // correct check byte comes to zero.
  uint8_t x = 0;
  for (char c : s) x ^= static_cast<uint8_t>(c);
  return x;
}

// The data bytes of an answer frame (after its five-byte head, before the check byte).
inline std::string dataOf(const std::string& answer) {
  // A 44-byte frame yields 38 bytes. The size test keeps the unsigned subtraction from wrapping on
  // a short or missing answer, so an empty result can mean either no data or no answer.
  return answer.size() >= 6 ? answer.substr(5, answer.size() - 6) : "";
}

// A folder of the test's own, gone with it.
struct TempDir {
  TempDir() {
    std::string t = (std::filesystem::temp_directory_path() / "ecusimXXXXXX").string();
    // mkdtemp writes the unique name over the six X characters, so it needs the string's own
    // buffer. If it fails, path stays empty and the destructor has nothing to remove.
    if (::mkdtemp(t.data())) path = t;
  }
  ~TempDir() {
    // The error code overload is used so that a failed removal does not throw out of the
    // destructor.
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  // A copy would remove the same folder a second time, possibly while the other object still uses
  // it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::filesystem::path path;
};

// One value of a block: its type code, which fixes its width, and the multiplier written as the
// third field of its entry.
struct Item {
  const char* type;
  int mult;
};

// Read command of each block index 0..21.
inline const uint8_t kReadCommands[22] = {0x21, 0x0C, 0x0D, 0x0E, 0x1A, 0x2B, 0x3C, 0x36, 0x37, 0x38, 0x3E,
                                          0x41, 0x44, 0x5D, 0x62, 0x6E, 0x76, 0x51, 0x90, 0x92, 0x9B, 0x9D};

// Packs items from position 6 in order.
inline std::string packed(const std::vector<Item>& items, int start = 6) {
  // Positions count from 1 and the head takes five bytes, so data starts at 6. UB, UW, UB with
  // multiplier 1 become "UB,6,1;UW,7,1;UB,9,1".
  std::string out;
  int pos = start;
  for (const auto& it : items) {
    if (!out.empty()) out += ";";
    out += std::string(it.type) + "," + std::to_string(pos) + "," + std::to_string(it.mult);
    std::string t = it.type;
    // UB and SB take one byte and SL four. Every other code counts as two, so a new type of
    // another width must be added here or all later positions shift.
    pos += (t == "UB" || t == "SB") ? 1 : (t == "SL" ? 4 : 2);
  }
  return out;
}

inline std::vector<Item> repeat(const char* type, int n, int mult = 1) { return std::vector<Item>(n, Item{type, mult}); }
inline std::vector<Item> operator+(std::vector<Item> a, const std::vector<Item>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline std::string hexOf(const std::string& bytes) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  // Without the cast a byte above 0x7F could be negative and index in front of the digit table.
  // 0xE8 gives E, then 8.
  for (char c : bytes) s += d[static_cast<uint8_t>(c) >> 4], s += d[static_cast<uint8_t>(c) & 15];
  return s;
}

inline std::string request(uint8_t cmd, const std::string& payload = {}) {
  return ModBlck::ComponiPacchetto(0x41, 2, cmd, payload);
}

// 38 identification bytes: BCD version, date, then the words.
inline std::string identData(const std::string& words, uint8_t major = 0x05, uint8_t minor = 0x71) {
  std::string id;
  id += static_cast<char>(major);
  id += static_cast<char>(minor);
  id += std::string("\x03\x03\x20\x15\x20", 5);
  id += words;
  // Seven bytes come before the words, so "CORVID Q4 MKA" ends at byte 20 and 18 blanks follow.
  // Words longer than 31 characters are cut.
  id.resize(38, ' ');
  return id;
}

inline std::vector<std::string> layouts() {
  // The widths have to add up to the block's entry in kDataLengths: here 64 + 10 + 3 + 4 + 2 + 4 +
  // 4 + 4 = 95.
  std::vector<Item> b1 = repeat("UW", 32) + repeat("UW", 5) + repeat("UB", 3) + repeat("UW", 2) + repeat("SB", 2) +
                         repeat("UB", 4) + repeat("UW", 2) + repeat("UB", 4);
  std::vector<Item> b2 = {{"UB", 1}, {"UB", 1}, {"UB", 1}, {"UW", 1}, {"UW", 1}, {"UB", 1},
                          {"SW", 1}, {"UW", 1}, {"UB", 1}, {"UW", 1}, {"UB", 1}, {"UB", 1}};
  std::vector<Item> b3 = std::vector<Item>{{"UB", 1}, {"UB", 1}, {"UB", 1}, {"UW", 1}, {"UB", 1}, {"UW", 1},
                                           {"UW", 1}, {"UW", 1}, {"UW", 1}} +
                         repeat("UB", 8) + repeat("SB", 8) + repeat("UB", 2) + repeat("UW", 6);
  b3 = b3 + std::vector<Item>{{"UB", 1}, {"UW", 1}, {"UW", 1}, {"UW", 8}, {"UW", 25}, {"UB", 1}, {"UW", 1},
                              {"UW", 1}, {"UW", 1}, {"UB", 1}, {"UB", 1}} +
       repeat("UB", 13);
  std::vector<Item> comp16 = {};
  // Fifteen pairs and two more words make 32 values in 64 bytes. Blocks 9, 13 and 16 share this
  // layout.
  for (int k = 0; k < 15; ++k) comp16 = comp16 + std::vector<Item>{{"UW", 1}, {"SW", 1}};
  comp16 = comp16 + repeat("UW", 2);
  std::vector<Item> b6;
  for (int k = 0; k < 8; ++k) b6 = b6 + std::vector<Item>{{"SW", 1}, {"UW", 100}};
  std::vector<Item> b7 = repeat("SB", 30) + repeat("UB", 2);
  std::vector<Item> b11 = repeat("UW", 16) + repeat("UB", 48) + repeat("UW", 1) + repeat("UB", 6);
  // All values are one byte wide, so a value's number is also its offset in the data. Value 18 is
  // the signed one.
  std::vector<Item> b12 = repeat("UB", 18) + repeat("SB", 1) + repeat("UB", 69);
  std::vector<Item> b14 = repeat("UB", 2) + repeat("UW", 3) + repeat("UB", 40);
  std::vector<Item> b15 = std::vector<Item>{{"UW", 1}, {"UW", 1}, {"UW", 1}, {"SW", 1}, {"UB", 1}, {"UW", 1}} +
                          repeat("UB", 67) + repeat("UW", 3) + repeat("UB", 10) + repeat("UW", 2);
  return {
      "UB,6,1",                                                  // 0
      packed(b1),                                                // 1
      packed(b2),                                                // 2
      packed(b3),                                                // 3
      packed(repeat("UB", 64)),                                  // 4
      packed(repeat("UW", 8)),                                   // 5
      packed(b6),                                                // 6
      packed(b7),                                                // 7
      packed(b7),                                                // 8
      packed(comp16),                                            // 9
      packed(repeat("UB", 8)),                                   // 10
      packed(b11),                                               // 11
      packed(b12),                                               // 12
      packed(comp16),                                            // 13
      packed(b14),                                               // 14
      packed(b15),                                               // 15
      packed(comp16),                                            // 16
      packed(repeat("UB", 120)),                                 // 17
      packed(repeat("UB", 67)),                                  // 18
      packed(repeat("UB", 62)),                                  // 19
      packed(repeat("UB", 2) + repeat("UW", 25)),                // 20
      packed(repeat("UB", 2) + repeat("UW", 14)),                // 21
  };
}

// Answer data lengths the fixture's layouts give.
inline const size_t kDataLengths[22] = {1, 95, 17, 75, 64, 16, 32, 32, 32, 64, 8, 88, 88, 64, 48, 98, 64, 120, 67, 62, 52, 30};

inline std::string identFrame(int hw) {
  static const char* gens[] = {"CORVID Q4 MKA", "CORVID Q4 MKB", "CORVID Q4 MKC"};
  return sim::answerFrame(0x21, 0, identData(gens[hw]));
}

// The whole definition file as lines.
inline std::vector<std::string> defsLines() {
  std::vector<std::string> l = {"[AttesaPipe_usec]", "7000000", "[AttesaGlobale_usec]", "250000", "[MolAttesaGlobale]", "20"};
  auto lay = layouts();
  // Each section is a fixed run of lines, told apart by position and not by name, so their order
  // must stay. Blocks 12 and 18 carry 300 where the others carry 50.
  for (int b = 0; b < 22; ++b) {
    l.push_back("[MSG]");
    l.push_back(std::to_string(b));
    l.push_back("Block" + std::to_string(b));
    l.push_back(hexOf(request(kReadCommands[b])));
    l.push_back("0");
    l.push_back(b == 12 || b == 18 ? "300" : "50");
    l.push_back("10");
    l.push_back(lay[b]);
    l.push_back("0");
  }
  for (int hw = 0; hw < 3; ++hw) {
    l.push_back("[FIRMWARE]");
    l.push_back(hexOf(identFrame(hw)));
    l.push_back(std::to_string(hw));
  }
  // These frames hold no data. Their status byte runs from 0 to 2 and is paired with the same
  // number on the next line.
  for (int hw = 0; hw < 3; ++hw) {
    l.push_back("[VersioneEcuFault]");
    l.push_back(hexOf(sim::answerFrame(0x21, static_cast<uint8_t>(hw))));
    l.push_back(std::to_string(hw));
  }
  return l;
}

inline ModBlck::BlockDefinitions defs() {
  ModBlck::BlockDefinitions d;
  ModBlck::parseBlockDefinitions(defsLines(), d);
  return d;
}

inline sim::Settings testSettings() {
  sim::Settings s;
  // A fixed seed makes the simulator's random values repeat from run to run.
  s.seedRandom = 1;
  s.saveAtKeyOff = false;
  return s;
}

// An ECU and its line driven by a fake clock.
struct Bench {
  explicit Bench(const sim::Settings& s = testSettings(), const ModBlck::BlockDefinitions& d = defs(),
                 const sim::VersionThresholds& t = {})
      : ecu(s, d, t), line(ecu) {
    ecu.advanceTo(now);
  }
  // Must stay declared before the line, which is constructed from it: members are built in order
  // of declaration.
  sim::SimulatedEcu ecu;
  sim::LineSession line;
  // Microseconds, starting at one second. Tests pass it to control commands so that these happen
  // at the bench's present time.
  int64_t now = 1000000;

  // Sends the bytes, then runs the clock in 1 ms steps for `windowMs`,
  // collecting every byte the ECU puts out, with the time of the first.
  std::string exchange(const std::string& bytes, int windowMs = 300, int64_t* firstAt = nullptr) {
    line.receive(bytes, now);
    std::string got;
    // The loop runs its whole window even after an answer has come, so late or extra bytes are
    // caught too. Both ends are included: a window of 300 moves the clock by 301 ms.
    for (int i = 0; i <= windowMs; ++i) {
      ecu.advanceTo(now);
      std::string due = line.takeDue(now);
      // Written at the first byte and left untouched if none comes, so a caller has to preset it
      // to recognise silence.
      if (!due.empty() && got.empty() && firstAt) *firstAt = now;
      got += due;
      now += 1000;
    }
    return got;
  }
  // A request with no payload and its answer.
  std::string ask(uint8_t cmd, const std::string& payload = {}, int windowMs = 300) {
    return exchange(request(cmd, payload), windowMs);
  }
  void wait(double seconds) {
    // One jump, unlike the millisecond steps of exchange: 0.3 adds 300000. Nothing is taken from
    // the line during it.
    now += static_cast<int64_t>(seconds * 1e6);
    ecu.advanceTo(now);
  }
};

}  // namespace simtest
