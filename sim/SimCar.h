#pragma once
// The car behind the gas ECU's OBD pass-through (command 0x0B): its
// protocol, the engine and gearbox ECUs that answer, the supported PIDs with
// values from the engine model, trouble codes, the freeze frame and the
// vehicle information.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/SimEngine.h"
#include "sim/SimSettings.h"

namespace sim {

class CarModel {
 public:
  CarModel(const Settings& settings, const EngineModel& engine);

  struct Answer {
    std::string data;  // the answer's data bytes (frame from byte 5)
    double delayMs = 0;
  };
  // One 0x0B request payload; `keyOn` as the gas ECU sees it.
  Answer request(const std::string& payload);

  // Car switches: "silent", "negative", "wrong-service", or "" for none.
  void setBehaviour(const std::string& b) { behaviour_ = b; }
  void setNoPid06(int header) { noPid06_ = header; }
  void setProtocol(int code) { protocol_ = code; }
  int protocol() const { return protocol_; }

  // The header (4 bytes) of answering ECU k, and how many answer.
  std::vector<std::string> headers() const;
  bool answers(const std::string& header) const;
  // A..D of service 01 PID on header 0 (the engine); false when unsupported.
  bool pidValue(int pid, uint8_t abcd[4], int header = 0) const;

  // Trouble codes (J2012 16-bit form).
  void addCode(uint16_t code, bool pending);
  void clearCode(uint16_t code);
  void clearAll();
  const std::vector<uint16_t>& stored() const { return stored_; }
  bool mil() const { return !stored_.empty(); }

  // Advances the car's own clock (lean/rich detection, freeze frame).
  void step(double dt);

  // "P0171" -> 0x0171; false when not a code.
  static bool parseCode(const std::string& text, uint16_t& out);

 private:
  bool isCan() const { return protocol_ >= 4 && protocol_ <= 8; }
  bool supported(int pid, int header) const;
  std::string vehicleInfo(int type) const;
  // The freeze frame of the first stored code: the engine's values now.
  void captureFreeze(uint16_t code);

  const Settings& set_;
  const EngineModel& eng_;
  int protocol_ = 6;
  int banks_ = 1;
  std::vector<int> pids_;
  std::vector<uint16_t> stored_, pending_;
  uint16_t freezeCode_ = 0;
  std::map<int, std::array<uint8_t, 4>> freeze_;
  std::string vin_ = "KVRSIM0ECU0000001", calid_ = "SIMCAL000001";
  std::string cvn_ = std::string("\x0A\xB0\x00\xFF", 4);
  std::string behaviour_;
  // Profile key car.vin_form=plain: a CAN VIN of 17 characters right after
  // the count byte, as some cars send it (otherwise padded to 20 with zeros).
  bool plainCanVin_ = false;
  int noPid06_ = -1;
  double trimFor_ = 0;
  double milOnFor_ = 0;
};

}  // namespace sim
