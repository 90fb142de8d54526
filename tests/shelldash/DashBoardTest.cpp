// The dashboard strip: each value label from the image with the key off and
// on, the fuel trims and their colours, the OBD lambda and its caption
// suffix, which of boxes 5 and 6 shows, line mode, the map cell, the state
// text, the dictionary texts, and the strip under the pages of the main window.
#include <cstdio>
#include <memory>

#include "ShellDashTestSupport.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "gui/Frame.h"
#include "gui/Label.h"
#include "shell/FRM_KVRDashBoard.h"
#include "shell/RegistroForm.h"
#include "support/CaseNames.h"

using dashtest::Imposta;
using dashtest::ImpostaFiltrato;
using shell::FRM_KVRDashBoard;

namespace {

// Each pair holds one text in English and in Italian. SetUp splits the pairs into two lists of the
// same order, so an index names the same text in both languages. A text added here has to keep the
// place the strip looks for it in.
const std::vector<std::pair<std::string, std::string>> kTesti = {
    {"State", "Stato"},          {"Petrol", "Benzina"},     {"Gas", "Gas"},
    {"Contribution", "Contributo"}, {"RPM", "Giri"},        {"TPetr (ms)", "TBen (ms)"},
    {"TGas (ms)", "TGas (ms)"},  {"TRed (C)", "TRid (C)"},  {"TGas (C)", "TGas (C)"},
    {"Press (bar)", "Press (bar)"}, {"MAP (bar)", "MAP (bar)"}, {"Lam.#1 (V)", "Lam.#1 (V)"},
    {"Lam.#2 (V)", "Lam.#2 (V)"}, {"Bank #1(%)", "Banco #1(%)"}, {"Bank #2(%)", "Banco #2(%)"},
    {"Fast%", "Veloce%"},        {"Slow%", "Lento%"},       {"Test", "Collaudo"},
    {"Key off", "Chiave off"},   {"OBD", "OBD"},            {"Instant Adapt Corr", "Corr. adatt."},
    {"Instant MAP Corr", "Corr. mappa"}};

// The strip alone, without a main window. A test writes values into the image, calls
// VisulizzaBarraVariabili and reads the labels back; nothing reaches them until that call.
class DashBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dashtest::AzzeraImmagine();
    // The correction reader is a global hook, so it is cleared on both sides of a test: a function
    // left by another test would supply a correction here.
    ModMappette::LeggiCorrezioneCorrente = nullptr;
    // Three entries stand before the section marker, so the marker is entry 3 and "State" is entry
    // 4. The texts count only behind that marker, as MissingSectionLeavesEveryTextEmpty checks.
    std::vector<std::string> en = {"KVR", "", "", "[Start_KVR_DASHBOARD]"};
    std::vector<std::string> it = {"KVR", "", "", "[Start_KVR_DASHBOARD]"};
    for (const auto& [e, i] : kTesti) {
      en.push_back(e);
      it.push_back(i);
    }
    dizionario.languages = {en, it};
    env.dictionary = &dizionario;
    // Built last, because the constructor already loads the captions: the dictionary must be
    // filled and env must point to it by now.
    strip = std::make_unique<FRM_KVRDashBoard>(nullptr, env);
  }
  void TearDown() override {
    strip.reset();
    ModMappette::LeggiCorrezioneCorrente = nullptr;
    // Globals that some tests change; they are put back so that the next test starts with the
    // normal variant and a decimal point.
    ModMain::VarianteGemella = false;
    ModMain::SeparatoreDecimale = ".";
  }
  // Key on, on gas: the state reads the normal text.
  void ChiaveInserita() {
    // Bit 0x01 of value 37 is the key. Without it the state reads KEY OFF whatever the other bits
    // say; with it, fuel state 3 gives GAS and 0 gives PETROL.
    Imposta(1, 37, 0x01);
    Imposta(2, 1, 3);
  }
  // OBD on in the gas ECU and a protocol found.
  void ObdAttivo() {
    // Both are needed: with value 0 of block 12 back at zero, the trims turn to grey dashes even
    // though this OBD bit stays set.
    Imposta(2, 2, 0x04);
    Imposta(12, 0, 1);
  }
  QString testo(gui::Label* l) const { return l->Caption(); }

  // Declared before the strip, which reaches it through a pointer in env, so it is destroyed after
  // the strip.
  dashtest::TableDictionary dizionario;
  gui::FormsEnvironment env;
  std::unique_ptr<FRM_KVRDashBoard> strip;
};

}  // namespace

