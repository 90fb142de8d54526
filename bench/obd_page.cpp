// The OBD page's cost: the main window connected to the simulated ECU
// through the real bridge, the CPU share of this process and of the bridge
// over 15 s on the home page and then 15 s on page 7 with the OBD link on
// (its table reads included); then the time of the six bar stacks' redraw
// (the page's three and the floating window's three) over many calls.
// Prints figures; asserts nothing.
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
#include "app/RegistroModuli.h"
#include "obd/FrmObd.h"
#include "obd/Frm_OBD_Mobile.h"
#include "obd/PilaBarre.h"
#include "shell/RegistroForm.h"
#include "platform/Process.h"
#include "platform/TextFile.h"
#include "platform/Wait.h"

namespace fs = std::filesystem;

namespace {

constexpr long kBaud = 38400;
constexpr double kAnswerDelayMs = 2;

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

  const fs::path dir = fs::temp_directory_path() / ("kvr_bench_obd_" + std::to_string(getpid()));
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
    shell::RegistraForm(o);
    ModMain::RegistraModuliPagine(o);
    mainwindow::MDIFrm finestra(o);
    finestra.resize(1200, 800);
    finestra.MDIForm_Load();
    finestra.show();
    finestra.Timer1_Timer();
    if (ModMain::StatoConnessione != 2) {
      std::fprintf(stderr, "no connection\n");
      esito = 1;
    } else {
      // The OBD link on in the ECU, so block 12 is polled and shown.
      ModBlck::ModificheBlocco2 = {ParametroScrittura{1, 2, 0x04}};
      ModMain::RichiediOperazione(27, false);
      finestra.Timer1_Timer();
      finestra.AbilitaTimer1(false);
      finestra.AbilitaTimer2(false);
      QTimer t1, t2;
      QObject::connect(&t1, &QTimer::timeout, &finestra, &mainwindow::MDIFrm::Timer1_Timer);
      QObject::connect(&t2, &QTimer::timeout, &finestra, &mainwindow::MDIFrm::Timer2_Timer);
      t1.start(50);
      t2.start(100);
      auto quota = [&](int32_t pagina, double& programma, double& ponteCpu) {
        finestra.SelezioneScheda(pagina);
        EseguiPer(2);
        QElapsedTimer orologio;
        orologio.start();
        const double s0 = CpuSecondsSelf(), b0 = CpuSecondsOf(ponte);
        EseguiPer(15);
        const double muro = orologio.nsecsElapsed() / 1e9;
        programma = 100 * (CpuSecondsSelf() - s0) / muro;
        ponteCpu = 100 * (CpuSecondsOf(ponte) - b0) / muro;
      };
      double casa = 0, casaPonte = 0, obd = 0, obdPonte = 0;
      quota(16, casa, casaPonte);
      quota(7, obd, obdPonte);
      t1.stop();
      t2.stop();
      std::printf("home page: program %.2f %% of a core, bridge %.2f %%\n", casa, casaPonte);
      std::printf("OBD page connected: program %.2f %%, bridge %.2f %%; added %.2f %% of a core (goal under 1 %%)\n",
                  obd, obdPonte, (obd + obdPonte) - (casa + casaPonte));

      // The six stacks' redraw from a full table.
      auto* pagina = dynamic_cast<obd::FrmObd*>(finestra.Form("FrmObd"));
      ModMain::VistaObdMobile = -1;
      auto* mobile = dynamic_cast<obd::Frm_OBD_Mobile*>(finestra.Finestra("Frm_OBD_Mobile"));
      if (pagina && mobile) {
        mobile->show();
        obd::DatiPila d;
        d.tabella = std::string(127, '\0');
        for (size_t k = 0; k < 120; ++k) d.tabella[6 + k] = static_cast<char>(static_cast<int>(k * 37 % 41) - 20);
        d.limite = 20;
        d.carichi = pagina->TestiCarico();
        constexpr int kVolte = 2000;
        QElapsedTimer orologio;
        orologio.start();
        for (int i = 0; i < kVolte; ++i) {
          d.riga = i % 15;
          d.colonna = i % 8;
          for (int b = 0; b < 3; ++b) {
            obd::DisegnaPila(pagina->Pila(b), d);
            obd::DisegnaPila(mobile->Pila(b), d);
          }
          if (i % 20 == 0) QCoreApplication::processEvents();
        }
        const double ms = orologio.nsecsElapsed() / 1e6 / kVolte;
        std::printf("six bar stacks redrawn in %.3f ms a call (goal under 2 ms)\n", ms);
        mobile->close();
      }
    }
    ModPipe::InviaComando(1, std::string(), ModBlck::AttesaPipeUsec);
  }
  ModPipe::TerminaBridge();
  sim.kill(2000);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return esito;
}
