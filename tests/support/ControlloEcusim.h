#pragma once
// What the page tests that run through the real bridge ask of ecusim's
// control channel, and the block reads that set the image up as a
// connection would.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "integration/BridgeRig.h"
#include "platform/Pty.h"
#include "platform/TextFile.h"
#include "support/DefinizioniStage.h"

namespace kvrtest {

struct ControlloEcusim {
  platform::LineSocketClient comandi;

  // ecusim in fast mode with its control channel in `cartella` (extra
  // arguments after those), this fixture connected to it, and the bridge
  // started on its pseudo-terminal as COM1.
  void avviaEcuEBridge(const rig::Cartella& cartella, rig::Ecusim& ecu, const std::vector<std::string>& extra = {}) {
    const std::string controllo = (cartella.p / "ctl.sock").string();
    std::vector<std::string> argomenti = {"--fast", "--control", controllo};
    argomenti.insert(argomenti.end(), extra.begin(), extra.end());
    ASSERT_TRUE(ecu.avvia(argomenti));
    ASSERT_TRUE(comandi.connect(controllo));
    ASSERT_TRUE(rig::AvviaBridgeSuCom1(cartella.p, ecu.pty));
  }
  // The staged block definitions and configuration lines, as the program
  // loads them at start-up.
  static void CaricaDefinizioniEConfigurazione() {
    kvrtest::CaricaDefinizioniEConfigurazione(rig::Stage().string());
  }

  // A reply that is not OK fails the test; it is returned all the same so
  // the caller's own check can name what went wrong.
  std::string chiedi(const std::string& c) {
    const std::string r = comandi.request(c);
    EXPECT_EQ(r.rfind("OK", 0), 0u) << c << ": " << r;
    return r;
  }
  // The number of a `get` reply; -99999 when it carries none.
  int32_t numero(const std::string& c) {
    const std::string r = chiedi(c);
    return r.size() > 3 ? static_cast<int32_t>(std::stod(r.substr(3))) : -99999;
  }
  // Reads the blocks from the ECU in direct mode, as the connection does.
  static void leggi(std::initializer_list<size_t> blocchi) {
    ModBlck::ModoDiretto modo;
    ASSERT_EQ(modo.Esito(), 0);
    for (size_t n : blocchi) ASSERT_EQ(rig::Insisti([&] { return ModBlck::LeggiBloccoDaEcu(n); }), 0) << n;
    modo.Ripristina();
  }
};

}  // namespace kvrtest
