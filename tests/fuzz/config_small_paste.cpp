// Clipboard text pasted into the carburation page's 12 x 12 grid from any
// bytes, at any current cell, then a step on any selection and the
// write-back into the whole map in both modes: never a crash, the grid keeps
// whole numbers 0..255 after the paste, and the write-back of whole numbers
// always succeeds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "maps/ModificaMappa.h"
#include "pages/config/CalcoliCarburazione.h"

namespace {

// The page's grid: writes past its 13 x 13 cells are dropped.
class CelleSmallFuzz : public maps::CelleInMemoria {
 public:
  void Imposta(int r, int c, const QString& t) override {
    if (r >= 0 && r < config::kLatoSmall && c >= 0 && c < config::kLatoSmall) maps::CelleInMemoria::Imposta(r, c, t);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const int riga = data[0] % 14, colonna = data[1] % 14;
  const maps::Rettangolo sel{data[2] % 13, data[3] % 13, data[4] % 13, data[5] % 13};
  float passo = 0;
  std::memcpy(&passo, data + 6, 2);
  const QString testo = QString::fromLatin1(reinterpret_cast<const char*>(data + 8), static_cast<qsizetype>(size - 8));
  ModBlck::MappaGas m{};
  for (auto& r : m) r.fill(128);
  CelleSmallFuzz celle;
  config::CaricaMatriceInGrigliaSmall(celle, m, 1, QStringLiteral(","));
  maps::IncollaTesto(celle, riga, colonna, testo, QStringLiteral(","));
  for (int r = 1; r < config::kLatoSmall; ++r)
    for (int c = 1; c < config::kLatoSmall; ++c) {
      bool ok = false;
      const int v = celle.Testo(r, c).toInt(&ok);
      if (!ok || v < 0 || v > 255) std::abort();
    }
  for (bool piatta : {false, true})
    if (!config::CaricaGrigliaInMatriceSmall(celle, m, 1, piatta, QStringLiteral(","))) std::abort();
  maps::ModificaValoriGrigliaLibera(celle, sel, data[7] % 5, passo, 1, QStringLiteral(","));
  config::CaricaGrigliaInMatriceSmall(celle, m, 1, data[7] & 1, QStringLiteral(","));
  config::MatriceIntera intera{};
  for (size_t r = 0; r < 23; ++r)
    for (size_t c = 0; c < 24; ++c) intera[r][c] = m[r][c];
  config::SpianaInterpolazionedellaMappa(intera);
  for (const auto& r : intera)
    for (int32_t v : r)
      if (v < 0 || v > 255) std::abort();
  return 0;
}
