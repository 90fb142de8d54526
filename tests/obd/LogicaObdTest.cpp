// What the OBD page computes without widgets, as tables of cases: the
// adaptation mode both ways, the erase type, the lamps, the code slots, the
// suggestions, the bar stacks, the link text and trims, the mini-map's load
// bars and the configuration INI readers.
#include <gtest/gtest.h>

#include "obd/LogicaObd.h"

namespace {

using namespace obd;

// An answer frame of a 15 x 8 table with the given cells (row by row).
std::string tabella(const std::vector<std::pair<int, int>>& celle) {
  // The 120 cells start after a 6-byte header, so the last one sits at index 125 and byte 126
  // stays zero.
  std::string t(127, '\0');
  t[0] = '\x42';
  // Cell k is row k / 8, column k % 8. The mask stores a negative value as its two's complement
  // byte, so -2 becomes 0xFE.
  for (auto [k, v] : celle) t[static_cast<size_t>(6 + k)] = static_cast<char>(v & 0xFF);
  return t;
}

TEST(LogicaObd, ModeShownFromTheImage) {
  struct {
    int32_t v2, v50;
    int indice;
  } casi[] = {{0x00, 0, 0}, {0x04, 0, -1}, {0x0C, 1, 1}, {0x0C, 0, 3}, {0x08, 1, 2}, {0x08, 0, 2}, {0x30, 1, 0}};
  // With 0x0C set, value 50 picks between items 1 and 3. With 0x08 alone it makes no difference,
  // and 0x04 alone matches no item, hence -1.
  for (auto c : casi) EXPECT_EQ(IndiceModoAdattamento(c.v2, c.v50), c.indice) << c.v2 << " " << c.v50;
}

TEST(LogicaObd, ModeWrittenIsTheShownMappingBackwards) {
  // Each written item reads back as itself (item 0 as 0 whatever value 50).
  for (int L = 0; L < 4; ++L) {
    // The 7 must come back in value 51 of block 3 and the 20 in value 49, so swapped arguments
    // would show up below.
    const ModificheModo m = ModificheAdattamento(true, L, 7, 20);
    BloccoEcu b2, b3;
    b2.Valori.assign(3, 0x24);  // both adaptation bits of another state
    // 52 values make index 51, the highest one written, exist.
    b3.Valori.assign(52, 0);
    b3.Valori[50] = 1;
    ModBlck::ApplicaListaAValori(b2, m.blocco2);
    ModBlck::ApplicaListaAValori(b3, m.blocco3);
    EXPECT_EQ(IndiceModoAdattamento(b2.Valori[2], b3.Valori[50]), L);
    // The starting 0x24 has bit 0x20 set and the mode index alone would not reveal a leftover, so
    // its clearing is checked separately.
    EXPECT_EQ(b2.Valori[2] & 0x20, 0);
    EXPECT_EQ(b3.Valori[51], 7);
    EXPECT_EQ(b3.Valori[49], 20);
  }
  // The Stop clears every bit.
  const ModificheModo stop = ModificheAdattamento(false, 1, 7, 20);
  for (const auto& p : stop.blocco2) EXPECT_EQ(p.Valore, 0);
  // The position in the list is part of the check: the third change to block 3 has to be the one
  // that touches bit 0 alone.
  EXPECT_EQ(stop.blocco3[2].Maschera, 1);
  EXPECT_EQ(stop.blocco3[2].Valore, 0);
}

TEST(LogicaObd, EraseTypeFromTheImage) {
  struct {
    bool sel;
    int32_t v25, v84, b20;
    int indice;
    bool abil;
  } casi[] = {
      {true, 0, 0x00, 0x00, 0, false}, {true, 1, 0x00, 0x00, 0, false}, {true, 0, 0x80, 0x00, 0, true},
      {true, 0, 0x80, 0x01, 0, true},  {true, 1, 0x80, 0x01, 2, true},  {true, 0, 0x00, 0x01, 2, true},
      {true, 0, 0x00, 0x08, 1, true},  {true, 1, 0x80, 0x08, 1, true},  {true, 0, 0x80, 0x08, 0, true},
      {true, 0, 0x00, 0x09, -1, true}, {false, 0, 0x00, 0x09, 0, false}, {false, 0, 0x80, 0, 0, true},
      {false, 1, 0x00, 0, 1, true},    {false, 1, 0x80, 0, 1, true},
  };
  for (auto c : casi) {
    // With sel true the index comes from block 20: 0x08 gives 1, 0x01 gives 2, both together -1.
    // Bit 0x80 of v84 with v25 at 0 overrides that and gives 0. With sel false block 20 is ignored
    // and the index follows v25.
    const TipoCancellazione t = StatoCancellazione(c.sel, c.v25, c.v84, c.b20);
    EXPECT_EQ(t.indice, c.indice) << c.v25 << " " << c.v84 << " " << c.b20;
    EXPECT_EQ(t.abilitato, c.abil);
  }
  // These are the bits the table above reads back: type 1 is written as 8 and type 2 as 1, so the
  // numbers must not be taken for the index itself.
  EXPECT_EQ(ValoreTipoCancellazione(0), 0);
  EXPECT_EQ(ValoreTipoCancellazione(1), 8);
  EXPECT_EQ(ValoreTipoCancellazione(2), 1);
}

TEST(LogicaObd, LampColoursAndTexts) {
  ImmagineMil base;
  base.cancErrSel = true;
  base.b2v1 = 3;
  base.b2v2 = 0x04;
  base.b12v0 = 1;
  base.b20v0 = 0x01 | 0x10;
  struct {
    const char* caso;
    int32_t b20, b2v1, i0, i1;
    // Colours are in blue-green-red byte order: 0xFFFF is yellow, 0xFFFF00 cyan and 0xFF red.
    uint32_t colore;
    int voce;
    uint32_t spia;
  } casi[] = {
      {"erase off", 0x10, 3, 0x07, 2, 0xA0A0A0, 35, 0xFFFF00},
      {"petrol", 0x11, 0, 0x01, 0, 0xFF, 34, 0xA0A0A0},
      {"no info", 0x11, 3, 0x00, 0, 0xFF008F, 35, 0xA0A0A0},
      {"no codes", 0x11, 3, 0x01, 0, 0xFF00, 47, 0xA0A0A0},
      {"cyan", 0x11, 3, 0x07, 2, 0xFFFF00, 37, 0xFFFF00},
      {"yellow", 0x11, 3, 0x03, 2, 0xFFFF, 36, 0xFFFF},
  };
  for (auto c : casi) {
    ImmagineMil m = base;
    m.b20v0 = c.b20;
    m.b2v1 = c.b2v1;
    // The first two values are the status and the number of codes, and the codes follow. Status
    // bit 0x04 makes the difference between the cyan case (0x07) and the yellow one (0x03).
    m.blocco21 = {c.i0, c.i1, 0x0300, 0x5234};
    const StatoMil s = CalcolaStatoMil(m);
    EXPECT_EQ(s.colore, c.colore) << c.caso;
    EXPECT_EQ(s.voce, c.voce) << c.caso;
    // The key lamp does not depend on bit 0x01 of block 20: in the "erase off" case it is cyan
    // while the main lamp is grey.
    EXPECT_EQ(ColoreSpiaChiave(m), c.spia) << c.caso;
  }
  ImmagineMil spento = base;
  spento.cancErrSel = false;
  EXPECT_EQ(CalcolaStatoMil(spento).voce, 0);
  EXPECT_EQ(CalcolaStatoMil(spento).colore, kGrigio);
  // At most 14 codes, values above 0 only.
  ImmagineMil molti = base;
  molti.b20v0 = 0x11;
  molti.blocco21 = {0x03, 20};
  for (int i = 2; i < 22; ++i) molti.blocco21.push_back(i == 5 ? 0 : 0x0100 + i);
  const StatoMil s = CalcolaStatoMil(molti);
  EXPECT_TRUE(s.conCodici);
  // The limit of 14 counts positions, not codes found: positions 2 to 15 are read, the zero at 5
  // is dropped, 13 remain and the last is 0x0100 + 15 = 0x010F.
  EXPECT_EQ(s.codici.size(), 13u);
  EXPECT_EQ(s.codici.front(), 0x0102);
  EXPECT_EQ(s.codici.back(), 0x010F);
}

TEST(LogicaObd, CodeSlots) {
  // Codes live in slots 2 to 26, so 27 values are a full block.
  std::vector<int32_t> b20(27, 0);
  b20[2] = 0x0300;
  b20[3] = 0x5234;
  b20[5] = 0x5234;
  struct {
    bool valido;
    int32_t codice;
    int slot, voce;
  } aggiungi[] = {{false, 0, -1, 48}, {true, 0, -1, 48}, {true, 0x0300, -1, 49}, {true, 0xC100, 4, 0}};
  for (auto c : aggiungi) {
    // Slots 2, 3 and 5 are taken, so a new code gets 4, the first free one. The block itself is
    // left unchanged, as the listing further down still shows only the three original codes; the
    // result just names the slot.
    const EsitoSlot e = AggiungiCodice(b20, c.valido, c.codice);
    EXPECT_EQ(e.slot, c.slot);
    EXPECT_EQ(e.voceMessaggio, c.voce);
  }
  std::vector<int32_t> pieno(27, 0x0101);
  EXPECT_EQ(AggiungiCodice(pieno, true, 0x0300).voceMessaggio, 50);
  // A missing selection and a code that is not in the list (0x1111 below) give the same message,
  // 53, while an invalid code gives 52.
  EXPECT_EQ(TogliCodice(b20, false, true, 0x0300).voceMessaggio, 53);
  EXPECT_EQ(TogliCodice(b20, true, false, 0).voceMessaggio, 52);
  EXPECT_EQ(TogliCodice(b20, true, true, 0x5234).slot, 3);  // the lower slot only
  EXPECT_EQ(TogliCodice(b20, true, true, 0x1111).voceMessaggio, 53);
  // A negative value occupies a slot but is not listed as a code. Duplicates are listed as often
  // as they occur.
  b20[6] = -5;
  EXPECT_EQ(CodiciElencati(b20), (std::vector<uint16_t>{0x0300, 0x5234, 0x5234}));
  // A short block never reads past its values.
  EXPECT_EQ(AggiungiCodice({0, 0}, true, 0x0300).voceMessaggio, 50);
}

TEST(LogicaObd, SuggestionFigures) {
  struct {
    std::vector<int> campioni;
    int differenza, target, conteggio;
  } casi[] = {
      {{10, 14, 12, 12, 12, 12, 12, 12, 12, 12, 12}, 3, 12, 11},
      {{3, -2, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 4, 0, 11},
      {{5, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3}, 2, 4, 11},
      {{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, 1, 7, 12},
      {{200, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 30, -28, 11},
  };
  for (const auto& c : casi) {
    std::vector<std::pair<int, int>> celle;
    // 7 and 120 share no factor, so up to 120 samples land on different cells and none overwrites
    // another.
    for (size_t i = 0; i < c.campioni.size(); ++i) celle.push_back({static_cast<int>(i * 7 % 120), c.campioni[i]});
    const StatisticheCampioni s = Statistiche(tabella(celle));
    EXPECT_EQ(s.conteggio, c.conteggio);
    // Half the spread plus one, with halves rounded to the even number: 3 and -2 give 2.5 + 1 =
    // 3.5, so 4, but 5 and 2 give 1.5 + 1 = 2.5, so 2.
    EXPECT_EQ(SuggerimentoDifferenza(s), c.differenza);
    // The midpoint of the extremes, rounded the same way. Sample 200 is read as the signed byte
    // -56, so with 1 the midpoint is -27.5, which becomes -28.
    EXPECT_EQ(SuggerimentoTarget(s), c.target);
  }
  EXPECT_EQ(Statistiche("").conteggio, 0);
  // A truncated frame counts only the cells it holds: 20 bytes less the 6 of the header.
  EXPECT_EQ(Statistiche(std::string(20, '\x05')).conteggio, 14);
}

TEST(LogicaObd, BarMeansLabelsAndGeometry) {
  auto celle = CelleTabella(tabella({{0, 0xFE}, {1, 0xFF}, {2, 0x03}, {8, 10}, {9, 10}, {10, 11}, {16, 0xE2},
                                     {17, 0xE2}, {18, 0xE2}, {27, 3}, {28, 4}}));
  // The column range excludes its end: columns 0 to 2 hold -2, -1 and 3, whose mean is 0.
  EXPECT_FLOAT_EQ(MediaRiga(celle, 0, 0, 3), 0.0f);
  EXPECT_EQ(EtichettaMedia(MediaRiga(celle, 0, 0, 3), "."), "+0");
  EXPECT_EQ(EtichettaMedia(MediaRiga(celle, 1, 0, 3), "."), "+10.3");
  EXPECT_EQ(EtichettaMedia(MediaRiga(celle, 1, 0, 3), ","), "+10,3");
  EXPECT_EQ(EtichettaMedia(MediaRiga(celle, 2, 0, 3), "."), "-30");
  EXPECT_EQ(EtichettaMedia(MediaRiga(celle, 3, 3, 5), "."), "+3.5");
  const Barra a = GeometriaBarra(10.3f, 20, 1000, 800);
  // The zero line is at 1000 + 800 / 2 = 1400. Positive bars grow right from it, and negative ones
  // end there.
  EXPECT_DOUBLE_EQ(a.left, 1400);
  EXPECT_NEAR(a.width, 10.3 * 20, 1e-4);
  // The red byte falls with the value: 10.3 / 20 * 255 is about 131. For negative values the green
  // byte falls instead.
  EXPECT_EQ(a.colore, 0xFFFFu - 131u);
  const Barra b = GeometriaBarra(-30, 20, 1000, 800);
  EXPECT_DOUBLE_EQ(b.left, 1000);
  // -30 is beyond the limit of 20, so the bar is cut at half the width, 400.
  EXPECT_DOUBLE_EQ(b.width, 400);
  EXPECT_EQ(b.colore, 0x00FFu);
  // A limit of 0 must not divide: the bar has no width and keeps the neutral yellow.
  const Barra z = GeometriaBarra(5, 0, 1000, 800);
  EXPECT_EQ(z.colore, 0xFFFFu);
  EXPECT_EQ(z.width, 0);
  EXPECT_EQ(EtichettaRpm(3), "2000 (RPM)");
  EXPECT_EQ(EtichettaRpm(5), "3100 (RPM)");
  struct {
    int primo, fine, k;
    bool si;
  } bande[] = {{0, 3, 0, true}, {0, 3, 3, false}, {3, 5, 4, true}, {3, 5, 5, false}, {5, 8, 7, true},
               {5, 8, 9, true}, {5, 8, 4, false}};
  // A band excludes its end column, except that the one ending at 8 also takes a column past it,
  // such as 9.
  for (auto c : bande) EXPECT_EQ(BandaCorrente(c.primo, c.fine, c.k), c.si) << c.primo << c.k;
}

TEST(LogicaObd, LinkTextAndTrims) {
  std::vector<int32_t> b12(90, 0);
  b12[0] = 1;
  b12[1] = 6;
  b12[14] = 0x7E0;
  b12[15] = 7;
  b12[16] = 0;
  b12[17] = 0xDF;
  // Each address value shows only its low byte as two hex digits, so 0x7E0 appears as E0.
  EXPECT_EQ(TestoCollegamento(b12), "NUM ECU: 1\r\nINIT: CAN STD500\r\nADR: E00700DF");
  b12[1] = 12;
  // Protocol code 12 yields no name, yet the line stays in place. Offset 12 skips the 10
  // characters of the first line and its line break.
  EXPECT_EQ(TestoCollegamento(b12).substr(12, 9), "INIT: \r\nA");
  struct {
    int32_t grezzo;
    const char* testo;
  } trim[] = {{128, "0"}, {160, "25"}, {96, "-25"}, {0, "-100"}, {255, "99,2"}, {136, "6,2"}};
  // The percentage is (raw - 128) * 100 / 128, so 160 gives 25 and 255 gives 99.2.
  for (auto c : trim) EXPECT_EQ(TestoTrim(c.grezzo, ","), c.testo) << c.grezzo;
  // The lowest set bit decides: 0x06 gives 2 and 0x03 gives 1. No bit at all and 0x20 both give 6.
  EXPECT_EQ(StatoPid03(0x06), 2);
  EXPECT_EQ(StatoPid03(0x03), 1);
  EXPECT_EQ(StatoPid03(0), 6);
  EXPECT_EQ(StatoPid03(0x20), 6);
  EXPECT_EQ(MediaObd(250), -6);
  EXPECT_EQ(MediaObd(5), 5);
}

TEST(LogicaObd, MeanScaleAndTargetWindow) {
  // Scale 2000 twips high from 360, limit 20: 50 twips a unit.
  EXPECT_EQ(TopPuntoMedia(360, 2000, 120, 20, 0), 360 + 1000 - 60);
  // The 60 is half the marker's height of 120, which centres it on the value. Six units below zero
  // move it down by 6 * 50 = 300.
  EXPECT_EQ(TopPuntoMedia(360, 2000, 120, 20, -6), 360 + 1000 + 300 - 60);
  // Out-of-range values stop with the whole marker inside the scale, at its top or at its bottom
  // less the marker's height.
  EXPECT_EQ(TopPuntoMedia(360, 2000, 120, 20, 100), 360);
  EXPECT_EQ(TopPuntoMedia(360, 2000, 120, 20, -100), 360 + 2000 - 120);
  EXPECT_EQ(TopPuntoMedia(360, 2000, 120, 0, 7), 360 + 1000 - 60);
  // Byte 251 is -5 signed. The scale is centred on that target, from -25 to 15, so the window is
  // centred too, and its height is 2 * 4 * 50 = 400.
  const FinestraTarget f = CalcolaFinestraTarget(360, 2000, 251, 20, 4);
  EXPECT_EQ(f.target, -5);
  EXPECT_EQ(f.basso, -25);
  EXPECT_EQ(f.alto, 15);
  EXPECT_EQ(f.height, 400);
  EXPECT_EQ(f.top, 360 + 1000 - 200);
  // Twice 30 units would be 3000 twips, so the height is held to the scale's 2000.
  EXPECT_EQ(CalcolaFinestraTarget(360, 2000, 0, 20, 30).height, 2000);
  EXPECT_EQ(CalcolaFinestraTarget(360, 2000, 0, 0, 3).height, 0);
}

TEST(LogicaObd, MiniMapLoadBars) {
  // Grid at 100, 16 rows of 200 twips.
  auto r = RegioniCarico(5, 12, 100, 3200, 200, 200);
  EXPECT_DOUBLE_EQ(r[0].top, 300);
  // Each of the first two bands gives up 30 twips as the gap before the next, and the third runs
  // to the grid's bottom at 100 + 3200 = 3300.
  EXPECT_DOUBLE_EQ(r[0].height, 3 * 200 - 30);
  EXPECT_DOUBLE_EQ(r[1].top, 300 + 570 + 30);
  EXPECT_DOUBLE_EQ(r[1].height, 5 * 200 - 30);
  EXPECT_DOUBLE_EQ(r[2].top, 900 + 970 + 30);
  EXPECT_DOUBLE_EQ(r[2].height, 3300 - 1900);
  // Bands of no rows, reversed or past the grid never go below zero.
  for (auto [a, b] : {std::pair<uint8_t, uint8_t>{0, 0}, {12, 5}, {255, 255}}) {
    auto x = RegioniCarico(a, b, 100, 3200, 200, 200);
    for (const auto& g : x) {
      EXPECT_GE(g.height, 0);
      EXPECT_LE(g.top + g.height, 3300);
    }
  }
  // The pairs of widths pin the thresholds: one twip less than 15766 drops the size from 10 to 9.
  EXPECT_EQ(DimensioneFontMappetta(15766), 10);
  EXPECT_EQ(DimensioneFontMappetta(15765), 9);
  EXPECT_EQ(DimensioneFontMappetta(19000), 12);
  EXPECT_EQ(DimensioneFontMappetta(17626), 11);
  const std::string t = tabella({{0, 0xFF}, {1, 0x80}, {2, 0x7F}});
  EXPECT_EQ(CellaTabella(t, 0, 0), -1);
  EXPECT_EQ(CellaTabella(t, 0, 1), -128);
  EXPECT_EQ(CellaTabella(t, 0, 2), 127);
  // Cell (14, 7) would be at byte 125 of a frame cut to 20, and reads as 0.
  EXPECT_EQ(CellaTabella(t.substr(0, 20), 14, 7), 0);
}

TEST(LogicaObd, IniListReaders) {
  const std::vector<std::string> righe = {"[init obd]", "GENERIC|11|CAN STD500|6|ISO KL FAST|3|J1850 PWM|9",
                                          "[CmbTarget]", "-10|-5|0|5", "[CmbTarget]", "1|2", "[CmbOreAdat]"};
  const auto p = LeggiProtocolli(righe);
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0].Descrizione, "GENERIC");
  EXPECT_EQ(p[0].Codice, 11);
  EXPECT_EQ(p[3].Codice, 9);
  // A pair without its code, or a code that is no whole number, ends the list.
  EXPECT_EQ(LeggiProtocolli({"[init obd]", "A|1|B"}).size(), 1u);
  EXPECT_EQ(LeggiProtocolli({"[init obd]", "A|1|B|x|C|3"}).size(), 1u);
  // When no valid pair is left, the list is not empty but holds one default entry, GENERIC with
  // code 1.
  EXPECT_EQ(LeggiProtocolli({"[init obd]", "A|1.5"})[0].Descrizione, "GENERIC");
  EXPECT_EQ(LeggiProtocolli({}).front().Codice, 1);
  EXPECT_EQ(LeggiProtocolli({"[init obd]"}).size(), 1u);
  // The key appears twice, and the last occurrence wins.
  EXPECT_EQ(*ListaChiave(righe, "[CmbTarget]"), (std::vector<std::string>{"1", "2"}));
  // A key with no line after it gives an empty list, which is distinct from a key that is absent
  // and gives no value.
  EXPECT_TRUE(ListaChiave(righe, "[CmbOreAdat]")->empty());
  EXPECT_FALSE(ListaChiave(righe, "[CmbMiDiff]").has_value());
  EXPECT_EQ(*NumeroVoce("1.5"), 1.5);
  EXPECT_EQ(*NumeroVoce("1,5"), 1.5);
  EXPECT_FALSE(NumeroVoce("abc").has_value());
  EXPECT_EQ(PrimaVoceAlmeno({-10, -5, 0, 5}, -5), 1);
  EXPECT_EQ(PrimaVoceAlmeno({-10, -5, 0, 5}, 6), -1);
  // The result is the index of the first entry not below the threshold: 500 and 1000 are under
  // 1200, so index 2.
  EXPECT_EQ(PrimaVoceAlmeno({0.5 * 1000, 1000, 2000}, 1200), 2);
  // The last argument is the index to start from. Without it the 65535 at index 0 would match at
  // once.
  EXPECT_EQ(PrimaVoceAlmeno({65535, 1, 2, 5}, 2, 1), 2);
}

}  // namespace
