// The executor through the real bridge and the simulated ECU: Linkhop on
// pipes, ecusim on a pseudo-terminal named as COM1. A block write read back
// from the ECU, the save to flash, and writes that meet a silent ECU, a
// corrupt answer and a link that drops in the middle.
#include <filesystem>
#include <fstream>
#include <ostream>

#include "SupportoEsecutore.h"
#include "core/FileCodificati.h"
#include "core/ModGlobFunct.h"
#include "ecu/EcuText.h"
#include "integration/BridgeRig.h"
#include "ecu/ModBlckImmagine.h"
#include "platform/TextFile.h"
#include "support/ControlloEcusim.h"
#include "support/CaseNames.h"
#include "support/FineBridge.h"

using namespace esectest;
namespace fs = std::filesystem;

namespace {

class EsecutoreRealeTest : public EsecutoreTest {
 protected:
  void SetUp() override { EsecutoreTest::SetUp(); }

  // Starts the simulated ECU (with the extra options), the bridge on it,
  // connects on COM1 and reads blocks 2, 3 and 5 as the full read does.
  void avvia(const std::vector<std::string>& extra = {}) {
    bridge.reset();  // the recording stand-in leaves the link client
    stato = (cartella.p / "state.cqn").string();
    std::vector<std::string> opzioni = {"--fast", "--state", stato};
    opzioni.insert(opzioni.end(), extra.begin(), extra.end());
    ASSERT_TRUE(ecu.avvia(opzioni));
    ASSERT_TRUE(rig::AvviaBridgeSuCom1(cartella.p, ecu.pty));
    ModMain::StatoConnessione = 2;
    kvrtest::ControlloEcusim::leggiBlocchi({2, 3, 5});
  }
  void TearDown() override {
    kvrtest::ChiudiBridge();
    EsecutoreTest::TearDown();
  }
  // Block n as the ECU holds it now, read afresh.
  BloccoEcu rilettura(size_t n) {
    ModBlck::BlocchiEcu[n].RispostaGrezza.clear();
    EXPECT_EQ(ModBlck::LeggiBloccoDaEcu(n), 0);
    return ModBlck::BlocchiEcu[n];
  }
  // Block n of the state file the simulated ECU wrote at its last save.
  bool bloccoSalvato(size_t n, const std::string& sezione, BloccoEcu& b) {
    if (!fs::exists(stato)) return false;
    const auto righe = ModBlck::LeggiFileTesto(stato);
    for (size_t i = 0; i + 1 < righe.size(); ++i)
      if (righe[i] == sezione) {
        b = ModBlck::BlocchiEcu[n];
        ModBlck::DecodificaBlocco(ecutext::hexToBytes(righe[i + 1]), b);
        return true;
      }
    return false;
  }

  rig::Cartella cartella;
  rig::Ecusim ecu;
  std::string stato;
};

constexpr size_t kValore = 6;  // a block-2 value the pages edit whole

TEST_F(EsecutoreRealeTest, ABlockWriteIsReadBackFromTheEcu) {
  avvia();
  const int32_t nuovo = ModBlck::BlocchiEcu[2].Valori[kValore] == 5 ? 6 : 5;
  ModBlck::ModificheBlocco2 = {{nuovo, static_cast<int32_t>(kValore), 0}};
  esegui(27);
  EXPECT_TRUE(scatole.empty());
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(ModBlck::ModificheBlocco2[0].Indice, -1);
  EXPECT_EQ(ModBlck::BlocchiEcu[2].Valori[kValore], nuovo);
  EXPECT_EQ(ModPipe::BancoCorrente, 0);
  EXPECT_EQ(rilettura(2).Valori[kValore], nuovo);
}

TEST_F(EsecutoreRealeTest, SaveToFlashKeepsWhatWasWritten) {
  avvia();
  // Block 3 lives in RAM until the save.
  const int32_t soglia = ModBlck::BlocchiEcu[3].Valori[28] == 40 ? 41 : 40;
  ModBlck::ModificheBlocco3 = {{soglia, 28, 0}};
  esegui(7);
  ASSERT_TRUE(scatole.empty());
  BloccoEcu salvato;
  EXPECT_FALSE(bloccoSalvato(3, "[BLK_3]", salvato) && salvato.Valori[28] == soglia) << "not saved yet";

  std::string dati;
  ModBlck::CodificaBlocco(dati, ModBlck::BlocchiEcu[5]);
  ModBlck::TramaScritturaBlocco5 = ModBlck::ComponiPacchetto(0x41, 0x02, 0x2C, dati);
  esegui(19);
  EXPECT_TRUE(scatole.empty());
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(ModPipe::BancoCorrente, 0);
  ASSERT_TRUE(bloccoSalvato(3, "[BLK_3]", salvato));
  EXPECT_EQ(salvato.Valori[28], soglia);
}

TEST_F(EsecutoreRealeTest, ABridgeThatIsGoneEndsTheWriteWithItsFailure) {
  avvia();
  ModBlck::ModificheBlocco2 = {{5, static_cast<int32_t>(kValore), 0}};
  ModPipe::TerminaBridge();
  ModBlck::AttesaPipeUsec = 500000;
  esegui(27);
  ASSERT_FALSE(scatole.empty());
  EXPECT_EQ(scatole.back().text, "Entry 29");
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  ASSERT_EQ(ModBlck::ModificheBlocco2.size(), 1u);
  EXPECT_EQ(ModBlck::ModificheBlocco2[0].Valore, 5);
}

// A write that meets each fault: it returns, shows the failure, gives the
// bridge its mode back, keeps the edit pending and never shows it as done.
struct Guasto {
  const char* nome;
  std::string interruttore;
};

std::string CaseName(const Guasto& g) { return g.nome; }
void PrintTo(const Guasto& g, std::ostream* os) { *os << CaseName(g); }

class GuastiTest : public EsecutoreRealeTest, public ::testing::WithParamInterface<Guasto> {};

TEST_P(GuastiTest, AWriteThatFailsIsNeverShownAsDone) {
  avvia({"--fault", GetParam().interruttore});
  const int32_t prima = ModBlck::BlocchiEcu[2].Valori[kValore];
  const int32_t nuovo = prima == 5 ? 6 : 5;
  ModBlck::ModificheBlocco2 = {{nuovo, static_cast<int32_t>(kValore), 0}};
  esegui(27);
  ASSERT_FALSE(scatole.empty());
  EXPECT_EQ(scatole.back().text, "Entry 29");
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  ASSERT_EQ(ModBlck::ModificheBlocco2.size(), 1u);
  EXPECT_EQ(ModBlck::ModificheBlocco2[0].Valore, nuovo);
  EXPECT_EQ(ModBlck::BlocchiEcu[2].Valori[kValore], prima);
  EXPECT_EQ(ModMain::RichiestaConnessione, 1) << "the next tick searches the port again";
  EXPECT_EQ(ModPipe::BancoCorrente, 0);
}

INSTANTIATE_TEST_SUITE_P(Ecusim, GuastiTest,
                         ::testing::Values(Guasto{"silent", "silent cmd=0x10 always"},
                                           Guasto{"corrupt", "bad-xor cmd=0x10 always"},
                                           Guasto{"dropped", "drop-after=0 mode=hangup cmd=0x10"}),
                         casenames::ByCaseName());

}  // namespace