TEST_F(DashBoardTest, TextsFromTheSectionInTheCurrentLanguage) {
  dizionario.current = 1;
  // SetUp built the strip before the language changed, so the texts have to be loaded again.
  strip->CaricaLingua();
  EXPECT_EQ(testo(strip->LABSXH(4)), "Stato");
  EXPECT_EQ(testo(strip->LABSXL(4)), "Giri");
  EXPECT_EQ(testo(strip->LABSXH(0)), "TBen (ms)");
  EXPECT_EQ(testo(strip->LABSXL(2)), "MAP (bar)");
  EXPECT_EQ(testo(strip->LABSXH(3)), "Lam.#1 (V)");
  // Read from the Tag, which holds the caption without the OBD suffix.
  EXPECT_EQ(strip->LABSXL(3)->Tag(), "Lam.#2 (V)");
  EXPECT_EQ(testo(strip->LABSXL(5)), "Banco #2(%)");
  // One label made of two entries, "Fast%" and "Slow%", joined by a fixed " - ". With no texts the
  // separator alone is left.
  EXPECT_EQ(testo(strip->LABDIDA()), "Veloce% - Lento%");
  EXPECT_EQ(testo(strip->LABSXH(6)), "Corr. adatt.");
  EXPECT_EQ(testo(strip->LABSXL(6)), "Corr. mappa");
  EXPECT_EQ(strip->TestoAlternativo, "Benzina");
  EXPECT_EQ(strip->TestoNormale, "Gas");
  EXPECT_EQ(strip->TestoAlternativo40, "Contributo");
  EXPECT_EQ(strip->TestoForzato, "Collaudo");
  EXPECT_EQ(strip->TestoChiaveOff, "Chiave off");
  EXPECT_EQ(strip->SuffissoObd, "OBD");
  strip->VisulizzaBarraVariabili();
  // The state is shown in capitals, while the stored text keeps the dictionary's case.
  EXPECT_EQ(testo(strip->LABDXH(4)), "CHIAVE OFF");
}

TEST_F(DashBoardTest, MissingSectionLeavesEveryTextEmpty) {
  // The entries after a different marker must not be taken for the strip's texts.
  dizionario.languages = {{"KVR", "[Other]", "x", "y"}};
  strip = std::make_unique<FRM_KVRDashBoard>(nullptr, env);
  for (int k = 0; k <= 6; ++k) {
    EXPECT_EQ(testo(strip->LABSXH(k)), "") << k;
    EXPECT_EQ(testo(strip->LABSXL(k)), "") << k;
  }
  EXPECT_EQ(testo(strip->LABDIDA()), " - ");
  EXPECT_TRUE(strip->TestoNormale.isEmpty());
  EXPECT_TRUE(strip->SuffissoObd.isEmpty());
  strip->VisulizzaBarraVariabili();
  EXPECT_EQ(testo(strip->LABDXH(4)), "");
}

