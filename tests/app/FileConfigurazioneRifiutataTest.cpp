// End to end: the real main window connected through the real Linkhop to the
// simulated ECU opens, from the files page as the user does, configuration
// files the test damages itself: cut short, with a section whose XOR does
// not match, another product's, empty, no configuration at all (random,
// NUL-filled, UTF-16, a data log, 300 MB). Each is refused whole before the
// first write, says what the file is and names it in the dictionary's
// words, and the ECU (read back over its control channel) keeps what it
// held; offline, the image keeps what it held. A file with LF line ends,
// or encoded, loads as its plain CR LF twin, online and offline, and the
// mini-map takes its table only from a whole file of this product.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "FinestraSulBridge.h"
#include "adaptive/FrmMappetta.h"
#include "core/FileCodificati.h"
#include "core/FirmwareImage.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "gui/KqButton.h"
#include "gui/ListBox.h"
#include "logger/ModOscillo.h"
#include "mainwindow/GlobaliFinestra.h"
#include "platform/TextFile.h"
#include "platform/Wait.h"
#include "shell/RegistroForm.h"

void RegistraPagine_firmware(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_adaptive(mainwindow::OpzioniMDIFrm& o);

namespace {

namespace fs = std::filesystem;

std::vector<std::string> righe(const std::string& p) { return platform::readLines(p).value_or(std::vector<std::string>{}); }

// The lines of `file` up to its line `riga` and `piu` lines after it; a
// negative count cuts that many characters off the line after it.
std::vector<std::string> finoA(const std::vector<std::string>& file, const std::string& riga, int piu) {
  const auto it = std::find(file.begin(), file.end(), riga);
  if (it == file.end()) return file;
  std::vector<std::string> r(file.begin(), it + 1 + std::max(piu, 0));
  if (piu < 0) r.push_back((it + 1)->substr(0, (it + 1)->size() + static_cast<size_t>(piu)));
  return r;
}

std::string conCrLf(const std::vector<std::string>& file) {
  std::string b;
  for (const auto& r : file) b += r + "\r\n";
  return b;
}

class FileRifiutatoTest : public apptest::FinestraSulBridge {
 protected:
  void SetUp() override {
    ApriSulBridge({shell::RegistraForm, RegistraPagine_firmware, RegistraPagine_adaptive}, true);
    if (HasFatalFailure()) return;
    ModMain::RichiestaConnessione = 0;
    ModMain::FirmwareAtteso = ModMain::LeggiIdFirmware(2);
    ModMain::RichiestaConnessione = 1;
    mdi->Timer1_Timer();
    ASSERT_EQ(ModMain::StatoConnessione, 2);
    ModMain::OperazioneRichiesta = 0;
  }
  void TearDown() override {
    adaptive::ScegliFile = {};
    ModMain::MappettaAperta = 0;
    FinestraSulBridge::TearDown();
  }

  // The file written into the data folder, then opened from the files page
  // as the user does: its open button, the file's line of the list, OK; the
  // next tick of the main window carries the load out.
  void apri(const std::vector<std::string>& file) { apri(conCrLf(file)); }
  // The same with the file's bytes as they are, made `dimensione` bytes
  // long (a sparse tail of zeros) when that is larger.
  void apri(const std::string& bytes, unsigned long long dimensione = 0) {
    for (const auto& e : fs::directory_iterator(ModMain::CartellaDati)) fs::remove(e.path());
    ASSERT_TRUE(platform::writeFileBytes(percorso(), bytes));
    if (dimensione > bytes.size()) fs::resize_file(percorso(), dimensione);
    scegliFile();
    if (HasFatalFailure()) return;
    ASSERT_EQ(paginaFile()->get<gui::ListBox>("LstFile")->ListIndex(), 0);
    caricaFile();
  }
  // Text n after the refusal's marker, in the current language.
  static std::string voce(int n) { return testoDopo("[MDIFrm_FileRifiutato]", n); }
  // What the ECU holds of what a load would change: map cells in pieces
  // 0, 1 and 4, the fuel and cylinder words of block 3, the template id
  // of block 15, a compensation value.
  std::vector<std::string> ecuOra() {
    std::vector<std::string> v;
    for (const char* c : {"map 1,1", "map 20,3", "map 20,22", "get 3:33", "get 3:0", "get 15:47", "get 8:0"})
      v.push_back(dato(c));
    return v;
  }

  // The whole configuration the ECU holds, as its RAM dump gives it, but
  // for the live data, which the engine model moves on its own.
  std::map<std::string, std::string> ecuIntera() {
    const std::string f = (rig_.p / "ram.cqn").string();
    EXPECT_EQ(dato("dump-ram " + f), f);
    auto s = ModMain::LeggiSezioni(righe(f));
    s.erase("[BLK_1]");
    return s;
  }
  // After a whole load the next ticks read the ECU again, as the user
  // waits for them to.
  void attendiLettura() {
    const auto fine = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((ModMain::RichiestaConnessione != 0 || ModMain::StatoConnessione != 2 || ModMain::OperazioneRichiesta != 0) &&
           std::chrono::steady_clock::now() < fine)
      mdi->Timer1_Timer();
    ASSERT_EQ(ModMain::RichiestaConnessione, 0);
    ASSERT_EQ(ModMain::StatoConnessione, 2);
  }
  // The bytes of a template file with every CR LF made LF.
  static std::string conLf(const std::string& testo) {
    std::string lf = testo;
    for (size_t i; (i = lf.find("\r\n")) != std::string::npos;) lf.erase(i, 1);
    return lf;
  }
  static std::string codificato(const std::string& testo) {
    std::string b = ModCript::CriptaRiga(ModCript::kParolaChiave);
    for (const std::string& r : ModBlck::DividiCrLf(testo)) b += "\r\n" + ModCript::CriptaRiga(r);
    return b;
  }
};

TEST_F(FileRifiutatoTest, AFileDamagedCutShortOrAnotherProductsIsRefusedWholeAndTheEcuKeepsItsConfiguration) {
  const std::string stage = kvrtest::CartellaStage();
  const auto lpg = righe(stage + "/lng/06 LPG_ZR100-MAPPA.xqn");
  const auto cng = righe(stage + "/lng/02 CNG_ZR200.xqn");
  auto xorSbagliato = [&] {
    auto r = lpg;
    std::string& d = *(std::find(r.begin(), r.end(), "[COM_GAS]") + 1);
    d[20] = d[20] == '0' ? '1' : '0';
    return r;
  };
  struct Caso {
    const char* nome;
    std::vector<std::string> file;
    int motivo;  // the reason's text after the marker
    const char* sezione;
  };
  const Caso casi[] = {
      {"the CNG template cut after [MAP_1], on an LPG car", finoA(cng, "[MAP_1]", 1), 2, "[MAP_2]"},
      {"cut after [BLK_6]", finoA(lpg, "[BLK_6]", 1), 2, "[MAP_0]"},
      {"cut before [TBenz]", finoA(lpg, "[EMULA_LAMBDA]", 1), 2, "[TBenz]"},
      {"cut inside the line of [TBenz]", finoA(lpg, "[TBenz]", -9), 2, "[TBenz]"},
      {"a section whose XOR does not match", xorSbagliato(), 1, "[COM_GAS]"},
      {"the sibling product's file", righe(stage + "/lng/06 LPG_ZR100-MAPPA.xvx"), 3, "[FW]"},
  };
  // The ECU holds the car's own configuration, which no template holds.
  dato("map 1,1=9");
  dato("map 20,3=8");
  dato("map 20,22=7");
  dato("set 8:0=" + std::to_string(numero("get 8:0") + 1));
  const auto prima = ecuOra();
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    apri(c.file);
    if (HasFatalFailure()) return;
    ASSERT_EQ(testi().size(), 1u);
    const std::string t = testi()[0];
    EXPECT_EQ(t.rfind(voce(c.motivo) + "\r\n" + voce(4), 0), 0u) << t;
    EXPECT_NE(t.find(voce(6) + " " + percorso()), std::string::npos) << t;
    EXPECT_NE(t.find(voce(7) + " " + c.sezione), std::string::npos) << t;
    EXPECT_EQ(ecuOra(), prima);
    EXPECT_EQ(ModMain::StatoConnessione, 2);
    EXPECT_EQ(ModMain::RichiestaConnessione, 0);
    // Nothing was written: the installer archive gets no record of it.
    EXPECT_EQ(ModMain::ModificaDaArchiviare, 0);
    EXPECT_TRUE(ModMain::SuffissoTitolo.empty());
    EXPECT_FALSE(mdi->windowTitle().contains(QStringLiteral("FIAT_PANDA")));
  }
  EXPECT_EQ(voce(2).rfind("The configuration file is cut short", 0), 0u);

  // The whole file still loads: the ECU then holds the template.
  apri(lpg);
  EXPECT_TRUE(testi().empty());
  EXPECT_NE(dato("map 1,1"), "9");

  // The dictionary's texts are 8-bit, in the system's code page.
  Lingua(1);
  EXPECT_EQ(voce(2).rfind("Il file di configurazione \xE8 troncato", 0), 0u);
  EXPECT_EQ(voce(4).rfind("Il file non \xE8 stato caricato", 0), 0u);
}

// Offline the same check keeps the image: the pages go on showing what they
// showed, and the box says so.
TEST_F(FileRifiutatoTest, OfflineACutFileLeavesTheImageAsItWas) {
  ModMain::RichiestaOffline = 1;
  mdi->Timer1_Timer();
  ASSERT_EQ(ModMain::StatoConnessione, 4);
  const std::vector<BloccoEcu> blocchi = ModBlck::BlocchiEcu;
  const ModBlck::MappaGas mappa = ModBlck::MappaIniezione;
  const auto cng = righe(kvrtest::CartellaStage() + "/lng/02 CNG_ZR200.xqn");
  // Edits made offline and saved in no file stay marked as such (the user
  // chose not to save them before the file was opened).
  ModMain::ModificheOfflineNonSalvate = true;
  static const msgbox::Answer no = msgbox::No;
  RispondiSiNo(no);
  apri(finoA(cng, "[MAP_1]", 1));
  if (HasFatalFailure()) return;
  ASSERT_EQ(testi().size(), 2u);
  EXPECT_EQ(scatole[0].buttons, msgbox::Buttons::YesNo);
  EXPECT_EQ(testi()[1].rfind(voce(2) + "\r\n" + voce(5), 0), 0u) << testi()[1];
  EXPECT_NE(testi()[1].find(percorso()), std::string::npos);
  EXPECT_EQ(ModBlck::MappaIniezione, mappa);
  for (size_t i = 0; i < blocchi.size(); ++i) EXPECT_EQ(ModBlck::BlocchiEcu[i].Valori, blocchi[i].Valori) << i;
  EXPECT_TRUE(ModMain::SuffissoTitolo.empty());
  EXPECT_TRUE(ModMain::ModificheOfflineNonSalvate);

  // An empty file and one far too large are named for what they are.
  for (const auto& [testo, dimensione] : {std::pair<int, unsigned long long>{8, 0}, {9, 300ull << 20}}) {
    SCOPED_TRACE(testo);
    apri("", dimensione);
    if (HasFatalFailure()) return;
    ASSERT_EQ(testi().size(), 2u);
    EXPECT_EQ(testi()[1].rfind(voce(testo) + "\r\n" + voce(5), 0), 0u) << testi()[1];
    EXPECT_EQ(testi()[1].find(voce(7)), std::string::npos) << "no section to name";
    EXPECT_EQ(ModBlck::MappaIniezione, mappa);
    EXPECT_TRUE(ModMain::SuffissoTitolo.empty());
    EXPECT_TRUE(ModMain::ModificheOfflineNonSalvate);
  }
  ModMain::ModificheOfflineNonSalvate = false;
}

TEST_F(FileRifiutatoTest, AFileThatIsNoConfigurationIsNamedForWhatItIsAndTheEcuKeepsItsConfiguration) {
  const std::string lpg = *platform::readFileBytes(kvrtest::CartellaStage() + "/lng/06 LPG_ZR100-MAPPA.xqn");
  std::string casuali;
  for (uint32_t x = 2024; casuali.size() < 8192;) {
    x = x * 1103515245u + 12345u;
    casuali.push_back(static_cast<char>(x >> 16));
  }
  std::string utf16 = "\xFF\xFE";
  for (char c : lpg) utf16 += std::string{c, '\0'};
  std::string registrazione = ModOscillo::InizioFileLogger(1000, "01/02/2024 10:00:00", std::string("\x42\x01\x04\x0C\x00\x4B", 6));
  for (int i = 0; i < 50; ++i) registrazione += std::string(ModOscillo::kComandoBlocco1) + "\r\n0 T 4102032161\r\n0 R 42010C\r\n";
  struct Caso {
    const char* nome;
    std::string bytes;
    unsigned long long dimensione;
    int motivo;  // the text after the marker that names the file
  };
  const Caso casi[] = {
      {"empty", "", 0, 8},
      {"blank lines only", "\r\n\r\n  \r\n", 0, 8},
      {"random bytes", casuali, 0, 9},
      {"NUL-filled", std::string(8192, '\0'), 0, 9},
      {"the template in UTF-16", utf16, 0, 9},
      {"a data log", registrazione, 0, 9},
      {"300 MB", lpg, 300ull << 20, 9},
  };
  dato("map 1,1=9");
  dato("map 20,22=7");
  const auto prima = ecuIntera();
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    apri(c.bytes, c.dimensione);
    if (HasFatalFailure()) return;
    ASSERT_EQ(testi().size(), 1u);
    const std::string t = testi()[0];
    EXPECT_EQ(t.rfind(voce(c.motivo) + "\r\n" + voce(4), 0), 0u) << t;
    EXPECT_NE(t.find(voce(6) + " " + percorso()), std::string::npos) << t;
    EXPECT_EQ(t.find(voce(7)), std::string::npos) << "no section to name: " << t;
    EXPECT_EQ(ecuIntera(), prima);
    EXPECT_EQ(ModMain::StatoConnessione, 2);
    EXPECT_EQ(ModMain::ModificaDaArchiviare, 0);
    EXPECT_TRUE(ModMain::SuffissoTitolo.empty());
  }
  Lingua(1);
  EXPECT_EQ(voce(8), "Il file \xE8 vuoto.");
  EXPECT_EQ(voce(9), "Il file non \xE8 un file di configurazione.");
}

