// The control channel of the simulated ECU: one dispatcher for the Unix
// socket, the terminal and the script lines. Every command answers one line,
// "OK ..." or "ERR <reason>". The commands on the working memory (RAM, not
// the flash copy) let end-to-end tests set up a state and check what a write
// left: block values, configuration bytes, map cells, axis points, whole
// tables, and the whole RAM as a configuration file.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "core/ModGlobFunct.h"
#include "platform/TextFile.h"
#include "sim/SimEcu.h"

namespace sim {

namespace {

// Extraction skips any run of white space, so leading, trailing or doubled blanks yield no empty
// words. A blank line gives an empty vector, which control() turns into an error before any code
// reads w[0].
std::vector<std::string> wordsOf(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

// An all-blank text returns empty before the substr. Past that check the second search must find
// something, at worst the character at `a` itself: in "  ab " a is 2, the last non-blank is 3, so
// 2 characters are kept.
std::string trimmed(const std::string& s) {
  const char* blanks = " \t\r\n";
  size_t a = s.find_first_not_of(blanks);
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(blanks) - a + 1);
}

// The line after its first word (a file path may hold blanks).
std::string restOf(const std::string& line) {
  // Trimmed first, so that leading blanks are not taken for the gap after the command word.
  std::string t = trimmed(line);
  size_t sp = t.find_first_of(" \t");
  return sp == std::string::npos ? std::string() : trimmed(t.substr(sp));
}

// The cast to unsigned char is needed because tolower is undefined for negative char values other
// than EOF.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "A=B" split at the first '='; false without one.
bool splitAssign(const std::string& text, std::string& left, std::string& right) {
  // Without '=' both outputs stay untouched, so callers preset `left` to the whole text and then
  // use it for the read form as well. Further '=' signs stay on the right: "a=b=c" gives "a" and
  // "b=c".
  size_t eq = text.find('=');
  if (eq == std::string::npos) return false;
  left = text.substr(0, eq);
  right = text.substr(eq + 1);
  return true;
}

std::string range(long long lo, long long hi) { return "(" + std::to_string(lo) + " to " + std::to_string(hi) + ")"; }

const char* typeName(ValueType t) {
  switch (t) {
    case ValueType::UB: return "UB";
    case ValueType::SB: return "SB";
    case ValueType::UW: return "UW";
    case ValueType::SW: return "SW";
    case ValueType::SL: return "SL";
    case ValueType::None: break;
  }
  return "none";
}

// The span a slot of this type can store before its multiplier is applied. None gives 0 to 0; the
// set command has refused that type before it asks.
void rawLimits(ValueType t, long long& lo, long long& hi) {
  lo = hi = 0;
  switch (t) {
    case ValueType::UB: lo = 0, hi = 255; break;
    case ValueType::SB: lo = -128, hi = 127; break;
    case ValueType::UW: lo = 0, hi = 65535; break;
    case ValueType::SW: lo = -32768, hi = 32767; break;
    case ValueType::SL: lo = -2147483648LL, hi = 2147483647LL; break;
    case ValueType::None: break;
  }
}

// The tables the programs move with their table commands, by the names the
// control channel uses (compared without regard to letter case).
struct TableRef {
  // `data` points into the live Memory, so a write through it changes the ECU's state at once, and
  // the entry is of use only while that Memory exists.
  std::string name;
  uint8_t* data = nullptr;
  size_t size = 0;
};

// Built anew for each call, because the pointers belong to the Memory passed in. A table added
// here becomes reachable by both "table" and "cell" and shows up in their error texts.
std::vector<TableRef> tablesOf(Memory& m) {
  return {{"map", m.map.data(), m.map.size()},
          {"cb", m.cb.data(), m.cb.size()},
          {"rpm-vector", m.rpmVector.data(), m.rpmVector.size()},
          {"tinj-vector", m.tinjVector.data(), m.tinjVector.size()},
          {"TBenz", m.obd[TBenz].data(), kObdCells},
          {"TGas", m.obd[TGas].data(), kObdCells},
          {"TIsto", m.obd[TIsto].data(), kObdCells},
          {"TRisult", m.obd[TRisult].data(), kObdCells},
          {"TGasExt", m.ext[TGasExt].data(), kExtCells},
          {"TBenzExt", m.ext[TBenzExt].data(), kExtCells},
          {"TIstoExt", m.ext[TIstoExt].data(), kExtCells},
          {"TRisultExt", m.ext[TRisultExt].data(), kExtCells},
          {"lock-mask", m.lockMask.data(), m.lockMask.size()}};
}

std::string tableNames(Memory& m) {
  std::string s;
  for (const auto& t : tablesOf(m)) s += (s.empty() ? "" : " ") + t.name;
  return s;
}

// The two map axes as the ECU keeps them: a lookup vector whose entry i
// holds the column (row) for i x 64 rpm (i x 0.128 ms). Axis point k is the
// first entry that holds k, as the programs read their axes.
struct AxisKind {
  // `points` is the number of points a complete axis has; `step` is only text for the range error.
  const char* name;
  int points;
  const char* step;
};
// The point counts match the map's bounds, 24 columns and 23 rows.
constexpr AxisKind kRpmAxis{"rpm", 24, "64 rpm"};
constexpr AxisKind kTinjAxis{"tinj", 23, "0.128 ms"};

// The axis points of a vector; false with the reason when the vector is no
// staircase (start 0, each entry equal to the one before or one above).
bool axisOf(const uint8_t* vec, size_t n, const AxisKind& a, std::vector<int>& points, std::string& why) {
  points.clear();
  // No byte equals -1, so the first entry cannot pass as a repeat and has to be 0. The entries 0 0
  // 1 1 1 2 give the points 0, 2, 5.
  int expected = -1;
  for (size_t i = 0; i < n; ++i) {
    const int v = vec[i];
    if (v == expected) continue;
    // Refuses a jump or a fall, and also a step beyond a.points, so `points` never outgrows the
    // axis. A vector that stops rising early still passes with fewer points; the caller has to
    // check the size.
    if (v != expected + 1 || static_cast<int>(points.size()) >= a.points) {
      why = std::string("the ") + a.name + " vector is no staircase: entry " + std::to_string(i) + " holds " +
            std::to_string(v) + (i == 0 ? " (must be 0)" : " after " + std::to_string(expected));
      return false;
    }
    points.push_back(static_cast<int>(i));
    expected = v;
  }
  return true;
}

// The vector of a complete, strictly rising axis.
void vectorOf(const std::vector<int>& points, uint8_t* vec, size_t n) {
  // The inverse of axisOf: entries from point k up to the next point get k, and the last point's
  // number runs to the end. Points 0, 2, 5 with n = 8 give 0 0 1 1 1 2 2 2. Entries before the
  // first point would keep their old bytes, which is why point 0 has to stay 0.
  for (size_t k = 0; k < points.size(); ++k) {
    const size_t from = static_cast<size_t>(points[k]);
    const size_t to = k + 1 < points.size() ? static_cast<size_t>(points[k + 1]) : n;
    for (size_t i = from; i < to && i < n; ++i) vec[i] = static_cast<uint8_t>(k);
  }
}

}  // namespace

// Handles the memory commands and returns an empty string when the first word is none of them;
// control() takes that as the sign to try its own commands, so a handled command must answer with
// text. `w` must hold at least one word.
std::string SimulatedEcu::ramControl(const std::vector<std::string>& w, const std::string& line) {
  const std::string& c = w[0];
  const std::string arg = w.size() > 1 ? w[1] : "";
  auto integer = [](const std::string& text, long long& out) { return parseNumber(trimmed(text), out); };
  auto notNumber = [](const std::string& text) { return "ERR '" + text + "' is not a whole number"; };

  // B:V, with the reason when it names no value.
  auto blockValue = [&](const std::string& text, int& b, int& v, std::string& why) {
    size_t colon = text.find(':');
    long long bb = 0, vv = 0;
    // Both numbers stay 64 bits wide until they have passed the range checks below, so a huge
    // number cannot wrap into a valid block or value when it is narrowed to int.
    if (colon == std::string::npos || !integer(text.substr(0, colon), bb) || !integer(text.substr(colon + 1), vv)) {
      why = "'" + text + "' is not B:V (block and value numbers, e.g. 2:0)";
      return false;
    }
    if (bb < 0 || bb >= image_.blockCount()) {
      why = "no block " + std::to_string(bb) + " " + range(0, image_.blockCount() - 1);
      return false;
    }
    b = static_cast<int>(bb);
    if (vv < 0 || vv >= image_.valueCount(b)) {
      why = "block " + std::to_string(b) + " has no value " + std::to_string(vv) +
            (image_.valueCount(b) ? " " + range(0, image_.valueCount(b) - 1) : std::string(" (it has none)"));
      return false;
    }
    v = static_cast<int>(vv);
    return true;
  };

  // "get cb N", "get map R,C", "set cb N=X", "set map R,C=X": the bare
  // commands in the get/set form the block values use.
  if ((c == "get" || c == "set") && w.size() == 3 && (w[1] == "cb" || w[1] == "map")) {
    const bool valore = w[2].find('=') != std::string::npos;
    if (c == "get" && valore) return "ERR get " + w[1] + " takes no =X";
    if (c == "set" && !valore) return "ERR set " + w[1] + " needs =X";
    // Runs the two-word form through this method again. The first word is then "cb" or "map", so
    // it cannot come back here a second time.
    return ramControl({w[1], w[2]}, w[1] + " " + w[2]);
  }

  if (c == "get") {
    int b = 0, v = 0;
    std::string why;
    if (w.size() != 2) return "ERR get B:V";
    if (!blockValue(arg, b, v, why)) return "ERR " + why;
    return "OK " + std::to_string(image_.value(b, v));
  }

  if (c == "set") {
    std::string left, right, why;
    int b = 0, v = 0;
    long long x = 0;
    if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && w[2] != "hold") || !splitAssign(arg, left, right))
      return "ERR set B:V=X [hold]";
    if (!blockValue(left, b, v, why)) return "ERR " + why;
    if (!integer(right, x)) return notNumber(right);
    const ValueSlot& slot = image_.layout(b).values[static_cast<size_t>(v)];
    const std::string bv = std::to_string(b) + ":" + std::to_string(v);
    if (slot.type == ValueType::None) return "ERR value " + bv + " has no place in the block's answer";
    // This refusal also protects the division by the multiplier below.
    if (slot.mult == 0) return "ERR value " + bv + " has multiplier 0 and always reads 0";
    long long lo = 0, hi = 0;
    rawLimits(slot.type, lo, hi);
    // The multiplier may be negative, which swaps the ends of the range; the error text therefore
    // sorts them. A UB slot with multiplier -1 reports -255 to 0.
    const long long m = slot.mult;
    // The check is made on the rounded raw number, not on X. With UB and multiplier 10, 2554 gives
    // 255.4, rounds to 255 and is accepted, while 2556 rounds to 256 and is refused although both
    // lie above 2550.
    const double raw = std::nearbyint(static_cast<double>(x) / static_cast<double>(m));
    if (raw < static_cast<double>(lo) || raw > static_cast<double>(hi))
      return "ERR " + std::to_string(x) + " out of range for " + bv + " (" + typeName(slot.type) + " x " +
             std::to_string(m) + ": " + std::to_string(std::min(lo * m, hi * m)) + " to " +
             std::to_string(std::max(lo * m, hi * m)) + ")";
    image_.setValue(b, v, static_cast<double>(x));
    // The "B:V=X" text becomes a hold, which applyHolds() writes again after each clock advance
    // and each frame, so the engine model cannot move the value away.
    if (w.size() == 3) faults_.add("hold " + arg);
    // The same notices writeBlock() gives after a frame write, so a value set here has the same
    // effect on the engine as one sent by a program.
    if (b == 2) engine_.onBlock2Written();
    if (b == 3) engine_.onBlock3Written();
    // Read back from memory instead of echoing X, so a caller sees what rounding left.
    return "OK " + std::to_string(image_.value(b, v));
  }

  if (c == "cb") {
    const std::string usage = "ERR cb N or cb N=X (N 0 to " + std::to_string(kConfigBytes - 1) + ")";
    if (w.size() != 2) return usage;
    // Preset for the read form, in which splitAssign leaves it alone.
    std::string left = arg, right;
    const bool assign = splitAssign(arg, left, right);
    long long n = 0, x = 0;
    if (!integer(left, n)) return usage;
    if (n < 0 || n >= static_cast<long long>(kConfigBytes))
      return "ERR no configuration byte " + std::to_string(n) + " " + range(0, kConfigBytes - 1);
    // A reference into RAM: the assignment below is the write, and both forms answer from the same
    // cell. The flash copy is not touched, so a power cycle without a save brings the old byte
    // back.
    uint8_t& cell = image_.ram.cb[static_cast<size_t>(n)];
    if (assign) {
      if (!integer(right, x)) return notNumber(right);
      if (x < 0 || x > 255) return "ERR " + std::to_string(x) + " out of range for a configuration byte " + range(0, 255);
      cell = static_cast<uint8_t>(x);
    }
    return "OK " + std::to_string(cell);
  }

  if (c == "map") {
    const std::string usage = "ERR map R,C or map R,C=X (row 0 to 22, column 0 to 23)";
    if (w.size() != 2) return usage;
    std::string left = arg, right;
    const bool assign = splitAssign(arg, left, right);
    size_t comma = left.find(',');
    long long r = 0, col = 0, x = 0;
    if (comma == std::string::npos || !integer(left.substr(0, comma), r) || !integer(left.substr(comma + 1), col))
      return usage;
    if (r < 0 || r > 22) return "ERR no map row " + std::to_string(r) + " " + range(0, 22);
    if (col < 0 || col > 23) return "ERR no map column " + std::to_string(col) + " " + range(0, 23);
    // The map is stored column by column with 23 rows in each. Row 2, column 3 is byte 3 x 23 + 2
    // = 71; the last cell, 22,23, is byte 551.
    uint8_t& cell = image_.ram.map[static_cast<size_t>(col * 23 + r)];
    if (assign) {
      if (!integer(right, x)) return notNumber(right);
      if (x < 0 || x > 255) return "ERR " + std::to_string(x) + " out of range for a map cell " + range(0, 255);
      cell = static_cast<uint8_t>(x);
    }
    return "OK " + std::to_string(cell);
  }

  if (c == "axis") {
    const std::string usage = "ERR axis rpm|tinj K or axis rpm|tinj K=X";
    if (w.size() != 3 || (w[1] != "rpm" && w[1] != "tinj")) return usage;
    const AxisKind& a = w[1] == "rpm" ? kRpmAxis : kTinjAxis;
    uint8_t* vec = w[1] == "rpm" ? image_.ram.rpmVector.data() : image_.ram.tinjVector.data();
    const size_t n = w[1] == "rpm" ? kRpmVector : kTinjVector;
    std::string left = w[2], right, why;
    const bool assign = splitAssign(w[2], left, right);
    long long k = 0, x = 0;
    if (!integer(left, k)) return usage;
    if (k < 0 || k >= a.points)
      return std::string("ERR no ") + a.name + " axis point " + std::to_string(k) + " " + range(0, a.points - 1);
    std::vector<int> points;
    // The vector must be a proper staircase before a point can be read or moved, since frame
    // writes can put any bytes into it.
    if (!axisOf(vec, n, a, points, why)) return "ERR " + why;
    // A read may use an axis that stops early, as far as it reaches. A write needs the complete
    // one: the neighbour check below looks at point k + 1 up to a.points and would otherwise read
    // past the end of `points`.
    if (static_cast<size_t>(k) >= points.size() || (assign && static_cast<int>(points.size()) < a.points))
      return std::string("ERR the ") + a.name + " vector reaches only axis point " + std::to_string(points.size() - 1);
    if (assign) {
      if (!integer(right, x)) return notNumber(right);
      const std::string name = std::string(a.name) + " axis point " + std::to_string(k);
      if (x < 0 || x >= static_cast<long long>(n))
        return "ERR " + std::to_string(x) + " out of range for an " + name + " " + range(0, static_cast<long long>(n) - 1) +
               ", in steps of " + a.step;
      if (k == 0 && x != 0) return "ERR " + name + " is always 0";
      // Points must rise strictly. Two equal ones would leave a column or row with no entry, and
      // the vector would skip a number. With neighbours at 10 and 30 a point may go from 11 to 29.
      if (k > 0 && x <= points[static_cast<size_t>(k - 1)])
        return "ERR " + name + " must be above point " + std::to_string(k - 1) + " (" +
               std::to_string(points[static_cast<size_t>(k - 1)]) + ")";
      if (k + 1 < a.points && x >= points[static_cast<size_t>(k + 1)])
        return "ERR " + name + " must be below point " + std::to_string(k + 1) + " (" +
               std::to_string(points[static_cast<size_t>(k + 1)]) + ")";
      points[static_cast<size_t>(k)] = static_cast<int>(x);
      // The whole vector is rewritten, because moving a point hands entries to its neighbour:
      // point 1 moved from 20 to 15 turns entries 15 to 19 from 0 into 1.
      vectorOf(points, vec, n);
    }
    return "OK " + std::to_string(points[static_cast<size_t>(k)]);
  }

  if (c == "table") {
    const std::string usage = "ERR table NAME or table NAME=HEX (" + tableNames(image_.ram) + ")";
    // Taken from the line and not from the words, so blanks around '=' do no harm: "table map =
    // 00" still splits into a name and its data.
    std::string text = restOf(line), name = text, hex;
    const bool assign = splitAssign(text, name, hex);
    name = trimmed(name);
    if (name.empty() || name.find_first_of(" \t") != std::string::npos) return usage;
    for (auto& t : tablesOf(image_.ram)) {
      if (lower(t.name) != lower(name)) continue;
      if (assign) {
        std::string bytes = hexToBytes(trimmed(hex));
        // Empty bytes from non-empty text mean bad hex. Empty text passes on to the size check and
        // is reported there as 0 bytes received.
        if (bytes.empty() && !trimmed(hex).empty()) return "ERR the data of table " + t.name + " is not hex";
        // Only the exact length is taken, and it is checked before the copy, so a refused command
        // leaves the table as it was.
        if (bytes.size() != t.size)
          return "ERR table " + t.name + " takes " + std::to_string(t.size) + " bytes, got " + std::to_string(bytes.size());
        std::copy(bytes.begin(), bytes.end(), t.data);
        engine_.publish();
        return "OK " + t.name + " " + std::to_string(t.size) + " bytes";
      }
      return "OK " + ModGlobFunct::StringaInHex(std::string(reinterpret_cast<const char*>(t.data), t.size));
    }
    return "ERR no table '" + name + "' (" + tableNames(image_.ram) + ")";
  }

  // One cell of a table: NAME K or NAME K=X (K the cell index, row x 8 +
  // column in the OBD tables, row x 16 + column in the adaptive ones; X a
  // signed or unsigned byte).
  if (c == "cell") {
    const std::string usage = "ERR cell NAME K or cell NAME K=X";
    std::istringstream in(restOf(line));
    std::string name, rest;
    in >> name;
    std::getline(in, rest);
    // The name ends at the first blank and the rest is split at '=', so "cell TGas 5 = -3" reads
    // as cell 5 and value -3.
    std::string left = trimmed(rest), right;
    const bool assign = splitAssign(trimmed(rest), left, right);
    long long k = 0, x = 0;
    if (name.empty() || !parseNumber(trimmed(left), k) || k < 0) return usage;
    for (auto& t : tablesOf(image_.ram)) {
      if (lower(t.name) != lower(name)) continue;
      // `k` is known not to be negative here, so the cast cannot turn it into a huge index.
      if (static_cast<size_t>(k) >= t.size) return "ERR cell " + std::to_string(k) + " outside " + t.name;
      if (assign) {
        if (!parseNumber(trimmed(right), x) || x < -128 || x > 255) return "ERR cell value -128..255";
        // Signed and unsigned spellings meet in one byte: -3 and 253 both store 0xFD. The answer
        // reads the byte as signed, so 253 is confirmed as -3.
        t.data[k] = static_cast<uint8_t>(x & 0xFF);
        engine_.publish();
      }
      return "OK " + std::to_string(static_cast<int8_t>(t.data[k]));
    }
    return "ERR no table '" + name + "' (" + tableNames(image_.ram) + ")";
  }
  // The lock-mask bit of adaptive cell K: lock K on|off, or lock K to read it.
  if (c == "lock") {
    const std::vector<std::string> lw = wordsOf(line);
    long long k = 0;
    if (lw.size() < 2 || lw.size() > 3 || !parseNumber(lw[1], k) || k < 0 || k >= 240)
      return "ERR lock K [on|off] (K 0-239)";
    // Eight cells share a byte, lowest bit first: cell 19 is bit 3 (0x08) of byte 2. The limit of
    // 240 cells stands for 30 bytes.
    uint8_t& byte = image_.ram.lockMask[static_cast<size_t>(k / 8)];
    const uint8_t bit = static_cast<uint8_t>(1u << (k % 8));
    if (lw.size() == 3) {
      if (lw[2] != "on" && lw[2] != "off") return "ERR lock K on|off";
      // Both branches change just the one bit; the other seven cells of the byte keep their locks.
      if (lw[2] == "on") byte |= bit;
      else byte &= static_cast<uint8_t>(~bit);
      engine_.publish();
    }
    return (byte & bit) ? "OK on" : "OK off";
  }

  if (c == "dump-ram" || c == "dump-flash" || c == "save-state") {
    const std::string path = restOf(line);
    if (path.empty()) return "ERR " + c + " FILE";
    bool ok;
    if (c == "dump-ram") {
      ok = platform::writeLines(path, ramLines());
    } else if (c == "save-state") {
      ok = platform::writeLines(path, stateLines());
    } else {
      std::string text;
      for (const auto& [addr, byte] : firmware_) {
        // Addresses come from a 24-bit field plus an offset of up to 127, so the text has at most
        // seven address digits, a blank, two digits, CR, LF and the end mark: 13 characters.
        char buf[16];
        std::snprintf(buf, sizeof buf, "%06X %02X\r\n", addr, byte);
        text += buf;
      }
      ok = platform::writeFileBytes(path, text);
    }
    return ok ? "OK " + path : "ERR cannot write " + path;
  }
  // Empty means that the command is not one of these; control() goes on with its own list.
  return {};
}

