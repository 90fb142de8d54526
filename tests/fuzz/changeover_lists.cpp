// The changeover page's option lists and rpm-signal sensitivity list from
// arbitrary configuration INI lines: never a crash, an item that is no
// number never becomes a raw step, a step or rounding of 0 never reaches a
// division, and every item has its text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// The readers are pure functions of the lines; their file is compiled in
// here so the target does not link the page library and its widgets.
#include "pages/changeover/LogicaCommutazione.cpp"
#include "RigheFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> righe = fuzzrighe::Righe(data, size);
  const auto liste = changeover::LeggiListeOpzioni(righe);
  if (liste.errori < 0) std::abort();
  for (const auto& [sezione, voci] : liste.voci) {
    if (voci.empty()) std::abort();
    for (const auto& v : voci) (void)changeover::InteroVoce(v);
  }
  for (const char* sep : {".", ","}) {
    const auto s = changeover::LeggiSensibilita(righe, sep);
    if (s.valori.size() != s.testi.size()) std::abort();
    if (!(s.passo != 0.0f) || !(s.arrotondamento != 0.0f)) std::abort();
    for (const auto& t : s.testi)
      if (t.empty()) std::abort();
  }
  return 0;
}
