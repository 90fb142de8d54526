// The roll-back through the real bridge against the simulated ECU: step 2's
// set-up and a result written over map area, mode bits, axes, auto-tuned
// mark and MultiAir table all go back to what step 2 found, and a roll-back
// the ECU stops answering stays pending until it can finish.
#include <tuple>

#include "SupportoTaratura.h"
#include "integration/BridgeRig.h"
#include "support/FineBridge.h"

using namespace ModTaratura;

namespace {

// What a roll-back answers for, read from the ECU through the bridge; the
// live counters of block 2 (hours and minutes) left out.
struct Impostazioni {
  std::map<size_t, std::vector<int32_t>> blocchi;
  ModBlck::MappaGas mappa{};
  ModBlck::Configurazione16 cfg{};
  std::array<uint8_t, 128> rpm{};
  std::array<uint8_t, 180> tinj{};
  bool operator==(const Impostazioni&) const = default;
};

bool leggiImpostazioni(Impostazioni& s) {
  for (size_t n : {2u, 3u, 5u, 9u, 15u, 16u}) {
    if (ModBlck::LeggiBloccoDaEcu(n) != 0) return false;
    s.blocchi[n] = ModBlck::BlocchiEcu[n].Valori;
  }
  for (size_t i : {1u, 3u, 4u, 7u, 10u, 11u}) s.blocchi[2][i] = 0;
  return ModBlck::LeggiMappa(s.mappa, s.cfg) == 0 && ModBlck::LeggiScriviTabelleAssi(s.rpm, s.tinj, false) == 0;
}

int32_t gEsitoPasso3 = kErroreComunicazione;
std::function<void()> gPasso3;
int32_t passo3() {
  if (gPasso3) gPasso3();
  return gEsitoPasso3;
}

class RipristinoEcu : public taratura_test::FixtureTaratura {
protected:
  void SetUp() override {
    FixtureTaratura::SetUp();
    ASSERT_TRUE(ecu.avvia());
    ModBlck::CaricaDefinizioniBlocchi((rig::Stage() / "bin" / "SetObd.ini").string());
    ASSERT_TRUE(rig::AvviaBridgeSuCom1(cartella.p, ecu.pty));
    ModMain::StatoConnessione = 7;
    // The bridge's answer wait as the settings give it (the sequence
    // acquisition sets it long and back).
    ModBlck::AttesaGlobaleUsec = 300000;
    ModBlck::MolAttesaGlobale = 4;
    PassiCorsa[0] = [] {
      IniettoreTaratura = 1;
      TipoRisultatoTaratura = 0;
      return kPassoFatto;
    };
    PassiCorsa[2] = passo3;
    gEsitoPasso3 = kErroreComunicazione;
    DisabilitaCentraggioCompensazione = 1;
    orologio.utente = [this] {
      if (pagina.messaggio.find("V17") != std::string::npos) AnnullaTaratura = -1;
    };
  }
  void TearDown() override {
    gPasso3 = nullptr;
    kvrtest::ChiudiBridge();
    FixtureTaratura::TearDown();
  }
  // A result written as the closing writes would: every area changed.
  static void scriviRisultato() {
    ModBlck::MappaGas m{};
    for (auto& riga : m) riga.fill(0x55);
    ModBlck::Configurazione16 cfg = ModBlck::ByteConfigurazione;
    cfg[15] = static_cast<uint8_t>((cfg[15] & ~0x04) | 0x08);
    ASSERT_TRUE(ModBlck::ScriviMappa(m, cfg, true));
    auto rpm = ModBlck::VettoreRpm;
    auto tinj = ModBlck::VettoreTInj;
    rpm[127] = static_cast<uint8_t>(rpm[127] == 23 ? 22 : 23);
    ASSERT_EQ(ModBlck::LeggiScriviTabelleAssi(rpm, tinj, true), 0);
    for (auto [n, cmd, i] : {std::tuple{5u, 0x2C, 0u}, std::tuple{16u, 0x77, 1u}}) {
      BloccoEcu b = ModBlck::BlocchiEcu[n];
      b.Valori[i] += 3;
      ASSERT_EQ(ScriviBlocco(b, cmd), 0);
    }
  }

  rig::Ecusim ecu;
  rig::Cartella cartella;
};

TEST_F(RipristinoEcu, FailedRunLeavesTheEcuAsStep2FoundIt) {
  Impostazioni prima;
  ASSERT_TRUE(leggiImpostazioni(prima));
  Impostazioni durante;
  gPasso3 = [&] {
    scriviRisultato();
    ASSERT_TRUE(leggiImpostazioni(durante));
  };
  EseguiAutoTuning();
  EXPECT_NE(durante, prima) << "the run changed the ECU";
  EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, 0.0);
  EXPECT_TRUE(orologio.scatole.empty());
  EXPECT_EQ(ModPipe::BancoCorrente, 0);
  Impostazioni dopo;
  ASSERT_TRUE(leggiImpostazioni(dopo));
  EXPECT_EQ(dopo.blocchi, prima.blocchi);
  EXPECT_EQ(dopo.cfg, prima.cfg);
  EXPECT_EQ(dopo.mappa, prima.mappa);
  EXPECT_EQ(dopo.rpm, prima.rpm);
  EXPECT_EQ(dopo.tinj, prima.tinj);
  EXPECT_EQ(ModBlck::ByteConfigurazione, prima.cfg) << "the image follows";
}

}  // namespace