// Time is brought up to `nowUs` before the command is looked at, so that it acts on the present
// state and not on that of the last call. The memory commands get the line first, then the engine,
// car and mode commands.
std::string SimulatedEcu::control(const std::string& line, int64_t nowUs) {
  advanceTo(nowUs);
  const std::vector<std::string> w = wordsOf(line);
  if (w.empty()) return "ERR empty command";
  auto num = [&](size_t i, double& out) {
    if (i >= w.size()) return false;
    try {
      size_t used = 0;
      // The number must use up the whole word: "12x" stops after 2 of 3 characters and is refused.
      // stod accepts "nan" and "inf", hence the isfinite test, and it throws on text or overflow,
      // which the catch turns into false.
      out = std::stod(w[i], &used);
      return used == w[i].size() && std::isfinite(out);
    } catch (...) {
      return false;
    }
  };
  const std::string& c = w[0];
  double x = 0;
  const std::string arg = w.size() > 1 ? w[1] : "";

  if (std::string answer = ramControl(w, line); !answer.empty()) return answer;

  if (c == "key") {
    if (w.size() != 2 || (arg != "on" && arg != "off")) return "ERR key on|off";
    engine_.setKey(arg == "on");
    // A second advance to the same instant lets timedEvents() pick up the key edge, so a save at
    // key-off or an erase of codes is done before the answer goes out.
    advanceTo(nowUs);
    return "OK key " + arg;
  }
  if (c == "engine") {
    if (w.size() != 2 || (arg != "start" && arg != "stop")) return "ERR engine start|stop";
    if (arg == "start") engine_.startEngine();
    else engine_.stopEngine();
    return "OK engine " + arg;
  }
  if (c == "drive") {
    if (w.size() != 2 || (arg != "start" && arg != "stop")) return "ERR drive start|stop";
    // The comma operator runs setDrive first and then yields the answer text.
    return engine_.setDrive(arg == "start"), "OK drive " + arg;
  }
  if (c == "rpm" || c == "load" || c == "temp" || c == "tank") {
    const char* unit = c == "rpm" ? "N" : c == "temp" ? "C" : "P";
    if (w.size() != 2 || !num(1, x)) return "ERR " + c + " " + unit + " (a number)";
    if (c == "rpm") {
      if (x < 0) return "ERR rpm below 0";
      engine_.setTargetRpm(x);
    } else if (c == "load") {
      // A negative load gives the load back to the model (idle and rpm).
      if (x > 100) return "ERR load " + arg + " out of range (0 to 100 %, or -1 for the model's own)";
      engine_.setLoad(x < 0 ? -1 : x);
    } else if (c == "temp") {
      engine_.setCoolant(x), engine_.publish();
    } else {
      if (x < 0 || x > 100) return "ERR tank " + arg + " out of range (0 to 100 %)";
      engine_.setTank(x);
    }
    return "OK " + c + " " + arg;
  }
  if (c == "pressure") {
    // The regulator's pressure: the gas delivered follows it against
    // `p_nom_mbar`, so block 9's compensation and its centring matter.
    if (w.size() != 2 || !num(1, x)) return "ERR pressure MBAR (a number, -1 for p_nom_mbar)";
    if (x > 10000) return "ERR pressure " + arg + " out of range (0 to 10000 mbar, or -1)";
    engine_.setPressure(x < 0 ? -1 : x);
    return "OK pressure " + arg;
  }
  if (c == "fault") {
    if (w.size() == 2 && arg == "clear") {
      // Emptying the list is not enough: the engine and the car keep these four settings
      // themselves, so each is put back separately. A mode, identity, key position or protocol
      // changed by a fault switch stays as it is.
      faults_.clear();
      engine_.setRefuseChangeover(false);
      engine_.setInjectorStuck(false);
      car_.setBehaviour("");
      car_.setNoPid06(-1);
      return "OK fault clear";
    }
    if (w.size() < 2) return "ERR fault SPEC or fault clear";
    std::string error;
    if (!addFault(restOf(line), &error)) return "ERR " + error;
    return "OK fault";
  }
  if (c == "ecu-fault") {
    double k = 0, s1 = 0, s2 = 0;
    // S2 may be left out and is then 0; word 3 is looked at only when there are four words.
    if (w.size() < 3 || w.size() > 4 || !num(1, k) || !num(2, s1) || (w.size() > 3 && !num(3, s2)))
      return "ERR ecu-fault K S1 [S2]";
    if (k < 1 || k > 32) return "ERR no ECU fault " + w[1] + " (1 to 32)";
    engine_.setEcuFault(static_cast<int>(k), static_cast<int>(s1), static_cast<int>(s2));
    engine_.publish();
    return "OK ecu-fault";
  }
  if (c == "car") {
    const std::string usage = "ERR car dtc add|clear CODE [pending] or car dtc clear or car protocol N";
    if (w.size() >= 3 && w[1] == "dtc") {
      uint16_t code = 0;
      // "clear" has two meanings: with nothing after it all codes go, with a code only that one.
      if (w[2] == "clear" && w.size() == 3) return car_.clearAll(), "OK car dtc clear";
      if ((w[2] != "add" && w[2] != "clear") || w.size() < 4 || w.size() > 5 || (w.size() == 5 && w[4] != "pending"))
        return usage;
      if (!CarModel::parseCode(w[3], code)) return "ERR '" + w[3] + "' is no trouble code (e.g. P0171)";
      // A fifth word can only be "pending" here, as the check above refuses others.
      if (w[2] == "add") car_.addCode(code, w.size() > 4);
      else car_.clearCode(code);
      return "OK car dtc";
    }
    if (w.size() == 3 && w[1] == "protocol" && num(2, x)) {
      car_.setProtocol(static_cast<int>(x));
      return "OK car protocol";
    }
    return usage;
  }
  if (c == "boot" && w.size() == 1) {
    mode_ = Mode::Boot;
    event("state BOOT");
    return "OK boot";
  }
  if (c == "power-cycle" && w.size() == 1) {
    powerCycle();
    return "OK power-cycle";
  }
  if (c == "reset" && w.size() <= 2) {
    double ms = 1000;
    if (w.size() == 2 && (!num(1, ms) || ms < 0)) return "ERR reset takes the silence in ms";
    resetFor(nowUs, ms);
    return "OK reset";
  }
  if (c == "status" && w.size() == 1) {
    // Indexed by the number of mode_, so the texts must stay in the order of the Mode values.
    static const char* modes[] = {"RUN", "PROG", "ERASED", "WRITING", "BOOT"};
    int stored = 0;
    // Counts the values of block 4 that are not 0.
    for (int v = 0; v < image_.valueCount(4); ++v) stored += image_.value(4, v) != 0;
    std::ostringstream o;
    o << "OK " << modes[static_cast<int>(mode_)] << " key=" << (engine_.keyOn() ? "on" : "off")
      << " rpm=" << static_cast<long>(engine_.rpm()) << " fuel=" << image_.value(2, 0) << "/" << image_.value(2, 1)
      << " faults=" << stored;
    return o.str();
  }
  if (c == "image-check" && w.size() == 1) {
    // A negative result means that no expected image was loaded, which is not the same as 0
    // differences.
    const int n = imageDifferences();
    return n < 0 ? std::string("ERR no expected image (set expect_image)") : "OK " + std::to_string(n) + " differences";
  }
  // Reached only with extra words, because the forms without argument have returned above.
  if (c == "boot" || c == "power-cycle" || c == "status" || c == "image-check") return "ERR " + c + " takes no argument";
  if (c == "help")
    return "OK key engine rpm load temp tank pressure drive get set cb map axis table dump-ram dump-flash save-state fault "
           "ecu-fault car boot power-cycle reset status image-check unplug replug quit help";
  if (c == "quit" || c == "unplug" || c == "replug") return "ERR " + c + " belongs to the ecusim program, not the core";
  return "ERR unknown command " + c + " (help lists them)";
}

}  // namespace sim