TEST_F(DashBoardTest, KeyOffShowsDashesButTheStateAndTemperatures) {
  // Every source gets a plausible reading, so the dashes below can come only from the key being
  // off and not from missing data.
  Imposta(1, 32, 2500);
  Imposta(1, 15, 4567);
  Imposta(1, 42, 85);
  Imposta(1, 43, 31);
  ImpostaFiltrato(33, 1234);
  ImpostaFiltrato(48, 987);
  Imposta(2, 1, 3);
  ObdAttivo();
  Imposta(12, 19, 1);
  // With the key on, this raw trim would read 4.7.
  Imposta(12, 30, 134);
  strip->VisulizzaBarraVariabili();
  EXPECT_EQ(testo(strip->LABDXH(4)), "KEY OFF");
  EXPECT_EQ(testo(strip->LABDXH(1)), "85");
  EXPECT_EQ(testo(strip->LABDXL(1)), "31");
  for (gui::Label* l : {strip->LABDXL(4), strip->LABDXH(0), strip->LABDXL(0), strip->LABDXH(2), strip->LABDXL(2),
                        strip->LABDXH(3), strip->LABDXL(3), strip->LABDXH(7), strip->LABDXL(7)})
    EXPECT_EQ(testo(l), FRM_KVRDashBoard::kTrattini) << l->objectName().toStdString();
  for (gui::Label* l : {strip->LABDXH(5), strip->LABDXH(6), strip->LABDXL(5), strip->LABDXL(6)}) {
    EXPECT_EQ(testo(l), FRM_KVRDashBoard::kTrattini);
    EXPECT_EQ(l->ForeColor(), FRM_KVRDashBoard::kGrigio);
  }
  // On the fault page the gas pressure shows even with the key off.
  ModMain::SchedaCorrente = 11;
  strip->VisulizzaBarraVariabili();
  // 1234 thousandths shown with two decimals.
  EXPECT_EQ(testo(strip->LABDXH(2)), "1.23");
}

TEST_F(DashBoardTest, KeyOnShowsMeasuredValuesInTheLocaleSeparator) {
  ModMain::SeparatoreDecimale = ",";
  ChiaveInserita();
  Imposta(1, 32, 2500);
  Imposta(1, 15, 4567);
  Imposta(1, 7, 5678);
  Imposta(1, 42, 85);
  Imposta(1, 43, -3);
  ImpostaFiltrato(33, 1234);
  ImpostaFiltrato(48, 987);
  ImpostaFiltrato(35, 455);
  ImpostaFiltrato(36, 812);
  Imposta(11, 69, 1);
  Imposta(11, 70, 0x02);
  strip->VisulizzaBarraVariabili();
  EXPECT_EQ(testo(strip->LABDXL(4)), "2500");
  // Times and pressures are thousandths cut to two decimals, not rounded: 4567 gives 4,56 and 987
  // gives 0,98. The lambdas keep all three digits.
  EXPECT_EQ(testo(strip->LABDXH(0)), "4,56");
  EXPECT_EQ(testo(strip->LABDXL(0)), "5,67");
  EXPECT_EQ(testo(strip->LABDXL(1)), "-3");
  EXPECT_EQ(testo(strip->LABDXL(2)), "0,98");
  EXPECT_EQ(testo(strip->LABDXH(3)), "0,455");
  EXPECT_EQ(testo(strip->LABDXL(3)), "0,812");
  // Gas pressure only while status bit 0x02 is set (or on page 11).
  EXPECT_EQ(testo(strip->LABDXH(2)), FRM_KVRDashBoard::kTrattini);
  Imposta(1, 37, 0x03);
  strip->VisulizzaBarraVariabili();
  EXPECT_EQ(testo(strip->LABDXH(2)), "1,23");
  // The gas time only on gas (fuel state 3); lambda 2 unselected on the gas ECU without OBD.
  Imposta(2, 1, 1);
  // Only the high four bits are set: they must not count as selecting lambda 2, which 0x02 did
  // above.
  Imposta(11, 70, 0xF0);
  strip->VisulizzaBarraVariabili();
  EXPECT_EQ(testo(strip->LABDXL(0)), FRM_KVRDashBoard::kTrattini);
  EXPECT_EQ(testo(strip->LABDXL(3)), FRM_KVRDashBoard::kTrattini);
}

struct CasoTrim {
  int32_t grezzo;
  const char* testo;
};

