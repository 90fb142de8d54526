#pragma once
// What the sensors page computes, without a window: the gas-level counts in
// volts, the calibration of the four thresholds from the live reading, the
// band lamps with the reserve indicator, and the order the threshold
// sliders keep.
#include <QString>
#include <array>
#include <cstdint>

namespace config {

// A level count in volts (count x 5 / 1024): a threshold to 2 decimals with
// " (v)", a live reading to 3 decimals.
QString TestoSoglia(int32_t conteggio, const QString& separatore);
QString TestoLettura(int32_t conteggio, const QString& separatore);

// Block 3 values 27..32 after a calibration with the live reading L: the
// full tank (massimo) puts values 29..31 at the quarter marks from value 28
// up to L, the empty tank values 28..30 from L up to value 31; a reading on
// the wrong side leaves them.
using SoglieLivello = std::array<int32_t, 6>;  // values 27..32
SoglieLivello Calibra(const SoglieLivello& attuali, int32_t lettura, bool massimo);

// The band lamps of LblLevelVal(0..3) and the reserve indicator.
struct SpieLivello {
  std::array<bool, 4> verde{};  // by label index
  bool riserva = false;         // opaque (red)
};
// soglie: block 3 values 28..31.
SpieLivello CalcolaSpieLivello(const std::array<int32_t, 4>& soglie, int32_t lettura, bool rovescio);

// The slider k moved: its value after keeping the order against its
// neighbours, and the block 3 index it writes.
struct SpostamentoSoglia {
  int32_t valore = 0;
  int32_t indice = 0;
};
SpostamentoSoglia SpostaSoglia(const std::array<int32_t, 4>& cursori, int k, bool rovescio);

// The block 3 value a slider shows.
inline int32_t IndiceSoglia(int k, bool rovescio) { return rovescio ? 28 + k : 31 - k; }

}  // namespace config
