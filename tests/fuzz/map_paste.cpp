// Clipboard text pasted into the map grid from any bytes, at any current
// cell: never a crash, and the map copied from the cells afterwards holds
// only bytes (every cell a whole number 0..255 or untouched).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "maps/ModificaMappa.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int riga = data[0] % 26 - 1, colonna = data[1] % 27 - 1;
  const QString testo = QString::fromLatin1(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
  maps::CelleInMemoria celle;
  for (int r = 1; r <= 23; ++r)
    for (int c = 1; c <= 24; ++c) celle.Imposta(r, c, QStringLiteral("128"));
  for (const char* sep : {",", "."}) {
    maps::IncollaTesto(celle, riga, colonna, testo, QString::fromLatin1(sep));
    for (int r = 1; r <= 23; ++r)
      for (int c = 1; c <= 24; ++c) {
        bool ok = false;
        const int v = celle.Testo(r, c).toInt(&ok);
        if (!ok || v < 0 || v > 255) std::abort();
      }
  }
  ModBlck::MappaGas m{};
  maps::CaricaGrigliaInMatrice(celle, m, 1, QStringLiteral(","));
  return 0;
}
