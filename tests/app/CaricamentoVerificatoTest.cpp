// End to end: the real main window connected through the real Linkhop to the
// simulated ECU opens a configuration file from the files page as the user
// does. The file is the car's own configuration, saved from the ECU and then
// taken out of its working memory again. A load counts only when the ECU
// gives back what was written: a reset in the middle of it leaves the ECU's
// flash copy (read after a power cycle) as it was, whole, and a box that
// names the file and what did not take; without the reset the ECU holds the
// file, saved.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/FirmwareImage.h"
#include "core/ModMain.h"
#include "ecu/EcuText.h"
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

using Sezioni = std::map<std::string, std::string>;

// What the ECU holds of its own accord and no load sets: its live data, its
// errors and their freeze frame, the car's answers, its production data and
// identification, the sample tables a load clears.
const char* const kNonConfigurazione[] = {"[BLK_1]", "[ERROR_ECU]", "[FREEZE_FRAME]", "[OBD_DATA_VAR]", "[OBD_INFO_ERR]",
                                          "[TBenz]", "[TGas]",      "[TRisult]",      "[TIsto]",        "[TGasExt]",
                                          "[TIstoExt]", "[TBenzExt]"};

class CaricamentoVerificatoTest : public ::testing::Test, public kvrtest::ControlloEcusim, public kvrtest::FinestraPagine {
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
    // The car's own configuration, saved in a file, then gone from the
    // ECU's working memory: the ECU runs on its flash copy, the template.
    dato("map 1,1=9");
    dato("map 20,3=8");
    dato("map 20,22=7");
    dato("cb 3=77");
    dato("set 8:0=" + std::to_string(numero("get 8:0") + 1));
    dato("set 3:27=" + std::to_string(numero("get 3:27") + 1));
    dato("dump-ram " + percorso());
    dato("power-cycle");
    connetti();
  }
  void TearDown() override {
    kvrtest::ChiudiBridge();
    Chiudi();
  }
  void connetti() {
    ModMain::RichiestaConnessione = 1;
    for (int i = 0; i < 6 && (i == 0 || ModMain::StatoConnessione != 2); ++i) mdi->Timer1_Timer();
    ASSERT_EQ(ModMain::StatoConnessione, 2);
    ModMain::OperazioneRichiesta = 0;
  }

  // The file opened from the files page as the user does: its open button,
  // the file's line of the list, OK; the next tick carries the load out.
  void apri() {
    mdi->SelezioneScheda(21);
    if (ModMain::OperazioneRichiesta != 0) mdi->Timer1_Timer();
    ASSERT_EQ(ModMain::OperazioneRichiesta, 0);
    auto* f = dynamic_cast<firmware::FRM_KVRLoadSave*>(mdi->Form("FRM_KVRLoadSave"));
    ASSERT_NE(f, nullptr);
    QTest::mouseClick(f->get<gui::KqButton>("CmdApriTutto"), Qt::LeftButton);
    auto* l = f->get<gui::ListBox>("LstFile");
    ASSERT_EQ(l->ListCount(), 1);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(0)).center());
    QTest::mouseClick(f->get<gui::KqButton>("CmdOk"), Qt::LeftButton);
    ASSERT_EQ(ModMain::OperazioneRichiesta, 18);
    scatole.clear();
    mdi->Timer1_Timer();
  }
  static std::string percorso() { return ModMain::CartellaDati + "FIAT_PANDA__.cqn"; }
  // The configuration sections of a file the ECU wrote (its working memory
  // or, after a power cycle, its flash copy).
  static Sezioni configurazione(const std::string& file) {
    Sezioni s = ModMain::LeggiSezioni(platform::readLines(file).value_or(std::vector<std::string>{}));
    for (const char* n : kNonConfigurazione) s.erase(n);
    s.erase("[INFO]");
    s.erase("[NOTE]");
    return s;
  }
  Sezioni ram(const std::string& nome) {
    const std::string f = cartella().path().toStdString() + "/" + nome;
    dato("dump-ram " + f);
    return configurazione(f);
  }
  Sezioni flash(const std::string& nome) {
    dato("power-cycle");
    return ram(nome);
  }
  std::string voce(int n) const {
    const ClsLingue& d = ModMain::Dizionario;
    for (int i = 0; i <= d.UboundVoci(); ++i)
      if (d.VoceDizionario(0, i) == "[MDIFrm_Verifica]") return d.VoceDizionario(d.IdLingua(), i + n);
    return {};
  }
  bool titoloNominaFile() const {
    return !ModMain::SuffissoTitolo.empty() || mdi->windowTitle().contains(QStringLiteral("FIAT_PANDA"));
  }

  rig::Cartella rig_;
  rig::Ecusim ecu;
};

