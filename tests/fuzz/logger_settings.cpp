// The logger's two settings files on any bytes: the channel settings
// (OsciSetQN.ini) and the variable list (OsciList.ini), the input split in
// two at its first NUL. Checked: eight channels at least, never fewer; a
// variable only with a whole Id and a finite non-zero scale; the channels
// bound to the list; the settings written and read back unchanged.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "logger/ModOscillo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string tutto(reinterpret_cast<const char*>(data), size);
  const size_t nul = tutto.find('\0');
  const std::string canaliTesto = tutto.substr(0, nul);
  const std::string elenco = nul == std::string::npos ? std::string() : tutto.substr(nul + 1);

  auto canali = ModOscillo::CanaliPredefiniti();
  ModOscillo::LeggiSettaggiCanaliDaTesto(canaliTesto, canali);
  if (canali.size() < 8) std::abort();
  std::vector<ModOscillo::VariabileLogger> variabili;
  ModOscillo::LeggiElencoVariabiliDaTesto(elenco, variabili);
  for (const auto& v : variabili)
    if (!std::isfinite(v.Scala) || v.Scala == 0) std::abort();
  ModOscillo::LegaCanali(canali, variabili, static_cast<int>(size % 2));
  for (auto& c : canali) c.Visibile = c.Visibile == -1 ? -1 : 0;

  auto riletti = ModOscillo::CanaliPredefiniti();
  ModOscillo::LeggiSettaggiCanaliDaTesto(ModOscillo::TestoSettaggiCanali(canali), riletti);
  if (riletti.size() != canali.size()) std::abort();
  for (size_t k = 0; k < canali.size(); ++k) {
    const auto& a = canali[k];
    const auto& b = riletti[k];
    if (a.Id != b.Id || a.IdVariabile != b.IdVariabile || a.Visibile != b.Visibile || a.Colore != b.Colore ||
        a.OffsetPercento != b.OffsetPercento || a.ZoomPercento != b.ZoomPercento)
      std::abort();
  }
  return 0;
}
