// End to end: the real main window connected through the real Linkhop to the
// simulated ECU opens, from the files page as the user does, configuration
// files the test damages itself: cut short, with a section whose XOR does
// not match, another product's. Each is refused whole before the first
// write, says why and names the file in the dictionary's words, and the ECU
// (read back over its control channel) keeps what it held; offline, the
// image keeps what it held.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/FirmwareImage.h"
#include "core/ModMain.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "firmware/FRM_KVRLoadSave.h"
#include "gui/KqButton.h"
#include "gui/ListBox.h"
#include "integration/BridgeRig.h"
#include "mainwindow/GlobaliFinestra.h"
#include "platform/TextFile.h"
#include "shell/RegistroForm.h"
#include "support/ControlloEcusim.h"
#include "support/FineBridge.h"
#include "support/FinestraPagine.h"

void RegistraPagine_firmware(mainwindow::OpzioniMDIFrm& o);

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

class FileRifiutatoTest : public ::testing::Test, public kvrtest::ControlloEcusim, public kvrtest::FinestraPagine {
 protected:
  void SetUp() override {
    using namespace ModMain;
    Inizia();
    ASSERT_TRUE(cartella().isValid());
    kvrtest::CaricaTestiProdotto(cartella().path().toStdString());
    kvrtest::CaricaIniProdotto();
    const std::string stage = kvrtest::CartellaStage();
    RichiestaConnessione = RichiestaOffline = RichiestaFirmware = RichiestaUscita = 0;
    SchedaCorrente = 16;
    EcuVerDatiIn = EcuVer2ndGen = -1;
    TipoHardware = 2;
    PrimoAvvioOffline = 0;
    SuffissoTitolo.clear();
    FileConfigurazioneDaCaricare.clear();
    EstensioneFileConfigurazione = "cqn";
    EstensioneModelloConfigurazione = "xqn";
    SuffissoModelloConfigurazione = ".xqn";
    PercorsoBase = stage;
    CartellaDati = cartella().path().toStdString() + "/Dati/";
    fs::create_directories(CartellaDati);
    FileCostruttori = cartella().path().toStdString() + "/Costruttori.txt";
    TitoloProgramma = "CorvidOBD KVR";
    FileDefaultGpl = stage + "/lng/06 LPG_ZR100-MAPPA.xqn";
    FileDefaultMetano = stage + "/lng/02 CNG_ZR200.xqn";
    FileBackupConfigurazione = cartella().path().toStdString() + "/qn.tmp";
    avviaEcuEBridge(rig_, ecu, {"--seed", FileDefaultGpl, "--set", "engine=manual", "--set", "key=off"});
    if (HasFatalFailure()) return;
    CartellaProgramma = rig_.p.string();
    FilePortaCom = CartellaProgramma + "/PortCom.ini";
    ModBlck::TipoPorta = 2;
    StatoConnessione = 0;
    Apri({shell::RegistraForm, RegistraPagine_firmware});
    RichiestaConnessione = 0;
    FirmwareAtteso = LeggiIdFirmware(2);
    RichiestaConnessione = 1;
    mdi->Timer1_Timer();
    ASSERT_EQ(StatoConnessione, 2);
    OperazioneRichiesta = 0;
  }
  void TearDown() override {
    kvrtest::ChiudiBridge();
    Chiudi();
  }

  // The file written into the data folder, then opened from the files page
  // as the user does: its open button, the file's line of the list, OK; the
  // next tick of the main window carries the load out.
  void apri(const std::vector<std::string>& file) {
    for (const auto& e : fs::directory_iterator(ModMain::CartellaDati)) fs::remove(e.path());
    ASSERT_TRUE(platform::writeLines(percorso(), file));
    mdi->SelezioneScheda(21);
    // The page switch after a load queues the installer archive's record;
    // the timer carries it out before the user's next click.
    if (ModMain::OperazioneRichiesta != 0) mdi->Timer1_Timer();
    ASSERT_EQ(ModMain::OperazioneRichiesta, 0);
    auto* f = dynamic_cast<firmware::FRM_KVRLoadSave*>(mdi->Form("FRM_KVRLoadSave"));
    ASSERT_NE(f, nullptr);
    QTest::mouseClick(f->get<gui::KqButton>("CmdApriTutto"), Qt::LeftButton);
    auto* l = f->get<gui::ListBox>("LstFile");
    ASSERT_EQ(l->ListCount(), 1);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(0)).center());
    ASSERT_EQ(l->ListIndex(), 0);
    QTest::mouseClick(f->get<gui::KqButton>("CmdOk"), Qt::LeftButton);
    ASSERT_EQ(ModMain::OperazioneRichiesta, 18);
    scatole.clear();
    mdi->Timer1_Timer();
  }
  static std::string percorso() { return ModMain::CartellaDati + "FIAT_PANDA__.cqn"; }
  // Text n after the refusal's marker, in the current language.
  std::string voce(int n) const {
    const ClsLingue& d = ModMain::Dizionario;
    for (int i = 0; i <= d.UboundVoci(); ++i)
      if (d.VoceDizionario(0, i) == "[MDIFrm_FileRifiutato]") return d.VoceDizionario(d.IdLingua(), i + n);
    return {};
  }
  // What the ECU holds of what a load would change: map cells in pieces
  // 0, 1 and 4, the fuel and cylinder words of block 3, the template id
  // of block 15, a compensation value.
  std::vector<std::string> ecuOra() {
    std::vector<std::string> v;
    for (const char* c : {"map 1,1", "map 20,3", "map 20,22", "get 3:33", "get 3:0", "get 15:47", "get 8:0"})
      v.push_back(dato(c));
    return v;
  }

  rig::Cartella rig_;
  rig::Ecusim ecu;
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
  ModMain::ModificheOfflineNonSalvate = false;
}

}  // namespace
