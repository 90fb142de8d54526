/*
 * Turns a line vector into the nine points of the line editor and keeps both within limits. Vector
 * entry 165 holds alfa and entries 166 to 174 hold the breakpoints; the ratio of a breakpoint is
 * the entry whose index is the breakpoint itself. The vector is corrected first and the points are
 * then read from it, while ControllaScavalcamentoPunti works on the points alone.
 */
#include "maps/PuntiRetta.h"

#include <algorithm>
#include <cmath>

#include "ecu/ModBlck.h"

namespace maps {

namespace {

int32_t voceVettore(const std::vector<int32_t>& v, int64_t i) {
  return i >= 0 && static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : 0;
}

// The point's gas time with ratio r, the 1 ms margin and the offset, in
// single precision as the plot computes it.
float tempoGasPunto(int32_t punto, int32_t rapporto, int32_t offset) {
  return static_cast<float>(punto) * 0.128f * static_cast<float>(rapporto) / 128.0f + 1.0f +
         static_cast<float>(offset) / 1000.0f;
}

}  // namespace

void DisponiMatriceModDefault(DatiRetta& punti) {
  punti.AlfaRetta = 128;
  const int32_t p[9] = {0, 19, 38, 57, 76, 95, 114, 133, 156};
  for (size_t k = 0; k < 9; ++k) {
    punti.Punto[k] = p[k];
    punti.Rapporto[k] = 128;
  }
}

void CalcolaPuntiDaTabellaCorrezioni(std::vector<int32_t>& v, DatiRetta& punti) {
  // An image without block 15 counts as offset 0.
  const int32_t offset = ModBlck::BlocchiEcu.size() > 15 ? ModBlck::ValoreOZero(ModBlck::BlocchiEcu[15], 73) : 0;
  CalcolaPuntiDaTabellaCorrezioni(v, punti, offset);
}

void CalcolaPuntiDaTabellaCorrezioni(std::vector<int32_t>& v, DatiRetta& punti, int32_t offset) {
  // A short vector is extended with zeros first, because the fixed indexes up to 174 are used
  // below without a further check.
  if (v.size() < ModRetta::kVociRetta) v.resize(ModRetta::kVociRetta, 0);
  v[166] = 0;
  v[174] = 156;
  for (size_t k = 167; k <= 173; ++k) v[k] = std::max(v[k], v[166]);
  for (size_t k = 167; k <= 172; ++k) v[k] = std::min(v[k], v[173]);
  for (size_t k = 167; k <= 172; ++k)
    if (v[k] > v[k + 1]) v[k] = v[k + 1];
  punti.OffsetRetta = std::clamp(offset, 0, 5120);
  v[165] = std::clamp(v[165], 5, 250);
  punti.AlfaRetta = v[165];
  for (size_t k = 0; k <= 8; ++k) {
    punti.Punto[k] = v[166 + k];
    // A breakpoint outside the vector (only V(173) can still be one) leaves
    // the point's ratio as it was.
    if (punti.Punto[k] >= 0 && static_cast<size_t>(punti.Punto[k]) < ModRetta::kVociRetta)
      punti.Rapporto[k] = voceVettore(v, punti.Punto[k]);
  }
}

void ControllaScavalcamentoPunti(DatiRetta& punti) {
  auto& p = punti.Punto;
  auto& r = punti.Rapporto;
  // The number of passes is capped, so corrections that keep displacing each other still come to
  // an end.
  for (int passata = 0; passata < 101; ++passata) {
    bool fatto = true;
    for (size_t i = 1; i <= 7; ++i) {
      if (p[i] < p[i - 1] + 2) {
        p[i] = p[i - 1] + 2;
      } else if (p[i] > p[i + 1] - 2) {
        p[i] = p[i + 1] - 2;
        fatto = false;
      }
    }
    for (size_t j = 0; j <= 8; ++j) {
      const int32_t limitato = std::clamp(r[j], 5, 250);
      if (limitato != r[j]) {
        r[j] = limitato;
        fatto = false;
      }
    }
    for (size_t j = 0; j <= 8; ++j) {
      if (tempoGasPunto(p[j], r[j], punti.OffsetRetta) <= 31.0f) continue;
      // Lowers the ratio one unit at a time to the first that fits: point 156 with offset 0 and
      // ratio 200 ends at 192, since 192 gives 30.95 ms and 193 gives 31.11 ms.
      for (int32_t prova = r[j]; prova >= 5; --prova)
        if (tempoGasPunto(p[j], prova, punti.OffsetRetta) <= 31.0f) {
          r[j] = prova;
          break;
        }
    }
    if (fatto) return;
  }
}

}  // namespace maps
