// The check a map file's "[TRisult]" line passes before operation 38 sends
// it, from arbitrary text: never a crash, and whatever it takes is a whole,
// sound answer frame of the correction table with exactly 120 cells.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ecu/EcuText.h"
#include "ecu/ModBlck.h"
#include "mainwindow/MDIFrm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string riga(reinterpret_cast<const char*>(data), size);
  std::string celle;
  if (!mainwindow::CelleRisultatoDaRiga(riga, celle)) return 0;
  const std::string f = ecutext::hexToBytes(riga);
  if (celle.size() != 120 || f.size() != 127 || static_cast<uint8_t>(f[3]) != 0x20 ||
      ModBlck::CalcolaXor(f.substr(0, 126)) != static_cast<uint8_t>(f[126]) || f.substr(6, 120) != celle)
    std::abort();
  return 0;
}
