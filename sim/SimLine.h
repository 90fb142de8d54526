#pragma once
// The ECU's side of the serial line: collects request frames out of the
// received bytes, hands complete ones to the ECU, and schedules the answer
// bytes (after the execution time, paced when asked), applying the answer
// fault switches on the way. Time is passed in by the caller (microseconds
// of the sim clock), so tests drive it with a fake clock.
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <utility>

#include "sim/SimEcu.h"

namespace sim {

class LineSession {
 public:
  explicit LineSession(SimulatedEcu& ecu);

  // Bytes that arrived on the line at `nowUs`.
  void receive(const std::string& bytes, int64_t nowUs);
  // The bytes due by `nowUs`, to be written now in one write.
  std::string takeDue(int64_t nowUs);
  // When the next scheduled bytes are due; -1 when nothing is scheduled.
  int64_t nextDueUs() const;

  // A drop-after switch with mode=hangup fired: the front end closes the
  // terminal and opens a new one after `replugDelayMs`.
  bool takeHangupRequest() { return std::exchange(hangupRequested_, false); }
  int replugDelayMs() const { return 2000; }
  // The link is dead (drop-after) until replug().
  bool dead() const { return dead_; }
  void unplug();
  void replug();

  // Traffic log entries: (label, text), e.g. ("T ", hex) for a request.
  std::function<void(const std::string&, const std::string&)> onTraffic;

 private:
  struct Pending {
    int64_t atUs;
    std::string bytes;
    bool busy;  // part of an answer: the ECU is executing until it is sent
  };
  void completeFrame(int64_t nowUs);
  void schedule(const std::string& bytes, int64_t atUs, bool busy);
  void scheduleLine(const std::string& bytes, int64_t atUs, bool busy);
  void log(const std::string& label, const std::string& text);

  SimulatedEcu& ecu_;
  std::string partial_;
  bool substituted_ = false;  // the form of the frame being received
  int64_t lastByteUs_ = -1;
  int64_t busyUntilUs_ = -1;
  std::deque<Pending> out_;
  bool dead_ = false;
  bool hangupRequested_ = false;
  std::mt19937 rng_;
};

std::string toHex(const std::string& bytes);

}  // namespace sim