// A template with LF line ends loads exactly as its CR LF twin: the same
// configuration in the ECU, read back whole.
TEST_F(FileRifiutatoTest, AnLfEndedFileLoadsAsItsCrLfTwin) {
  const std::string lpg = *platform::readFileBytes(kvrtest::CartellaStage() + "/lng/06 LPG_ZR100-MAPPA.xqn");
  apri(lpg);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(testi().empty());
  attendiLettura();
  if (HasFatalFailure()) return;
  // The record the page switch adds to the installer archive tells the two
  // loads apart, as it should: it is no part of the file.
  auto caricato = ecuIntera();
  caricato.erase("[BLK_DINST]");
  dato("map 1,1=9");
  dato("set 8:0=" + std::to_string(numero("get 8:0") + 1));
  ASSERT_NE(ecuIntera().at("[MAP_0]"), caricato.at("[MAP_0]"));
  apri(conLf(lpg));
  if (HasFatalFailure()) return;
  EXPECT_TRUE(testi().empty()) << (testi().empty() ? "" : testi()[0]);
  auto dopo = ecuIntera();
  dopo.erase("[BLK_DINST]");
  EXPECT_EQ(dopo, caricato);
  EXPECT_NE(mdi->windowTitle().indexOf(QStringLiteral("FIAT_PANDA")), -1);
}

