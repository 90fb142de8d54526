// Measures, in one run, the main window's link against the simulated ECU
// through the real bridge: the time of the connection's full read against
// its wire-time bound at the link settings, then 30 s of live-data polling
// with the CPU time of this process and of the bridge as a share of one
// core. Prints ratios; asserts nothing.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/ConfigIni.h"
#include "core/MessageBoxSink.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckTipi.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "platform/Process.h"
#include "platform/TextFile.h"
#include "platform/Wait.h"

namespace fs = std::filesystem;

namespace {

constexpr long kBaud = 38400;
constexpr double kByteWaitUs = 500;  // the bridge's gap after each request byte
constexpr double kAnswerDelayMs = 2;
// The reading pass's own pauses: 500 ms after the link setting and the
// completion bar blinking ten times 100 ms.
constexpr double kPauseFisseUs = 500000 + 10 * 100000;

fs::path Stage() {
  const char* s = std::getenv("KVR_STAGE");
  if (s) return s;
  return fs::canonical("/proc/self/exe").parent_path().parent_path() / "stage";
}

double CpuSecondsOf(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const size_t close = s.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(s.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stod(field);
  return ticks / 100.0;
}

double CpuSecondsSelf() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

double Transazione(size_t richiesta, size_t risposta) {
  const double bit = 10.0 * 1e6 / kBaud;
  return richiesta * (bit + kByteWaitUs) + risposta * bit + kAnswerDelayMs * 1000;
}

// Wire time of every exchange of the full read, from what it read.
double LimiteLetturaCompleta(size_t& transazioni) {
  double t = Transazione(59, 44);  // the bridge's identification at connection
  transazioni = 1;
  auto& b = ModBlck::BlocchiEcu;
  for (size_t n : {0, 1, 2, 3, 5, 6, 7, 8, 9, 13, 11, 12, 14, 15, 17, 16, 19, 18, 20, 21}) {
    if (n >= b.size() || b[n].RispostaGrezza.empty()) continue;
    const size_t risposta = b[n].RispostaGrezza.size() + (n == 0 ? 6 : 0);
    t += Transazione(ModGlobFunct::Trim(b[n].Richiesta).size() / 2, risposta);
    ++transazioni;
  }
  for (int n : {110, 110, 110, 110, 112, 64, 64, 90, 90}) {  // map pieces, axis pieces
    t += Transazione(8, static_cast<size_t>(n) + 6);
    ++transazioni;
  }
  t += Transazione(5, 22) + Transazione(5, 36);  // configuration bytes, lock mask
  transazioni += 2;
  for (int i = 0; i < 8; ++i) t += Transazione(6, 127);  // four tables in two halves
  transazioni += 8;
  return t;
}

void EseguiPer(double secondi) {
  QEventLoop ciclo;
  QTimer::singleShot(static_cast<int>(secondi * 1000), &ciclo, &QEventLoop::quit);
  ciclo.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  msgbox::setSink([](const msgbox::Request& r) {
    std::fprintf(stderr, "box: %s\n", r.text.c_str());
    return msgbox::defaultAnswer(r.buttons);
  });

  const fs::path dir = fs::temp_directory_path() / ("kvr_bench_link_" + std::to_string(getpid()));
  const fs::path bin = dir / "bin";
  fs::create_directories(bin);
  for (const auto& e : fs::directory_iterator(Stage() / "bin")) {
    const std::string n = e.path().filename().string();
    if (e.is_regular_file() && (n == "LinkhopQ" || n.find('.') != std::string::npos) && n != "PortCom.ini" &&
        n != "PortMap.ini")
      fs::copy_file(e.path(), bin / n);
  }
  fs::copy(Stage() / "lng", dir / "lng", fs::copy_options::recursive);

  platform::ChildProcess sim;
  if (!sim.start((Stage() / "bin" / "ecusim").string(),
                 {"--defs", (bin / "SetObd.ini").string(), "--set", "pace_baud=" + std::to_string(kBaud), "--set",
                  "answer_delay_ms=" + std::to_string(static_cast<int>(kAnswerDelayMs)), "--set", "seed_random=1"})) {
    std::fprintf(stderr, "ecusim did not start\n");
    return 1;
  }
  std::string out;
  platform::waitUntil(
      [&] {
        out += sim.read(sim.bytesAvailable());
        return out.find("ECUSIM READY") != std::string::npos || !sim.running();
      },
      30e6, sim.readFd());
  if (out.rfind("ECUSIM PTY ", 0) != 0) {
    std::fprintf(stderr, "ecusim said: %s\n", out.c_str());
    return 1;
  }
  platform::writeLines((bin / "PortMap.ini").string(), {"[COM1]", out.substr(11, out.find('\n') - 11)});
  platform::writeLines((bin / "PortCom.ini").string(), {"1"});

  ModMain::PreparaVarianteEPercorsi(ModMain::Variante::Principale, bin.string());
  ModMain::LeggiFileConfig(ModMain::FileConfigurazioneIni, ModMain::RigheConfigSc);
  ModMain::ImpostaVersioniEDefault(ModMain::RigheConfigSc);
  ModBlck::LeggiTipo_Inj_SensLevel_Lambda(ModMain::RigheConfigSc);
  ModBlck::CaricaDefinizioniBlocchi(ModMain::FileDefinizioniBlocchi);
  std::string boot = "420104210066";
  ModMain::IdentitaBoot = ModGlobFunct::HexInStringa(boot);
  ModPipe::AvviaBridgeDa((bin / "LinkhopQ").string());
  const pid_t ponte = static_cast<pid_t>(ModPipe::PidBridge());

  int esito = 0;
  {
    mainwindow::OpzioniMDIFrm o;
    o.timerReali = false;
    mainwindow::MDIFrm finestra(o);
    finestra.resize(1200, 800);
    finestra.MDIForm_Load();

    // The connection: port search, identification and full read.
    QElapsedTimer orologio;
    orologio.start();
    finestra.Timer1_Timer();
    const double lettura = orologio.nsecsElapsed() / 1000.0;
    if (ModMain::StatoConnessione != 2) {
      std::fprintf(stderr, "no connection\n");
      esito = 1;
    } else {
      size_t transazioni = 0;
      const double limite = LimiteLetturaCompleta(transazioni);
      std::printf("full read: %.0f ms (%.0f ms without the pass's own %.0f ms of pauses), %zu transactions, "
                  "wire bound %.0f ms at %ld baud, ratio %.2f\n",
                  lettura / 1000, (lettura - kPauseFisseUs) / 1000, kPauseFisseUs / 1000, transazioni,
                  limite / 1000, kBaud, (lettura - kPauseFisseUs) / limite);

      // 30 s of polling on the window's own timers.
      finestra.AbilitaTimer1(false);
      finestra.AbilitaTimer2(false);
      QTimer t1, t2;
      QObject::connect(&t1, &QTimer::timeout, &finestra, &mainwindow::MDIFrm::Timer1_Timer);
      QObject::connect(&t2, &QTimer::timeout, &finestra, &mainwindow::MDIFrm::Timer2_Timer);
      int letture = 0;
      std::string ultima;
      QObject::connect(&t1, &QTimer::timeout, [&] {
        if (ModBlck::BlocchiEcu[1].RispostaGrezza != ultima) ++letture;
        ultima = ModBlck::BlocchiEcu[1].RispostaGrezza;
      });
      t1.start(50);
      t2.start(100);
      const double s0 = CpuSecondsSelf(), b0 = CpuSecondsOf(ponte);
      orologio.restart();
      EseguiPer(30);
      const double muro = orologio.nsecsElapsed() / 1e9;
      const double s = CpuSecondsSelf() - s0, b = CpuSecondsOf(ponte) - b0;
      t1.stop();
      t2.stop();
      std::printf("live poll %.1f s (%d fresh block-1 answers, state %d): program CPU %.3f s = %.2f %% of a core, "
                  "bridge CPU %.3f s = %.2f %%, together %.2f %%\n",
                  muro, letture, static_cast<int>(ModMain::StatoConnessione), s, 100 * s / muro, b, 100 * b / muro,
                  100 * (s + b) / muro);
    }
    ModPipe::InviaComando(1, std::string(), ModBlck::AttesaPipeUsec);
  }
  ModPipe::TerminaBridge();
  sim.kill(2000);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return esito;
}
