// Measures, in one run, the bridge's transaction time against the wire-time
// bound of the link settings, and its CPU time while idle and while polling
// cyclic messages. Prints ratios; asserts nothing.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/Breve.h"
#include "bench/FiloBridge.h"
#include "bench/MisuraCpu.h"
#include "bridge/Packets.h"
#include "core/FileCodificati.h"
#include "ecu/ModBlck.h"
#include "platform/Process.h"
#include "platform/Pty.h"
#include "platform/TextFile.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using banco::Stage;

// Both readers take from the front of buf and leave any surplus there, so bytes that arrive
// together with one line or frame are kept for the next call.
struct Child {
  platform::ChildProcess p;
  std::string buf;
  // Returns the text before the next newline, without it. A timeout gives an empty string, as a
  // blank line does, and a partial line stays in buf.
  std::string Line(int timeoutMs) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (buf.find('\n') == std::string::npos && Clock::now() < end) {
      // Waits in slices of at most 50 ms, so that the loop gets back to its deadline while the
      // child is silent.
      if (p.bytesAvailable() == 0) platform::waitReadable({p.readFd()}, 50);
      buf += p.read(4096);
    }
    size_t n = buf.find('\n');
    if (n == std::string::npos) return {};
    std::string l = buf.substr(0, n);
    buf.erase(0, n + 1);
    return l;
  }
  std::string Answer(int timeoutMs = 30000) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      if (buf.size() >= 2) {
        // The first two bytes are the frame's whole length, high byte first and themselves
        // included: 0x01 0x0A means 266 bytes. The casts keep bytes from 0x80 up from turning
        // negative where char is signed.
        size_t n = static_cast<unsigned char>(buf[0]) * 256u + static_cast<unsigned char>(buf[1]);
        if (buf.size() >= n && n >= 8) {
          std::string a = buf.substr(0, n);
          buf.erase(0, n);
          return a;
        }
      }
      // Tested after the buffer, so a complete frame already received is returned even when the
      // time is up.
      if (Clock::now() >= end) return {};
      if (p.bytesAvailable() == 0) platform::waitReadable({p.readFd()}, 20);
      buf += p.read(65536);
    }
  }
  // Answers are not matched to the request code, so requests must go one at a time, each answer
  // taken before the next request.
  std::string Ask(uint8_t code, const std::string& payload = {}) {
    p.write(bridge::ComponiRichiesta(code, payload));
    return Answer();
  }
};

