#pragma once
// The memory of the simulated ECU: one data array per block of the
// block-definition file, the gas map, the configuration bytes, the map axes,
// the learning tables and the lock mask, with the flash copy that survives a
// power cycle. Values are placed with the sim's own few lines (not the
// programs' codec), so a codec fault in the programs shows in the tests
// instead of being mirrored here.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct BloccoEcu;

namespace sim {

enum class ValueType { None, UB, SB, UW, SW, SL };

struct ValueSlot {
  ValueType type = ValueType::None;
  int pos = 0;   // 1-based frame position, data starts at 6
  int mult = 1;  // engineering value = raw x mult
};

struct BlockLayout {
  int id = 0;
  std::string name;
  std::string request;  // the read request frame, raw bytes (may be empty)
  std::vector<ValueSlot> values;
  size_t dataLength = 0;    // answer data bytes: last byte of any value - 5
  size_t packedLength = 0;  // bytes of a write payload: 1, 2 or 4 per value
};

// Sizes of the memory outside the block table.
inline constexpr size_t kMapBytes = 552;        // 24 columns x 23 rows, byte = column x 23 + row
inline constexpr size_t kConfigBytes = 16;
inline constexpr size_t kRpmVector = 128;
inline constexpr size_t kTinjVector = 180;
inline constexpr size_t kObdCells = 120;        // 15 load rows x 8 rpm columns
inline constexpr size_t kExtCells = 240;        // 15 load rows x 16 rpm columns
inline constexpr size_t kLockMaskBytes = 30;

enum ObdTable { TBenz = 0, TGas = 1, TIsto = 2, TRisult = 3 };

// Everything the ECU holds in RAM; the flash copy has the same shape.
struct Memory {
  std::vector<std::string> blocks;  // data bytes of each block index
  std::array<uint8_t, kMapBytes> map{};
  std::array<uint8_t, kConfigBytes> cb{};
  std::array<uint8_t, kRpmVector> rpmVector{};
  std::array<uint8_t, kTinjVector> tinjVector{};
  std::array<std::array<uint8_t, kObdCells>, 4> obd{};  // TBenz, TGas, TIsto, TRisult
  std::array<std::array<uint8_t, kExtCells>, 4> ext{};  // TGasExt, TBenzExt, TIstoExt, TRisultExt
  std::array<uint8_t, kLockMaskBytes> lockMask{};
};

enum ExtTable { TGasExt = 0, TBenzExt = 1, TIstoExt = 2, TRisultExt = 3 };

class EcuImage {
 public:
  // Lays out every block of the definition table.
  void build(const std::vector<BloccoEcu>& defs);

  int blockCount() const { return static_cast<int>(layouts_.size()); }
  bool hasBlock(int b) const { return b >= 0 && b < blockCount(); }
  const BlockLayout& layout(int b) const;
  int valueCount(int b) const { return hasBlock(b) ? static_cast<int>(layouts_[b].values.size()) : 0; }
  bool hasValue(int b, int v) const { return v >= 0 && v < valueCount(b); }

  // Raw reading of value v of block b at its position (0 when absent).
  int64_t raw(int b, int v) const { return raw(ram, b, v); }
  void setRaw(int b, int v, int64_t r) { setRaw(ram, b, v, r); }
  // The same on another memory of this layout (the flash copy, a seed).
  int64_t raw(const Memory& m, int b, int v) const;
  void setRaw(Memory& m, int b, int v, int64_t raw) const;
  // Engineering values: raw x multiplier; writing rounds value / multiplier.
  int64_t value(int b, int v) const;
  void setValue(int b, int v, double value);
  bool bit(int b, int v, int mask) const { return (value(b, v) & mask) != 0; }
  void setBit(int b, int v, int mask, bool on);

  // The block's answer data, as long as its layout needs.
  const std::string& data(int b) const;
  std::string& data(int b);

  // Unpacks a write payload (values in layout order, 1, 2 or 4 bytes each,
  // words low byte first, SL lowest byte first) into each value's position.
  // Values for which `keep(v)` is true are left as they are. False, changing
  // nothing, when the payload's length is not the packed length.
  template <class Keep>
  bool unpackWrite(int b, const std::string& payload, Keep keep);

  // The whole memory and its flash copy.
  Memory ram;
  Memory flash;

  // The contents of a fresh ECU without a seed.
  void applyDefaults();

 private:
  std::vector<BlockLayout> layouts_;
  static const BlockLayout kNoBlock;
  static const std::string kNoData;
};

// Hex text (blanks allowed between the pairs) to bytes; empty when not hex.
std::string hexToBytes(const std::string& hex);

// Bytes a value of the type takes in a write payload.
int packedSize(ValueType t);

template <class Keep>
bool EcuImage::unpackWrite(int b, const std::string& payload, Keep keep) {
  if (!hasBlock(b) || payload.size() != layouts_[b].packedLength) return false;
  size_t at = 0;
  const auto& vals = layouts_[b].values;
  for (size_t v = 0; v < vals.size(); ++v) {
    int n = packedSize(vals[v].type);
    int64_t r = 0;
    for (int i = n - 1; i >= 0; --i) r = (r << 8) | static_cast<uint8_t>(payload[at + i]);
    at += static_cast<size_t>(n);
    if (n == 0 || keep(static_cast<int>(v))) continue;
    setRaw(b, static_cast<int>(v), r);
  }
  return true;
}

}  // namespace sim
