/*
 * Turns fault lines into switch records and decides which of them hit a given request. Parsing
 * works on a local record and hands it over once the whole line has passed, so a refused line
 * leaves the stored list alone. The stored list is walked in insertion order for each request, and
 * the counters in the stored records change as it goes. Lookups by name leave those counters
 * untouched.
 */
#include "sim/SimFaults.h"

#include <algorithm>
#include <sstream>

namespace sim {

namespace {

// Membership here decides whether fire() considers a switch; a name must stand in this table or
// the next one, or parse() refuses it.
const char* const kAnswerSwitches[] = {"silent", "delay",  "bad-xor", "bad-echo", "start",       "status",    "truncate",
                                       "split",  "extra-byte", "stray", "garbage", "short-table", "drop-after",
                                       "reset", "lost-answer"};

const char* const kStateSwitches[] = {"boot",         "boot-id",         "boot-unknown",  "fw",     "features",
                                      "refuse-changeover", "injector-stuck", "seq-fail", "selftest-busy",
                                      "selftest-status", "cyltest",      "pressuretest",  "hold",   "car",
                                      "car.no-pid06", "car.protocol",    "key",           "stall"};

bool known(const std::string& name) {
  for (const char* n : kAnswerSwitches)
    if (name == n) return true;
  for (const char* n : kStateSwitches)
    if (name == n) return true;
  return false;
}

}  // namespace

// The whole text must be consumed, so "12x" fails although out already holds 12. Callers must not
// use out after false.
bool parseNumber(const std::string& text, long long& out) {
  if (text.empty()) return false;
  try {
    size_t used = 0;
    // stoll counts from after the prefix, so 2 is added: "0x1F" uses 2 + 2 = 4 characters. Base 10
    // reads "010" as ten, not as octal.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) out = std::stoll(text.substr(2), &used, 16), used += 2;
    else out = std::stoll(text, &used, 10);
    return used == text.size();
  } catch (...) {
    // stoll throws on text without digits and on numbers too large for long long.
    return false;
  }
}

bool FaultSwitches::isAnswerSwitch(const std::string& name) {
  for (const char* n : kAnswerSwitches)
    if (name == n) return true;
  return false;
}

bool FaultSwitches::add(const std::string& switchText, std::string* error) {
  FaultSwitch f;
  if (!parse(switchText, f, error)) return false;
  switches_.push_back(f);
  return true;
}

bool FaultSwitches::parse(const std::string& switchText, FaultSwitch& out, std::string* error) {
  std::istringstream in(switchText);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (words.empty()) return fail("empty fault");
  FaultSwitch f;
  f.switchText = switchText;
  size_t eq = words[0].find('=');
  f.name = words[0].substr(0, eq);
  if (eq != std::string::npos) f.arg = words[0].substr(eq + 1);
  if (!known(f.name)) return fail("unknown fault " + f.name);
  size_t i = 1;
  // The argument of hold is a separate word, so the scopes start one word later.
  if (f.name == "hold") {
    if (words.size() < 2) return fail("hold needs B:V=X");
    f.arg = words[1];
    i = 2;
  }
  // State switches stay until cleared; this default comes before the scopes are read.
  if (!isAnswerSwitch(f.name)) f.count = -1;
  for (; i < words.size(); ++i) {
    const std::string& w = words[i];
    long long n = 0;
    if (w == "always") {
      f.count = -1;
    } else if (w.rfind("cmd=", 0) == 0) {
      if (!parseNumber(w.substr(4), n) || n < 0 || n > 255) return fail("bad cmd in " + w);
      f.cmd = static_cast<int>(n);
    } else if (w.rfind("count=", 0) == 0) {
      if (!parseNumber(w.substr(6), n) || n < 1) return fail("bad count in " + w);
      // Capped so that the cast to int cannot overflow.
      f.count = static_cast<int>(std::min<long long>(n, 1000000000));
    } else if (w.rfind("after=", 0) == 0) {
      if (!parseNumber(w.substr(6), n) || n < 0) return fail("bad after in " + w);
      f.after = static_cast<int>(std::min<long long>(n, 1000000000));
    } else if (w.rfind("mode=", 0) == 0) {
      f.mode = w.substr(5);
      if (f.mode != "silent" && f.mode != "hangup") return fail("bad mode in " + w);
    } else {
      return fail("unknown scope " + w);
    }
  }
  // The argument overrides any after= or count= scope: "drop-after=3" lets three matching requests
  // pass and fires on the fourth.
  if (f.name == "drop-after") {
    long long n = 0;
    if (!parseNumber(f.arg, n) || n < 0) return fail("drop-after needs a count");
    // The link dies after N matching requests and stays dead until a replug.
    f.after = static_cast<int>(std::min<long long>(n, 1000000000));
    f.count = 1;
    if (f.mode.empty()) f.mode = "silent";
  }
  out = f;
  return true;
}

std::vector<FaultSwitch> FaultSwitches::fire(int cmd) {
  std::vector<FaultSwitch> out;
  for (auto it = switches_.begin(); it != switches_.end();) {
    if (!isAnswerSwitch(it->name) || (it->cmd >= 0 && it->cmd != cmd)) {
      ++it;
      continue;
    }
    // A request that matches is used up here even though the switch does not fire yet.
    if (it->after > 0) {
      --it->after;
      ++it;
      continue;
    }
    // Copied before the countdown, so the caller's record outlives the erase below.
    out.push_back(*it);
    // A count of -1 skips the countdown; count=2 fires twice and is erased on the second.
    if (it->count > 0 && --it->count == 0) {
      it = switches_.erase(it);
      continue;
    }
    ++it;
  }
  return out;
}

const FaultSwitch* FaultSwitches::find(const std::string& name) const {
  // The pointer goes into the vector and is valid only until the list is changed.
  for (const auto& f : switches_)
    if (f.name == name) return &f;
  return nullptr;
}

std::vector<FaultSwitch> FaultSwitches::findAll(const std::string& name) const {
  std::vector<FaultSwitch> out;
  for (const auto& f : switches_)
    if (f.name == name) out.push_back(f);
  return out;
}

void FaultSwitches::remove(const std::string& name) {
  switches_.erase(std::remove_if(switches_.begin(), switches_.end(), [&](const FaultSwitch& f) { return f.name == name; }),
                  switches_.end());
}

}  // namespace sim