class TrimTest : public DashBoardTest, public ::testing::WithParamInterface<CasoTrim> {};

TEST_P(TrimTest, RawTrimToPercent) {
  ChiaveInserita();
  ObdAttivo();
  // Marks the bank 1 fast trim as available; a trim without its flag shows dashes.
  Imposta(12, 19, 1);
  Imposta(12, 30, GetParam().grezzo);
  strip->VisulizzaBarraVariabili();
  EXPECT_EQ(testo(strip->LABDXH(5)), GetParam().testo);
}

// The case is named by its raw value because GoogleTest allows only letters, digits and
// underscores in a name, which rules out texts such as "-2.3".
std::string CaseName(const CasoTrim& c) { return "raw" + std::to_string(c.grezzo); }
void PrintTo(const CasoTrim& c, std::ostream* os) { *os << CaseName(c); }

INSTANTIATE_TEST_SUITE_P(Trims, TrimTest,
                         ::testing::Values(CasoTrim{128, "0"}, CasoTrim{134, "4.7"}, CasoTrim{125, "-2.3"},
                                           CasoTrim{8, "-93.8"}, CasoTrim{136, "6.2"}, CasoTrim{255, "99.2"},
                                           CasoTrim{0, "-100"}),
                         casenames::ByCaseName());

TEST_F(DashBoardTest, TrimColoursByBankAndValidity) {
  ChiaveInserita();
  ObdAttivo();
  for (size_t v : {19, 20, 21, 22}) Imposta(12, v, 1);
  // 128 is zero percent, so the four values are alike and only the flags can make the colours
  // differ.
  for (size_t v : {30, 34, 38, 42}) Imposta(12, v, 128);
  Imposta(12, 18, 1);
  Imposta(12, 26, 0x02);  // bank 1 in closed loop
  Imposta(12, 27, 0x01);  // bank 2 not
  // Must follow the loop above, which set this flag to 1.
  Imposta(12, 20, 0);     // bank 1 slow trim not valid
  strip->VisulizzaBarraVariabili();
  EXPECT_EQ(strip->LABDXH(5)->ForeColor(), 0u);
  EXPECT_EQ(testo(strip->LABDXH(6)), FRM_KVRDashBoard::kTrattini);
  EXPECT_EQ(strip->LABDXH(6)->ForeColor(), FRM_KVRDashBoard::kGrigio);
  EXPECT_EQ(strip->LABDXL(5)->ForeColor(), FRM_KVRDashBoard::kRosso);
  EXPECT_EQ(strip->LABDXL(6)->ForeColor(), FRM_KVRDashBoard::kRosso);
  // Red marks a trim outside closed loop, but its number still shows; only an unavailable trim
  // turns to dashes.
  EXPECT_EQ(testo(strip->LABDXL(6)), "0");
  // Bit 0x10 counts as closed loop too; without any OBD PID both banks turn red.
  Imposta(12, 27, 0x10);
  strip->VisulizzaBarraVariabili();
  EXPECT_EQ(strip->LABDXL(5)->ForeColor(), 0u);
  Imposta(12, 18, 0);
  strip->VisulizzaBarraVariabili();
  // Bank 1 still has its closed-loop bit 0x02 here, so the red comes from value 18 alone.
  EXPECT_EQ(strip->LABDXH(5)->ForeColor(), FRM_KVRDashBoard::kRosso);
  // OBD off, or no protocol: every trim grey.
  Imposta(12, 0, 0);
  strip->VisulizzaBarraVariabili();
  for (gui::Label* l : {strip->LABDXH(5), strip->LABDXH(6), strip->LABDXL(5), strip->LABDXL(6)}) {
    EXPECT_EQ(testo(l), FRM_KVRDashBoard::kTrattini);
    EXPECT_EQ(l->ForeColor(), FRM_KVRDashBoard::kGrigio);
  }
}

