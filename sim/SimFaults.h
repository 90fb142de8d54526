#pragma once
// Fault switches: what tests turn on to make the simulated ECU misbehave.
// A switch is one line "NAME[=ARG] [cmd=0xNN] [count=N|always] [after=N]
// [mode=silent|hangup]". Switches that act on single answers (silence,
// delay, corrupted or cut answers, stray bytes, a dropped link) fire on the
// requests they match and count down; the others change the ECU's state
// (boot loader, identity, refusals, pinned values, the car) and stay until
// cleared.
#include <string>
#include <vector>

namespace sim {

struct FaultSwitch {
  std::string name;   // "silent", "delay", "status", "hold", ...
  std::string arg;    // text after '=' (or the second word of "hold B:V=X")
  int cmd = -1;       // command the switch is limited to; -1 any
  int count = 1;      // firings left; -1 = always
  int after = 0;      // matching requests to let pass first
  std::string mode;   // drop-after: "silent" (default) or "hangup"
  std::string switchText;   // the line it came from, for the log
};

class FaultSwitches {
 public:
  // Parses and adds one switch; false with a reason for an unknown name or
  // a malformed scope.
  bool add(const std::string& switchText, std::string* error = nullptr);
  void add(const FaultSwitch& f) { switches_.push_back(f); }
  // Parses one switch line without adding it.
  static bool parse(const std::string& switchText, FaultSwitch& out, std::string* error = nullptr);
  void clear() { switches_.clear(); }

  // The answer switches that fire on a request with command `cmd`; each is
  // counted (and removed once used up).
  std::vector<FaultSwitch> fire(int cmd);

  // State switches by name (the first, or every one).
  const FaultSwitch* find(const std::string& name) const;
  std::vector<FaultSwitch> findAll(const std::string& name) const;
  bool has(const std::string& name) const { return find(name) != nullptr; }
  void remove(const std::string& name);

  // True for the names that act on single answers.
  static bool isAnswerSwitch(const std::string& name);

 private:
  std::vector<FaultSwitch> switches_;
};

// Reads "0x1F", "31" or "1F"-style numbers: hex with 0x, else decimal.
bool parseNumber(const std::string& text, long long& out);

}  // namespace sim
