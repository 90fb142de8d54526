// The predefined injection-time key sets from any configuration lines: a set
// is taken only whole (at least twelve positions, each 0..44) or not at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "maps/AssiMappa.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> righe{""};
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n')
      righe.emplace_back();
    else
      righe.back() += static_cast<char>(data[i]);
  }
  for (const char* sezione : {"[TInjStandard]", "[TInjRestricted]"}) {
    std::vector<int32_t> indici;
    const bool preso = maps::PredisponiAssiDef(righe, sezione, indici);
    if (preso != !indici.empty() || (preso && indici.size() < 12)) std::abort();
    for (int32_t i : indici)
      if (i < 0 || i > 44) std::abort();
  }
  return 0;
}