TEST_F(CaricamentoVerificatoTest, AResetInTheMiddleOfTheLoadSavesNothingAndSaysWhatDidNotTake) {
  const Sezioni prima = ram("prima.cqn");
  ASSERT_NE(prima, configurazione(percorso()));
  // The third map piece meets the reset: lost, a second of silence, then
  // the ECU runs on its flash copy; the bridge's next try gets through.
  dato("fault reset cmd=0x13 after=2");
  apri();
  if (HasFatalFailure()) return;

  ASSERT_EQ(testi().size(), 1u);
  const std::string t = testi()[0];
  EXPECT_EQ(t.rfind(voce(1) + "\r\n" + voce(4), 0), 0u) << t;
  EXPECT_NE(t.find(voce(2) + " " + percorso()), std::string::npos) << t;
  // What was written before the reset is gone: the blocks and the first
  // two map pieces, whose new cells the file holds.
  const size_t nonPreso = t.find(voce(3) + " ");
  ASSERT_NE(nonPreso, std::string::npos) << t;
  const std::string elenco = t.substr(nonPreso, t.find("\r\n", nonPreso) - nonPreso);
  for (const char* s : {"[BLK_3]", "[BLK_5]", "[MAP_0]"}) EXPECT_NE(elenco.find(s), std::string::npos) << elenco;
  EXPECT_EQ(elenco.find("[MAP_4]"), std::string::npos) << elenco;
  EXPECT_EQ(voce(1).rfind("The configuration file did not take", 0), 0u);
  EXPECT_FALSE(titoloNominaFile());

  // Nothing went to the flash: after a power cycle the ECU holds its old
  // configuration whole.
  EXPECT_EQ(flash("dopo.cqn"), prima);
  // The pages show what the ECU holds: the next tick reads it again.
  EXPECT_EQ(ModMain::RichiestaConnessione, 1);
  dato("fault clear");
  connetti();
  EXPECT_EQ(ModBlck::MappaInTesto(ModBlck::MappaIniezione), ecutext::hexToBytes(dato("table map")));

  Lingua(1);
  EXPECT_EQ(voce(1).rfind("Il file di configurazione non \xE8 stato recepito", 0), 0u);
}

TEST_F(CaricamentoVerificatoTest, AFileTheEcuGivesBackAsWrittenIsSavedWhole) {
  bool verificata = false;
  ModMain::ConfigurazioneVerificata = [&verificata] { verificata = true; };
  apri();
  ModMain::ConfigurazioneVerificata = nullptr;
  if (HasFatalFailure()) return;
  EXPECT_TRUE(testi().empty());
  EXPECT_TRUE(verificata);
  EXPECT_TRUE(titoloNominaFile());
  const Sezioni file = configurazione(percorso());
  EXPECT_EQ(ram("ram.cqn"), file);
  EXPECT_EQ(flash("flash.cqn"), file);
}

}  // namespace

namespace {

// The image edited and saved without the ECU (the offline save), opened
// again once connected: it goes through the same read-back and is saved.
TEST_F(CaricamentoVerificatoTest, AnImageSavedOfflineIsReadBackAndSaved) {
  ModBlck::MappaIniezione[2][3] = 11;
  ModBlck::ByteConfigurazione[4] = 66;
  ASSERT_TRUE(ModMain::SalvaMemoriaSuFile(percorso()));
  bool verificata = false;
  ModMain::ConfigurazioneVerificata = [&verificata] { verificata = true; };
  apri();
  ModMain::ConfigurazioneVerificata = nullptr;
  if (HasFatalFailure()) return;
  EXPECT_TRUE(testi().empty()) << testi()[0];
  EXPECT_TRUE(verificata);
  const Sezioni ora = ram("ram.cqn");
  EXPECT_EQ(flash("flash.cqn"), ora);
  EXPECT_EQ(dato("map 2,3"), "11");
  EXPECT_EQ(dato("cb 4"), "66");
}

}  // namespace
