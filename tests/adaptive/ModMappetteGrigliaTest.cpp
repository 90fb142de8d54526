// The adaptive map's grid model without a grid: lock mask and flags,
// selection, steps, the copy for the write, colours, fill bar, headers, the
// configuration-byte steps and the current cell's correction.
#include <gtest/gtest.h>

#include <QString>
#include <array>
#include <map>

#include "adaptive/ModMappette.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "shell/FRM_KVRDashBoard.h"

// Declared by hand here; the last test calls it to see that the library installs its function.
void RegistraPagine_adaptive(mainwindow::OpzioniMDIFrm& o);

namespace {

namespace MM = adaptive::ModMappette;

// A grid of texts by grid row 1..15, column 1..16.
struct GrigliaFinta {
  // A cell that is not listed reads as "0", so a test names only the cells it cares about. The
  // function returned by testo() refers to this object, which must outlive it.
  std::map<std::pair<int, int>, QString> celle;
  MM::TestoCella testo() const {
    return [this](int r, int c) {
      auto it = celle.find({r, c});
      return it == celle.end() ? QStringLiteral("0") : it->second;
    };
  }
};

// The last argument picks the direction: -1 reads the mask into the flags, 0 writes the flags into
// the mask. Bits count from the lowest, so 0x80 in byte 1 is cell 8 + 7 = 15.
TEST(MascheraBlocchi, MaskToFlagsAndBack) {
  MM::FlagCelle f{};
  std::string m(30, '\0');
  m[0] = '\x01';
  m[1] = static_cast<char>(0x80);
  MM::ConvertiMascheraBlocchi(m, f, -1);
  for (int k = 0; k < 240; ++k) EXPECT_EQ(f[k], (k == 0 || k == 15) ? -1 : 0) << k;

  MM::FlagCelle solo{};
  // Cell 17 = 2 * 8 + 1, thus bit 1 of byte 2, value 0x02.
  solo[17] = -1;
  std::string out;
  MM::ConvertiMascheraBlocchi(out, solo, 0);
  ASSERT_EQ(out.size(), 30u) << "an empty mask gives the 30 new bytes";
  EXPECT_EQ(out[2], '\x02');
  EXPECT_EQ(out[0], '\0');
  EXPECT_EQ(out[1], '\0');

  // Characters past the 30th are kept; a flag other than -1 counts as free.
  std::string lunga(32, '\xFF');
  lunga[30] = 'A';
  lunga[31] = 'B';
  MM::FlagCelle misti{};
  misti[0] = 1;
  // Cell 239 = 29 * 8 + 7, the top bit of the last mask byte. Starting from 0xFF bytes shows that
  // free cells are actively cleared.
  misti[239] = -1;
  MM::ConvertiMascheraBlocchi(lunga, misti, 0);
  ASSERT_EQ(lunga.size(), 32u);
  EXPECT_EQ(lunga.substr(30), "AB");
  EXPECT_EQ(lunga[0], '\0');
  EXPECT_EQ(static_cast<uint8_t>(lunga[29]), 0x80);

  // A short mask sets only the flags it has bytes for.
  MM::FlagCelle resto{};
  resto.fill(-1);
  // The length is passed because the literal alone would end at its zero byte and give an empty
  // string. One byte covers flags 0 to 7, so flag 8 keeps its -1.
  std::string corta("\x00", 1);
  MM::ConvertiMascheraBlocchi(corta, resto, -1);
  EXPECT_EQ(resto[7], 0);
  EXPECT_EQ(resto[8], -1);
}

TEST(Selezione, AnyDragDirectionAndRestoreByFocusStyle) {
  // The same rectangle dragged from the top left, from the bottom right and across the other
  // diagonal.
  const auto a = MM::LeggiSelezione(2, 3, 5, 9), b = MM::LeggiSelezione(5, 9, 2, 3), c = MM::LeggiSelezione(5, 3, 2, 9);
  for (const auto& r : {a, b, c}) {
    EXPECT_EQ(r.PrimaRiga, 2);
    EXPECT_EQ(r.UltimaRiga, 5);
    EXPECT_EQ(r.PrimaColonna, 3);
    EXPECT_EQ(r.UltimaColonna, 9);
  }
  // Style 1 collapses the restored selection to its first cell; style 0 brings back the whole
  // rectangle.
  const auto leggera = MM::RipristinoSelezione(a, 1);
  EXPECT_EQ(leggera.Row, 2);
  EXPECT_EQ(leggera.Col, 3);
  EXPECT_EQ(leggera.RowSel, 2);
  EXPECT_EQ(leggera.ColSel, 3);
  const auto piena = MM::RipristinoSelezione(a, 0);
  EXPECT_EQ(piena.RowSel, 5);
  EXPECT_EQ(piena.ColSel, 9);
  EXPECT_FALSE(MM::Rettangolo{}.Valido());
}

TEST(Selezione, MarkingLocksOnlyTheSelectedCellsAndKeepsTheSelection) {
  MM::FlagCelle f{};
  f[0] = -1;
  // This selection is global, so the test resets it before and after to stay independent of the
  // other tests.
  MM::SelezioneSalvata = {};
  const auto r = MM::LeggiSelezione(15, 16, 14, 15);  // bottom-right 2 x 2
  MM::MarcaSelezioneBloccata(r, -1, f);
  // Grid rows and columns count from 1, flags from 0: row 14, column 15 is 13 * 16 + 14 = 222, and
  // row 15, column 16 is 239.
  for (int k : {13 * 16 + 14, 13 * 16 + 15, 14 * 16 + 14, 14 * 16 + 15}) EXPECT_EQ(f[k], -1);
  EXPECT_EQ(f[0], -1);
  // Row 14, column 14, just left of the selection, must remain free.
  EXPECT_EQ(f[13 * 16 + 13], 0);
  EXPECT_EQ(MM::SelezioneSalvata.PrimaRiga, 14);
  EXPECT_EQ(MM::SelezioneSalvata.UltimaColonna, 16);
  MM::MarcaSelezioneBloccata(MM::LeggiSelezione(1, 1, 1, 1), 0, f);
  EXPECT_EQ(f[0], 0);
  // The header row and column hold no map cell.
  MM::FlagCelle g{};
  MM::MarcaSelezioneBloccata(MM::LeggiSelezione(0, 0, 0, 0), -1, g);
  for (int v : g) EXPECT_EQ(v, 0);
  MM::SelezioneSalvata = {};
}

TEST(Passi, StepsStayWithinTheLimitsAndSkipNonNumbers) {
  struct Caso {
    const char* testo;
    int passo;
    const char* atteso;
  };
  // "200" starts outside the range: 201 is brought back to 127. Blanks around a number are
  // accepted.
  const Caso casi[] = {{"127", 1, "127"}, {"-128", -1, "-128"}, {"5", 1, "6"}, {"-3", -1, "-4"}, {" 7 ", 1, "8"},
                       {"200", 1, "127"}};
  for (const auto& c : casi)
    EXPECT_EQ(MM::PassoCella(QString::fromLatin1(c.testo), c.passo, -128, 127).value_or("x"),
              QString::fromLatin1(c.atteso))
        << c.testo;
  // Text that is no number gives no result at all, which differs from a result of "0".
  EXPECT_FALSE(MM::PassoCella("", 1, -128, 127));
  EXPECT_FALSE(MM::PassoCella("abc", 1, -128, 127));
}

TEST(Copia, GridToResultTableAlwaysGives240Bytes) {
  GrigliaFinta g;
  // Signed values become bytes: -3 is 256 - 3 = 253, -200 is limited to -128 and stored as 128,
  // and the text "x" counts as 0.
  g.celle[{1, 1}] = "-3";
  g.celle[{1, 2}] = "300";
  g.celle[{1, 3}] = "-200";
  g.celle[{1, 4}] = "x";
  // The order is row by row: row 15, column 16 lands at 14 * 16 + 15 = 239, and row 2, column 1 at
  // 16.
  g.celle[{15, 16}] = "127";
  g.celle[{2, 1}] = "-128";
  const std::string s = MM::CopiaMappaInStringa(g.testo());
  ASSERT_EQ(s.size(), 240u);
  EXPECT_EQ(static_cast<uint8_t>(s[0]), 253);
  EXPECT_EQ(static_cast<uint8_t>(s[1]), 127) << "above the byte: limited, not wrapped";
  EXPECT_EQ(static_cast<uint8_t>(s[2]), 128);
  EXPECT_EQ(static_cast<uint8_t>(s[3]), 0);
  EXPECT_EQ(static_cast<uint8_t>(s[239]), 127);
  EXPECT_EQ(static_cast<uint8_t>(s[16]), 128);
  // A grid of empty texts still gives 240 zero bytes.
  EXPECT_EQ(MM::CopiaMappaInStringa([](int, int) { return QString(); }), std::string(240, '\0'));
}

TEST(Colori, GradientByValue) {
  GrigliaFinta g;
  // Each row holds 0 to 7 twice, so the lowest value is white and the highest loses the full 75
  // steps of red and green: 255 - 75 = 180.
  for (int c = 1; c <= 16; ++c)
    for (int r = 1; r <= 15; ++r) g.celle[{r, c}] = QString::number((c - 1) % 8);
  auto col = MM::ColoriGradiente(g.testo());
  EXPECT_EQ(col[0], gui::RGB(255, 255, 255));
  EXPECT_EQ(col[7], gui::RGB(180, 180, 255));

  // With equal values the range is zero wide, and the cells must stay white rather than divide by
  // it.
  GrigliaFinta uguali;
  for (int r = 1; r <= 15; ++r)
    for (int c = 1; c <= 16; ++c) uguali.celle[{r, c}] = "9";
  for (auto v : MM::ColoriGradiente(uguali.testo())) EXPECT_EQ(v, gui::RGB(255, 255, 255));

  // All negative: the range's top is -1. -5..-1 with -3 halfway: 255 - 37.5
  // rounds to the even 218.
  GrigliaFinta neg;
  for (int r = 1; r <= 15; ++r)
    for (int c = 1; c <= 16; ++c) neg.celle[{r, c}] = "-5";
  neg.celle[{1, 2}] = "-3";
  // Text stays white and does not move the top of the range: counted as 0, it would put -3 at 2/5
  // and give 225 instead of 218.
  neg.celle[{1, 3}] = "abc";
  col = MM::ColoriGradiente(neg.testo());
  EXPECT_EQ(col[0], gui::RGB(255, 255, 255));
  EXPECT_EQ(col[1], gui::RGB(218, 218, 255));
  EXPECT_EQ(col[2], gui::RGB(255, 255, 255));
}

TEST(Colori, BySampledFuels) {
  // Cell 0 is sampled in both strings, cell 1 only in the first, cell 2 only in the second. Any
  // non-zero count is enough, and cells past the end of the short strings count as unsampled.
  std::string b(3, '\0'), g(3, '\0');
  b[0] = 1;
  g[0] = 2;
  b[1] = 1;
  g[2] = 9;
  const auto col = MM::ColoriCampioni(b, g);
  EXPECT_EQ(col[0], gui::RGB(0, 255, 0));
  EXPECT_EQ(col[1], gui::RGB(255, 255, 0));
  EXPECT_EQ(col[2], gui::RGB(0, 255, 255));
  EXPECT_EQ(col[239], gui::RGB(255, 255, 255));
}

TEST(Riempimento, FiguresOfTheFillBar) {
  // The caption uses this global separator; the last line of the test puts the point back for the
  // others.
  ModMain::SeparatoreDecimale = ",";
  std::string t(240, '\0');
  // Three rows get 4 samples each and a fourth row only 3, one short of the 4 asked for. So 3 of
  // the 7 rows count: 42.857 rounds to 42.9 %, 429 of 1000 in width, and yellow between the limits
  // 30 and 60.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) t[r * 16 + c] = 1;
  for (int c = 0; c < 3; ++c) t[3 * 16 + c] = 1;
  auto e = MM::CalcolaRiempimento(t, 4, 7, 1000, 30, 60);
  EXPECT_EQ(e.Campionate, 15);
  EXPECT_EQ(e.RigheRiempite, 3);
  EXPECT_FLOAT_EQ(e.Percento, 42.9f);
  EXPECT_EQ(e.Didascalia, QStringLiteral("42,9 % (15/240)"));
  EXPECT_EQ(e.Larghezza, 429);
  EXPECT_EQ(e.Colore, gui::RGB(255, 255, 0));

  // All 15 rows are full where 7 are asked for; the percentage stops at 100.
  std::string piena(240, '\x05');
  e = MM::CalcolaRiempimento(piena, 4, 7, 1000, 30, 60);
  EXPECT_FLOAT_EQ(e.Percento, 100.0f);
  EXPECT_EQ(e.Didascalia, QStringLiteral("100 % (240/240)"));
  EXPECT_EQ(e.Colore, gui::RGB(0, 255, 0));
  e = MM::CalcolaRiempimento("", 4, 7, 1000, 30, 60);
  EXPECT_EQ(e.Didascalia, QStringLiteral("0 % (0/240)"));
  EXPECT_EQ(e.Colore, gui::RGB(255, 0, 0));
  EXPECT_EQ(e.Larghezza, 0);
  ModMain::SeparatoreDecimale = ".";
}

TEST(Intestazioni, EngineSpeedAndPressureBands) {
  // Entry 0 is the corner above the row headings. After 0 the speeds jump to 768, rise by 256 up
  // to 2560 and by 512 from there.
  const auto c = MM::IntestazioniColonne();
  const char* attese[] = {"",     "0",    "768",  "1024", "1280", "1536", "1792", "2048", "2304",
                          "2560", "3072", "3584", "4096", "4608", "5120", "5632", "6144"};
  for (int i = 0; i < 17; ++i) EXPECT_EQ(c[i], QString::fromLatin1(attese[i])) << i;
  // From the second row on, the heading is row number times scale: 2 * 128 = 256, 15 * 128 = 1920.
  // The first row shows 0, not 128.
  const auto r128 = MM::IntestazioniRighe(128);
  EXPECT_EQ(r128[0], "");
  EXPECT_EQ(r128[1], "0");
  EXPECT_EQ(r128[2], "256");
  EXPECT_EQ(r128[3], "384");
  EXPECT_EQ(r128[15], "1920");
  const auto r64 = MM::IntestazioniRighe(64);
  EXPECT_EQ(r64[2], "128");
  EXPECT_EQ(r64[15], "960");
}

TEST(ByteConfigurazione, WriteCopyAndSteps) {
  // Different fill values tell the two arrays apart: finding 7 at index 0 of the write array
  // proves that the bytes read were copied before byte 13 was changed.
  ModBlck::ByteConfigurazione.fill(7);
  ModBlck::ByteConfigurazioneScrittura.fill(0);
  EXPECT_TRUE(MM::ImpostaByteConfigurazione(13, 255));
  EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[13], 255);
  EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[0], 7);
  // Index 16 is past the last of the 16 bytes, and 256 and -1 do not fit a byte.
  EXPECT_FALSE(MM::ImpostaByteConfigurazione(16, 1));
  EXPECT_FALSE(MM::ImpostaByteConfigurazione(3, 256));
  EXPECT_FALSE(MM::ImpostaByteConfigurazione(3, -1));

  struct Caso {
    uint8_t byte;
    int passo, mn, mx, atteso;
  };
  // Target (signed byte 13).
  const Caso target[] = {{0x00, -1, -100, 100, 255}, {100, 1, -100, 100, 100}, {0xF6, 1, -100, 100, 0xF7},
                         {0x9C, -1, -100, 100, 0x9C}, {0, 1, 268435455, -268435455, 127} /* inverted limits */};
  // The byte is read as signed: 0xF6 is -10 and steps to -9 = 0xF7, while 0x9C is -100 and stays
  // at the lower limit. With inverted limits the result is 127, the top of a signed byte.
  for (const auto& c : target) EXPECT_EQ(MM::PassoTarget(c.byte, c.passo, c.mn, c.mx), c.atteso) << int(c.byte);
  // Stability time (byte 12): "up" lowers it.
  const Caso stab[] = {{0, -1, 0, 5, 0}, {5, 1, 0, 5, 5}, {3, 1, 0, 5, 4}, {0, 1, 268435455, -268435455, 255}};
  // Here the byte is unsigned, so the inverted limits end at 255 where the target ended at 127. 0
  // and 5 hold at their limits and 3 becomes 4.
  for (const auto& c : stab) EXPECT_EQ(MM::PassoTempoStabilita(c.byte, c.passo, c.mn, c.mx), c.atteso) << int(c.byte);
}

