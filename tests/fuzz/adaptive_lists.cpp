// The adaptive map page's readers of the configuration INI from arbitrary
// text: the limits always fit the configuration bytes in order, a value to
// write is a checked number within its range, and a matched item exists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "adaptive/ModMappette.h"
#include "core/FileCodificati.h"
#include "core/ModGlobFunct.h"

namespace MM = adaptive::ModMappette;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> righe = ModBlck::RigheTesto(bytes);
  const auto l = MM::LeggiListeMappa(righe);
  if (l.TargetMin > l.TargetMax || l.TargetMin < -128 || l.TargetMax > 127) std::abort();
  if (l.TempoStabilitaMin > l.TempoStabilitaMax || l.TempoStabilitaMin < 0 || l.TempoStabilitaMax > 255) std::abort();
  for (uint8_t b : {0, 1, 127, 128, 255}) {
    const int32_t t = MM::PassoTarget(b, (b & 1) ? 1 : -1, l.TargetMin, l.TargetMax);
    const int32_t s = MM::PassoTempoStabilita(b, (b & 1) ? 1 : -1, l.TempoStabilitaMin, l.TempoStabilitaMax);
    if (t < 0 || t > 255 || s < 0 || s > 255) std::abort();
  }
  for (const auto* lista : {&l.MaxValCorr, &l.MiDiff, &l.ClosedLoopDelay, &l.OreAdat, &l.TempAdat}) {
    if (!*lista) continue;
    std::vector<std::optional<double>> numeri;
    for (const auto& voce : ModGlobFunct::Dividi(**lista, '|')) {
      numeri.push_back(MM::NumeroVoce(voce));
      for (double fattore : {1.0, 1000.0}) {
        const auto v = MM::ValoreDaScrivere(voce, fattore, 0, 255);
        if (v && (*v < 0 || *v > 255)) std::abort();
      }
    }
    for (int32_t valore : {0, 1, 500, 65535, -1}) {
      const int32_t i = MM::IndiceVoce(numeri, 1000, 65535, valore & 1, valore);
      if (i < -1 || i >= static_cast<int32_t>(numeri.size())) std::abort();
    }
  }
  // Every line as a typed jump limit.
  for (const auto& r : righe) {
    const auto v = MM::ValoreDaScrivere(r, 1, 0, 255);
    if (v && (*v < 0 || *v > 255)) std::abort();
  }
  return 0;
}
