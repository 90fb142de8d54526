#pragma once
// The simulated gas ECU: takes complete request frames and gives the answer
// frames, keeping the image, the engine model, the firmware state and the
// fault switches. The only I/O here is the control channel's file dumps
// (dump-ram, dump-flash, save-state): the line (framing, timing, answer
// faults) is LineSession, the pseudo-terminal and options are the ecusim
// front end.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ecu/ModBlck.h"
#include "sim/SimCar.h"
#include "sim/SimEngine.h"
#include "sim/SimFaults.h"
#include "sim/SimImage.h"
#include "sim/SimLearning.h"
#include "sim/SimSettings.h"

namespace sim {

// Statuses of an answer.
inline constexpr uint8_t kStatusOk = 0x00;
inline constexpr uint8_t kStatusNotDone = 0xFE;
inline constexpr uint8_t kStatusBadXor = 0xFF;

// `42 01 L cmd status data XOR`.
std::string answerFrame(uint8_t cmd, uint8_t status, const std::string& data = {});

// Version thresholds (firmware numbers as hex values) for the feature gates.
struct VersionThresholds {
  int newMka = 0x103;
  int datiIn = 0x104;
  int secondGenMka = 0x105;
  int secondGenMkb = 0x300;
  // The identification frames (hex) of the block-definition file's feature
  // keys "[TESTER]" (blocks 18, 19) and "[CANC_ERR_SEL]" (blocks 20, 21);
  // empty: the feature counts as present.
  std::string tester, cancErrSel;
};

// The defs file's feature frames into the thresholds.
void LeggiChiaviFunzioni(const std::vector<std::string>& righe, VersionThresholds& t);

class SimulatedEcu {
 public:
  enum class Mode { Run, Prog, Erased, Writing, Boot };

  SimulatedEcu(const Settings& settings, const ModBlck::BlockDefinitions& defs,
               const VersionThresholds& thresholds = {});

  struct Reply {
    bool silent = false;  // no answer at all
    std::string frame;
    double delayMs = 0;   // execution time before the answer goes out
  };
  // Executes one complete request frame whose XOR is right, at `nowUs` on
  // the sim clock.
  Reply execute(const std::string& frame, int64_t nowUs);

  // Moves the engine and the timed events to `nowUs`.
  void advanceTo(int64_t nowUs);
  // True while the ECU restarts and answers nothing.
  bool restarting(int64_t nowUs) const { return nowUs < silentUntilUs_; }

  // One control-channel command; answers "OK ..." or "ERR ..." (the
  // commands: README, "Simulated ECU and benchmarks"). The front end handles
  // only what belongs to it (quit, unplug, replug) and passes the rest here.
  std::string control(const std::string& line, int64_t nowUs);

  // Applies a fault switch line (answer switches are kept for LineSession).
  bool addFault(const std::string& switchText, std::string* error = nullptr);

  EcuImage& image() { return image_; }
  EngineModel& engine() { return engine_; }
  CarModel& car() { return car_; }
  FaultSwitches& faults() { return faults_; }
  const Settings& settings() const { return settings_; }
  Mode mode() const { return mode_; }
  const std::string& identification() const { return ident_; }  // 38 bytes
  std::string bootIdentity() const;                               // 6 bytes
  // Reads an S-record image (plain or encoded lines): address -> byte, and
  // the identification address its [AdrFrmwarEcu] gives (else `idAddress`).
  static std::map<uint32_t, uint8_t> readImage(const std::vector<std::string>& lines, long& idAddress);
  // Takes the identity from an image's lines (the firmware_image setting).
  bool identityFromImage(const std::vector<std::string>& lines);
  // The image the next update must write (expect_image); differences are
  // reported as events when the update ends.
  void expectImage(const std::vector<std::string>& lines);
  // The differences between the flash written so far and that image (a
  // byte no chunk wrote reads as erased, 0xFF); -1 without an image.
  int imageDifferences(bool report = false);
  // The serial number of the production data (5:0), in RAM and flash: the
  // number that tells one car's ECU from another's.
  void setProductionSerial(long serial);

  // Save to flash, power cycle (RAM reloaded from the flash copy).
  void saveToFlash();
  void powerCycle();
  // A reset, as when the key is turned off and on: silent for `ms`, then
  // running on the flash copy (what was written and not saved is gone).
  void resetFor(int64_t nowUs, double ms);

  // Events for the log ("fault fired", "state", ...).
  std::function<void(const std::string&)> onEvent;

  // Seeding from a configuration file's lines (sections of answer frames).
  void seedFromConfigLines(const std::vector<std::string>& lines);
  // The current flash copy in configuration-file form plus the sim's own
  // sections; and loading it back.
  std::vector<std::string> stateLines() const;
  bool loadStateLines(const std::vector<std::string>& lines);
  // The working memory (RAM, not the flash copy) as a configuration file of
  // The 41 sections of the programs' online save, in its order, blocks as
  // they stand (block 3's cylinder bytes are not made 1).
  std::vector<std::string> ramLines() const;

 private:
  std::vector<std::string> configLines(const Memory& m, const std::string& title) const;
  // Control commands on the working memory: get/set, cb, map, axis, table,
  // dump-ram; empty when `w` is none of them.
  std::string ramControl(const std::vector<std::string>& w, const std::string& line);
  Reply handle(uint8_t cmd, const std::string& frame, const std::string& payload, int64_t nowUs);
  Reply readBlock(int b, uint8_t cmd);
  Reply writeBlock(int b, uint8_t cmd, const std::string& payload);
  Reply diagnosis(uint8_t cmd, const std::string& payload, int64_t nowUs);
  Reply firmwareCommand(uint8_t cmd, const std::string& payload, int64_t nowUs);
  bool featureAllowed(uint8_t cmd, int block) const;
  int blockForRead(const std::string& frame, uint8_t cmd) const;
  void applyHolds();
  void applyStateSwitch(const FaultSwitch& f);
  void event(const std::string& text);
  double longDelay(double ms) const { return settings_.fast ? ms / 10 : ms; }
  void persistentCopy(const Memory& from, Memory& to) const;
  int firmwareVersion() const;
  void stepProfiloApprendimento(int64_t nowUs);
  void restartAfterUpdate();
  bool stepObdLink();  // true while the OBD link runs
  void onKeyEdge(bool on);
  void timedEvents(int64_t nowUs);

  Settings settings_;
  ModBlck::BlockDefinitions defs_;
  VersionThresholds thresholds_;
  EcuImage image_;
  EngineModel engine_;
  CarModel car_;
  LearningModel learning_;
  FaultSwitches faults_;
  Mode mode_ = Mode::Run;
  std::string ident_;
  std::string bootIdentOverride_;
  Memory seed_;  // the seeded configuration, restored after a firmware update
  std::map<uint32_t, uint8_t> firmware_;
  std::map<uint32_t, uint8_t> expected_;
  int64_t silentUntilUs_ = 0;
  bool restartPending_ = false;
  int64_t nowUs_ = 0;
  int selftestRequests_ = 0;
  int64_t milClearAtUs_ = -1;
  int64_t lastObdUs_ = -1;
  int64_t inizioApprendimentoUs_ = -1;
  bool gasRichiesto_ = false;
  int obdTicks_ = 0;
};

}  // namespace sim
