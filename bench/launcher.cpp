// The launcher's interface search: one sweep over three serial ports (two
// silent pseudo-terminals and the simulated ECU last) against its bound,
// ports that take the frame times the answer wait (target: ratio <= 1.1);
// and the launcher's CPU share while it searches silent ports and once it
// has found the ECU (target: under 1 % of a core).
// Run with KVR_STAGE set to the staged tree (build/stage).
#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "bench/Breve.h"
#include "core/MessageBoxSink.h"
#include "launcher/FrmSuite.h"
#include "launcher/ModCom.h"
#include "launcher/ModMain.h"
#include "platform/Process.h"
#include "platform/Pty.h"
#include "platform/Wait.h"

namespace fs = std::filesystem;
using Orologio = std::chrono::steady_clock;

namespace {

fs::path Stage() {
  // An unset KVR_STAGE falls back to "stage" under the current directory, so the bench then
  // depends on where it is run from.
  const char* s = std::getenv("KVR_STAGE");
  return s ? fs::path(s) : fs::current_path() / "stage";
}

void Scrivi(const fs::path& p, const std::vector<std::string>& righe) {
  // Binary mode leaves the explicit CR LF endings as written. Opening also truncates, which is how
  // PortMap.ini is replaced between the measurements.
  std::ofstream f(p, std::ios::binary);
  for (const auto& r : righe) f << r << "\r\n";
}

bool AvviaEcusim(platform::ChildProcess& p, std::string& pty) {
  if (!p.start((Stage() / "bin" / "ecusim").string(), {"--defs", (Stage() / "bin" / "SetObd.ini").string()}))
    return false;
  // Output is gathered across reads because a marker can arrive split in two. The wait ends on the
  // ready line, on the simulator's exit or after 20 s; whichever it was, the terminal line decides
  // success below.
  std::string out;
  platform::waitUntil(
      [&] {
        out += p.read(p.bytesAvailable());
        return out.find("ECUSIM READY") != std::string::npos || !p.running();
      },
      20e6, p.readFd());
  const size_t a = out.find("ECUSIM PTY ");
  if (a == std::string::npos) return false;
  // The marker is 11 characters long. With "ECUSIM PTY /dev/pts/5" at the start, a is 0 and the
  // newline is at 21, so 21 - 0 - 11 = 10 characters are the path. Without a newline the length is
  // huge and substr stops at the end of the text.
  pty = out.substr(a + 11, out.find('\n', a) - a - 11);
  return true;
}

// std::clock counts the CPU time of this process only, so the simulator's own work stays out of
// the share.
double Cpu() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The launcher's CPU share over `secondi` once `pronto` holds.
double QuotaCpu(launcher::OpzioniLanciatore o, const std::function<bool(launcher::Lanciatore&)>& pronto, double secondi) {
  launcher::Lanciatore l(o);
  // A negative cpu0 means that measuring has not begun. quota stays -1 if Main returns before the
  // stretch is complete.
  double cpu0 = -1, quota = -1;
  Orologio::time_point t0;
  QTimer t;
  // The lambda holds references to these locals, which is sound because Main runs and returns
  // inside this function.
  QObject::connect(&t, &QTimer::timeout, [&] {
    if (!l.Finestra() || l.Stato().FineCiclo) return;
    // The first tick on which pronto holds only takes the starting figures, which leaves startup
    // out of the share. pronto is not asked again afterwards.
    if (cpu0 < 0 && pronto(l)) {
      cpu0 = Cpu();
      t0 = Orologio::now();
    } else if (cpu0 >= 0 && Orologio::now() - t0 >= std::chrono::duration<double>(secondi)) {
      // Ticks come 200 ms apart, so the stretch overshoots a little and the division uses the time
      // really elapsed: 0.051 s of CPU over 10.2 s gives 0.005, printed as 0.5 %.
      quota = (Cpu() - cpu0) / std::chrono::duration<double>(Orologio::now() - t0).count();
      l.Finestra()->close();
    }
  });
  t.start(200);
  l.Main();
  return quota;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform when QApplication is constructed, so this has to come first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Message boxes are answered at once, as nobody is there to close them.
  msgbox::setSink([](const msgbox::Request&) { return msgbox::Ok; });
  std::string modello = (fs::temp_directory_path() / "bench-launcher-XXXXXX").string();
  // mkdtemp writes the final name over the X characters, hence the modifiable string.
  const fs::path dir = ::mkdtemp(modello.data());
  fs::create_directories(dir / "dev");
  fs::create_directories(dir / "tty");
  platform::ChildProcess sim;
  std::string pty;
  if (!AvviaEcusim(sim, pty)) {
    std::fprintf(stderr, "bench_launcher: ecusim did not start (KVR_STAGE?)\n");
    return 1;
  }
  // Both terminals must stay open until the end, since the port maps name them again for the
  // launcher run.
  platform::PseudoTerminal muto1, muto2;
  muto1.open();
  muto2.open();
  // The simulator sits on COM3 so that a sweep has to wait out both silent ports first; 3 is
  // therefore the expected result.
  Scrivi(dir / "PortMap.ini", {"[COM1]", muto1.slavePath(), "[COM2]", muto2.slavePath(), "[COM3]", pty});
  // In microseconds, and it must match the figure written to Link.ini below, or the bound no
  // longer describes the search.
  const double attesa = 300000;
  std::vector<std::string> link = {"[CRIPT PROTO]", "0", "[AttesaGlobale_usec]", "300000"};
  for (const char* id : {"42012A2100057103032015204B56525120514E204D4B4120202020202020202020202020202020202020206F",
                         "42012A2100057103032015204B56525120514E204D4B4220202020202020202020202020202020202020206C",
                         "42012A2100057103032015204B56525120514E204D4B4320202020202020202020202020202020202020206D"}) {
    link.push_back("[FIRMWARE]");
    link.push_back(id);
  }
  Scrivi(dir / "Link.ini", link);
  const launcher::CartellePorte porte{dir.string(), (dir / "dev").string(), (dir / "tty").string()};

  // One sweep, a few times; the best and the mean against the bound.
  double migliore = 1e9, somma = 0;
  const int giri = banco::Volte(5);
  for (int i = 0; i < giri; ++i) {
    const auto t0 = Orologio::now();
    const int porta = launcher::CercaSuCom((dir / "Link.ini").string(), porte);
    const double s = std::chrono::duration<double>(Orologio::now() - t0).count();
    // A wrong port is reported, but its time still enters the best and the mean.
    if (porta != 3) std::fprintf(stderr, "bench_launcher: sweep found %d, not 3\n", porta);
    migliore = std::min(migliore, s);
    somma += s;
  }
  // Three waits of 300000 us make 0.9 s; a best sweep of 0.945 s would print a ratio of 1.05.
  const double limite = 3 * attesa / 1e6;
  std::printf("sweep over 3 ports: best %.3f s, mean %.3f s, bound %.3f s: ratio %.3f (mean %.3f), target <= 1.1\n",
              migliore, somma / giri, limite, migliore / limite, somma / giri / limite);

  // The launcher itself: searching silent ports, then waiting after a find.
  Scrivi(dir / "prog", {"x"});
  Scrivi(dir / "Launcher.ini", {"[PROG_BAR]", "1", "[CMD_DATA_0]", "Link.ini", "prog", "Obd", "1", "{NULL}", "0",
                                "{NULL}", "0", "PortCom.ini"});
  launcher::OpzioniLanciatore o;
  o.porte = porte;
  o.attesaAvvioUsec = 0;
  o.attesaChiusuraUsec = 0;
  // The simulator is left out of this map, so the search has no ECU to find and stays active while
  // it is measured.
  Scrivi(dir / "PortMap.ini", {"[COM1]", muto1.slavePath(), "[COM2]", muto2.slavePath()});
  const double cerca = QuotaCpu(o, [](launcher::Lanciatore& l) { return l.Stato().RicercaAttiva; }, banco::Secondi(10));
  // Now the simulator is the only port. The file must be rewritten before the next call, which
  // builds a new launcher.
  Scrivi(dir / "PortMap.ini", {"[COM1]", pty});
  const double trovato = QuotaCpu(o, [](launcher::Lanciatore& l) { return l.Stato().InterfacciaTrovata; }, banco::Secondi(10));
  std::printf("launcher CPU share: searching silent ports %.3f %%, after a find %.3f %% of a core, target < 1 %%\n",
              cerca * 100, trovato * 100);
  sim.kill(2000);
  // With an error code, remove_all reports a failed cleanup there instead of throwing after the
  // results are printed.
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
