#pragma once
// What the page tests that run through the real bridge ask of ecusim's
// control channel, and the block reads that set the image up as a
// connection would.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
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
  // `impostazioni`: the bridge's further settings lines.
  void avviaEcuEBridge(const rig::Cartella& cartella, rig::Ecusim& ecu, const std::vector<std::string>& extra = {},
                       const std::vector<std::string>& impostazioni = {}) {
    avviaEcuEBridge(cartella.p, ecu, extra, impostazioni);
  }
  void avviaEcuEBridge(const std::filesystem::path& cartella, rig::Ecusim& ecu, const std::vector<std::string>& extra = {},
                       const std::vector<std::string>& impostazioni = {}) {
    avviaEcu(cartella, ecu, extra);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(rig::AvviaBridgeSuCom1(cartella, ecu.pty, impostazioni));
  }
  // Only ecusim and its control channel, for a test that sets the car up
  // before the bridge reaches it.
  void avviaEcu(const std::filesystem::path& cartella, rig::Ecusim& ecu, const std::vector<std::string>& extra = {}) {
    const std::string controllo = (cartella / "ctl.sock").string();
    std::vector<std::string> argomenti = {"--fast", "--control", controllo};
    argomenti.insert(argomenti.end(), extra.begin(), extra.end());
    ASSERT_TRUE(ecu.avvia(argomenti));
    ASSERT_TRUE(comandi.connect(controllo));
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
  // The reply without its "OK ", checked as above.
  std::string dato(const std::string& c) {
    const std::string r = chiedi(c);
    return r.size() > 3 ? r.substr(3) : std::string();
  }
  // The number of a `get` reply; -99999 when it carries none.
  int32_t numero(const std::string& c) {
    const std::string r = chiedi(c);
    return r.size() > 3 ? static_cast<int32_t>(std::stod(r.substr(3))) : -99999;
  }
  // The cable back after a cut: the fault cleared, the pseudo-terminal back.
  void riattacca() {
    ASSERT_EQ(comandi.request("fault clear").rfind("OK", 0), 0u);
    ASSERT_EQ(comandi.request("replug").rfind("OK", 0), 0u);
  }
  // Reads the blocks from the ECU in direct mode, as the connection does.
  static void leggi(std::initializer_list<size_t> blocchi) {
    ModBlck::ModoDiretto modo;
    ASSERT_EQ(modo.Esito(), 0);
    for (size_t n : blocchi) ASSERT_EQ(rig::Insisti([&] { return ModBlck::LeggiBloccoDaEcu(n); }), 0) << n;
    modo.Ripristina();
  }
  // The image as the connection reads it, each request insisted on: the
  // blocks, the map and, when asked, the axis tables with the map's axes
  // taken from them.
  static void leggiImmagine(std::initializer_list<size_t> blocchi, bool assi = false) {
    leggiBlocchi(blocchi);
    if (::testing::Test::HasFatalFailure()) return;
    leggiMappa(assi);
  }
  static void leggiBlocchi(std::initializer_list<size_t> blocchi) {
    for (size_t n : blocchi) ASSERT_EQ(rig::Insisti([&] { return ModBlck::LeggiBloccoDaEcu(n); }), 0) << "block " << n;
  }
  static void leggiMappa(bool assi = false) {
    ASSERT_EQ(rig::Insisti([] { return ModBlck::LeggiMappa(ModBlck::MappaIniezione, ModBlck::ByteConfigurazione); }), 0);
    if (!assi) return;
    ASSERT_EQ(rig::Insisti([] { return ModBlck::LeggiScriviTabelleAssi(ModBlck::VettoreRpm, ModBlck::VettoreTInj, false); }), 0);
    ASSERT_TRUE(ModBlck::VerificaAssi(ModBlck::VettoreRpm, ModBlck::VettoreTInj, ModBlck::AsseRpm, ModBlck::AsseTInj, true));
  }
};

}  // namespace kvrtest