// Offline an encoded file, or one with LF line ends, fills the image as its
// plain CR LF twin does, and the title then names it.
TEST_F(FileRifiutatoTest, OfflineAnEncodedOrLfEndedFileLoadsAsItsPlainTwin) {
  ModMain::RichiestaOffline = 1;
  mdi->Timer1_Timer();
  ASSERT_EQ(ModMain::StatoConnessione, 4);
  const std::string cng = *platform::readFileBytes(kvrtest::CartellaStage() + "/lng/02 CNG_ZR200.xqn");
  apri(cng);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(testi().empty());
  const std::vector<BloccoEcu> blocchi = ModBlck::BlocchiEcu;
  const ModBlck::MappaGas mappa = ModBlck::MappaIniezione;
  const auto cfg = ModBlck::ByteConfigurazione;
  const auto rpm = ModBlck::VettoreRpm;
  const std::string tabella = ModBlck::TabellaTRisult;
  static const msgbox::Answer no = msgbox::No;
  RispondiSiNo(no);
  for (const auto& [nome, bytes] : {std::pair<const char*, std::string>{"encoded", codificato(cng)}, {"LF-ended", conLf(cng)}}) {
    SCOPED_TRACE(nome);
    // Something else in the image first, edited offline and saved nowhere.
    ModBlck::MappaIniezione[1][1] ^= 0x55;
    std::fill(ModBlck::BlocchiEcu[8].Valori.begin(), ModBlck::BlocchiEcu[8].Valori.end(), 0);
    ModBlck::BlocchiEcu[8].RispostaGrezza.clear();
    ModBlck::ByteConfigurazione[2] ^= 1;
    ModBlck::TabellaTRisult.clear();
    ModMain::ModificheOfflineNonSalvate = true;
    apri(bytes);
    if (HasFatalFailure()) return;
    ASSERT_EQ(testi().size(), 1u);
    EXPECT_EQ(scatole[0].buttons, msgbox::Buttons::YesNo);
    EXPECT_EQ(ModBlck::MappaIniezione, mappa);
    for (size_t i = 0; i < blocchi.size(); ++i) {
      EXPECT_EQ(ModBlck::BlocchiEcu[i].RispostaGrezza, blocchi[i].RispostaGrezza) << i;
      EXPECT_EQ(ModBlck::BlocchiEcu[i].Valori, blocchi[i].Valori) << i;
    }
    EXPECT_EQ(ModBlck::ByteConfigurazione, cfg);
    EXPECT_EQ(ModBlck::VettoreRpm, rpm);
    EXPECT_EQ(ModBlck::TabellaTRisult, tabella);
    EXPECT_FALSE(ModMain::ModificheOfflineNonSalvate);
    EXPECT_NE(mdi->windowTitle().indexOf(QStringLiteral("FIAT_PANDA")), -1);
  }
}

