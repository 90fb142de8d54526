// Map axes from any bytes (an ECU or a file may hold anything): deriving the
// breakpoints between the keys, resampling the map from one pair of axes
// onto another and the dump must never crash or read past an axis.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "maps/AssiMappa.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string b(reinterpret_cast<const char*>(data), size);
  b.resize(23 + 24 + 23 + 24 + 552, '\0');
  size_t k = 0;
  auto prossimo = [&] { return static_cast<uint8_t>(b[k++]); };
  maps::AsseTInjByte vt{}, nt{};
  maps::AsseRpmByte vr{}, nr{};
  for (auto& v : vt) v = prossimo();
  for (auto& v : vr) v = prossimo();
  for (auto& v : nt) v = prossimo();
  for (auto& v : nr) v = prossimo();
  ModBlck::MappaGas m{};
  for (auto& riga : m)
    for (auto& c : riga) c = prossimo();
  maps::SpianaAssi(nt, nr);
  if (nt[0] != 0 || nr[0] != 0) std::abort();
  maps::RicalcolaMappa(vt, vr, nt, nr, m);
  if (maps::TestoFileDebug(nt, nr, m).size() != 2421) std::abort();
  return 0;
}