TEST_F(DashBoardTest, ObdLambdaAddsTheSuffixOnceAndDropsIt) {
  ModMain::SeparatoreDecimale = ",";
  ChiaveInserita();
  ObdAttivo();
  Imposta(12, 23, 1);
  // One raw step is 0.005 V: 91 gives 0,455.
  Imposta(12, 46, 91);
  // Repeated on purpose: a suffix added to the caption already shown would pile up.
  for (int i = 0; i < 3; ++i) strip->VisulizzaBarraVariabili();
  EXPECT_EQ(testo(strip->LABDXH(3)), "0,455");
  EXPECT_EQ(testo(strip->LABSXH(3)), "Lam.#1 (V) OBD");
  EXPECT_EQ(testo(strip->LABSXL(3)), "Lam.#2 (V)") << "sensor 2 has no OBD PID";
  // The gas ECU's own reading takes over: plain caption again.
  Imposta(11, 69, 1);
  ImpostaFiltrato(35, 700);
  strip->VisulizzaBarraVariabili();
  EXPECT_EQ(testo(strip->LABSXH(3)), "Lam.#1 (V)");
  EXPECT_EQ(testo(strip->LABDXH(3)), "0,700");
  // Neither source: dashes and the plain caption.
  Imposta(11, 69, 0);
  // The OBD flag in value 23 still stands, so the suffix comes back first; only clearing that flag
  // too leaves no source.
  strip->VisulizzaBarraVariabili();
  EXPECT_EQ(testo(strip->LABSXH(3)), "Lam.#1 (V) OBD");
  Imposta(12, 23, 0);
  strip->VisulizzaBarraVariabili();
  EXPECT_EQ(testo(strip->LABSXH(3)), "Lam.#1 (V)");
  EXPECT_EQ(testo(strip->LABDXH(3)), FRM_KVRDashBoard::kTrattini);
}

TEST_F(DashBoardTest, InstantCorrectionsReplaceTrimsWhileAdaptiveMapRunsWithoutObd) {
  struct Caso {
    int32_t b2_5, b2_2;
    bool gemella;
    bool box6;
  };
  // Box 6 shows when the twin variant is on, or when bit 0x04 is set in value 5 and clear in value
  // 2. For example 0x04 with 0x00 shows it, 0x04 with 0x04 does not, unless gemella is true. One
  // strip runs through all the cases, so the boxes must also swap back.
  for (const Caso& c : {Caso{0x00, 0x00, false, false}, Caso{0x04, 0x00, false, true}, Caso{0x04, 0x04, false, false},
                        Caso{0x00, 0x04, false, false}, Caso{0x00, 0x00, true, true}, Caso{0x04, 0x04, true, true}}) {
    Imposta(2, 5, c.b2_5);
    Imposta(2, 2, c.b2_2);
    ModMain::VarianteGemella = c.gemella;
    strip->VisulizzaBarraVariabili();
    // isHidden rather than isVisible: the strip itself is never shown here, so isVisible would be
    // false for both boxes.
    EXPECT_EQ(strip->FRM(6)->isHidden(), !c.box6) << c.b2_5 << " " << c.b2_2 << " " << c.gemella;
    EXPECT_EQ(strip->FRM(5)->isHidden(), c.box6);
  }
}

