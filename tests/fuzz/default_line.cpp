// A default line file of any content through the reset: read as far as it
// is sound, refused when it holds no line (a map in its place, sections cut
// short), and when taken, its points kept in order and within limits, the
// vector rebuilt from them and packed without crossing the 176 words.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ecu/ModBlckProcedure.h"
#include "maps/ModRetta.h"
#include "maps/PuntiRetta.h"
#include "maps/line/GraficoRetta.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string file = "/tmp/kvr-fuzz-default-line-" + std::to_string(::getpid()) + ".xvx";
  {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ModBlck::MappaGas mappa{};
  std::vector<int32_t> vettore;
  ModMain::LeggiMappeDaFile(file, mappa, vettore);
  if (!maps::linea::RettaPlausibile(vettore)) return 0;
  maps::DatiRetta punti;
  maps::CalcolaPuntiDaTabellaCorrezioni(vettore, punti, static_cast<int32_t>(size % 6000));
  if (punti.Punto[0] != 0 || punti.Punto[8] != 156 || punti.AlfaRetta < 5 || punti.AlfaRetta > 250) std::abort();
  maps::ControllaScavalcamentoPunti(punti);
  for (size_t k = 0; k <= 8; ++k)
    if (punti.Rapporto[k] < 5 || punti.Rapporto[k] > 250) std::abort();
  maps::ModRetta::CalcolaVettoreRetta(vettore, punti);
  if (vettore.size() != 176) std::abort();
  maps::ModRetta::ScriviRettaInMatrice(mappa, vettore);
  const std::string scritto = ModBlck::MappaInTesto(mappa);
  for (size_t p = 352; p < 552; ++p)
    if (scritto[p] != '\0') std::abort();
  const maps::linea::Letture l = maps::linea::CalcolaLetture(punti, 1500, 2000, ",");
  if (l.Alfa.empty()) std::abort();
  return 0;
}
