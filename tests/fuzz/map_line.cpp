// A line of ratios from any map area: unpacked, turned into points, the
// vector computed from them and packed again must never crash, write past
// the vector or leave anything but zeros after the 176 words; the control
// entries must survive packing and unpacking.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ecu/ModBlckProcedure.h"
#include "maps/ModRetta.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string area(reinterpret_cast<const char*>(data), std::min<size_t>(size, 552));
  area.resize(552, '\0');
  ModBlck::MappaGas mappa{};
  ModBlck::TestoInMappa(area, mappa);

  std::vector<int32_t> vettore;
  maps::ModRetta::LeggiRettaDaMatrice(mappa, vettore);
  maps::DatiRetta punti;
  maps::ModRetta::LeggiPuntiRetta(vettore, punti, 0);
  maps::ModRetta::CalcolaVettoreRetta(vettore, punti);
  if (vettore.size() != 176 || punti.AlfaRetta < 5 || punti.AlfaRetta > 250) std::abort();

  maps::ModRetta::ScriviRettaInMatrice(mappa, vettore);
  const std::string scritto = ModBlck::MappaInTesto(mappa);
  for (size_t p = 352; p < 552; ++p)
    if (scritto[p] != '\0') std::abort();
  std::vector<int32_t> riletto;
  maps::ModRetta::LeggiRettaDaMatrice(mappa, riletto);
  for (size_t n = 157; n < 176; ++n)
    if (vettore[n] >= -32768 && vettore[n] <= 32767 && riletto[n] != vettore[n]) std::abort();
  for (size_t n = 0; n <= 156; ++n)
    if (riletto[n] != (vettore[n] & 0xFF)) std::abort();

  // The same bytes as axes: the conversions between line and map.
  std::array<uint8_t, 23> asse{};
  for (size_t i = 0; i < 23; ++i) asse[i] = static_cast<uint8_t>(area[i]);
  maps::ModRetta::ConvertiRettaInMappa(asse, mappa, vettore, static_cast<int32_t>(area[23]) * 40);
  for (const auto& riga : mappa)
    for (uint8_t c : riga)
      if (c == 0) std::abort();
  maps::ModRetta::ConvertiMappaInRetta(asse, mappa, vettore);
  return 0;
}
