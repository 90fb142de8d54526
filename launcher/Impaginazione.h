#pragma once
// The launcher window's layout as numbers: every control's place in twips
// computed from the suite record, the entries and the window's outer size,
// so the rules can be checked without a window. The key-animation and
// progress-bar ticks live here too.
#include <cstdint>
#include <vector>

#include "launcher/ModSuite.h"

namespace launcher {

inline constexpr int kTwipsPerPixel = 15;

struct Rettangolo {
  int32_t x = 0, y = 0, w = 0, h = 0;
  bool visibile = false;
  bool operator==(const Rettangolo&) const = default;
};

// Sizes the layout measures: the window's outer size, the caption bar and
// the natural sizes of the background and logo pictures (0 when none), all
// in twips.
struct MisureFinestra {
  int32_t FW = 0, FH = 0;
  int32_t Cap = 0;
  int32_t PW_Back = 0, PH_Back = 0;
  int32_t LW = 0, LH = 0;
};

struct PostoComando {
  Rettangolo tile, picture, key;
};

struct Impaginazione {
  Rettangolo back, logo, contorno, logger, progBar, stop;
  int32_t loggerFontSize = 0;
  bool progBarSegmentata = false;
  std::vector<PostoComando> comandi;
  // The tile area left after the border, logo, log line, bar and inset.
  Rettangolo area;
};

// Steps 6 to 13 of the layout (pictures, outline, tile area, log line,
// progress bar, inset, tiles). A logo or background is placed only when its
// file field is not "{NULL}" and its measured size is not zero.
Impaginazione CalcolaImpaginazione(const DatiSuite& suite, const std::vector<ComandoSuite>& comandi,
                                   const MisureFinestra& m);

// The caption: NAME " - " VER " [V1.2.3]".
std::string TitoloFinestra(const DatiSuite& suite);

// One key-animation tick: the next frame of `k` frames. While animating the
// frames cycle from -1 to 0, 1, ..., k - 1, 0; settling, the frame climbs
// to the settle frame (bounded to the last frame) and stays there.
int32_t PassoChiave(int32_t fotogramma, int32_t k, bool animazione, int32_t fotogrammaFermo);

// One progress-bar tick on a 0..massimo bar: full once an interface is
// found, else one step up and back to 0 on the tick after the maximum.
int32_t PassoBarra(int32_t posizione, int32_t massimo, bool trovata);

}  // namespace launcher
