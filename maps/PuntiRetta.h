#pragma once
// The line editor's point routines that the map-to-line switch needs: the
// default point layout, the points rebuilt from the line vector with its
// clamps, and the points put back in order and within limits.
#include <cstdint>
#include <vector>

#include "maps/ModRetta.h"

namespace maps {

// Alfa 128, breakpoints 0, 19, ..., 133, 156, every ratio 128; the offset
// is left as it is.
void DisponiMatriceModDefault(DatiRetta& punti);

// The points from the vector: breakpoints 0 and 156 fixed, the others held
// between them and (one pass) in order, alfa within 5..250, the offset
// (block 15 value 73) within 0..5120. The vector's control entries are
// corrected in place.
void CalcolaPuntiDaTabellaCorrezioni(std::vector<int32_t>& vettore, DatiRetta& punti, int32_t offset);
void CalcolaPuntiDaTabellaCorrezioni(std::vector<int32_t>& vettore, DatiRetta& punti);

// Points at least two steps apart, ratios within 5..250, and no point's gas
// time (with the 1 ms margin and the offset) above the plot's 31 ms.
void ControllaScavalcamentoPunti(DatiRetta& punti);

}  // namespace maps
