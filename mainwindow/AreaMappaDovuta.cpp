#include "mainwindow/AreaMappaDovuta.h"

#include <string>

#include "core/ModMain.h"

namespace mainwindow {

namespace {

// Each piece of what the ECU holds is either the piece owed or the piece the
// unfinished switch sent (a switch cut half-way leaves some of each).
bool soloPezziNoti(const ModBlck::MappaGas& letta, const AreaDovuta& d) {
  const std::string ecu = ModBlck::MappaInTesto(letta);
  const std::string area = ModBlck::MappaInTesto(d.area);
  const std::string lasciata = ModBlck::MappaInTesto(d.lasciata);
  for (const auto& p : ModBlck::kPezziMappa) {
    const auto da = static_cast<size_t>(p[0]), n = static_cast<size_t>(p[1]);
    const std::string pezzo = ecu.substr(da, n);
    if (pezzo != area.substr(da, n) && pezzo != lasciata.substr(da, n)) return false;
  }
  return true;
}

}  // namespace

bool RestituisciArea(const ModBlck::MappaGas& area, const ModBlck::MappaGas& lasciata,
                     ModBlck::Configurazione16& configurazione) {
  ModBlck::MappaGas copia = area;
  if (ModBlck::ScriviMappa(copia, configurazione, true)) {
    AreaMappaDovuta.attiva = false;
    return true;
  }
  AreaMappaDovuta = {true, area, lasciata, configurazione};
  if (ModMain::RichiestaOffline == 0 && ModMain::RichiestaUscita == 0) ModMain::RichiestaConnessione = 1;
  return false;
}

bool RestituisciAreaDovuta(ModBlck::MappaGas& letta, ModBlck::Configurazione16& configurazione) {
  AreaDovuta& d = AreaMappaDovuta;
  if (!d.attiva) return true;
  if (configurazione != d.configurazione || !soloPezziNoti(letta, d)) {
    d.attiva = false;
    return true;
  }
  // The read just confirmed every piece and the mode bytes: only the pieces
  // that differ go out, the mode bytes stay as the ECU has them.
  ModBlck::MappaGas area = d.area;
  if (!ModBlck::ScriviMappa(area, configurazione, false)) return false;
  letta = area;
  d.attiva = false;
  return true;
}

}  // namespace mainwindow
