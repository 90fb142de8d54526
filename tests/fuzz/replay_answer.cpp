// The replay's application of one answer on any text, and on the hex of any
// bytes behind each known prefix (damaged answers with a known prefix).
// Checked: nothing read past an answer, a table only ever replaced by a
// whole answer frame, the block values sized as their table says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "LoggerFuzzBlocks.h"
#include "core/ModGlobFunct.h"
#include "ecu/ModBlckImmagine.h"
#include "logger/ModReplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  loggerfuzz::CaricaBlocchi();
  static const char* const kPrefissi[] = {"4201630C", "4201150D", "42014F0E", "42017D1B", "42017D1C",
                                          "42017D20", "42017D1F", "42013E44", "42015C44"};
  const std::string grezzo(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> prove = {grezzo};
  if (size > 0) prove.push_back(kPrefissi[data[0] % 9] + ModGlobFunct::StringaInHex(grezzo.substr(1)));
  std::vector<size_t> misure;
  for (const auto& b : ModBlck::BlocchiEcu) misure.push_back(b.Valori.size());
  std::string* tabelle[] = {&ModBlck::TabellaTBenz, &ModBlck::TabellaTGas, &ModBlck::TabellaTRisult,
                            &ModBlck::TabellaTIsto};
  for (const std::string& r : prove) {
    std::vector<std::string> prima;
    for (const std::string* t : tabelle) prima.push_back(*t);
    ModReplay::ApplicaRisposta(r);
    for (size_t i = 0; i < 4; ++i)
      if (*tabelle[i] != prima[i] && !ModBlck::RispostaBenFormata(*tabelle[i])) std::abort();
  }
  for (size_t i = 0; i < misure.size(); ++i)
    if (ModBlck::BlocchiEcu[i].Valori.size() != misure[i]) std::abort();
  return 0;
}
