// Measures the auto-tuning's petrol sampling at idle (step 3) through the
// real bridge against the simulated ECU answering at the wire rate: the
// period of one sample without pauses against the wire-time bound of its
// two reads (blocks 1 and 2), then the CPU time of this process and of the
// bridge while the step waits between samples as the shipped parameter file
// has it. Prints ratios; asserts nothing.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/Breve.h"
#include "BancoCollegamento.h"
#include "autotuning/ModTaratura.h"
#include "core/ConfigIni.h"
#include "core/MessageBoxSink.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModBlckTipi.h"
#include "platform/Process.h"
#include "platform/TextFile.h"
#include "platform/Wait.h"

namespace fs = std::filesystem;

namespace {

constexpr long kBaud = 38400;
constexpr double kByteWaitUs = 500;  // the bridge's gap after each request byte
constexpr double kAnswerDelayMs = 2;

using banco::CpuSecondsOf;
using banco::CpuSecondsSelf;
using banco::Stage;

double Transazione(size_t richiesta, size_t risposta) {
  const double bit = 10.0 * 1e6 / kBaud;
  return richiesta * (bit + kByteWaitUs) + risposta * bit + kAnswerDelayMs * 1000;
}

double LimiteLettura(size_t n) {
  const auto& b = ModBlck::BlocchiEcu[n];
  return Transazione(ModGlobFunct::Trim(b.Richiesta).size() / 2, b.RispostaGrezza.size());
}

std::string IdentificazioniAccettate() {
  std::string testo;
  for (const auto& id : ModBlck::TabellaFirmware) {
    if (id.empty()) continue;
    if (!testo.empty()) testo += "//";
    testo += id;
  }
  return testo;
}

// The real clock and waits, with the CPU time this process and the bridge
// spend inside the waits summed up: the share that shows whether a wait
// spins.
class AmbienteMisurato : public ModTaratura::Ambiente {
 public:
  AmbienteMisurato(ModTaratura::Ambiente& reale, pid_t ponte) : reale_(reale), ponte_(ponte) {}
  double Adesso() override { return reale_.Adesso(); }
  void Attendi(double microsecondi) override {
    const double s0 = CpuSecondsSelf(), b0 = CpuSecondsOf(ponte_);
    QElapsedTimer t;
    t.start();
    reale_.Attendi(microsecondi);
    muro += t.nsecsElapsed() / 1e9;
    cpuProgramma += CpuSecondsSelf() - s0;
    cpuPonte += CpuSecondsOf(ponte_) - b0;
  }
  msgbox::Answer Messaggio(const msgbox::Request& r) override { return reale_.Messaggio(r); }

  double muro = 0, cpuProgramma = 0, cpuPonte = 0;

 private:
  ModTaratura::Ambiente& reale_;
  pid_t ponte_;
};

}  // namespace

int main(int argc, char** argv) {
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  banco::ScatoleSuStderr();

  const fs::path dir = fs::temp_directory_path() / ("kvr_bench_autotuning_" + std::to_string(getpid()));
  const fs::path bin = dir / "bin";
  fs::create_directories(bin);
  for (const char* n : {"SetObd.ini", "Linkhop"}) fs::copy_file(Stage() / "bin" / n, bin / n);

  platform::ChildProcess sim;
  if (!sim.start((Stage() / "bin" / "ecusim").string(),
                 {"--defs", (bin / "SetObd.ini").string(), "--set", "pace_baud=" + std::to_string(kBaud), "--set",
                  "answer_delay_ms=" + std::to_string(static_cast<int>(kAnswerDelayMs)), "--set", "seed_random=1",
                  "--set", "coolant_c=85"})) {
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
  platform::writeLines((bin / "SetCom.ini").string(), {"[LOG]", "0"});

  ModBlck::CaricaDefinizioniBlocchi((bin / "SetObd.ini").string());
  ModPipe::AvviaBridgeDa((bin / "Linkhop").string());
  const pid_t ponte = static_cast<pid_t>(ModPipe::PidBridge());
  int esito = 0;
  if (ModPipe::InviaComando(10, IdentificazioniAccettate(), ModBlck::AttesaPipeUsec) != 0 ||
      ModPipe::InviaComando(3, std::string(1, '\1'), ModBlck::AttesaPipeUsec) != 0 || ModPipe::StatoRisposta != 1) {
    std::fprintf(stderr, "no link to the simulated ECU\n");
    esito = 1;
  }
  // Block 3 first: the engine speed of block 1 is decoded with its factor.
  if (esito == 0 && ModBlck::LeggiBloccoDaEcu(3) != 0) esito = 1;
  ModBlck::FattoreRpm = ModBlck::CalcolaFattoreRpm(ModBlck::ValoreBlocco(3, 1), ModBlck::ValoreBlocco(3, 0));
  for (size_t n : {1, 2})
    if (esito == 0 && ModBlck::LeggiBloccoDaEcu(n) != 0) esito = 1;
  ModMain::StatoConnessione = 7;

  if (esito == 0) {
    namespace T = ModTaratura;
    T::RpmMinimi = 200;
    T::AnnullaTaratura = 0;
    // Without pauses: every pass is one sample and its two reads.
    T::AttesaMinimoMs = 0;
    T::FreqCampioniMinimoMs = 0;
    T::NumCampioniMinimo = banco::Volte(200);
    QElapsedTimer orologio;
    orologio.start();
    const int32_t r = T::TuningCampionaMinimo();
    const double periodo = orologio.nsecsElapsed() / 1000.0 / (T::NumCampioniMinimo + 1);
    const double limite = LimiteLettura(1) + LimiteLettura(2);
    std::printf("step 3 without pauses (result %d, petrol %d us): sample period %.2f ms, wire bound of its two "
                "reads %.2f ms at %ld baud, ratio %.3f (goal <= 1.1)\n",
                r, T::TBenzMin, periodo / 1000, limite / 1000, kBaud, periodo / limite);

    // As shipped: 5 s settling, then 20 samples 100 ms apart; the CPU
    // counted inside the step's waits only.
    const auto righe = platform::readLines((Stage() / "lng" / "QUILTun.Txt").string());
    if (righe) T::LeggiParametriDaRighe(*righe, false);
    if (banco::Breve()) {
      T::AttesaMinimoMs = std::min(T::AttesaMinimoMs, 500.0);
      T::NumCampioniMinimo = std::min(T::NumCampioniMinimo, 3);
    }
    AmbienteMisurato misura(T::Seam(), ponte);
    T::ImpostaSeam(&misura);
    orologio.restart();
    const int32_t r2 = T::TuningCampionaMinimo();
    const double tutto = orologio.nsecsElapsed() / 1e9;
    T::ImpostaSeam(nullptr);
    const double m = misura.muro;
    std::printf("step 3 as shipped (result %d, %.1f s, %.1f s of it in its waits): in the waits program CPU %.3f s "
                "= %.2f %% of a core, bridge CPU %.3f s = %.2f %%, together %.2f %% (goal < 2 %%)\n",
                r2, tutto, m, misura.cpuProgramma, 100 * misura.cpuProgramma / m, misura.cpuPonte,
                100 * misura.cpuPonte / m, 100 * (misura.cpuProgramma + misura.cpuPonte) / m);
  }
  ModPipe::InviaComando(1, std::string(), ModBlck::AttesaPipeUsec);
  ModPipe::TerminaBridge();
  sim.kill(2000);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return esito;
}
