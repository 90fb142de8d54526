// The window's layout rules as numbers, and the two timers' ticks.
#include <gtest/gtest.h>

#include "launcher/Impaginazione.h"

using namespace launcher;

namespace {

// Builds n entries that differ from the defaults only in picture and key. The picture path need
// not exist: differing from kNessunFile is enough for the layout to give the tile a picture
// square.
std::vector<ComandoSuite> Comandi(size_t n, bool figura = false, bool chiave = false) {
  std::vector<ComandoSuite> c(n);
  for (auto& e : c) {
    e.Immagine = figura ? "/x/p.bmp" : kNessunFile;
    e.Chiave = chiave;
  }
  return c;
}

// With the default border of 225 this window leaves 9600 - 450 = 9150 by 7200 - 300 - 450 = 6450,
// the figures most expectations below start from. The logo's size stays unset, so tests with a
// logo give LW and LH themselves.
MisureFinestra Finestra() {
  MisureFinestra m;
  m.FW = 9600;
  m.FH = 7200;
  m.Cap = 300;
  return m;
}

TEST(ImpaginazioneLanciatore, DefaultsStackFullWidthTilesAboveTheLogLine) {
  DatiSuite s;  // B 225, LOG_VIS, BOR_MUL 1, CMD_POS 0, no bar
  Impaginazione r = CalcolaImpaginazione(s, Comandi(3), Finestra());
  EXPECT_FALSE(r.logo.visibile);
  EXPECT_FALSE(r.progBar.visibile);
  EXPECT_FALSE(r.stop.visibile);
  // Area before the log line: 225, 225, 9150 x 6450; the line starts 0.75 B
  // above its bottom edge.
  EXPECT_EQ(r.logger, (Rettangolo{225, 225 + 6450 - 169, 9150, 225, true}));
  EXPECT_EQ(r.loggerFontSize, 10);
  // The log line takes 225 from the height, then the inset takes 225 on each side: 9150 - 450 =
  // 8700 wide and 6450 - 225 - 450 = 5775 high.
  EXPECT_EQ(r.area, (Rettangolo{450, 450, 8700, 5775, true}));
  // Three tiles have two gaps: (5775 - 450) / 3 = 1775. They start at 450, 2450 and 4450, and the
  // last ends at 6225, the area's lower edge.
  const int32_t th = (5775 - 2 * 225) / 3;
  ASSERT_EQ(r.comandi.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.comandi[i].tile, (Rettangolo{450, 450 + i * (th + 225), 8700, th, true}));
  EXPECT_EQ(TitoloFinestra(s), "Suite - V.0.0 [V1.2.3]");
}

TEST(ImpaginazioneLanciatore, LogoAboveMovesTheTilesDown) {
  DatiSuite s;
  s.PIC_LOGO_FILE = "/x/logo.bmp";
  s.PIC_POS = 1;
  MisureFinestra m = Finestra();
  m.LW = 3000;
  m.LH = 1500;
  Impaginazione r = CalcolaImpaginazione(s, Comandi(1), m);
  EXPECT_EQ(r.logo, (Rettangolo{4800 - 1500, 225, 3000, 1500, true}));
  EXPECT_EQ(r.contorno, r.logo);
  // Border 225, logo 1500 and another border 225 put the area at 1950; the inset of 225 then moves
  // the tile to 2175.
  EXPECT_EQ(r.comandi[0].tile.y, 2175);
  s.LOGO_CONT = false;
  EXPECT_FALSE(CalcolaImpaginazione(s, Comandi(1), m).contorno.visibile);
}

TEST(ImpaginazioneLanciatore, LogoPlacesByPicPos) {
  DatiSuite s;
  s.PIC_LOGO_FILE = "/x/logo.bmp";
  MisureFinestra m = Finestra();
  m.LW = 1000;
  m.LH = 600;
  struct Caso {
    uint8_t pos;
    Rettangolo logo;
    Rettangolo areaPrimaDelLog;  // before log line and inset
  };
  // The logo and one extra border come off a single side of the area. PIC_POS 0 puts the logo at
  // the foot, 2 at the right and 9 at the left, where the area starts at 225 + 1000 + 225 = 1450.
  // Beside the tiles the logo is centred on the full height, (7200 - 600) / 2 = 3300, without
  // taking the caption off first.
  const std::vector<Caso> casi = {
      {0, {4300, 7200 - 300 - 225 - 600, 1000, 600, true}, {225, 225, 9150, 7200 - 300 - 675 - 600, true}},
      {2, {9600 - 225 - 1000, 3300, 1000, 600, true}, {225, 225, 9600 - 675 - 1000, 7200 - 300 - 450, true}},
      {9, {225, 3300, 1000, 600, true}, {1450, 225, 9600 - 675 - 1000, 7200 - 300 - 450, true}},
  };
  // Without log line and inset, r.area is exactly what the logo leaves, so it can be compared
  // directly.
  s.LOG_VIS = false;
  s.BOR_MUL = 0;
  for (const auto& c : casi) {
    s.PIC_POS = c.pos;
    Impaginazione r = CalcolaImpaginazione(s, Comandi(1), m);
    EXPECT_EQ(r.logo, c.logo) << int(c.pos);
    EXPECT_EQ(r.area, c.areaPrimaDelLog) << int(c.pos);
  }
}

TEST(ImpaginazioneLanciatore, ProgressBarSidesAndStyles) {
  DatiSuite s;
  s.LOG_VIS = false;
  s.BOR_MUL = 0;
  // These are the defaults of PROG_HEIGHT and BORDER, which the test leaves unset. A change of
  // either default has to be made here too.
  const int32_t P = 750, B = 225;
  struct Caso {
    uint8_t valore;
    Rettangolo bar, stop, area;
    bool segmentata;
  };
  const int32_t X = 225, Y = 225, W = 9150, H = 6450;
  // The stop button is a square of side P at the end of the bar, one border away, so a bar along
  // the width is 9150 - 750 - 225 = 8175 long. The area gives up P + B = 975 on the bar's side:
  // bottom for 1, top for 6, left for 7, right for 4. Of these values 6 and 7 give a segmented
  // bar.
  const std::vector<Caso> casi = {
      {1, {X, Y + H - P, W - P - B, P, true}, {X + W - P, Y + H - P, P, P, true}, {X, Y, W, H - P - B, true}, false},
      {6, {X, Y, W - P - B, P, true}, {X + W - P, Y, P, P, true}, {X, Y + P + B, W, H - P - B, true}, true},
      {7, {X, Y, P, H - P - B, true}, {X, Y + H - P, P, P, true}, {X + P + B, Y, W - P - B, H, true}, true},
      {4, {X + W - P, Y, P, H - P - B, true}, {X + W - P, Y + H - P, P, P, true}, {X, Y, W - P - B, H, true}, false},
  };
  for (const auto& c : casi) {
    s.PROG_BAR = c.valore;
    Impaginazione r = CalcolaImpaginazione(s, Comandi(1), Finestra());
    EXPECT_EQ(r.progBar, c.bar) << int(c.valore);
    EXPECT_EQ(r.stop, c.stop) << int(c.valore);
    EXPECT_EQ(r.area, c.area) << int(c.valore);
    EXPECT_EQ(r.progBarSegmentata, c.segmentata) << int(c.valore);
  }
}

TEST(ImpaginazioneLanciatore, InsetAndLogLine) {
  DatiSuite s;
  s.BOR_MUL = 0;
  s.LOG_VIS = false;
  Impaginazione r = CalcolaImpaginazione(s, Comandi(1), Finestra());
  EXPECT_EQ(r.comandi[0].tile, (Rettangolo{225, 225, 9150, 6450, true}));
  EXPECT_FALSE(r.logger.visibile);
  s.BOR_MUL = 2;
  // The inset is BOR_MUL times the border on each side: 225 + 2 * 225 = 675, and 9150 - 900 = 8250
  // by 6450 - 900 = 5550.
  EXPECT_EQ(CalcolaImpaginazione(s, Comandi(1), Finestra()).comandi[0].tile, (Rettangolo{675, 675, 8250, 5550, true}));
  s.LOG_VIS = true;
  s.BORDER = 120;  // 8 pixels: 3 points, held at 6
  EXPECT_EQ(CalcolaImpaginazione(s, Comandi(1), Finestra()).loggerFontSize, 6);
}

TEST(ImpaginazioneLanciatore, PicturesAndKeysBesideTheTiles) {
  DatiSuite s;
  s.LOG_VIS = false;
  s.BOR_MUL = 0;
  s.KEY_FRAMES_SIZE = 600;
  const int32_t B = 225, X = 225, Y = 225, W = 9150, H = 6450;
  // A column: picture square at the left, tile, key box at the right end.
  Impaginazione r = CalcolaImpaginazione(s, Comandi(1, true, true), Finestra());
  EXPECT_EQ(r.comandi[0].picture, (Rettangolo{X, Y, H, H, true}));
  // Three borders are taken from the width: after the picture, before the key box and after it.
  // The tile runs from 6900 to 8325 and the key box starts at 8550.
  EXPECT_EQ(r.comandi[0].tile, (Rettangolo{X + H + B, Y, W - H - 3 * B - 600, H, true}));
  EXPECT_EQ(r.comandi[0].key, (Rettangolo{X + W - 600 - B, Y, 600, H, true}));
  // A row: two columns, pictures at their feet.
  s.CMD_POS = 1;
  r = CalcolaImpaginazione(s, Comandi(2, true), Finestra());
  // Whole division matters here: 8925 / 2 gives 4462. The picture is a square of that side, which
  // leaves the tile 6450 - 225 - 4462 = 1763 high.
  const int32_t TW = (W - B) / 2;
  EXPECT_EQ(r.comandi[1].tile, (Rettangolo{X + TW + B, Y, TW, H - B - TW, true}));
  EXPECT_EQ(r.comandi[1].picture, (Rettangolo{X + TW + B, Y + H - TW, TW, TW, true}));
  EXPECT_FALSE(r.comandi[1].key.visibile);
}

TEST(TickLanciatore, KeyAnimationCyclesAndSettles) {
  // Count 1: always frame 0.
  EXPECT_EQ(PassoChiave(-1, 1, true, 0), 0);
  EXPECT_EQ(PassoChiave(0, 1, true, 0), 0);
  // Cycling 0..3.
  int32_t f = -1;
  std::vector<int32_t> visti;
  // Each result is fed back as the next frame. Starting at -1, before the first frame, makes the
  // first tick show frame 0.
  for (int i = 0; i < 6; ++i) visti.push_back(f = PassoChiave(f, 4, true, 2));
  EXPECT_EQ(visti, (std::vector<int32_t>{0, 1, 2, 3, 0, 1}));
  // Found on frame 3: stays; found on frame 0: climbs to 2 and stays.
  EXPECT_EQ(PassoChiave(3, 4, false, 2), 3);
  f = 0;
  visti.clear();
  for (int i = 0; i < 4; ++i) visti.push_back(f = PassoChiave(f, 4, false, 2));
  EXPECT_EQ(visti, (std::vector<int32_t>{1, 2, 2, 2}));
  // A settle frame past the count rests on the last frame.
  EXPECT_EQ(PassoChiave(2, 4, false, 9), 3);
  EXPECT_EQ(PassoChiave(3, 4, false, 9), 3);
}

TEST(TickLanciatore, ProgressSweepsInTwentyOneTicksAndShowsFullOnAFind) {
  int32_t p = 0;
  int giri = 0;
  // The positions 0 to 20 make 21 ticks for one sweep, so the single return to 0 has to fall on
  // the last tick. The two checks after the loop together pin that down.
  for (int i = 0; i < 21; ++i) {
    p = PassoBarra(p, 20, false);
    if (p == 0) ++giri;
  }
  EXPECT_EQ(giri, 1);
  EXPECT_EQ(p, 0);
  EXPECT_EQ(PassoBarra(3, 20, true), 20);
}

}  // namespace
