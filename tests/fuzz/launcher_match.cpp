// The answer matching on any bytes: the input is split at its first NUL NUL
// into an answer and CR LF separated identifications; never a crash, and an
// identification always matches itself when its fields 1 and 2 are filled.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/FileCodificati.h"
#include "launcher/ImpostazioniLinea.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t cut = bytes.find(std::string(2, '\0'));
  const std::string risposta = bytes.substr(0, cut);
  launcher::ImpostazioniLinea imp;
  if (cut != std::string::npos) imp.Firmware = ModBlck::DividiCrLf(bytes.substr(cut + 2));
  imp.VersioneEcuFault = imp.Firmware;
  imp.VersioneEcuFaultPresente = size % 2 == 0;
  launcher::RispostaCorrisponde(risposta, imp);
  const auto campi = launcher::CampiIdentificazione(risposta);
  imp.VersioneEcuFaultPresente = false;
  imp.Firmware = {risposta};
  const bool piene = !campi[1].empty() && !campi[2].empty();
  if (launcher::RispostaCorrisponde(risposta, imp) != piene) std::abort();
  return 0;
}