struct Bridge {
  fs::path dir;
  Child c;
  // Each instance runs a copy of the bridge in its own temporary directory, with its own settings
  // and COM1 mapped to the given pty. The directory and file copy calls throw on failure; false
  // comes only from the process start.
  bool Start(const std::string& pty, const std::vector<std::string>& extra) {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("kvr_bench_" + std::to_string(rd()));
    fs::create_directories(dir);
    fs::copy_file(Stage() / "bin" / "Linkhop", dir / "Linkhop");
    platform::writeLines((dir / "SetCom.ini").string(), banco::filo::Impostazioni(extra));
    platform::writeLines((dir / "PortMap.ini").string(), {"[COM1]", pty});
    return c.p.start((dir / "Linkhop").string(), {}, dir.string());
  }
  bool Connect() {
    ModBlck::BlockDefinitions defs;
    ModBlck::parseBlockDefinitions(ModBlck::LeggiFileTesto((Stage() / "bin" / "SetObd.ini").string()), defs);
    std::string ids;
    for (const auto& id : defs.TabellaFirmware)
      if (!id.empty()) ids += (ids.empty() ? "" : "//") + id;
    c.Ask(10, ids);
    std::string a = c.Ask(3, "\x01");
    // The size test comes first because a timed-out Ask returns an empty string.
    return a.size() >= 8 && a[3] == 1;
  }
  ~Bridge() {
    // Without a started child there is nobody to answer, so the closing request and its wait of up
    // to 5 s are skipped.
    if (c.p.pid() > 0) {
      c.p.write(bridge::ComponiRichiesta(1));
      c.Answer(5000);
      c.p.kill(2000);
    }
    // With an error code remove_all reports a failure instead of throwing, which in a destructor
    // would end the program.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

}  // namespace

int main() {
  Child sim;
  std::vector<std::string> args = {"--defs", (Stage() / "bin" / "SetObd.ini").string(), "--set",
                                   "pace_baud=" + std::to_string(banco::filo::kBaud), "--set",
                                   "answer_delay_ms=" + std::to_string(static_cast<int>(banco::filo::kRitardoRispostaMs))};
  if (!sim.p.start((Stage() / "bin" / "ecusim").string(), args)) {
    std::fprintf(stderr, "ecusim did not start\n");
    return 1;
  }
  std::string first = sim.Line(20000);
  // This prefix test also catches the empty string of a timeout. The 11 below is the prefix's
  // length, its trailing space included.
  if (first.rfind("ECUSIM PTY ", 0) != 0) {
    std::fprintf(stderr, "ecusim said: %s\n", first.c_str());
    return 1;
  }
  std::string pty = first.substr(11);
  sim.Line(20000);  // READY

  // Transactions in direct mode.
  {
    Bridge b;
    if (!b.Start(pty, {}) || !b.Connect()) {
      std::fprintf(stderr, "no connection\n");
      return 1;
    }
    b.c.Ask(4, "\x02");
    for (uint8_t cmd : {0x0D, 0x0C}) {
      std::string frame = ModBlck::ComponiPacchetto(0x41, 0x02, cmd, "");
      b.c.Ask(6, frame);  // warm-up
      const int n = banco::Volte(40);
      double total = 0;
      size_t answer = 0;
      for (int i = 0; i < n; ++i) {
        auto t0 = Clock::now();
        std::string a = b.c.Ask(6, frame);
        total += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        // Takes off the 8 bytes around the ECU's data; a timeout counts as 0. The last round's
        // size is the one used for the bound.
        answer = a.size() > 8 ? a.size() - 8 : 0;
      }
      double mean = total / n;
      double bound = banco::filo::LimiteUs(frame.size(), answer);
      std::printf("transaction cmd 0x%02X: %zu+%zu bytes, mean %.2f ms, wire bound %.2f ms, ratio %.2f\n", cmd,
                  frame.size(), answer, mean / 1000, bound / 1000, mean / bound);
    }
  }

  // CPU time: idle, then polling one cyclic entry every 50 ms.
  {
    // The first bridge has left its scope by now, so the two never share the pty.
    Bridge b;
    if (!b.Start(pty, {"[MSG]", "1", "Live", "4102030C4C", "0", "50", "10", "x", "0"}) || !b.Connect()) return 1;
    pid_t pid = b.c.p.pid();
    // Differences of this counter leave out the CPU time spent on starting and connecting.
    double c0 = banco::CpuSecondsOf(pid);
    auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(banco::Secondi(10)));
    // The elapsed time is measured because sleep_for may sleep longer than asked.
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    double idle = banco::CpuSecondsOf(pid) - c0;
    std::printf("idle: bridge CPU %.3f s over %.1f s wall, ratio %.4f\n", idle, wall, idle / wall);

    // The explicit length is needed: as a plain C string the payload would end at its leading zero
    // byte and be sent empty.
    b.c.Ask(11, std::string("\0\1", 2));
    c0 = banco::CpuSecondsOf(pid);
    t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(banco::Secondi(10)));
    wall = std::chrono::duration<double>(Clock::now() - t0).count();
    double polling = banco::CpuSecondsOf(pid) - c0;
    std::printf("cyclic polling every 50 ms: bridge CPU %.3f s over %.1f s wall, ratio %.4f\n", polling, wall,
                polling / wall);
  }
  sim.p.kill(2000);
  return 0;
}
