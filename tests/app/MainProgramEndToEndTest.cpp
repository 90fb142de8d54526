// End to end: the real start path (offscreen) on a private copy of the staged
// runtime tree starts the real bridge, which reaches the simulated ECU on a
// pseudo-terminal named as COM1 in PortMap.ini; blocks 0, 1 and 3 are read
// as the main window reads them and their decoded values are compared with
// what the simulated ECU holds.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTemporaryDir>
#include <filesystem>
#include <optional>

#include "TestSupport.h"
#include "app/ModMainAvvio.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "platform/Process.h"
#include "platform/Pty.h"
#include "platform/TextFile.h"
#include "platform/Wait.h"

namespace fs = std::filesystem;

namespace {

fs::path stage() {
  const char* s = std::getenv("KVR_STAGE");
  return s ? fs::path(s) : fs::current_path() / "stage";
}

// The simulated ECU with its control channel.
class SimulatedEcu {
 public:
  bool start(const fs::path& defs, const fs::path& folder) {
    control_ = (folder / "sim.sock").string();
    const std::string ptyFile = (folder / "sim.pty").string();
    if (!p_.start((stage() / "bin" / "ecusim").string(),
                  {"--defs", defs.string(), "--pty-file", ptyFile, "--control", control_, "--hw", "2", "--set",
                   "seed_random=1"}))
      return false;
    std::string out;
    const bool ready = platform::waitUntil(
        [&] {
          out += p_.read(p_.bytesAvailable());
          return out.find("ECUSIM READY") != std::string::npos || !p_.running();
        },
        30e6, p_.readFd());
    const size_t a = out.find("ECUSIM PTY ");
    if (!ready || a != 0) return false;  // the path comes first
    pty = out.substr(11, out.find('\n') - 11);
    return client_.connect(control_);
  }
  ~SimulatedEcu() {
    if (p_.pid() > 0 && p_.running()) p_.kill(2000);
  }
  // "OK value" of a control command; the value, or nullopt on anything else.
  std::optional<long long> ask(const std::string& command) {
    const std::string r = client_.request(command, 10000);
    if (r.rfind("OK ", 0) != 0) return std::nullopt;
    try {
      return std::stoll(r.substr(3));
    } catch (...) {
      return std::nullopt;
    }
  }
  std::string pty;

 private:
  platform::ChildProcess p_;
  platform::LineSocketClient client_;
  std::string control_;
};

std::string frameOf(const BloccoEcu& b) {
  std::string hex = b.Richiesta;
  return ModGlobFunct::HexInStringa(hex);
}

class MainProgramEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ensureApplication();
    ASSERT_TRUE(tmp.isValid());
    root = tmp.path().toStdString();
    base = root / "inst";
    bin = base / "bin";
    // What the start and the link need of the staged tree.
    fs::create_directories(bin);
    for (const auto& e : fs::directory_iterator(stage() / "bin")) {
      const std::string name = e.path().filename().string();
      if (e.is_regular_file() && (name == "LinkhopQ" || name.find('.') != std::string::npos))
        fs::copy_file(e.path(), bin / name);
    }
    fs::copy(stage() / "lng", base / "lng", fs::copy_options::recursive);
    platform::writeLines((base / "lng" / "dqn.con").string(), {"0"});
    fs::create_directories(root / "home" / "Documents");
    qputenv("HOME", QByteArray::fromStdString((root / "home").string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((root / "home" / ".config").string()));
    ModMain::StatoConnessione = 0;
    ModMain::RichiestaUscita = 0;
    ModMain::RichiestaOffline = 0;
  }
  void TearDown() override {
    ModMain::RichiestaUscita = 1;
    platform::waitUntil([] { return ModMain::FinestraPrincipaleCaricata() == nullptr; }, 20e6);
    ModPipe::TerminaBridge();
  }

  QTemporaryDir tmp;
  fs::path root, base, bin;
};

