// The adaptive map's recompute from arbitrary tables and parameters: it
// always ends with a whole map of values a result byte holds, the copy for
// the write is always 240 bytes, and the lock mask survives its round trip.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "adaptive/ModMappette.h"

namespace MM = adaptive::ModMappette;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t p[3] = {0, 0, 0};
  const size_t np = std::min(size, sizeof p);
  std::memcpy(p, data, np);
  const std::string resto(reinterpret_cast<const char*>(data) + np, size - np);
  // Three tables of any length (padded or cut by the engine).
  const size_t terzo = resto.size() / 3;
  const std::string benz = resto.substr(0, terzo), gas = resto.substr(terzo, terzo), risult = resto.substr(2 * terzo);
  // Small deltas are the slow case; keep most inputs there.
  const int32_t delta = (p[0] & 0x100) ? p[0] : (p[0] & 0x1F);
  const auto e = MM::RicalcolaMappaAdattativa(benz, gas, risult, delta, p[1], p[2]);
  if (!e.Stabile) std::abort();
  for (int v : e.Valori)
    if (v < -128 || v > 127) std::abort();

  const std::string copia =
      MM::CopiaMappaInStringa([&](int r, int c) { return QString::number(e.Valori[(r - 1) * 16 + (c - 1)]); });
  if (copia.size() != 240) std::abort();
  for (int k = 0; k < 240; ++k)
    if (static_cast<int8_t>(copia[k]) != e.Valori[k]) std::abort();
  MM::ColoriGradiente([&](int r, int c) { return QString::number(e.Valori[(r - 1) * 16 + (c - 1)]); });

  // Mask to flags and back keeps the mask's 30 bytes and what follows.
  std::string maschera = risult;
  MM::FlagCelle f{};
  MM::ConvertiMascheraBlocchi(maschera, f, -1);
  std::string ritorno = maschera;
  MM::ConvertiMascheraBlocchi(ritorno, f, 0);
  std::string atteso = maschera;
  if (atteso.size() < 30) atteso.resize(30, '\0');
  if (ritorno != atteso) std::abort();
  return 0;
}