// The mini-map's Open writes the table of a whole file of this product
// only: the sibling product's file, or one cut right after the table's
// line, is refused with what it is and the ECU keeps its table.
TEST_F(FileRifiutatoTest, TheMiniMapTakesItsTableOnlyFromAWholeFileOfThisProduct) {
  const std::string stage = kvrtest::CartellaStage();
  const auto lpg = righe(stage + "/lng/06 LPG_ZR100-MAPPA.xqn");
  auto* m = dynamic_cast<adaptive::FrmMappetta*>(mdi->Finestra("FrmMappetta"));
  ASSERT_NE(m, nullptr);
  m->show();
  std::string scelto;
  adaptive::ScegliFile = [&](bool, const std::string&, const std::string&) { return scelto; };
  auto apriTabella = [&](const std::vector<std::string>& file) {
    scelto = ModMain::CartellaDati + "tabella.cqn";
    ASSERT_TRUE(platform::writeLines(scelto, file));
    ModMain::OperazioneRichiesta = 0;
    QTest::mouseClick(m->get<gui::KqButton>("CmdMappaOpen"), Qt::LeftButton);
    m->Timer1_Timer();
    ASSERT_EQ(ModMain::OperazioneRichiesta, 38);
    scatole.clear();
    mdi->Timer1_Timer();
  };
  dato("table TRisult=" + std::string(238, '1') + "05");
  const auto prima = ecuIntera();
  struct Caso {
    const char* nome;
    std::vector<std::string> file;
    int motivo;
    const char* sezione;
  };
  const Caso casi[] = {
      {"the sibling product's file", righe(stage + "/lng/06 LPG_ZR100-MAPPA.xvx"), 3, "[FW]"},
      {"cut right after the table's line", finoA(lpg, "[TRisult]", 1), 2, "[TIsto]"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    apriTabella(c.file);
    if (HasFatalFailure()) return;
    EXPECT_EQ(ecuIntera(), prima);
    EXPECT_EQ(ModMain::ModificaDaArchiviare, 0);
    ASSERT_EQ(testi().size(), 1u);
    EXPECT_EQ(testi()[0].rfind(voce(c.motivo) + "\r\n" + voce(4), 0), 0u) << testi()[0];
    EXPECT_NE(testi()[0].find(voce(7) + " " + c.sezione), std::string::npos) << testi()[0];
  }
  // The whole template gives the ECU its table.
  apriTabella(lpg);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(testi().empty());
  const std::string riga = ModMain::LeggiSezioni(lpg).at("[TRisult]");
  EXPECT_EQ(dato("table TRisult"), riga.substr(12, 240));
}

}  // namespace