TEST_F(DashBoardTest, MapCellAndAdaptiveCorrection) {
  ChiaveInserita();
  Imposta(2, 5, 0x04);
  ModMappette::LeggiCorrezioneCorrente = [] { return -7; };
  // Cell [22][23] is the last of the map: row 30 and column 40 below are held to it. Value 51 is
  // the row and value 50 the column.
  ModBlck::MappaIniezione[22][23] = 141;
  ModBlck::MappaIniezione[3][5] = 128;
  // Row and column beyond the map read its last cell.
  Imposta(1, 51, 30);
  Imposta(1, 50, 40);
  strip->VisulizzaBarraVariabili();
  EXPECT_EQ(testo(strip->LABDXL(7)), "141");
  EXPECT_EQ(testo(strip->LABDXH(7)), "-7");
  Imposta(1, 51, 3);
  Imposta(1, 50, 5);
  strip->VisulizzaBarraVariabili();
  EXPECT_EQ(testo(strip->LABDXL(7)), "128");
  // Line mode hides the map cell and its caption and leaves the correction.
  ModBlck::ByteConfigurazione[15] = 0x04;
  // The cell changes while its label is hidden, so a label that was still being written would read
  // 99 instead of 128.
  ModBlck::MappaIniezione[3][5] = 99;
  strip->VisulizzaBarraVariabili();
  EXPECT_TRUE(strip->LABSXL(6)->isHidden());
  EXPECT_TRUE(strip->LABDXL(7)->isHidden());
  EXPECT_FALSE(strip->LABDXH(7)->isHidden());
  EXPECT_EQ(testo(strip->LABDXL(7)), "128") << "keeps its text in line mode";
  EXPECT_EQ(testo(strip->LABDXH(7)), "-7");
  // Adaptive map off: no correction.
  Imposta(2, 5, 0);
  ModBlck::ByteConfigurazione[15] = 0;
  strip->VisulizzaBarraVariabili();
  // The hook still returns -7, so the dashes come from the cleared bit 0x04.
  EXPECT_EQ(testo(strip->LABDXH(7)), FRM_KVRDashBoard::kTrattini);
  EXPECT_FALSE(strip->LABDXL(7)->isHidden());
}

struct CasoStato {
  int32_t s37, s44, carburante, rpm;
  const char* testo;
};

class StatoTest : public DashBoardTest, public ::testing::WithParamInterface<CasoStato> {};

TEST_P(StatoTest, StateText) {
  const CasoStato& c = GetParam();
  Imposta(1, 37, c.s37);
  Imposta(1, 44, c.s44);
  Imposta(2, 1, c.carburante);
  Imposta(1, 32, c.rpm);
  strip->VisulizzaBarraVariabili();
  EXPECT_EQ(testo(strip->LABDXH(4)), c.testo);
}

// Bytes 37 and 44 of block 1 in hex, the fuel and the engine speed.
std::string CaseName(const CasoStato& c) {
  // Room enough for any 32-bit values: the longest name takes 56 characters and the terminator.
  char nome[64];
  std::snprintf(nome, sizeof nome, "b37_%02X_b44_%02X_fuel%d_rpm%d", static_cast<unsigned>(c.s37),
                static_cast<unsigned>(c.s44), static_cast<int>(c.carburante), static_cast<int>(c.rpm));
  return nome;
}
void PrintTo(const CasoStato& c, std::ostream* os) { *os << CaseName(c); }

// The cases fix the precedence. The key comes first; then TEST, which needs bit 0x08 and a turning
// engine and beats CONTRIBUTION. 0x40 in byte 44 gives CONTRIBUTION only with fuel 0 or with 0x20
// also set; on fuel 3 alone it stays GAS. Bits 0x20 and 0x40 of byte 37, or 0x10 of byte 44, turn
// fuel 3 into PETROL.
INSTANTIATE_TEST_SUITE_P(
    Stati, StatoTest,
    ::testing::Values(CasoStato{0x00, 0x00, 3, 0, "KEY OFF"}, CasoStato{0x08, 0x40, 3, 900, "KEY OFF"},
                      CasoStato{0x01, 0x00, 3, 900, "GAS"}, CasoStato{0x01, 0x00, 0, 900, "PETROL"},
                      CasoStato{0x21, 0x00, 3, 900, "PETROL"}, CasoStato{0x41, 0x00, 3, 900, "PETROL"},
                      CasoStato{0x01, 0x10, 3, 900, "PETROL"}, CasoStato{0x01, 0x60, 3, 900, "CONTRIBUTION"},
                      CasoStato{0x01, 0x40, 0, 900, "CONTRIBUTION"}, CasoStato{0x01, 0x40, 3, 900, "GAS"},
                      CasoStato{0x09, 0x00, 3, 900, "TEST"}, CasoStato{0x09, 0x00, 3, 0, "GAS"},
                      CasoStato{0x09, 0x40, 0, 900, "TEST"}),
    casenames::ByCaseName());

