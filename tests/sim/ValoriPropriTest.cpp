// The values a configuration write's read-back passes over are the ECU's own:
// for each one, the simulated ECU (on the product's block definitions) is
// written a value there and shown to hold another afterwards, by its own
// doing. A value the table lists that the ECU does not move would let a write
// that did not take pass as done; one it moves and the table lacks would
// fail every load.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "platform/TextFile.h"
#include "sim/SimLine.h"
#include "SimTestDefs.h"

namespace {

using simtest::Bench;

ModBlck::BlockDefinitions definizioniProdotto() {
  const char* src = std::getenv("KVR_SOURCE_DIR");
  const auto bytes = platform::readFileBytes(std::string(src ? src : ".") + "/data/bin/SetObd.ini");
  ModBlck::BlockDefinitions d;
  if (bytes) ModBlck::parseBlockDefinitions(ModBlck::RigheTesto(*bytes), d);
  return d;
}

int comandoScrittura(size_t blocco) {
  switch (blocco) {
    case 2: return 0x10;
    case 3: return 0x11;
    case 12: return 0x45;
    case 15: return 0x6F;
    default: return -1;
  }
}

// Value `v` of block `b` written as `w` (a read-modify-write of the block).
void scrivi(Bench& bench, const ModBlck::BlockDefinitions& d, size_t b, size_t v, int32_t w) {
  BloccoEcu blocco = d.Blocchi[b];
  const std::string richiesta = sim::hexToBytes(blocco.Richiesta);
  ModBlck::DecodificaBlocco(bench.exchange(richiesta), blocco);
  ASSERT_LT(v, blocco.Valori.size());
  blocco.Valori[v] = w;
  std::string dati;
  ModBlck::CodificaBlocco(dati, blocco);
  const std::string r = bench.ask(static_cast<uint8_t>(comandoScrittura(b)), dati);
  ASSERT_GT(r.size(), 4u);
  ASSERT_EQ(static_cast<uint8_t>(r[4]), 0) << "write refused";
}

TEST(ValoriPropriEcu, EveryValueTheReadBackPassesOverIsOneTheEcuMoves) {
  const ModBlck::BlockDefinitions d = definizioniProdotto();
  ASSERT_GE(d.Blocchi.size(), 22u);
  // How the ECU comes to hold something else than what was written there.
  struct Modo {
    const char* come;
    std::function<void(Bench&)> prima;  // before the write
    std::function<void(Bench&)> dopo;   // after it
  };
  const auto nulla = [](Bench&) {};
  const auto aGas = [](Bench& b) {
    b.ecu.control("set 2:0=3", b.now);
    b.wait(1.1);
  };
  const auto unOraEPiu = [](Bench& b) { b.wait(6.5); };  // 65 minutes at ten minutes a second
  auto modo = [&](size_t blocco, size_t valore) -> Modo {
    if (blocco == 2 && valore == 1) return {"the fuel state it reports", nulla, nulla};
    if (blocco == 2 && (valore == 3 || valore == 7 || valore == 10)) return {"gas running time and service count", aGas, unOraEPiu};
    if (blocco == 2 && (valore == 4 || valore == 11)) return {"petrol running time", nulla, unOraEPiu};
    if (blocco == 2 && valore == 2) return {"the lamp-off request, cleared once done", nulla, [](Bench& b) { b.wait(1.5); }};
    if (blocco == 2 && valore == 5) return {"the lamps of the adaptive map's sampling", nulla, nulla};
    if (blocco == 2 && valore == 9) return {"the service request, cleared once done", nulla, nulla};
    if (blocco == 12) return {"the car's live OBD values", nulla, nulla};
    if (blocco == 15) return {"block 15's own values", nulla, nulla};
    return {nullptr, nulla, nulla};
  };
  for (const ModBlck::ValoreProprioEcu& p : ModBlck::ValoriPropriEcu()) {
    SCOPED_TRACE("block " + std::to_string(p.blocco) + " value " + std::to_string(p.valore) + " bits " +
                 std::to_string(p.bit));
    const Modo m = modo(p.blocco, p.valore);
    ASSERT_NE(m.come, nullptr) << "no way the ECU moves it";
    sim::Settings s = simtest::testSettings();
    s.timeScale = 600;
    Bench bench(s, d);
    m.prima(bench);
    const uint32_t maschera = p.bit == 0 ? 0xFFFFu : p.bit;
    const auto tenuto = [&] { return static_cast<uint32_t>(bench.ecu.image().value(static_cast<int>(p.blocco), static_cast<int>(p.valore))); };
    // Every masked bit the other way from what the ECU holds now.
    const uint32_t scritto = (tenuto() & ~maschera) | (~tenuto() & maschera & 0x7FFF) | (p.bit & 0x8000 ? 0x8000u : 0u);
    scrivi(bench, d, p.blocco, p.valore, static_cast<int32_t>(scritto));
    if (HasFatalFailure()) return;
    m.dopo(bench);
    EXPECT_NE(tenuto() & maschera, scritto & maschera) << m.come;
  }
}

// The injector slot written "switch on" (2) that the ECU steps to "on" (3)
// once it runs on gas, which the read-back takes as written.
TEST(ValoriPropriEcu, AnInjectorSlotWrittenTwoIsThreeOnceOnGas) {
  sim::Settings s = simtest::testSettings();
  Bench bench(s, definizioniProdotto());
  bench.ecu.control("set 2:0=3", bench.now);
  bench.wait(1.1);
  scrivi(bench, definizioniProdotto(), 3, 16, 2);
  if (HasFatalFailure()) return;
  bench.wait(0.5);
  EXPECT_EQ(bench.ecu.image().value(3, 16), 3);
}

}  // namespace
