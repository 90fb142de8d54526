#pragma once
// What the benchmarks that run the main window against the simulated ECU
// through the real bridge share: a private copy of the staged bin/ and lng/
// with COM1 pointed at a fresh ecusim, the bridge started from it, the CPU
// time of this process and of the bridge, and a window polled on its own
// timers for a while.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "bench/MisuraCpu.h"
#include "bench/Stage.h"
#include "core/ConfigIni.h"
#include "core/MessageBoxSink.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckTipi.h"
#include "mainwindow/MDIFrm.h"
#include "platform/Process.h"
#include "platform/TextFile.h"
#include "platform/Wait.h"

namespace banco {

namespace fs = std::filesystem;

// Message boxes print on stderr and take their default answer.
inline void ScatoleSuStderr() {
  msgbox::setSink([](const msgbox::Request& r) {
    std::fprintf(stderr, "box: %s\n", r.text.c_str());
    return msgbox::defaultAnswer(r.buttons);
  });
}

inline void EseguiPer(double secondi) {
  QEventLoop ciclo;
  QTimer::singleShot(static_cast<int>(secondi * 1000), &ciclo, &QEventLoop::quit);
  ciclo.exec();
}

// The staged tree copied under a private folder, ecusim on COM1 and the
// bridge started from the copy; everything goes with the object.
class Collegamento {
 public:
  Collegamento(const std::string& nome, long baud, double ritardoRispostaMs) {
    dir_ = fs::temp_directory_path() / (nome + "_" + std::to_string(getpid()));
    const fs::path bin = dir_ / "bin";
    fs::create_directories(bin);
    for (const auto& e : fs::directory_iterator(Stage() / "bin")) {
      const std::string n = e.path().filename().string();
      if (e.is_regular_file() && (n == "LinkhopQ" || n.find('.') != std::string::npos) && n != "PortCom.ini" &&
          n != "PortMap.ini")
        fs::copy_file(e.path(), bin / n);
    }
    fs::copy(Stage() / "lng", dir_ / "lng", fs::copy_options::recursive);
    if (!sim_.start((Stage() / "bin" / "ecusim").string(),
                    {"--defs", (bin / "SetObd.ini").string(), "--set", "pace_baud=" + std::to_string(baud), "--set",
                     "answer_delay_ms=" + std::to_string(static_cast<int>(ritardoRispostaMs)), "--set",
                     "seed_random=1"})) {
      std::fprintf(stderr, "ecusim did not start\n");
      return;
    }
    std::string out;
    platform::waitUntil(
        [&] {
          out += sim_.read(sim_.bytesAvailable());
          return out.find("ECUSIM READY") != std::string::npos || !sim_.running();
        },
        30e6, sim_.readFd());
    if (out.rfind("ECUSIM PTY ", 0) != 0) {
      std::fprintf(stderr, "ecusim said: %s\n", out.c_str());
      return;
    }
    pty_ = out.substr(11, out.find('\n') - 11);
    platform::writeLines((bin / "PortMap.ini").string(), {"[COM1]", pty_});
    platform::writeLines((bin / "PortCom.ini").string(), {"1"});

    ModMain::PreparaVarianteEPercorsi(ModMain::Variante::Principale, bin.string());
    ModMain::LeggiFileConfig(ModMain::FileConfigurazioneIni, ModMain::RigheConfigSc);
    ModMain::ImpostaVersioniEDefault(ModMain::RigheConfigSc);
    ModBlck::LeggiTipo_Inj_SensLevel_Lambda(ModMain::RigheConfigSc);
    ModBlck::CaricaDefinizioniBlocchi(ModMain::FileDefinizioniBlocchi);
    std::string boot = "420104210066";
    ModMain::IdentitaBoot = ModGlobFunct::HexInStringa(boot);
    ModPipe::AvviaBridgeDa((bin / "LinkhopQ").string());
    ponte_ = static_cast<pid_t>(ModPipe::PidBridge());
    pronto_ = true;
  }
  ~Collegamento() {
    ModPipe::TerminaBridge();
    sim_.kill(2000);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool Pronto() const { return pronto_; }
  pid_t Ponte() const { return ponte_; }
  // The simulated ECU's pseudo-terminal.
  const std::string& Pty() const { return pty_; }

 private:
  fs::path dir_;
  platform::ChildProcess sim_;
  std::string pty_;
  pid_t ponte_ = 0;
  bool pronto_ = false;
};

// CPU of this process and of the bridge over a stretch of wall time, and
// how often each woke.
struct Consumo {
  double muro = 0, programma = 0, ponte = 0;
  Risvegli risvegliProgramma, risvegliPonte;
  double Quota() const { return muro > 0 ? (programma + ponte) / muro : 0; }
};

// Runs the window on 50 ms and 100 ms timers of its own for `secondi`;
// `primaDiTimer1` sees every tick of the first before the window does.
inline Consumo Polla(mainwindow::MDIFrm& finestra, pid_t ponte, double secondi,
                     const std::function<void()>& primaDiTimer1 = {}) {
  finestra.AbilitaTimer1(false);
  finestra.AbilitaTimer2(false);
  QTimer t1, t2;
  if (primaDiTimer1) QObject::connect(&t1, &QTimer::timeout, primaDiTimer1);
  QObject::connect(&t1, &QTimer::timeout, &finestra, &mainwindow::MDIFrm::Timer1_Timer);
  QObject::connect(&t2, &QTimer::timeout, &finestra, &mainwindow::MDIFrm::Timer2_Timer);
  t1.start(50);
  t2.start(100);
  const double s0 = CpuSecondsSelf(), b0 = CpuSecondsOf(ponte);
  const Risvegli rs0 = RisvegliDi(getpid()), rb0 = RisvegliDi(ponte);
  QElapsedTimer orologio;
  orologio.start();
  // Should the link be lost, the window searches for the port inside its
  // own tick, beneath this loop, until told to stop: told so once the run
  // is well past its time, the benchmark ends instead of searching on.
  QTimer limite;
  limite.setSingleShot(true);
  QObject::connect(&limite, &QTimer::timeout, [] {
    std::fprintf(stderr, "10 s past the run's time and still inside the window's tick (a lost link searches "
                         "there): going offline to end the run\n");
    ModMain::RichiestaOffline = 1;
  });
  limite.start(static_cast<int>(secondi * 1000) + 10000);
  EseguiPer(secondi);
  limite.stop();
  Consumo c;
  c.muro = orologio.nsecsElapsed() / 1e9;
  c.programma = CpuSecondsSelf() - s0;
  c.ponte = CpuSecondsOf(ponte) - b0;
  c.risvegliProgramma = RisvegliDi(getpid()) - rs0;
  c.risvegliPonte = RisvegliDi(ponte) - rb0;
  t1.stop();
  t2.stop();
  return c;
}

}  // namespace banco
