// The calibration parameter reader on any lines, for either fuel: a file is
// taken whole or refused naming a key it has, and what it takes is sound
// (counts never negative).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "autotuning/ModTaratura.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool metano = (data[0] & 1) != 0;
  std::vector<std::string> righe{""};
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == '\n')
      righe.emplace_back();
    else
      righe.back() += static_cast<char>(data[i]);
  }
  using namespace ModTaratura;
  NumCampioniMinimo = 0;
  RpmMinimi = 1;
  const EsitoParametri e = LeggiParametriDaRighe(righe, metano);
  if (e.ok) {
    if (NumCampioniMinimo < 0 || CicliInTolleranzaMinimo < 0 || MaxCicliNonInTolleranzaInj < 0) std::abort();
  } else {
    if (e.riga < 1 || static_cast<size_t>(e.riga) > righe.size()) std::abort();
    if (righe[static_cast<size_t>(e.riga) - 1].rfind(e.chiave, 0) != 0) std::abort();
    if (NumCampioniMinimo != 0 || RpmMinimi != 1) std::abort();
  }
  return 0;
}
