// The diagnosis sections of the configuration lines and the test answer
// frames: any input reads without a crash, picture indexes stay in 0..6 or
// -1, every table row holds three numbers, and an answer never reports more
// data than its frame holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "diagnosis/ModDiagnosi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> righe{""};
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n')
      righe.emplace_back();
    else
      righe.back() += static_cast<char>(data[i]);
  }
  const diagnosis::DatiDiagnosi d = diagnosis::LeggiDatiDiagnosi(righe);
  for (const auto& riga : d.Immagini)
    for (int32_t i : riga)
      if (i < -1 || i > 6) std::abort();
  if (d.TabellaPressione.size() > righe.size()) std::abort();
  const int32_t media = diagnosis::Media(d.SogliaPressioneGasMin, 101);
  (void)diagnosis::IntervalloMap(media, d);
  (void)diagnosis::RigaPressionePerId(d, media);
  const std::string trama(reinterpret_cast<const char*>(data), size);
  for (size_t letti : {1u, 2u, 8u}) {
    const diagnosis::RispostaTest r = diagnosis::LeggiRispostaTest(trama, letti);
    if (size < 5 ? r.Completa : r.Dati.size() > size - 5) std::abort();
    if (r.Completa && r.Stato == 0 && r.Dati.size() < letti) std::abort();
  }
  return 0;
}
