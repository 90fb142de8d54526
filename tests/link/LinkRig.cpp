/*
 * Runs the program's main window against a simulated ECU through the real bridge process, inside a
 * temporary copy of the staged installation. SetUp builds that copy and reloads the global state
 * from its files; a test then calls AvviaEcu, AvviaBridge and CreaFinestra, and drives the window
 * by calling its timer slot through Tick. Simulator commands travel over a separate control
 * socket, so a test can change values or inject faults behind the link's back. Message boxes are
 * recorded instead of shown.
 */
#include "LinkRig.h"

#include <cstdlib>

#include "core/ConfigIni.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModBlckTipi.h"
#include "mainwindow/GlobaliCollegamento.h"
#include "mainwindow/GlobaliFinestra.h"
#include "platform/Clock.h"
#include "platform/TextFile.h"
#include "platform/Wait.h"

namespace linkrig {

namespace {


// These globals outlive a test, so whatever one test leaves would leak into the next. SetUp calls
// this before loading the configuration, which then works on known values.
void azzeraStato() {
  using namespace ModMain;
  StatoConnessione = 0;
  RichiestaConnessione = RichiestaOffline = RichiestaAutoTuning = RichiestaFirmware = RichiestaUscita = 0;
  OperazioneRichiesta = 0;
  SchedaCorrente = 16;
  PrimoAvvioOffline = 0;
  TipoHardware = 2;
  // Flags here use -1 for on and 0 for off, so the old firmware test sees 0 only if the connection
  // really cleared them.
  EcuVerNewMka = EcuVerDatiIn = EcuVer2ndGen = -1;
  AggiornamentoFirmwareSuggerito = 0;
  TaraturaInterrottaMarcatore = 0.0;
  TesterAperto = 0;
  RisultatiTaratura = {};
  // The boot loader test expects other fifth and sixth bytes than these, so it cannot pass on the
  // starting value.
  std::string boot = "420104210066";
  IdentitaBoot = ModGlobFunct::HexInStringa(boot);
  ModBlck::PausaProcedura = nullptr;
  ModPipe::SostitutoBridge = nullptr;
  ModBlck::ByteConfigurazione = {};
  ModBlck::MappaIniezione = {};
}

}  // namespace

fs::path Stage() {
  const char* s = std::getenv("KVR_STAGE");
  return s ? fs::path(s) : fs::current_path() / "stage";
}

// Each entry reads as its own number, 39 giving "E39", so tests can recognise a message without
// depending on a language file. The marker is tested before the range check, and entries out of
// range give an empty text.
std::string Dizionario::VoceDizionario(int, int entry) const {
  if (entry == kMarcatore) return "[MDIFrm_Link]";
  if (entry < 0 || entry > UboundVoci()) return {};
  return "E" + std::to_string(entry);
}

// Also covers a test that stopped halfway; a simulator that never started or has already ended is
// left alone.
Ecusim::~Ecusim() {
  if (p_.pid() > 0 && p_.running()) p_.kill(2000);
}

bool Ecusim::avvia(const fs::path& cartella, const std::vector<std::string>& extra) {
  const std::string controllo = (cartella / "sim.sock").string();
  // The port is the simulator's symlink, not its pseudo-terminal: a replug
  // opens a new terminal whose number may differ, and the old number may by
  // then belong to another simulator running beside this one.
  porta = (cartella / "ecu").string();
  std::vector<std::string> args = {"--defs", (cartella / "bin" / "SetObd.ini").string(), "--control", controllo,
                                   "--link", porta, "--fast", "--set", "seed_random=1"};
  args.insert(args.end(), extra.begin(), extra.end());
  if (!p_.start((Stage() / "bin" / "ecusim").string(), args)) return false;
  std::string out;
  const bool pronto = platform::waitUntil(
      [&] {
        // Output is gathered across reads because the ready line may arrive in pieces. The end of
        // the process also stops the wait, so a simulator that dies at once does not use up the
        // whole time-out.
        out += p_.read(p_.bytesAvailable());
        return out.find("ECUSIM READY") != std::string::npos || !p_.running();
      },
      30e6, p_.readFd());
  // pronto is true for a dead process as well, hence the check on how the output begins;
  // connecting to the control socket is the last condition.
  if (!pronto || out.rfind("ECUSIM PTY ", 0) != 0) return false;
  return client_.connect(controllo);
}

std::string Ecusim::chiedi(const std::string& comando) { return client_.request(comando, 10000); }

// A reply of "OK 37" gives 37; a refusal, or text that is not a number, gives no value instead of
// an exception.
std::optional<long long> Ecusim::valore(const std::string& bv) {
  const std::string r = chiedi("get " + bv);
  if (r.rfind("OK ", 0) != 0) return std::nullopt;
  try {
    return std::stoll(r.substr(3));
  } catch (...) {
    return std::nullopt;
  }
}

void LinkTest::SetUp() {
  ASSERT_TRUE(tmp.isValid());
  base = fs::path(tmp.path().toStdString()) / "inst";
  bin = base / "bin";
  fs::create_directories(bin);
  for (const auto& e : fs::directory_iterator(Stage() / "bin")) {
    const std::string n = e.path().filename().string();
    // Only LinkhopQ and names with a dot are copied; ecusim has none and is started from the stage
    // itself.
    if (e.is_regular_file() && (n == "LinkhopQ" || n.find('.') != std::string::npos))
      fs::copy_file(e.path(), bin / n);
  }
  // Port files from the stage would point at other ports; AvviaEcu writes the ones for this
  // simulator.
  fs::remove(bin / "PortCom.ini");
  fs::remove(bin / "PortMap.ini");
  fs::copy(Stage() / "lng", base / "lng", fs::copy_options::recursive);

  azzeraStato();
  ModMain::PreparaVarianteEPercorsi(ModMain::Variante::Principale, bin.string());
  ModMain::TitoloProgramma = "KVR Link";
  ModMain::LeggiFileConfig(ModMain::FileConfigurazioneIni, ModMain::RigheConfigSc);
  ModMain::ImpostaVersioniEDefault(ModMain::RigheConfigSc);
  ModBlck::LeggiTipo_Inj_SensLevel_Lambda(ModMain::RigheConfigSc);
  ModBlck::CaricaDefinizioniBlocchi(ModMain::FileDefinizioniBlocchi);
  for (BloccoEcu& b : ModBlck::BlocchiEcu) b.RispostaGrezza.clear();

  // Each box gets its default answer at once, so no test blocks on a dialog, and its text is kept
  // for Mostrato.
  msgbox::setSink([this](const msgbox::Request& r) {
    scatole.push_back(r);
    return msgbox::defaultAnswer(r.buttons);
  });
  guardiano.setSingleShot(true);
  guardiano.setInterval(120000);
  // The watchdog only raises the offline request, which ends a port search that would otherwise go
  // on without limit.
  QObject::connect(&guardiano, &QTimer::timeout, [] { ModMain::RichiestaOffline = 1; });
  guardiano.start();
}

// The window goes before the bridge it talks to. The sink is removed last, so boxes raised while
// closing are still caught, and it must go because it captures this fixture.
void LinkTest::TearDown() {
  guardiano.stop();
  mdi.reset();
  ModPipe::SostitutoBridge = nullptr;
  ModPipe::TerminaBridge();
  ModBlck::PausaProcedura = nullptr;
  msgbox::setSink({});
}

void LinkTest::AvviaEcu(const std::vector<std::string>& extra) {
  ASSERT_TRUE(ecu.avvia(base, extra));
  // Port 1 is mapped to the simulator's link and also stored as the current port.
  platform::writeLines((bin / "PortMap.ini").string(), {"[COM1]", ecu.porta});
  platform::writeLines((bin / "PortCom.ini").string(), {"1"});
}

void LinkTest::AvviaBridge() {
  ModPipe::AvviaBridgeDa((bin / "LinkhopQ").string());
  ASSERT_TRUE(ModPipe::BridgeAttivo());
}

void LinkTest::CreaFinestra() {
  mainwindow::OpzioniMDIFrm o;
  o.dizionario = &dizionario;
  // With real timers off, the window polls only when a test calls Tick, so ticks can be counted.
  o.timerReali = false;
  if (registra) registra(o);
  mdi = std::make_unique<mainwindow::MDIFrm>(o);
  mdi->resize(1200, 800);
  mdi->MDIForm_Load();
}

bool LinkTest::Tick() {
  // A rig that could not start never searches (it would only wait for the
  // watchdog).
  if (HasFatalFailure() || !mdi) return false;
  mdi->Timer1_Timer();
  // State 2 is what the tests take as connected; one tick may include the whole search and full
  // read.
  return ModMain::StatoConnessione == 2;
}

// The condition is checked before the first tick, so none is spent if it already holds. The
// deadline is looked at only between ticks, and a long tick can overrun it.
bool LinkTest::TickFinche(const std::function<bool()>& fatto, double secondi) {
  const double fine = platform::monotonicMicros() + secondi * 1e6;
  while (!fatto()) {
    if (HasFatalFailure() || !mdi || mdi->Scaricato() || platform::monotonicMicros() > fine) return fatto();
    mdi->Timer1_Timer();
  }
  return true;
}

// The whole text must match, line breaks included: "E39" alone does not find "E39\r\nE40".
bool LinkTest::Mostrato(const std::string& testo) const {
  for (const auto& s : scatole)
    if (s.text == testo) return true;
  return false;
}

}  // namespace linkrig