// ---- Under the pages of the main window ----

namespace {

class StripInMainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dashtest::AzzeraImmagine();
    using namespace ModMain;
    StatoConnessione = 0;
    RichiestaConnessione = RichiestaOffline = RichiestaAutoTuning = RichiestaFirmware = RichiestaUscita = 0;
    OperazioneRichiesta = 0;
    // No strip section here: the captions stay empty, and this test reads only numbers and
    // positions.
    dizionario.languages = {{"KVR"}};
    mainwindow::OpzioniMDIFrm o;
    o.dizionario = &dizionario;
    // No timer runs by itself; the test calls Timer2_Timer when it wants a refresh.
    o.timerReali = false;
    shell::RegistraFormCruscotto(o);
    mdi = std::make_unique<mainwindow::MDIFrm>(o);
    mdi->resize(1200, 800);
    mdi->MDIForm_Load();
    // Cleared again after the load, so the ticks called by hand find no connection request
    // pending.
    ModMain::RichiestaConnessione = 0;
  }
  void TearDown() override {
    mdi.reset();
    ModMain::AvviaIndicatoreOccupato = nullptr;
  }
  // Null when the window holds some other form under this name, which the test checks before using
  // it.
  FRM_KVRDashBoard* strip() const { return dynamic_cast<FRM_KVRDashBoard*>(mdi->Form("FRM_KVRDashBoard")); }

  dashtest::TableDictionary dizionario;
  std::unique_ptr<mainwindow::MDIFrm> mdi;
};

}  // namespace

TEST_F(StripInMainWindowTest, StripLiesUnderEveryPageAndFollowsTheImage) {
  FRM_KVRDashBoard* s = strip();
  ASSERT_NE(s, nullptr) << "the registered strip replaces the stand-in";
  EXPECT_TRUE(s->isHidden()) << "created hidden until the port search ends";
  mainwindow::PaginaMDI* pagina = mdi->Form("FRM_KVRMain");
  ASSERT_NE(pagina, nullptr);
  // The port search shows it when it ends; no page switch hides it again.
  s->show();
  Imposta(1, 37, 0x01);
  for (int32_t id = 0; id <= 22; ++id) {
    mdi->SelezioneScheda(id);
    // A different engine speed for each page, so a label left over from the page before fails the
    // check.
    Imposta(1, 32, 1000 + id);
    mdi->Timer2_Timer();
    EXPECT_FALSE(s->isHidden()) << "page " << id;
    EXPECT_EQ(s->LABDXL(4)->Caption(), QString::number(1000 + id)) << "page " << id;
  }
  // Placed beside the changeover-switch panel, 120 twips under the page area.
  const double pxTwips = 1440.0 / gui::logicalDpi(s);
  const QRect g = s->geometry();
  const QRect p = pagina->geometry();
  // The tolerance is one pixel in twips, 15 at 96 dpi, since a widget can stand only on whole
  // pixels: 1590 twips is pixel 106 there.
  EXPECT_NEAR(g.left() * pxTwips, 1590, pxTwips);
  // QRect's bottom is the last row inside the page, hence the + 1. Two pixels are allowed because
  // both edges are rounded.
  EXPECT_NEAR(g.top() * pxTwips, (p.bottom() + 1) * pxTwips + 120, 2 * pxTwips);
  EXPECT_NEAR(g.height() * pxTwips, 1650, pxTwips);
  EXPECT_NEAR(s->ScaleHeight(), 1650, 1);
  // The boxes follow the strip's size (the frames scale with it).
  EXPECT_NEAR(s->FRM(0)->Left(), 180 * s->ScaleWidth() / gui::kDashboardSize.Width, 1);
}
