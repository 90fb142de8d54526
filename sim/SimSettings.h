#pragma once
// The simulator's settings: profile files (lines key=value, # comments) and
// --set key=value on the command line, later ones winning.
#include <map>
#include <string>
#include <vector>

namespace sim {

struct Settings {
  int hw = 2;                       // hardware generation 0 MKA, 1 MKB, 2 MKC
  std::string ident;                // hex of the 38 identification bytes
  std::string firmwareImage;        // .frh read for the identity
  long idAddress = 0xFFE000;
  std::string flashZones;           // "A-B,C-D" hex ranges; empty = anywhere
  std::string expectImage;
  long serial = -1;                 // 5:0, the production serial; -1 = the seed's
  double restartMs = -1;            // silence after 0x0A; -1 = the ECU's own
  bool boot = false;
  std::string line = "plain";       // plain, substituted, either
  double answerDelayMs = 2;
  double rxGapMs = 50;
  int paceBaud = 0;
  bool fast = false;
  double timeScale = 1;
  unsigned seedRandom = 0;          // 0 = from the clock
  std::string engine = "auto";      // auto: key on starts it; manual
  double idleRpm = 800;
  double rpm = -1;                  // target; -1 = idle
  double load = -1;                 // %; -1 = from rpm
  double ambientC = 20;
  double coolantC = -1000;          // start temperature; below -273 = ambient
  double tankPct = 60;
  double pNomMbar = 1200;
  double testPressureMbar = 1200;
  double gasRatioTrue = -1;         // -1: by fuel (1.15 LPG, 1.35 CNG)
  double gasDeadTimeUs = -1;        // -1: the seeded 15:0
  double petrolBiasPct = 2;
  bool fastTrims = false;           // closed-loop trims settle in tens of ms
  double changeoverDelayMs = 1000;
  bool changeoverDelayBlock6 = false;
  bool changeoverSteps = false;
  bool saveAtKeyOff = true;
  bool keepConfigAfterFlash = false;
  std::vector<int> firingOrder;
  int selftestBusy = 2;
  int faultGasPressure = 3;
  bool obdAcceptAny = false;
  bool obdClearNeedsEngineOff = false;
  bool keyOn = true;
  bool engineRunning = true;
  bool drive = false;
  double driveDwellS = 5;           // seconds the drive cycle stays in a cell
  bool obdLearning = false;         // the OBD link and adaptation on from the start
  double gasAfterS = -1;            // then gas requested after this long (-1: never)
  std::string features;             // "strict" gates the commands by version
  std::map<std::string, std::string> car;  // car.* keys, without the prefix

  // Sets one key; false with a reason when the key is unknown or the value
  // does not parse.
  bool set(const std::string& key, const std::string& value, std::string* error = nullptr);
  // "key=value".
  bool setPair(const std::string& pair, std::string* error = nullptr);
  // Reads a profile file; false with a reason on the first bad line.
  bool loadProfile(const std::string& path, std::string* error = nullptr);
};

}  // namespace sim