// Gives each test its own ECU blocks and pressure scale, and puts the former globals back
// afterwards. The result table is not saved, only emptied.
class CellaCorrenteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    salvati_ = ModBlck::BlocchiEcu;
    ModBlck::BlocchiEcu.assign(3, BloccoEcu{});
    // Block 1 must be long enough for the values at 32 and 48 that Cella writes.
    ModBlck::BlocchiEcu[1].Valori.assign(60, 0);
    scala_ = ModMain::ScalaPressioneMappa;
    ModMain::ScalaPressioneMappa = 64;
  }
  void TearDown() override {
    ModBlck::BlocchiEcu = salvati_;
    ModBlck::TabellaTRisultExt.clear();
    ModMain::ScalaPressioneMappa = scala_;
  }
  // Manifold pressure for row r and a period value for column c.
  void Cella(int r, int c) {
    // r and c count from 0. With scale 64 row 14 gives 64 * 15 = 960, the last row's heading. The
    // column formula changes where the heading steps do: column 8 gives 2560, column 9 gives 3072,
    // column 15 gives 6144.
    ModBlck::BlocchiEcu[1].Valori[48] = 64 * (r + 1);
    ModBlck::BlocchiEcu[1].Valori[32] = c <= 8 ? 256 * (c + 2) : 512 * (c - 3);
  }
  std::vector<BloccoEcu> salvati_;
  int32_t scala_ = 64;
};

