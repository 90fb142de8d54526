#pragma once
// Sets value `indice` of block `blocco` in the image, growing the block when
// its definition holds fewer values: the page tests put their cases straight
// into the image the pages read.
#include <cstdint>

#include "ecu/ModBlck.h"

namespace kvrtest {

inline void ValoreImmagine(int blocco, int indice, int32_t v) {
  auto& b = ModBlck::BlocchiEcu[static_cast<size_t>(blocco)];
  if (b.Valori.size() <= static_cast<size_t>(indice)) b.Valori.resize(static_cast<size_t>(indice) + 1);
  b.Valori[static_cast<size_t>(indice)] = v;
}

}  // namespace kvrtest
