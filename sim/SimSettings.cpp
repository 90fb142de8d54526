/*
 * Turns key=value text into typed fields of one Settings object. A profile is read line by line
 * into setPair, which cuts each line at the first '=' and hands both halves to set; set trims
 * them, finds the key in a chain of comparisons and converts the value with the helpers here or
 * parseNumber. Values go straight into the object as they are read, so a later one replaces an
 * earlier one, and a failure does not roll back what was already stored.
 */
#include "sim/SimSettings.h"

#include <sstream>

#include "platform/TextFile.h"
#include "sim/SimFaults.h"

namespace sim {

namespace {

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// stod throws on text without a number or out of range, which the catch turns into false. The
// length comparison refuses trailing text: "12ms" converts to 12 but uses only 2 of 4 characters.
// out may be written even when the result is false, so callers pass a scratch variable.
bool toDouble(const std::string& v, double& out) {
  try {
    size_t used = 0;
    out = std::stod(v, &used);
    return used == v.size();
  } catch (...) {
    return false;
  }
}

// The comparison is case-sensitive, so "ON" is refused; out keeps its value then.
bool toBool(const std::string& v, bool& out) {
  if (v == "1" || v == "on" || v == "true" || v == "yes") return out = true, true;
  if (v == "0" || v == "off" || v == "false" || v == "no") return out = false, true;
  return false;
}

}  // namespace

bool Settings::set(const std::string& rawKey, const std::string& rawValue, std::string* error) {
  const std::string key = trim(rawKey);
  const std::string v = trim(rawValue);
  // Returns false so that it can stand as the last branch of a return expression.
  auto bad = [&]() {
    if (error) *error = "bad value for " + key + ": " + v;
    return false;
  };
  double d = 0;
  bool b = false;
  long long n = 0;
  // These converters parse into the shared scratch variables and assign the field only on success,
  // so text that does not parse leaves the former setting in place.
  auto num = [&](double& field) { return toDouble(v, d) ? (field = d, true) : bad(); };
  auto flag = [&](bool& field) { return toBool(v, b) ? (field = b, true) : bad(); };
  auto integer = [&](int& field) {
    // The bounds keep the narrowing cast inside the range of a 32-bit int.
    return parseNumber(v, n) && n >= -1000000000 && n <= 1000000000 ? (field = static_cast<int>(n), true) : bad();
  };

  if (key == "hw") return integer(hw) && (hw >= 0 && hw <= 2 ? true : bad());
  if (key == "ident") return ident = v, true;
  if (key == "firmware_image") return firmwareImage = v, true;
  if (key == "id_address") {
    // The address is hexadecimal with or without its prefix: "FFE000" gets "0x" put in front,
    // "0xFFE000" goes in as it is, and both give 16769024.
    if (v.rfind("0x", 0) == 0 ? !parseNumber(v, n) : !parseNumber("0x" + v, n)) return bad();
    idAddress = static_cast<long>(n);
    return true;
  }
  if (key == "flash_zones") return flashZones = v, true;
  if (key == "expect_image") return expectImage = v, true;
  if (key == "serial") {
    if (!parseNumber(v, n) || n < 0 || n > 65535) return bad();
    serial = static_cast<long>(n);
    return true;
  }
  if (key == "restart_ms") return num(restartMs) && (restartMs >= -1 ? true : bad());
  if (key == "boot") return flag(boot);
  if (key == "line") return (v == "plain" || v == "substituted" || v == "either") ? (line = v, true) : bad();
  if (key == "answer_delay_ms") return num(answerDelayMs);
  if (key == "rx_gap_ms") return num(rxGapMs);
  if (key == "pace_baud") return integer(paceBaud);
  if (key == "fast") return flag(fast);
  // Zero is refused because main divides the script times by this scale.
  if (key == "time_scale") return num(timeScale) && (timeScale > 0 ? true : bad());
  if (key == "seed_random") {
    if (!parseNumber(v, n) || n < 0) return bad();
    seedRandom = static_cast<unsigned>(n);
    return true;
  }
  if (key == "engine") return (v == "auto" || v == "manual") ? (engine = v, true) : bad();
  if (key == "idle_rpm") return num(idleRpm);
  if (key == "rpm") return num(rpm);
  if (key == "load") return num(load);
  if (key == "ambient_c") return num(ambientC);
  if (key == "coolant_c") return num(coolantC);
  if (key == "tank_pct") return num(tankPct);
  if (key == "p_nom_mbar") return num(pNomMbar);
  if (key == "test_pressure_mbar") return num(testPressureMbar);
  if (key == "gas_ratio_true") return num(gasRatioTrue);
  if (key == "gas_dead_time_us") return num(gasDeadTimeUs);
  if (key == "petrol_bias_pct") return num(petrolBiasPct);
  if (key == "fast_trims") return flag(fastTrims);
  if (key == "changeover_delay_ms") return num(changeoverDelayMs);
  if (key == "changeover_delay") {
    // "block6" sets only the flag and keeps the stored milliseconds; a number clears the flag
    // again. The key changeover_delay_ms leaves the flag untouched.
    if (v == "block6") return changeoverDelayBlock6 = true, true;
    changeoverDelayBlock6 = false;
    return num(changeoverDelayMs);
  }
  if (key == "changeover_steps") return flag(changeoverSteps);
  if (key == "save_at_key_off") return flag(saveAtKeyOff);
  if (key == "keep_config_after_flash") return flag(keepConfigAfterFlash);
  if (key == "firing_order") {
    // The new list replaces the old one instead of extending it. "0, 2,1" gives 0, 2, 1 because
    // each item is trimmed, and an empty value gives an empty list.
    firingOrder.clear();
    std::stringstream in(v);
    for (std::string item; std::getline(in, item, ',');) {
      if (!parseNumber(trim(item), n) || n < 0 || n > 7) return bad();
      firingOrder.push_back(static_cast<int>(n));
    }
    return true;
  }
  if (key == "selftest_busy") return integer(selftestBusy);
  if (key == "fault_gas_pressure") return integer(faultGasPressure);
  if (key == "obd_accept_any") return flag(obdAcceptAny);
  if (key == "obd_clear_needs_engine_off") return flag(obdClearNeedsEngineOff);
  if (key == "key") return v == "on" ? (keyOn = true, true) : v == "off" ? (keyOn = false, true) : bad();
  if (key == "engine_running") return flag(engineRunning);
  if (key == "drive") return flag(drive);
  if (key == "drive_dwell_s") return num(driveDwellS) && (driveDwellS > 0 ? true : bad());
  if (key == "obd_learning") return flag(obdLearning);
  if (key == "gas_after_s") return num(gasAfterS);
  if (key == "features") return features = v, true;
  // Names after the prefix are not checked: "car.x=1" stores "1" under "x".
  if (key.rfind("car.", 0) == 0) return car[key.substr(4)] = v, true;
  if (error) *error = "unknown setting " + key;
  return false;
}

bool Settings::setPair(const std::string& pair, std::string* error) {
  // Only the first '=' separates, so "features=a=b" has the value "a=b".
  size_t eq = pair.find('=');
  if (eq == std::string::npos) {
    if (error) *error = "expected key=value: " + pair;
    return false;
  }
  return set(pair.substr(0, eq), pair.substr(eq + 1), error);
}

bool Settings::loadProfile(const std::string& path, std::string* error) {
  auto lines = platform::readLines(path);
  if (!lines) {
    if (error) *error = "cannot read profile " + path;
    return false;
  }
  for (const auto& raw : *lines) {
    std::string line = trim(raw);
    // '#' opens a comment only as the first non-blank character; further along it belongs to the
    // value.
    if (line.empty() || line[0] == '#') continue;
    // The lines before the bad one stay applied.
    if (!setPair(line, error)) return false;
  }
  return true;
}

}  // namespace sim
