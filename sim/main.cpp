// ecusim: a simulated gas ECU on a pseudo-terminal. The first line on
// standard output is "ECUSIM PTY <slave path>", the second "ECUSIM READY"
// once it answers; SIGINT or SIGTERM (or "quit" on the control channel)
// write the state file, remove the link and end it.
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/ModGlobFunct.h"
#include "core/FileCodificati.h"
#include "ecu/ModBlck.h"
#include "platform/Pty.h"
#include "platform/System.h"
#include "platform/TextFile.h"
#include "sim/SimEcu.h"
#include "sim/SimLine.h"
#include "sim/SimSettings.h"

namespace {

// The handler only sets this flag; the main loop tests it once per pass and then does the file
// work itself, which a signal handler must not do.
std::atomic<bool> gStop{false};
void onSignal(int) { gStop = true; }

// A product text file's lines, plain or encoded; false when unreadable.
bool readTextLines(const std::string& path, std::vector<std::string>& lines) {
  auto bytes = platform::readFileBytes(path);
  if (!bytes) return false;
  lines = ModBlck::RigheTesto(*bytes);
  return true;
}

// An empty string means the option was not given. Simulation settings are not kept here but go
// directly into Settings; faults holds the --fault and --fw entries in command-line order.
struct Options {
  std::string defs, configIni, seed, state, link, ptyFile, control, script, log;
  std::vector<std::string> faults;
};

void usage() {
  std::cerr << "usage: ecusim [--defs F] [--config-ini F] [--seed F] [--state F] [--profile F] [--set k=v]...\n"
               "              [--link PATH] [--pty-file PATH] [--control SOCKET] [--script F]\n"
               "              [--fault SPEC]... [--log F] [--fast] [--boot] [--hw N] [--fw older|newer|...]\n";
}

// The version thresholds of the configuration INI: a key line followed by
// its value, a firmware number in hex digits.
sim::VersionThresholds readThresholds(const std::string& path) {
  sim::VersionThresholds t;
  std::vector<std::string> lines;
  if (path.empty() || !readTextLines(path, lines)) return t;
  // The key line must match exactly, blanks included, and the loop stops one short of the end so
  // that a following line exists. When a key is repeated the last readable value wins; a missing
  // key or unreadable value leaves the default.
  auto take = [&](const char* key, int& out) {
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      if (lines[i] != key) continue;
      long long n = 0;
      std::string v = lines[i + 1];
      // Both erases also cope with a line of blanks: npos as a count removes everything, and npos
      // + 1 is 0. " 0120 " becomes "0120", read as 0x0120 = 288.
      v.erase(0, v.find_first_not_of(' '));
      v.erase(v.find_last_not_of(' ') + 1);
      if (sim::parseNumber("0x" + v, n)) out = static_cast<int>(n);
    }
  };
  take("[VER NEW MKA]", t.newMka);
  take("[VER DATI IN]", t.datiIn);
  take("[VER 2ND GEN MKA]", t.secondGenMka);
  take("[VER 2ND GEN MKB]", t.secondGenMkb);
  return t;
}

