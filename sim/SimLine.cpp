/*
 * Plays the ECU's end of the serial line in simulated microseconds. Received bytes are decoded and
 * gathered into a frame; a complete one is matched against the fault switches, executed, and its
 * answer damaged as asked and queued with due times. The caller then collects what is due. While
 * an answer is pending the session is busy and drops input, and both directions use the line form
 * that the request came in.
 */
#include "sim/SimLine.h"

#include <algorithm>
#include <utility>

#include "bridge/ModCript.h"
#include "core/ModGlobFunct.h"

namespace sim {

namespace {

constexpr uint8_t kRequestStart = 0x41;
constexpr uint8_t kRequestAddress = 0x02;

// Over a whole frame the result is 0 when the last byte is the XOR of those before it.
uint8_t xorOf(const std::string& s, size_t n) {
  uint8_t x = 0;
  for (size_t i = 0; i < n && i < s.size(); ++i) x ^= static_cast<uint8_t>(s[i]);
  return x;
}

// Called after a deliberate change, so that the checksum does not give it away.
void fixXor(std::string& f) {
  if (!f.empty()) f.back() = static_cast<char>(xorOf(f, f.size() - 1));
}

long long argNumber(const FaultSwitch& f, long long fallback) {
  long long n = fallback;
  // parseNumber() may have written to n before failing, hence the explicit fallback.
  return parseNumber(f.arg, n) ? n : fallback;
}

}  // namespace

std::string toHex(const std::string& bytes) { return ModGlobFunct::StringaInHex(bytes); }

LineSession::LineSession(SimulatedEcu& ecu)
    : ecu_(ecu), rng_(ecu.settings().seedRandom ? ecu.settings().seedRandom : std::random_device{}()) {}

void LineSession::log(const std::string& label, const std::string& text) {
  if (onTraffic) onTraffic(label, text);
}

// Queued answer bytes are lost too, and the busy time ends so that it does not outlast a replug.
void LineSession::unplug() {
  dead_ = true;
  partial_.clear();
  out_.clear();
  busyUntilUs_ = -1;
}

void LineSession::replug() {
  dead_ = false;
  partial_.clear();
  lastByteUs_ = -1;
}

void LineSession::receive(const std::string& bytes, int64_t nowUs) {
  static constexpr ModCript::Tabella kRx = ModCript::TabellaRxSostituita();
  static constexpr ModCript::Tabella kTx = ModCript::TabellaTxSostituita();
  const int64_t gapUs = static_cast<int64_t>(ecu_.settings().rxGapMs * 1000);
  const std::string& form = ecu_.settings().line;
  for (char raw : bytes) {
    auto b = static_cast<uint8_t>(raw);
    // Too long a pause abandons the frame. Bytes of one call share nowUs, so a gap can only show
    // between calls.
    if (!partial_.empty() && lastByteUs_ >= 0 && nowUs - lastByteUs_ > gapUs) partial_.clear();
    // The bridge's substituted line: what it sent through its send table is
    // read back through the inverse. "either" takes the form of each frame
    // from its first byte.
    if (partial_.empty() || partial_.size() == 1) {
      if (form == "substituted") substituted_ = true;
      else if (form == "either") substituted_ = partial_.empty() ? (b == kTx[kRequestStart]) : substituted_;
      else substituted_ = false;
    }
    if (substituted_) b = kRx[b];
    const char c = static_cast<char>(b);
    // A busy ECU (executing, restarting) or a dead link drops what comes.
    if (dead_ || nowUs < busyUntilUs_ || ecu_.restarting(nowUs)) {
      partial_.clear();
      continue;
    }
    lastByteUs_ = nowUs;
    // In 41 41 02 the second 41 is not the address but becomes the new start byte.
    if (partial_.size() == 1 && b != kRequestAddress) partial_.clear();  // hunt again, this byte included
    if (partial_.empty()) {
      if (b == kRequestStart) partial_.push_back(c);
      continue;
    }
    // The length counts what follows it plus one, so 3 is the least that holds a command and an
    // XOR byte; completeFrame() relies on this when it reads byte 3.
    if (partial_.size() == 2 && b < 3) {
      partial_.clear();
      continue;
    }
    partial_.push_back(c);
    if (partial_.size() >= 3 && partial_.size() == static_cast<size_t>(static_cast<uint8_t>(partial_[2])) + 2u)
      completeFrame(nowUs);
  }
}

void LineSession::completeFrame(int64_t nowUs) {
  // Emptied before anything else, so the early returns below leave no old bytes behind.
  const std::string frame = std::exchange(partial_, {});
  const auto cmd = static_cast<uint8_t>(frame[3]);
  log("T ", toHex(frame));

  // Called once per frame, as it counts the switches down; they are counted even if the frame
  // turns out bad or another fault wins.
  const auto fired = ecu_.faults().fire(cmd);
  auto firing = [&](const char* name) -> const FaultSwitch* {
    for (const auto& f : fired)
      if (f.name == name) return &f;
    return nullptr;
  };
  for (const auto& f : fired) log("FAULT ", f.switchText);

  // This fault and the next two return before execute(), so the request itself is not carried out.
  if (const FaultSwitch* f = firing("drop-after")) {
    unplug();
    if (f->mode == "hangup") hangupRequested_ = true;
    log("EVENT ", "link dropped");
    return;
  }
  if (firing("silent")) return;
  // The request is lost in the reset: the ECU comes back on its flash copy.
  if (const FaultSwitch* f = firing("reset")) {
    ecu_.resetFor(nowUs, static_cast<double>(argNumber(*f, 1000)));
    return;
  }

  std::string answer;
  double delayMs = ecu_.settings().answerDelayMs;
  // A damaged request is answered as such before a status fault is looked at, and is not executed.
  if (xorOf(frame, frame.size()) != 0) {
    answer = answerFrame(cmd, kStatusBadXor);
  } else if (const FaultSwitch* f = firing("status")) {
    answer = answerFrame(cmd, static_cast<uint8_t>(argNumber(*f, kStatusNotDone)));
  } else {
    SimulatedEcu::Reply r = ecu_.execute(frame, nowUs);
    if (r.silent) return;
    // Carried out, but the answer never reaches the line.
    if (firing("lost-answer")) {
      // The ECU stays busy for as long as it would have taken to answer.
      busyUntilUs_ = std::max(busyUntilUs_, nowUs + static_cast<int64_t>(r.delayMs * 1000));
      log("EVENT ", "answer lost");
      return;
    }
    answer = r.frame;
    delayMs = r.delayMs;
  }

  if (const FaultSwitch* f = firing("garbage")) {
    std::uniform_int_distribution<int> byte(0, 255);
    answer.assign(static_cast<size_t>(std::clamp<long long>(argNumber(*f, 8), 0, 4096)), '\0');
    for (char& c : answer) c = static_cast<char>(byte(rng_));
  }
  // Drops the last data byte and corrects length and XOR: 20 bytes become 19 with length 17. The
  // frame stays well formed, just one cell short.
  if (firing("short-table") && cmd >= 0x64 && cmd <= 0x67 && answer.size() > 6) {
    answer.erase(answer.size() - 2, 1);
    answer[2] = static_cast<char>(answer.size() - 2);
    fixXor(answer);
  }
  if (firing("bad-echo") && answer.size() > 4) {
    answer[3] = static_cast<char>(static_cast<uint8_t>(answer[3]) + 1);
    fixXor(answer);
  }
  if (const FaultSwitch* f = firing("start"); f && !answer.empty()) {
    answer[0] = static_cast<char>(argNumber(*f, 0x44));
    fixXor(answer);
  }
  // Comes after the faults that repair the XOR, which would otherwise undo it.
  if (firing("bad-xor") && !answer.empty()) answer.back() = static_cast<char>(answer.back() ^ 0x5A);
  // Without an argument nothing is left, and schedule() then queues nothing.
  if (const FaultSwitch* f = firing("truncate"))
    answer.resize(std::min(answer.size(), static_cast<size_t>(std::max<long long>(0, argNumber(*f, 0)))));
  if (const FaultSwitch* f = firing("delay")) delayMs += static_cast<double>(std::max<long long>(0, argNumber(*f, 0)));

  int64_t at = nowUs + static_cast<int64_t>(delayMs * 1000);
  if (const FaultSwitch* f = firing("split"); f && answer.size() > 1) {
    size_t half = answer.size() / 2;
    schedule(answer.substr(0, half), at, true);
    // The argument is in milliseconds and separates the scheduled times of the two halves.
    at += std::max<long long>(0, argNumber(*f, 0)) * 1000;
    schedule(answer.substr(half), at, true);
  } else {
    schedule(answer, at, true);
  }
  log("R ", toHex(answer));
  // After an answer was queued, busyUntilUs_ is the time of its last byte, so this one follows
  // directly. Passing false keeps it from prolonging the busy time.
  if (firing("extra-byte")) schedule(std::string(1, '\x55'), busyUntilUs_, false);
  if (const FaultSwitch* f = firing("stray"))
    schedule(std::string(1, '\x55'), busyUntilUs_ + std::max<long long>(0, argNumber(*f, 0)) * 1000, false);
}

void LineSession::schedule(const std::string& bytes, int64_t atUs, bool busy) {
  if (bytes.empty()) return;
  if (substituted_) {
    static constexpr ModCript::Tabella kTx = ModCript::TabellaTxSostituita();
    // Encoded here, at the last moment, so the faults and the log work on plain frames.
    std::string line = bytes;
    for (char& c : line) c = static_cast<char>(kTx[static_cast<uint8_t>(c)]);
    return scheduleLine(line, atUs, busy);
  }
  scheduleLine(bytes, atUs, busy);
}

void LineSession::scheduleLine(const std::string& bytes, int64_t atUs, bool busy) {
  const int baud = ecu_.settings().paceBaud;
  int64_t last = atUs;
  if (baud > 0) {
    // Ten bit times a byte, as a UART at that rate would put them out.
    const double byteUs = 10.0 * 1e6 / baud;
    for (size_t i = 0; i < bytes.size(); ++i) {
      // Counted from atUs each time, so rounding does not add up; at 9600 baud a byte takes about
      // 1042 microseconds and the first is due after its own time.
      last = atUs + static_cast<int64_t>(byteUs * static_cast<double>(i + 1));
      out_.push_back(Pending{last, bytes.substr(i, 1), busy});
    }
  } else {
    out_.push_back(Pending{atUs, bytes, busy});
  }
  // takeDue() relies on the earliest entry being in front; the stable sort keeps bytes with equal
  // times in the order they were queued.
  std::stable_sort(out_.begin(), out_.end(), [](const Pending& a, const Pending& b) { return a.atUs < b.atUs; });
  if (busy) busyUntilUs_ = std::max(busyUntilUs_, last);
}

std::string LineSession::takeDue(int64_t nowUs) {
  std::string due;
  // Stops at the first entry still in the future, which is enough because the queue is sorted.
  while (!out_.empty() && out_.front().atUs <= nowUs) {
    due += out_.front().bytes;
    out_.pop_front();
  }
  return due;
}

// Returns -1 when nothing is waiting.
int64_t LineSession::nextDueUs() const { return out_.empty() ? -1 : out_.front().atUs; }

}  // namespace sim