TEST_F(CellaCorrenteTest, CorrectionOfTheEnginesCell) {
  ModBlck::TabellaTRisultExt.assign(240, '\0');
  // 0xF9 is 249, read as signed 249 - 256 = -7.
  ModBlck::TabellaTRisultExt[14 * 16 + 15] = static_cast<char>(0xF9);
  ModBlck::TabellaTRisultExt[2 * 16 + 3] = 12;
  Cella(14, 15);
  EXPECT_EQ(MM::CellaCorrente(), 239);
  EXPECT_EQ(MM::LeggiCorrezioneCorrente(), -7);
  Cella(2, 3);
  EXPECT_EQ(MM::LeggiCorrezioneCorrente(), 12);
  // Cell (2, 3) is index 35, beyond these 10 bytes, so the answer is 0 and not the 5 they hold.
  ModBlck::TabellaTRisultExt = std::string(10, '\x05');
  EXPECT_EQ(MM::LeggiCorrezioneCorrente(), 0) << "a short table has no byte for the cell";
  ModBlck::TabellaTRisultExt.clear();
  EXPECT_EQ(MM::LeggiCorrezioneCorrente(), 0);
}

TEST_F(CellaCorrenteTest, TheLibraryInstallsItForTheDashboard) {
  ::ModMappette::LeggiCorrezioneCorrente = nullptr;
  mainwindow::OpzioniMDIFrm o;
  // The global ModMappette holds a replaceable function, separate from the one in
  // adaptive::ModMappette. It was emptied above, so finding it set shows that this call connected
  // the two.
  RegistraPagine_adaptive(o);
  ASSERT_TRUE(::ModMappette::LeggiCorrezioneCorrente);
  ModBlck::TabellaTRisultExt.assign(240, '\0');
  // The lowest signed byte, at index 5 * 16 + 9 = 89, shows that the sign survives the way through
  // the installed function.
  ModBlck::TabellaTRisultExt[5 * 16 + 9] = static_cast<char>(0x80);
  Cella(5, 9);
  EXPECT_EQ(::ModMappette::LeggiCorrezioneCorrente(), -128);
  ::ModMappette::LeggiCorrezioneCorrente = nullptr;
}

}  // namespace
