// The OBD page's readers of the configuration INI from arbitrary text: the
// protocol pairs and the adaptation lists never crash, give whole pairs
// only, and whatever the lists hold the page's choices stay within bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/FileCodificati.h"
#include "obd/LogicaObd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> righe = ModBlck::RigheTesto(bytes);
  const auto protocolli = obd::LeggiProtocolli(righe);
  if (protocolli.empty()) std::abort();
  for (const char* chiave : {"[CmbPeriodAcq]", "[CmbMaxValCorr]", "[CmbMiDiff]", "[CmbSogliaVac]", "[CmbTarget]",
                             "[CmbClosedLoopDelay]", "[CmbOreAdat]", "[CmbTempAdat]", "[CmbSOH_RPM_ADAT]"}) {
    const auto lista = obd::ListaChiave(righe, chiave);
    if (!lista) continue;
    std::vector<double> numeri;
    for (const std::string& voce : *lista) {
      const auto n = obd::NumeroVoce(voce);
      numeri.push_back(n ? *n : -1e300);
    }
    for (double v : {-129.0, 0.0, 125.0, 255.0, 65535.0}) {
      const int i = obd::PrimaVoceAlmeno(numeri, v);
      if (i < -1 || i >= static_cast<int>(numeri.size())) std::abort();
    }
  }
  // The tables of the same bytes: cells always signed bytes.
  const auto celle = obd::CelleTabella(bytes);
  for (int c : celle)
    if (c < -128 || c > 127) std::abort();
  const auto s = obd::Statistiche(bytes);
  if (s.conteggio > 120) std::abort();
  for (int r = 0; r < 15; ++r) {
    const float m = obd::MediaRiga(celle, r, 0, 3);
    const obd::Barra b = obd::GeometriaBarra(m, size % 200, 100, 800);
    if (!(b.width >= 0 && b.width <= 800.001) || std::isnan(b.left)) std::abort();
  }
  return 0;
}
