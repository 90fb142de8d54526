// The log decoder on any bytes, as a saved log or Logger.tmp may hold them
// (truncated lines, bad hex or check bytes, odd times, garbage). The first
// eight bytes choose the channels' variables, beyond the block's values
// too. Checked: both arrays as long, whole samples or the one zero element,
// and every sample's channel values those of a block-1 answer the decoder
// accepted (0 for a variable the block does not hold).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "LoggerFuzzBlocks.h"
#include "logger/ModOscillo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  loggerfuzz::CaricaBlocchi();
  if (size < 8) return 0;
  auto canali = ModOscillo::CanaliPredefiniti();
  for (size_t k = 0; k < 8; ++k) canali[k].IdVariabile = static_cast<int8_t>(data[k]);
  const std::string testo(reinterpret_cast<const char*>(data + 8), size - 8);
  ModOscillo::Campioni s;
  ModOscillo::CampioniObd o;
  ModOscillo::DecodificaTestoLogger(s, o, testo, canali, ModBlck::BlocchiEcu[1], ModBlck::BlocchiEcu[12]);
  if (s.size() != o.size()) std::abort();
  if (s.size() == 1) {
    if (s[0] != 0 || o[0] != 0) std::abort();
    return 0;
  }
  if (s.empty() || s.size() % 9 != 0) std::abort();
  for (size_t e = 0; e < s.size(); e += 9) {
    if (s[e] != o[e]) std::abort();
    for (size_t k = 0; k < 8; ++k)
      if (canali[k].IdVariabile < 0 && s[e + 1 + k] != 0) std::abort();
    if (o[e + 8] != 0) std::abort();
  }
  // The export of what was decoded has one line per sample and the header.
  const std::string t = ModOscillo::TestoEsportazione(s, o, canali);
  size_t righe = 0;
  for (size_t i = 0; (i = t.find("\r\n", i)) != std::string::npos; i += 2) ++righe;
  if (righe != s.size() / 9 + 1) std::abort();
  return 0;
}