// Writing without an open file does nothing, so callers need not know whether a log was asked for.
// Times are milliseconds since open().
class TrafficLog {
 public:
  bool open(const std::string& path) {
    out_.open(path, std::ios::binary | std::ios::trunc);
    start_ = std::chrono::steady_clock::now();
    return out_.good();
  }
  void write(const std::string& label, const std::string& text) {
    if (!out_.is_open()) return;
    // Only a request frame in hex is named; anything else (a typed control
    // line) is logged as it is.
    if (text.size() >= 8 && text.compare(0, 2, "41") == 0 &&
        std::isxdigit(static_cast<unsigned char>(text[6])) && std::isxdigit(static_cast<unsigned char>(text[7]))) {
      // The two digits at offset 6 are the command number: "41000012" gives 0x12 = 18. The digit
      // tests above keep stoi from throwing on other text.
      const int comando = std::stoi(text.substr(6, 2), nullptr, 16);
      out_ << ModBlck::NomeComando(static_cast<int32_t>(comando)) << "\r\n";
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
    out_ << ms << ' ' << label << text << "\r\n";
    // Flushed per entry so that the log can be followed while the simulator runs and keeps its
    // last entries if the process is killed.
    out_.flush();
  }

 private:
  std::ofstream out_;
  std::chrono::steady_clock::time_point start_;
};

// The time is in real seconds from the start of the loop's clock, already divided by the time
// scale.
struct ScriptLine {
  double atSeconds;
  std::string command;
};

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  sim::Settings settings;
  std::string error;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Advances the loop index, so the option's value is not examined as an option itself. Exit
    // code 2 is used for bad arguments and unreadable input files, 1 for a terminal or control
    // socket that cannot be opened.
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) {
        std::cerr << "ecusim: " << a << " needs a value\n";
        std::exit(2);
      }
      return args[++i];
    };
    if (a == "--defs") opt.defs = value();
    else if (a == "--config-ini") opt.configIni = value();
    else if (a == "--seed") opt.seed = value();
    else if (a == "--state") opt.state = value();
    else if (a == "--profile") {
      // Applied at once, so position matters: with "--set rpm=900 --profile F" a rpm line in F
      // replaces the 900.
      if (!settings.loadProfile(value(), &error)) return std::cerr << "ecusim: " << error << "\n", 2;
    } else if (a == "--set") {
      if (!settings.setPair(value(), &error)) return std::cerr << "ecusim: " << error << "\n", 2;
    } else if (a == "--link") opt.link = value();
    else if (a == "--pty-file") opt.ptyFile = value();
    else if (a == "--control") opt.control = value();
    else if (a == "--script") opt.script = value();
    else if (a == "--fault") opt.faults.push_back(value());
    else if (a == "--log") opt.log = value();
    else if (a == "--fast") settings.fast = true;
    else if (a == "--boot") settings.boot = true;
    else if (a == "--hw") {
      if (!settings.set("hw", value(), &error)) return std::cerr << "ecusim: " << error << "\n", 2;
    } else if (a == "--fw") opt.faults.push_back("fw=" + value());
    else if (a == "--help" || a == "-h") return usage(), 0;
    else return std::cerr << "ecusim: unknown option " << a << "\n", usage(), 2;
  }

  // The block-definition file: by default the one beside the executable.
  if (opt.defs.empty()) opt.defs = platform::executableFolder() + "/SetObd.ini";
  std::vector<std::string> defLines;
  if (!readTextLines(opt.defs, defLines)) {
    std::cerr << "ecusim: cannot read the block-definition file " << opt.defs << "\n";
    return 2;
  }
  ModBlck::BlockDefinitions defs;
  ModBlck::parseBlockDefinitions(defLines, defs);

  sim::VersionThresholds soglie = readThresholds(opt.configIni);
  // Has to run before the ECU is built, since soglie goes to its constructor.
  sim::LeggiChiaviFunzioni(defLines, soglie);
  sim::SimulatedEcu ecu(settings, defs, soglie);
  TrafficLog log;
  if (!opt.log.empty() && !log.open(opt.log)) std::cerr << "ecusim: cannot write the log " << opt.log << "\n";
  ecu.onEvent = [&](const std::string& text) {
    log.write("EVENT ", text);
    // The state file follows the flash copy: written at every commit.
    if (text == "flash saved" && !opt.state.empty()) platform::writeLines(opt.state, ecu.stateLines());
  };

  std::vector<std::string> lines;
  // A state that loads wins over the seed. If none is named, it cannot be read or the ECU refuses
  // it, the seed is used, so a first run with a new state path starts from the seed.
  bool fromState = !opt.state.empty() && readTextLines(opt.state, lines) && ecu.loadStateLines(lines);
  if (!fromState && !opt.seed.empty()) {
    if (!readTextLines(opt.seed, lines)) return std::cerr << "ecusim: cannot read the seed " << opt.seed << "\n", 2;
    ecu.seedFromConfigLines(lines);
  }
  if (!settings.firmwareImage.empty()) {
    std::vector<std::string> img;
    // An explicit ident takes precedence: the image must still be readable, but no identity is
    // taken from it.
    if (!readTextLines(settings.firmwareImage, img) || (settings.ident.empty() && !ecu.identityFromImage(img)))
      return std::cerr << "ecusim: no identification in " << settings.firmwareImage << "\n", 2;
  }
  // Placed after the state or seed so that the configured serial replaces the one loaded with
  // them.
  if (settings.serial >= 0) ecu.setProductionSerial(settings.serial);
  if (!settings.expectImage.empty()) {
    std::vector<std::string> img;
    if (!readTextLines(settings.expectImage, img)) return std::cerr << "ecusim: cannot read " << settings.expectImage << "\n", 2;
    ecu.expectImage(img);
  }
  for (const auto& f : opt.faults)
    if (!ecu.addFault(f, &error)) return std::cerr << "ecusim: " << error << "\n", 2;

  std::vector<ScriptLine> script;
  if (!opt.script.empty()) {
    auto sl = platform::readLines(opt.script);
    if (!sl) return std::cerr << "ecusim: cannot read the script " << opt.script << "\n", 2;
    for (const auto& l : *sl) {
      std::istringstream in(l);
      std::string at;
      double s = 0;
      // Lines that do not start with "at" and a number are skipped silently, which lets blank
      // lines and remarks stand in a script.
      if (!(in >> at) || at != "at" || !(in >> s)) continue;
      std::string rest;
      std::getline(in, rest);
      rest.erase(0, rest.find_first_not_of(' '));
      // With a time scale of 2, "at 10 ..." is due after 5 real seconds. The list is not sorted:
      // the loop runs it in file order, so a line with a smaller time waits for those before it.
      script.push_back({s / settings.timeScale, rest});
    }
  }

  platform::PseudoTerminal pty;
  if (!pty.open()) return std::cerr << "ecusim: " << pty.error() << "\n", 1;
  auto announce = [&]() {
    if (!opt.link.empty()) {
      std::error_code ec;
      // create_symlink fails if the name exists, so an old link goes first. Its error code is
      // overwritten by the next call, hence a link that was not there is no error.
      std::filesystem::remove(opt.link, ec);
      std::filesystem::create_symlink(pty.slavePath(), opt.link, ec);
      if (ec) std::cerr << "ecusim: cannot link " << opt.link << ": " << ec.message() << "\n";
    }
    if (!opt.ptyFile.empty()) platform::writeFileBytes(opt.ptyFile, pty.slavePath() + "\n");
    // endl flushes, so a program reading this through a pipe gets the path immediately.
    std::cout << "ECUSIM PTY " << pty.slavePath() << std::endl;
  };
  announce();
  // An unplugged line has no device: the symlink goes with the terminal, as
  // it would otherwise name a freed pseudo-terminal number that the next
  // terminal opened on the machine (another simulator's) may take.
  auto hangUp = [&]() {
    if (!opt.link.empty()) {
      std::error_code ec;
      std::filesystem::remove(opt.link, ec);
    }
    pty.close();
  };

  platform::LineSocketServer control;
  if (!opt.control.empty() && !control.listen(opt.control))
    return std::cerr << "ecusim: cannot listen on " << opt.control << "\n", 1;

  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  // Without this, writing to a control client that has gone away would end the process; now the
  // write just fails.
  std::signal(SIGPIPE, SIG_IGN);

  sim::LineSession line(ecu);
  line.onTraffic = [&](const std::string& label, const std::string& text) { log.write(label, text); };

  const auto t0 = std::chrono::steady_clock::now();
  // A steady clock, so setting the system time does not disturb the simulation. ECU, line session,
  // script and replug timer share this one time base.
  auto now = [&]() {
    return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count());
  };
  int64_t replugAt = -1;
  size_t scriptNext = 0;
  std::cout << "ECUSIM READY" << std::endl;

  // A person at a terminal types control commands on standard input.
  const bool console = platform::stdinIsTerminal();
  // Keeps an unfinished line between two reads of standard input.
  std::string consoleLine;
  bool quit = false;
  // The front end takes what belongs to the line and the process (quit,
  // unplug, replug); everything else goes to the core's dispatcher.
  auto handleCommand = [&](const std::string& cmd) -> std::string {
    std::string c = cmd;
    c.erase(c.find_last_not_of(" \t\r\n") + 1);
    c.erase(0, c.find_first_not_of(" \t"));
    // Only raises the flag: the answer still reaches the caller before the loop ends, so a control
    // client sees "OK quit".
    if (c == "quit") return quit = true, "OK quit";
    if (c == "unplug") {
      // Sets no replugAt, so unlike a hangup by a fault switch this brings no reconnection of its
      // own.
      line.unplug();
      hangUp();
      return "OK unplug";
    }
    if (c == "replug") {
      // A terminal that is still open is kept and only the session is revived. If opening fails,
      // replugAt stays set and a timed replug is tried again on the next pass.
      if (!pty.isOpen()) {
        if (!pty.open()) return "ERR " + pty.error();
        announce();
      }
      replugAt = -1;
      line.replug();
      return "OK replug";
    }
    std::string answer = ecu.control(c, now());
    log.write("CONTROL ", c + " -> " + answer);
    return answer;
  };

  while (!gStop && !quit) {
    // One time serves the whole pass. The ECU is advanced to it first, so script commands and due
    // answers meet an ECU that is up to date.
    const int64_t t = now();
    ecu.advanceTo(t);
    while (scriptNext < script.size() && script[scriptNext].atSeconds * 1e6 <= t) handleCommand(script[scriptNext++].command);
    // Taken even while the terminal is closed, so bytes that fall due then are dropped instead of
    // being sent after a replug.
    std::string due = line.takeDue(t);
    if (!due.empty() && pty.isOpen()) pty.write(due);
    // Tested after the write, so bytes due in this pass leave before the terminal closes. The call
    // clears the request, so one firing closes the terminal once.
    if (line.takeHangupRequest()) {
      hangUp();
      replugAt = t + line.replugDelayMs() * 1000LL;
    }
    if (replugAt >= 0 && t >= replugAt) handleCommand("replug");

    // Sleep until the next answer byte, the next engine step or the next
    // script line, whichever is first.
    int64_t wake = t + 10000;
    if (line.nextDueUs() >= 0) wake = std::min(wake, line.nextDueUs());
    if (replugAt >= 0) wake = std::min(wake, replugAt);
    // Rounded up to whole milliseconds: 2500 us left gives 3 ms. Rounding down would turn the last
    // fraction into timeouts of 0 and spin. A wake time already past gives 0.
    int timeoutMs = static_cast<int>(std::max<int64_t>(0, (wake - now() + 999) / 1000));

    // The first two places are fixed, with -1 for a closed terminal or no console, so ready[0] and
    // ready[1] keep their meaning; the control sockets start at index 2.
    std::vector<int> fds{pty.isOpen() ? pty.fd() : -1, console ? 0 : -1};
    for (int fd : control.fds()) fds.push_back(fd);
    auto ready = platform::waitReadable(fds, timeoutMs);
    if (ready[0]) {
      std::string in = pty.read();
      // The time is read again because the wait may have lasted several milliseconds since t.
      if (!in.empty()) line.receive(in, now());
    }
    if (ready[1]) {
      consoleLine += platform::readStdin();
      // Runs each complete line and keeps the rest: "a\nb" runs a and leaves b waiting. Answers go
      // to standard error, so standard output carries only the announcements.
      for (size_t nl; (nl = consoleLine.find('\n')) != std::string::npos; consoleLine.erase(0, nl + 1))
        std::cerr << handleCommand(consoleLine.substr(0, nl)) << std::endl;
    }
    if (ready.size() > 2) {
      for (const auto& l : control.poll()) control.reply(l.client, handleCommand(l.text));
    }
  }

  // Also saves what changed since the last flash commit.
  if (!opt.state.empty()) platform::writeLines(opt.state, ecu.stateLines());
  if (!opt.link.empty()) {
    std::error_code ec;
    std::filesystem::remove(opt.link, ec);
  }
  return 0;
}
