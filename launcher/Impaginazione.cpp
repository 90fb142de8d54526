/*
 * Turns the suite record, the entries and the measured sizes into rectangles in twips.
 * CalcolaImpaginazione keeps one free area in X, Y, W and H; the logo, log line, progress bar and
 * inset cut their share from it in that order, and the tiles divide what is left. Reordering those
 * blocks moves the controls. PassoChiave and PassoBarra keep no state: the caller holds the frame
 * or position and passes it back on the next tick.
 */
#include "launcher/Impaginazione.h"

#include <algorithm>
#include <cmath>

namespace launcher {

namespace {

// Whole-number halving of the layout: drops the remainder.
int32_t Meta(int32_t v) { return v / 2; }

// Marks the place visible. A Rettangolo that is never assigned keeps visibile false, which is how
// the layout says a control is not shown.
Rettangolo Rect(int32_t x, int32_t y, int32_t w, int32_t h) { return {x, y, w, h, true}; }

}  // namespace

std::string TitoloFinestra(const DatiSuite& suite) { return suite.NAME + " - " + suite.VER + " [V1.2.3]"; }

Impaginazione CalcolaImpaginazione(const DatiSuite& s, const std::vector<ComandoSuite>& comandi,
                                   const MisureFinestra& m) {
  Impaginazione r;
  const int32_t B = s.BORDER, FW = m.FW, FH = m.FH, Cap = m.Cap;

  // The background takes nothing from the tile area. FH is the outer height while y counts from
  // below the caption, so the bottom places subtract Cap.
  if (s.PIC_BACK_FILE != kNessunFile && m.PW_Back > 0 && m.PH_Back > 0) {
    const int32_t PW = m.PW_Back, PH = m.PH_Back;
    switch (s.PIC_BACK_POS) {
      case 0: r.back = Rect(0, 0, PW, PH); break;
      case 1: r.back = Rect(FW - PW, 0, PW, PH); break;
      case 2: r.back = Rect(0, FH - Cap - PH, PW, PH); break;
      default: r.back = Rect(FW - PW, FH - Cap - PH, PW, PH); break;
    }
  }
  const bool logo = s.PIC_LOGO_FILE != kNessunFile && m.LW > 0 && m.LH > 0;
  const int32_t LW = logo ? m.LW : 0, LH = logo ? m.LH : 0;
  if (logo) {
    // 0 is bottom, 1 top, 2 right, anything else left. Both sizes are halved before subtracting,
    // which can differ by one from halving the difference: 100 and 51 give 50 - 25 = 25, not 24.
    switch (s.PIC_POS) {
      case 0: r.logo = Rect(Meta(FW) - Meta(LW), FH - Cap - B - LH, LW, LH); break;
      case 1: r.logo = Rect(Meta(FW) - Meta(LW), B, LW, LH); break;
      case 2: r.logo = Rect(FW - B - LW, Meta(FH) - Meta(LH), LW, LH); break;
      default: r.logo = Rect(B, Meta(FH) - Meta(LH), LW, LH); break;
    }
    if (s.LOGO_CONT) r.contorno = r.logo;
  }

  int32_t X = B, Y = B, W = FW - 2 * B, H = FH - Cap - 2 * B;
  // Beside the logo's own size goes one more border as the gap to the tiles, hence 3 * B along
  // that axis.
  if (logo) {
    switch (s.PIC_POS) {
      case 0: H = FH - Cap - 3 * B - LH; break;
      case 1: Y = LH + 2 * B; H = FH - Cap - 3 * B - LH; break;
      case 2: W = FW - 3 * B - LW; break;
      default: X = LW + 2 * B; W = FW - 3 * B - LW; break;
    }
  }

  // With B = 120 the line starts 90 above the area's old bottom and runs 30 into the border, while
  // the area gives up 120, which leaves a gap of 30. The font would be 120 / 15 - 5 = 3, so it is
  // raised to 6.
  if (s.LOG_VIS) {
    const auto tre = static_cast<int32_t>(std::nearbyint(0.75 * B));
    r.logger = Rect(X, (Y + H) - tre, W, B);
    H -= B;
    r.loggerFontSize = std::max(6, B / kTwipsPerPixel - 5);
  }

  // 1 to 4 mean bottom, top, left and right; 5 to 8 repeat those sides with a segmented bar, so 7
  // gives 6 % 4 + 1 = 3, left. The stop button is a P by P square at the bar's end.
  if (s.PROG_BAR != 0) {
    const int32_t P = s.PROG_HEIGHT;
    r.progBarSegmentata = s.PROG_BAR >= 5;
    // Values past 8 have no place of their own: they sit at the bottom like 5.
    const int lato = s.PROG_BAR > 8 ? 1 : ((s.PROG_BAR - 1) % 4) + 1;
    switch (lato) {
      case 1:
        r.progBar = Rect(X, Y + H - P, W - P - B, P);
        r.stop = Rect(X + W - P, Y + H - P, P, P);
        H -= P + B;
        break;
      case 2:
        r.progBar = Rect(X, Y, W - P - B, P);
        r.stop = Rect(X + W - P, Y, P, P);
        Y += P + B;
        H -= P + B;
        break;
      case 3:
        r.progBar = Rect(X, Y, P, H - P - B);
        r.stop = Rect(X, Y + H - P, P, P);
        X += P + B;
        W -= P + B;
        break;
      default:
        r.progBar = Rect(X + W - P, Y, P, H - P - B);
        r.stop = Rect(X + W - P, Y + H - P, P, P);
        W -= P + B;
        break;
    }
  }

  const int32_t M = s.BOR_MUL;
  X += M * B;
  Y += M * B;
  W -= 2 * M * B;
  H -= 2 * M * B;
  r.area = Rect(X, Y, W, H);

  const auto N = static_cast<int32_t>(comandi.size());
  const int32_t KS = s.KEY_FRAMES_SIZE;
  // With no entries the loop body does not run, so the divisions by N never meet zero.
  for (int32_t i = 0; i < N; ++i) {
    const ComandoSuite& c = comandi[static_cast<size_t>(i)];
    const bool figura = c.Immagine != kNessunFile;
    PostoComando p;
    if (s.CMD_POS == 0) {
      // H = 1010, N = 3 and B = 50 give rows of 910 / 3 = 303; the remainder of 1 stays unused at
      // the bottom.
      const int32_t TH = (H - (N - 1) * B) / N, TW = W, T = Y + i * (TH + B);
      if (!figura) {
        // A key box without a picture sits at the row's right end.
        if (c.Chiave) {
          p.tile = Rect(X, T, TW - KS - B, TH);
          p.key = Rect(X + TW - KS, T, KS, TH);
        } else {
          p.tile = Rect(X, T, TW, TH);
        }
      } else {
        // The picture is a square as high as the row. Here the key box stands one border in from
        // the right edge, which is why the tile loses 3 * B.
        p.picture = Rect(X, T, TH, TH);
        if (c.Chiave) {
          p.tile = Rect(X + TH + B, T, TW - TH - 3 * B - KS, TH);
          p.key = Rect(X + TW - KS - B, T, KS, TH);
        } else {
          p.tile = Rect(X + TH + B, T, TW - TH - B, TH);
        }
      }
    } else {
      const int32_t TW = (W - (N - 1) * B) / N, TH = H, C = X + i * (TW + B);
      if (!figura) {
        p.tile = Rect(C, Y, TW, TH);
      } else {
        // The picture is a square as wide as the column, below a tile shortened by that square and
        // one border.
        p.tile = Rect(C, Y, TW, TH - B - TW);
        p.picture = Rect(C, Y + TH - TW, TW, TW);
      }
      // In a row of columns the key box takes the tile's top right corner.
      if (c.Chiave) p.key = Rect(C + TW - std::min(KS, TW), Y, std::min(KS, TW), std::min(KS, TH));
    }
    r.comandi.push_back(p);
  }
  return r;
}

// Without frames the value comes back unchanged. With k = 4, animating turns 3 into 0. Settling
// does not step backwards: with 10 frames and settle frame 5, frame 7 stays at 7.
int32_t PassoChiave(int32_t fotogramma, int32_t k, bool animazione, int32_t fotogrammaFermo) {
  if (k <= 0) return fotogramma;
  if (animazione) {
    ++fotogramma;
    return fotogramma > k - 1 || fotogramma < 0 ? 0 : fotogramma;
  }
  // A settle frame past the last frame rests on the last one.
  const int32_t fermo = std::min(fotogrammaFermo, k - 1);
  if (fotogramma < fermo) return fotogramma + 1;
  return fotogramma;
}

int32_t PassoBarra(int32_t posizione, int32_t massimo, bool trovata) {
  if (trovata) return massimo;
  if (posizione < massimo) return posizione + 1;
  return 0;
}

}  // namespace launcher