TEST_F(MainProgramEndToEnd, StartsTheBridgeConnectsAndReadsBlocks) {
  SimulatedEcu ecu;
  ASSERT_TRUE(ecu.start(bin / "SetObd.ini", root));
  platform::writeLines((bin / "PortMap.ini").string(), {"[COM1]", ecu.pty});
  // Pin a few live values so the comparison does not race the engine model.
  const std::vector<std::string> pinned = {"1:40=300", "1:41=512", "1:42=77", "1:43=31", "1:48=912"};
  for (const std::string& p : pinned) ASSERT_TRUE(ecu.ask("set " + p + " hold")) << p;

  testsupport::CapturedBoxes boxes;
  ModMain::OpzioniAvvio o;
  o.variante = ModMain::Variante::Principale;
  o.cartellaProgramma = bin.string();
  ModMain::Main(o);
  ASSERT_TRUE(ModPipe::BridgeAttivo());
  ASSERT_NE(ModMain::FinestraPrincipaleCaricata(), nullptr);
  EXPECT_EQ(ModMain::FinestraPrincipaleCaricata()->windowTitle().toStdString(), "CorvidOBD_KVR");
  ASSERT_GT(ModBlck::AttesaPipeUsec, 0);
  // The templates of the product, each named without its extension.
  size_t templates = 0;
  for (const auto& e : fs::directory_iterator(base / "lng")) templates += e.path().extension() == ".xqn";
  EXPECT_GT(templates, 0u);
  EXPECT_EQ(ModMain::NomiConfigurazioniSistema.size(), templates);
  EXPECT_EQ(ModMain::IdConfigurazioniSistema.size(), templates);
  for (const std::string& name : ModMain::NomiConfigurazioniSistema) EXPECT_TRUE(fs::exists(base / "lng" / (name + ".xqn"))) << name;
  const int64_t wait = ModBlck::AttesaPipeUsec;

  // Connect on COM1 as the port search does: the accepted identifications,
  // then the connection.
  std::string accepted;
  for (const std::string& id : ModBlck::TabellaFirmware) {
    if (id.empty()) continue;
    accepted += (accepted.empty() ? "" : "//") + id;
  }
  ASSERT_EQ(ModPipe::InviaComando(10, accepted, wait), 0);
  // On a loaded machine a try may miss the ECU's answer window; the port
  // search tries again on its next tick, and so does this test.
  std::string raw;
  auto connect = [&] {
    for (int tries = 0; tries < 5; ++tries) {
      if (ModPipe::InviaComando(3, std::string(1, '\x01'), wait, raw) == 0 && ModPipe::StatoRisposta == 1) return true;
    }
    return false;
  };
  ASSERT_TRUE(connect());
  EXPECT_EQ(ModPipe::PortaCorrente, 1);
  EXPECT_EQ(ModPipe::UltimaRisposta, std::string(1, '\x01'));
  ModMain::StatoConnessione = 2;

  // Direct mode, as the request procedures switch it.
  ASSERT_EQ(ModPipe::InviaComando(4, std::string(1, '\x02'), wait), 0);
  EXPECT_EQ(ModPipe::BancoCorrente, 2);

  auto read = [&](int index) {
    BloccoEcu& b = ModBlck::BlocchiEcu[static_cast<size_t>(index)];
    int r = -1;
    for (int tries = 0; tries < 3; ++tries) {
      r = ModPipe::InviaComando(6, frameOf(b), wait);
      if (r == 0 && ModPipe::StatoRisposta == 1) break;
      // The bridge gave the link up after its own resends: connect again.
      ASSERT_TRUE(connect());
      ASSERT_EQ(ModPipe::InviaComando(4, std::string(1, '\x02'), wait), 0);
    }
    EXPECT_EQ(r, 0) << "block " << index;
    EXPECT_EQ(ModPipe::StatoRisposta, 1);
    ASSERT_GE(ModPipe::UltimaRisposta.size(), 6u);
    EXPECT_EQ(static_cast<uint8_t>(ModPipe::UltimaRisposta[0]), 0x42);
    EXPECT_EQ(ModPipe::UltimaRisposta[3], frameOf(b)[3]) << "the answer repeats the command";
    ModBlck::DecodificaBlocco(ModPipe::UltimaRisposta, b);
  };

  // Block 0: the identification the simulated ECU answers as hardware
  // generation 2 (its [FIRMWARE] entry), the same the connection returned,
  // with its value decoded from the version byte.
  ASSERT_GT(ModBlck::BlocchiEcu.size(), 3u);
  const std::string identification = raw.substr(10);  // header, port, blank
  read(0);
  std::string expected;
  for (size_t i = 0; i < ModBlck::TabellaFirmware.size(); ++i) {
    if (ModBlck::TabellaFirmwareHw[i] != 2) continue;
    expected = ModBlck::TabellaFirmware[i];  // kept as the frame's bytes
  }
  ASSERT_EQ(expected.size(), 44u);
  EXPECT_EQ(ModPipe::UltimaRisposta, expected);
  EXPECT_EQ(identification, expected);
  ASSERT_FALSE(ModBlck::BlocchiEcu[0].Valori.empty());
  EXPECT_EQ(ModBlck::BlocchiEcu[0].Valori[0], static_cast<uint8_t>(expected[5]));

  // Block 3, the configuration: every value as the simulated ECU holds it.
  for (int index : {3}) {
    read(index);
    const BloccoEcu& b = ModBlck::BlocchiEcu[static_cast<size_t>(index)];
    ASSERT_FALSE(b.Valori.empty());
    for (size_t v = 0; v < b.Valori.size(); ++v) {
      const auto held = ecu.ask("get " + std::to_string(index) + ":" + std::to_string(v));
      ASSERT_TRUE(held) << index << ":" << v;
      EXPECT_EQ(b.Valori[v], *held) << "block " << index << " value " << v;
    }
  }

  // Block 1, live data: the pinned values exactly, the engine speed through
  // the factor the main window takes from block 3.
  const auto& b3 = ModBlck::BlocchiEcu[3].Valori;
  ModBlck::FattoreRpm = ModBlck::CalcolaFattoreRpm(b3[1], b3[0]);
  read(1);
  const BloccoEcu& b1 = ModBlck::BlocchiEcu[1];
  for (const std::string& p : pinned) {
    const size_t v = std::stoul(p.substr(2, p.find('=') - 2));
    ASSERT_LT(v, b1.Valori.size());
    const auto held = ecu.ask("get 1:" + std::to_string(v));
    ASSERT_TRUE(held);
    EXPECT_EQ(b1.Valori[v], *held) << "block 1 value " << v;
  }
  ASSERT_GT(b1.Valori.size(), 32u);
  EXPECT_GT(b1.Valori[32], 500) << "idle speed";
  EXPECT_LT(b1.Valori[32], 1200) << "idle speed";

  EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().front();
  EXPECT_EQ(ModMain::RichiestaUscita, 0);

  // Closing the main window ends the bridge.
  ModMain::RichiestaUscita = 1;
  ASSERT_TRUE(platform::waitUntil([] { return ModMain::FinestraPrincipaleCaricata() == nullptr; }, 20e6));
  EXPECT_TRUE(platform::waitUntil([] { return !ModPipe::BridgeAttivo(); }, 20e6));
}

}  // namespace
