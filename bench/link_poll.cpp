// Measures, in one run, the main window's link against the simulated ECU
// through the real bridge: the time of the connection's full read against
// its wire-time bound at the link settings, then 30 s of live-data polling
// with the CPU time of this process and of the bridge as a share of one
// core, and that share against its floor on this machine: the smallest
// client and bridge doing only the wire's traffic (floor/LinkPollFloor.cpp),
// 15 s before the programs poll and 15 s after, on the same simulated ECU.
// Prints ratios; asserts nothing.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/Breve.h"
#include "bench/BancoCollegamento.h"
#include "mainwindow/GlobaliFinestra.h"

namespace {

constexpr long kBaud = 38400;
constexpr double kByteWaitUs = 500;  // the bridge's gap after each request byte
constexpr double kAnswerDelayMs = 2;
// The reading pass's own pauses: 500 ms after the link setting and the
// completion bar blinking ten times 100 ms.
constexpr double kPauseFisseUs = 500000 + 10 * 100000;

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

// What the floor stand-in measured over one stretch.
struct Pavimento {
  double muro = 0, cliente = 0, ponte = 0;
  long risvegliCliente = 0, forzatiCliente = 0, risvegliPonte = 0, forzatiPonte = 0;
  int scambi = 0, falliti = 0;
  double Quota() const { return muro > 0 ? (cliente + ponte) / muro : 0; }
};

// Runs the floor stand-in on the simulated ECU's terminal for `secondi`,
// while the real bridge has no port open; false when it did not run through.
bool MisuraPavimento(const std::string& pty, double secondi, Pavimento& p) {
  const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe").parent_path() / "link_poll_floor";
  platform::ChildProcess figlio;
  if (!figlio.start(exe.string(), {pty, std::to_string(secondi), std::to_string(static_cast<int>(kByteWaitUs))}))
    return false;
  std::string out;
  platform::waitUntil(
      [&] {
        out += figlio.read(figlio.bytesAvailable());
        return !figlio.running() && figlio.bytesAvailable() == 0;
      },
      (secondi + 30) * 1e6, figlio.readFd());
  if (figlio.running()) figlio.kill(1000);
  return figlio.exitCode() == 0 &&
         std::sscanf(out.c_str(), "floor %lf %lf %lf %ld %ld %ld %ld %d %d", &p.muro, &p.cliente, &p.ponte,
                     &p.risvegliCliente, &p.forzatiCliente, &p.risvegliPonte, &p.forzatiPonte, &p.scambi,
                     &p.falliti) == 9;
}

}  // namespace

int main(int argc, char** argv) {
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  banco::ScatoleSuStderr();

  banco::Collegamento collegamento("kvr_bench_link", kBaud, kAnswerDelayMs);
  if (!collegamento.Pronto()) return 1;
  const pid_t ponte = collegamento.Ponte();

  int esito = 0;
  {
    mainwindow::OpzioniMDIFrm o;
    o.timerReali = false;
    mainwindow::MDIFrm finestra(o);
    finestra.resize(1200, 800);
    finestra.MDIForm_Load();

    // The floor first, while the bridge has not opened the port yet.
    Pavimento prima, dopo;
    const double secondiPavimento = banco::Secondi(15);
    if (!MisuraPavimento(collegamento.Pty(), secondiPavimento, prima)) {
      std::fprintf(stderr, "the floor stand-in did not run through\n");
      esito = 1;
    }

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
      int letture = 0;
      std::string ultima;
      const banco::Consumo c = banco::Polla(finestra, ponte, banco::Secondi(30), [&] {
        if (ModBlck::BlocchiEcu[1].RispostaGrezza != ultima) ++letture;
        ultima = ModBlck::BlocchiEcu[1].RispostaGrezza;
      });
      std::printf("live poll %.1f s (%d fresh block-1 answers, state %d): program CPU %.3f s = %.2f %% of a core, "
                  "bridge CPU %.3f s = %.2f %%, together %.2f %%\n",
                  c.muro, letture, static_cast<int>(ModMain::StatoConnessione), c.programma,
                  100 * c.programma / c.muro, c.ponte, 100 * c.ponte / c.muro, 100 * c.Quota());
      // How much of that is the machine's price for waking: the wakes are
      // set by the poll and the wire's byte pacing, not by the work done.
      const banco::Risvegli& rp = c.risvegliProgramma;
      const banco::Risvegli& rb = c.risvegliPonte;
      const double lungo = banco::CostoRisveglioNudo(25000, banco::Volte(80));
      const double breve = banco::CostoRisveglioNudo(500, banco::Volte(2000));
      std::printf("runs: program %.1f wakes + %.1f preemptions a second, %.0f us CPU each; bridge %.1f + %.1f, "
                  "%.0f us each; a bare timed wake on this machine now costs %.0f us after 25 ms asleep, "
                  "%.0f us after 0.5 ms\n",
                  rp.volontari / c.muro, rp.forzati / c.muro, rp.Totale() ? 1e6 * c.programma / rp.Totale() : 0.0,
                  rb.volontari / c.muro, rb.forzati / c.muro, rb.Totale() ? 1e6 * c.ponte / rb.Totale() : 0.0, lungo,
                  breve);

      // The floor again, with the bridge's port closed.
      ModPipe::InviaComando(2, std::string(), ModBlck::AttesaPipeUsec);
      if (!MisuraPavimento(collegamento.Pty(), secondiPavimento, dopo)) {
        std::fprintf(stderr, "the floor stand-in did not run through after the poll\n");
        esito = 1;
      } else if (esito == 0) {
        const double muro = prima.muro + dopo.muro;
        const double pavimento = muro > 0 ? (prima.cliente + prima.ponte + dopo.cliente + dopo.ponte) / muro : 0;
        std::printf("floor (a client and a bridge doing only the wire's traffic, %d exchanges, %d failed): "
                    "%.2f %% of a core (client %.2f %%, bridge %.2f %%; %.2f %% before the poll, %.2f %% after); "
                    "client %.1f wakes a second, bridge %.1f\n",
                    prima.scambi + dopo.scambi, prima.falliti + dopo.falliti, 100 * pavimento,
                    100 * (prima.cliente + dopo.cliente) / muro, 100 * (prima.ponte + dopo.ponte) / muro,
                    100 * prima.Quota(), 100 * dopo.Quota(),
                    (prima.risvegliCliente + prima.forzatiCliente + dopo.risvegliCliente + dopo.forzatiCliente) / muro,
                    (prima.risvegliPonte + prima.forzatiPonte + dopo.risvegliPonte + dopo.forzatiPonte) / muro);
        std::printf("programs against the floor: %.2f %% / %.2f %% of a core, ratio %.2f (goal: under 1 %% of a "
                    "core together, where a wake costs what real hardware charges)\n",
                    100 * c.Quota(), 100 * pavimento, pavimento > 0 ? c.Quota() / pavimento : 0.0);
      }
    }
    ModPipe::InviaComando(1, std::string(), ModBlck::AttesaPipeUsec);
  }
  return esito;
}
