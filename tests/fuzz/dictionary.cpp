// The dictionary, the current-language file and the font file from arbitrary
// bytes: loading and every query must stay in range and never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ClsLingue.h"
#include "core/CodePage.h"
#include "core/ModLingue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ClsLingue d;
  d.CaricaDaByte(bytes);
  const int32_t lingue = d.UboundLingue();
  const int32_t voci = d.UboundVoci();
  for (int32_t l = -1; l <= lingue + 1 && l < 4; ++l) {
    d.NomeLingua(l);
    d.Sigla(l);
    const int32_t last = d.UboundVociLingua(l);
    for (int32_t v : {-1, 0, 1, last, last + 1, voci, voci + 1}) {
      const std::string text = d.VoceDizionario(l, v);
      codepage::toUnicode(text, l < 0 ? 204 : 238);
    }
    d.TrovaMarcatore("[START_ICONA]", l);
  }
  d.NuovaVoce("", 3);
  d.EliminaVoce(1);
  d.NuovaLingua("#X");
  d.EliminaLingua(0);
  ClsLingue::IdDaByte(bytes);
  ModLingue::CaricaFontDaByte(bytes);
  ModLingue::TestoInterfaccia(bytes);
  return 0;
}
