/*
 * Holds the simulated ECU's memory and translates between value numbers and bytes. Building turns
 * the definitions into one slot per value and sizes the byte arrays to fit; it has to come first,
 * because accesses to unknown blocks or values read 0 or are dropped. Engineering values pass
 * through the multiplier to raw readings, and those through the slot to bytes. RAM and flash share
 * one layout, so either can be copied over the other whole.
 */
#include "sim/SimImage.h"

#include <algorithm>
#include <cmath>

#include "core/ModGlobFunct.h"
#include "ecu/ModBlck.h"

namespace sim {

const BlockLayout EcuImage::kNoBlock{};
const std::string EcuImage::kNoData{};

namespace {

// An unknown code gives None; the slot is still kept, so the numbers of the values after it do not
// shift.
ValueType typeOf(const std::string& code) {
  if (code == "UB") return ValueType::UB;
  if (code == "SB") return ValueType::SB;
  if (code == "UW") return ValueType::UW;
  if (code == "SW") return ValueType::SW;
  if (code == "SL") return ValueType::SL;
  return ValueType::None;
}

// Frame positions a value occupies: [first, last].
std::pair<int, int> span(const ValueSlot& s) {
  switch (s.type) {
    case ValueType::UB:
    case ValueType::SB: return {s.pos, s.pos};
    case ValueType::UW:
    case ValueType::SW: return {s.pos, s.pos + 1};
    // An SL value starts one position after its nominal one.
    case ValueType::SL: return {s.pos + 1, s.pos + 4};
    case ValueType::None: break;
  }
  // Position 0 lies before the data, so build() keeps such a slot as None.
  return {0, -1};
}

// Frame positions beyond this are ignored: an answer carries at most 251
// data bytes, and a hostile definition must not make the sim allocate more.
constexpr int kMaxPosition = 256;


}  // namespace

// Hex text (blanks allowed between the pairs) to bytes; empty when not hex.
std::string hexToBytes(const std::string& hex) {
  std::string compact;
  for (char c : hex)
    if (c != ' ' && c != '\t') compact.push_back(c);
  return ModGlobFunct::HexInStringa(compact);
}

// None takes no payload bytes, so unpackWrite() steps over such a value without advancing.
int packedSize(ValueType t) {
  switch (t) {
    case ValueType::UB:
    case ValueType::SB: return 1;
    case ValueType::UW:
    case ValueType::SW: return 2;
    case ValueType::SL: return 4;
    case ValueType::None: break;
  }
  return 0;
}

void EcuImage::build(const std::vector<BloccoEcu>& defs) {
  layouts_.clear();
  for (const auto& d : defs) {
    BlockLayout l;
    l.id = d.Id;
    l.name = d.Nome;
    l.request = hexToBytes(d.Richiesta);
    size_t n = d.TipiVariabili.size();
    // The position just before the first data byte; a block without usable values ends up with
    // length 0.
    int last = 5;
    for (size_t i = 0; i < n; ++i) {
      ValueSlot s;
      s.type = typeOf(d.TipiVariabili[i]);
      s.pos = i < d.Posizioni.size() ? d.Posizioni[i] : 0;
      // A missing multiplier becomes 0: the value then reads as 0 and setValue() ignores it.
      s.mult = i < d.Moltiplicatori.size() ? d.Moltiplicatori[i] : 0;
      auto [first, end] = span(s);
      if (first < 6 || end > kMaxPosition) s.type = ValueType::None;  // outside any answer
      else last = std::max(last, end);
      l.packedLength += static_cast<size_t>(packedSize(s.type));
      l.values.push_back(s);
    }
    // A UW at position 10 fills 10 and 11, so the block needs 11 - 5 = 6 data bytes.
    l.dataLength = static_cast<size_t>(last - 5);
    layouts_.push_back(std::move(l));
  }
  // Rebuilding discards the previous contents of both RAM and flash.
  ram = Memory{};
  ram.blocks.assign(layouts_.size(), {});
  for (size_t b = 0; b < layouts_.size(); ++b) ram.blocks[b].assign(layouts_[b].dataLength, '\0');
  flash = ram;
}

const BlockLayout& EcuImage::layout(int b) const { return hasBlock(b) ? layouts_[b] : kNoBlock; }

const std::string& EcuImage::data(int b) const {
  return hasBlock(b) && static_cast<size_t>(b) < ram.blocks.size() ? ram.blocks[b] : kNoData;
}

// An absent block yields a shared scratch string, emptied on each such call, so what is written to
// it is not kept.
std::string& EcuImage::data(int b) {
  static std::string scratch;
  if (hasBlock(b) && static_cast<size_t>(b) < ram.blocks.size()) return ram.blocks[b];
  scratch.clear();
  return scratch;
}

int64_t EcuImage::raw(const Memory& m, int b, int v) const {
  if (!hasValue(b, v) || static_cast<size_t>(b) >= m.blocks.size()) return 0;
  const ValueSlot& s = layouts_[b].values[v];
  const std::string& d = m.blocks[b];
  // Frame positions start at 6 for byte 0 of the block; positions past the block's end read as 0.
  auto at = [&](int pos) -> int64_t {
    size_t i = static_cast<size_t>(pos - 6);
    return i < d.size() ? static_cast<uint8_t>(d[i]) : 0;
  };
  switch (s.type) {
    case ValueType::UB: return at(s.pos);
    // Two's complement by hand: byte 200 reads as -56.
    case ValueType::SB: { int64_t r = at(s.pos); return r > 127 ? r - 256 : r; }
    case ValueType::UW: return at(s.pos) + 256 * at(s.pos + 1);
    case ValueType::SW: { int64_t r = at(s.pos) + 256 * at(s.pos + 1); return r > 32767 ? r - 65536 : r; }
    case ValueType::SL: {
      // For 0x01020304 the positions P+1 to P+4 hold 03 04 01 02. The sum is built unsigned and
      // then cast, which restores the sign.
      uint32_t u = static_cast<uint32_t>(at(s.pos + 2) + 256 * at(s.pos + 1) + 65536 * at(s.pos + 4) +
                                         16777216 * at(s.pos + 3));
      return static_cast<int32_t>(u);
    }
    case ValueType::None: break;
  }
  return 0;
}

// Keeps the low bits of r without a range check; setValue() clamps before it calls this. The
// method is const because it changes m, not the layout.
void EcuImage::setRaw(Memory& m, int b, int v, int64_t r) const {
  if (!hasValue(b, v) || static_cast<size_t>(b) >= m.blocks.size()) return;
  const ValueSlot& s = layouts_[b].values[v];
  std::string& d = m.blocks[b];
  auto put = [&](int pos, int64_t byte) {
    size_t i = static_cast<size_t>(pos - 6);
    if (i < d.size()) d[i] = static_cast<char>(byte & 0xFF);
  };
  switch (s.type) {
    case ValueType::UB:
    case ValueType::SB: put(s.pos, r); break;
    case ValueType::UW:
    case ValueType::SW: put(s.pos, r); put(s.pos + 1, r >> 8); break;
    case ValueType::SL:
      // The order the programs read: B(P+2) low, B(P+1), B(P+4), B(P+3) high.
      put(s.pos + 2, r);
      put(s.pos + 1, r >> 8);
      put(s.pos + 4, r >> 16);
      put(s.pos + 3, r >> 24);
      break;
    case ValueType::None: break;
  }
}

int64_t EcuImage::value(int b, int v) const {
  if (!hasValue(b, v)) return 0;
  return raw(b, v) * layouts_[b].values[v].mult;
}

void EcuImage::setValue(int b, int v, double x) {
  if (!hasValue(b, v)) return;
  const ValueSlot& s = layouts_[b].values[v];
  if (s.mult == 0) return;
  // With multiplier 10, writing 1234 stores 123 and reads back as 1230.
  double q = std::nearbyint(x / s.mult);
  // Keep the raw reading inside its type, so the model never wraps a value.
  double lo = 0, hi = 0;
  switch (s.type) {
    case ValueType::UB: lo = 0; hi = 255; break;
    case ValueType::SB: lo = -128; hi = 127; break;
    case ValueType::UW: lo = 0; hi = 65535; break;
    case ValueType::SW: lo = -32768; hi = 32767; break;
    case ValueType::SL: lo = -2147483648.0; hi = 2147483647.0; break;
    case ValueType::None: return;
  }
  // A UB with multiplier 10 given 3000 stores 255, not the wrapped 300 - 256 = 44.
  q = std::clamp(q, lo, hi);
  setRaw(b, v, static_cast<int64_t>(q));
}

// Works on the engineering value, so the other bits are kept exactly when the multiplier is 1 and
// the result fits the type; beyond that setValue() rounds or clamps.
void EcuImage::setBit(int b, int v, int mask, bool on) {
  int64_t x = value(b, v);
  x = on ? (x | mask) : (x & ~static_cast<int64_t>(mask));
  setValue(b, v, static_cast<double>(x));
}

void EcuImage::applyDefaults() {
  // Clears the bytes but keeps the lengths that build() set.
  for (auto& d : ram.blocks) std::fill(d.begin(), d.end(), '\0');
  setValue(3, 0, 4);
  setValue(3, 1, 4);
  setValue(5, 6, 4);
  for (int v = 13; v <= 16; ++v) setValue(3, v, 3);
  setValue(3, 42, 1);
  setValue(15, 0, 1000);
  for (int k = 0; k < 8; ++k) setValue(6, 2 * k + 1, 1000);
  // Guarded because the block is indexed directly; the setValue() calls check for themselves.
  if (hasBlock(17)) std::fill(ram.blocks[17].begin(), ram.blocks[17].end(), '\xFF');
  ram.map.fill(128);
  ram.cb.fill(0);
  // Five entries per step, reaching 23 at index 115 and staying there; the next axis takes six per
  // step and stays at 22 from index 132. These are the last column and row of the map.
  for (size_t i = 0; i < kRpmVector; ++i) ram.rpmVector[i] = static_cast<uint8_t>(std::min<size_t>(23, i / 5));
  for (size_t i = 0; i < kTinjVector; ++i) ram.tinjVector[i] = static_cast<uint8_t>(std::min<size_t>(22, i / 6));
  for (auto& t : ram.obd) t.fill(0);
  for (auto& t : ram.ext) t.fill(0);
  ram.lockMask.fill(0);
  // Flash starts equal to RAM, so a restart before any save brings back these defaults.
  flash = ram;
}

}  // namespace sim
