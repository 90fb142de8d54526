#include "sim/SimEngine.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sim {

namespace {

constexpr double kStepSeconds = 0.010;
constexpr double kPi = 3.14159265358979323846;

// Lamp fields of the switch panel: two bits each, both bits = on, the low
// bit alone = fast blink, the high bit alone = slow blink.
enum Lamp { kOff = 0, kFast = 1, kSlow = 2, kOn = 3 };
int lampShift(int lamp) {
  switch (lamp) {
    case 4: return 0;
    case 3: return 2;
    case 2: return 4;
    case 1: return 6;
    case 0: return 8;
    case 6: return 10;
    case 5: return 12;
  }
  return 14;
}

}  // namespace

EngineModel::EngineModel(EcuImage& image, const Settings& settings)
    : img_(image), set_(settings), rng_(settings.seedRandom ? settings.seedRandom : std::random_device{}()) {
  key_ = settings.keyOn;
  coolant_ = settings.coolantC > -273 ? settings.coolantC : settings.ambientC;
  tank_ = std::clamp(settings.tankPct, 0.0, 100.0);
  targetRpm_ = settings.rpm;
  loadSet_ = settings.load;
  drive_ = settings.drive;
  levelFiltered_ = tank_ * 10.23;
  if (key_ && settings.engineRunning) {
    // Start already idling, so the first read shows a running engine.
    state_ = State::Running;
    rpm_ = settings.idleRpm;
  }
  p_ = key_ && tank_ > 0 ? settings.pNomMbar : 0;
}

void EngineModel::setKey(bool on) {
  if (on == key_) return;
  key_ = on;
  if (on) {
    keyOnEdge_ = true;
    sinceKeyOn_ = 0;
    if (set_.engine != "manual") startEngine();
  } else {
    keyOffEdge_ = true;
    state_ = State::Stopped;
    rpm_ = 0;
    gasState_ = 0;
    changeoverLeft_ = -1;
  }
}

void EngineModel::startEngine() {
  if (!key_ || state_ != State::Stopped) return;
  state_ = State::Cranking;
  crankLeft_ = 1.0;
  rpm_ = 250;
  runTime_ = 0;
}

void EngineModel::stopEngine() {
  state_ = State::Stopped;
  rpm_ = 0;
  gasState_ = 0;
  changeoverLeft_ = -1;
}

void EngineModel::setDrive(bool on) {
  drive_ = on;
  driveTimer_ = 0;
  driveStep_ = 0;
}

void EngineModel::holdPressure(double mbar, double seconds) {
  pHold_ = mbar;
  pHoldLeft_ = seconds;
}

bool EngineModel::takeKeyOffEdge() { return std::exchange(keyOffEdge_, false); }
bool EngineModel::takeKeyOnEdge() { return std::exchange(keyOnEdge_, false); }

double EngineModel::load() const {
  if (!running()) return 0;
  if (loadSet_ >= 0) return std::clamp(loadSet_, 0.0, 100.0);
  return std::clamp(15 + (rpm_ - set_.idleRpm) / 200, 0.0, 100.0);
}

double EngineModel::mapMbar() const {
  if (!running()) return 1000;  // engine stopped: the manifold sits at the air's pressure
  double l = load();
  double m = 250 + 7.5 * l;
  if (img_.bit(3, 33, 0x40) && l > 60) m += 25 * (l - 60);
  return std::min(m, 2000.0);
}

bool EngineModel::closedLoop() const { return running() && coolant_ > 40 && load() < 80; }

int EngineModel::cylinders() const {
  int n = static_cast<int>(img_.value(3, 1));
  return std::clamp(n, 1, 8);
}

double EngineModel::rpmFactor() const {
  if (img_.bit(3, 33, 0x01)) return 0;  // measured on the injector signal: see publish
  int64_t a = img_.value(3, 1), b = img_.value(3, 0);
  if (a >= 1 && a <= 8 && b <= 8) return std::nearbyint(static_cast<double>(b) * 240000000.0 / (a * 16.0));
  return 1;
}

double EngineModel::baseTime() const {
  return 2500.0 * mapMbar() / 350.0 * (1 + 0.3 * std::max(0.0, 60 - coolant_) / 60);
}

double EngineModel::mapRatio(double tp) const {
  const auto& m = img_.ram;
  size_t ti = std::min<size_t>(kTinjVector - 1, static_cast<size_t>(std::max(0.0, tp / 128)));
  if (m.cb[15] & 0x04) {
    // Line mode: entry n of the packed line is byte 2n.
    size_t n = std::min<size_t>(156, ti);
    return m.map[2 * n];
  }
  size_t ri = std::min<size_t>(kRpmVector - 1, static_cast<size_t>(std::max(0.0, rpm_ / 64)));
  size_t row = std::min<size_t>(22, m.tinjVector[ti]);
  size_t col = std::min<size_t>(23, m.rpmVector[ri]);
  return m.map[col * 23 + row];
}

// Active point of a compensation curve: the first axis point at or above x.
static int activePoint(const EcuImage& img, int b, double x) {
  for (int k = 0; k < 15; ++k)
    if (img.value(b, 2 * k) >= x) return k;
  return 14;
}

double EngineModel::compensation() const {
  double c = 0;
  double gasTemp = set_.ambientC + 0.4 * (coolant_ - set_.ambientC);
  const int blocks[3] = {7, 8, 9};
  const double inputs[3] = {coolant_, gasTemp, p_};
  for (int i = 0; i < 3; ++i)
    if (img_.value(blocks[i], 30) != 0) c += img_.value(blocks[i], 2 * activePoint(img_, blocks[i], inputs[i]) + 1);
  if (img_.value(13, 30) != 0 && rpmRate_ > 500) c += img_.value(13, 2 * activePoint(img_, 13, tp_[0]) + 1);
  return c;
}

double EngineModel::gasTime(int k, double tp) {
  double r = mapRatio(tp);
  double a = 0;
  const auto& m = img_.ram;
  int s = img_.bit(3, 33, 0x40) ? 128 : 64;
  int row = std::clamp(static_cast<int>(mapMbar()) / s - 1, 0, 14);
  if (img_.bit(2, 2, 0x08)) {
    int col = std::clamp(static_cast<int>(rpm_) / 512 - 1, 0, 7);
    a += static_cast<int8_t>(m.obd[TRisult][row * 8 + col]);
  }
  if (img_.bit(2, 5, 0x04)) {
    int r16 = static_cast<int>(rpm_);
    int col = std::clamp(r16 >= 2816 ? r16 / 512 + 3 : r16 / 256 - 2, 0, 15);
    a += static_cast<int8_t>(m.ext[TRisultExt][row * 16 + col]);
  }
  double i = static_cast<double>(img_.value(3, 24 - k));
  // The auto-tuning's calibration mode: the petrol time plus the offsets
  // alone, so the run measures 2:6 against the bare injectors. Outside it
  // 2:6 stays out, as the run folds it into the map or line.
  double tg = img_.bit(2, 2, 0x02) ? tp + img_.value(15, 0) + img_.value(2, 6)
                                   : tp * r / 128.0 * (1 + (compensation() + a + i) / 100.0) + img_.value(15, 0);
  if (m.cb[15] & 0x04) tg += img_.value(15, 73);
  return std::max(tg, static_cast<double>(img_.value(3, 36)));
}

double EngineModel::changeoverDelay() const {
  if (set_.changeoverDelayBlock6) {
    // Block 6: eight breakpoints (temperature, delay); the first at or above T.
    for (int k = 0; k < 8; ++k)
      if (img_.value(6, 2 * k) >= coolant_ || k == 7) return img_.value(6, 2 * k + 1) / 1000.0;
  }
  return std::clamp(set_.changeoverDelayMs, 0.0, 2000.0) / 1000.0;
}

void EngineModel::advanceTo(int64_t nowUs) {
  if (lastUs_ < 0) lastUs_ = nowUs;
  // A long gap (a paused process, a test jumping the clock far) is walked in
  // coarser steps so that catching up stays cheap.
  int64_t gap = nowUs - lastUs_;
  if (gap <= 0) return;
  int64_t stepUs = static_cast<int64_t>(kStepSeconds * 1e6);
  if (gap > 600 * 1000000LL) stepUs = gap / 60000;
  while (nowUs - lastUs_ >= stepUs) {
    step(static_cast<double>(stepUs) / 1e6);
    lastUs_ += stepUs;
  }
  publish();
}

void EngineModel::step(double dt) {
  if (frozen_) return;
  const double slow = dt * set_.timeScale;
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  if (key_) sinceKeyOn_ += dt;

  // Engine speed.
  double before = rpm_;
  if (!key_) state_ = State::Stopped;
  if (state_ == State::Cranking) {
    rpm_ = 250;
    crankLeft_ -= dt;
    if (crankLeft_ <= 0) state_ = State::Running;
  } else if (state_ == State::Running) {
    if (drive_) {
      driveTimer_ += dt;
      if (driveTimer_ >= set_.driveDwellS) {
        driveTimer_ = 0;
        ++driveStep_;
      }
      targetRpm_ = 800 + 400 * (driveStep_ % 9);
      loadSet_ = 10 + 10 * ((driveStep_ / 9) % 8);
    }
    double target = targetRpm_ >= 0 ? targetRpm_ : set_.idleRpm;
    rpm_ += (target - rpm_) * (1 - std::exp(-dt / 0.3));
    runTime_ += dt;
  } else {
    rpm_ = 0;
  }
  rpmRate_ = dt > 0 ? (rpm_ - before) / dt : 0;
  speed_ = running() && rpm_ > set_.idleRpm + 100 && drive_ ? (rpm_ - set_.idleRpm) / 40 : 0;

  // Temperatures.
  if (running()) coolant_ += (85 - coolant_) * (1 - std::exp(-slow / 180));
  else coolant_ += (set_.ambientC - coolant_) * (1 - std::exp(-slow / 600));

  // Gas pressure.
  if (pHoldLeft_ > 0) {
    pHoldLeft_ -= dt;
    p_ = pLevel_ = pHold_;
  } else if (key_ && tank_ > 0) {
    pLevel_ = pressureSet_ >= 0 ? pressureSet_ : set_.pNomMbar;
    p_ = pLevel_ + 20 * noise(rng_);
  } else {
    p_ = pLevel_ = 0;
  }

  // Tank and level.
  if (onGas() && running()) tank_ = std::max(0.0, tank_ - 0.2 * slow / 60);
  levelFiltered_ += (tank_ * 10.23 - levelFiltered_) * (1 - std::exp(-dt / 5));

  stepChangeover(dt);

  // Injection times and the closed loop.
  const int n = cylinders();
  const double tp0 = baseTime();
  const double trims = stft_ + ltft_;
  const double bias = set_.petrolBiasPct / 100;
  const double gasR = set_.gasRatioTrue > 0 ? set_.gasRatioTrue : (img_.bit(3, 33, 0x20) ? 1.35 : 1.15);
  // The injectors' true dead time is the car's, not the value the program
  // writes into 15:0 (the auto-tuning rewrites it).
  const double deadT = trueDeadTime();
  // Gas delivered in a given opening time follows the regulated pressure
  // (its reading's noise is the sensor's, not the rail's).
  const double pFactor = set_.pNomMbar > 0 ? pLevel_ / set_.pNomMbar : 1;
  double fSum = 0;
  for (int k = 0; k < 8; ++k) {
    if (!running() || k >= n) {
      tp_[k] = tg_[k] = 0;
      continue;
    }
    tp_[k] = tp0 * (1 + trims / 100) * (1 + 0.005 * noise(rng_));
    bool gas = onGas() && img_.value(3, 16 - k) != 0;
    tg_[k] = gas ? gasTime(k, tp_[k]) : 0;
    fSum += gas ? (tg_[k] - deadT) * pFactor / (tp0 * gasR) : (1 + trims / 100) / (1 + bias);
  }
  const double f = running() ? fSum / n : 1;
  ripplePhase_ = std::fmod(ripplePhase_ + dt, 1.0);
  const double ripple = 1.5 * std::sin(2 * kPi * ripplePhase_);
  if (closedLoop()) {
    // Fast trims settle within a few steps, inside the fast parameter
    // file's waits; the loop gain stays below 1 for any map ratio.
    const double tau = set_.fastTrims ? std::max(0.02, 2 * dt) : 0.5;
    stft_ += -(f - 1) * 100 * (dt / tau);
    stft_ = std::clamp(stft_, -25.0, 25.0);
    double moved = stft_ * (dt / 20);
    ltft_ = std::clamp(ltft_ + moved, -25.0, 25.0);
    stft_ -= moved;
  }
  o2mv_ = running() && f + ripple / 100 > 1 ? 800 : 100;

  stepCounters(dt);

  if (faultReturn_ > 0) {
    faultReturn_ -= dt;
    if (faultReturn_ <= 0 && key_ && tank_ <= 0 && img_.value(2, 0) == 3) setEcuFault(set_.faultGasPressure, 1, 2);
  }
}

void EngineModel::stepChangeover(double dt) {
  const int target = static_cast<int>(img_.value(2, 0));
  if (target != 3 || !key_ || !running()) {
    gasState_ = 0;
    changeoverLeft_ = -1;
    lowPressureFor_ = 0;
    return;
  }
  if (gasState_ == 3) {
    // Slots written 2 become 3 after 300 ms on gas.
    for (int k = 0; k < 8; ++k) {
      if (img_.value(3, 16 - k) != 2) {
        slotTimers_[k] = 0;
        continue;
      }
      slotTimers_[k] += dt;
      if (slotTimers_[k] >= 0.3 && !injectorStuck_) img_.setValue(3, 16 - k, 3);
    }
    // End of gas by pressure.
    if (img_.bit(3, 33, 0x80) && p_ < img_.value(3, 39)) {
      lowPressureFor_ += dt;
      if (lowPressureFor_ * 1000 >= img_.value(3, 40)) {
        gasState_ = 0;
        endOfGas_ = true;
        setEcuFault(set_.faultGasPressure, 1, 2);
      }
    } else {
      lowPressureFor_ = 0;
    }
    return;
  }
  bool tempOk = !img_.bit(3, 33, 0x04) || coolant_ >= img_.value(3, 2);
  bool possible = tempOk && tank_ > 0 && !refuseChangeover_ && !endOfGas_;
  if (!possible) {
    gasState_ = 0;
    changeoverLeft_ = -1;
    return;
  }
  if (changeoverLeft_ < 0) changeoverLeft_ = changeoverDelay();
  changeoverLeft_ -= dt;
  if (set_.changeoverSteps) {
    double overlap = img_.value(3, 5) / 1000.0;
    gasState_ = changeoverLeft_ > 0 ? 1 : (changeoverLeft_ > -overlap ? 2 : 3);
  } else {
    gasState_ = changeoverLeft_ > 0 ? 0 : 3;
  }
  if (gasState_ == 3) changeoverLeft_ = -1;
}

void EngineModel::stepCounters(double dt) {
  if (!running()) return;
  const double slow = dt * set_.timeScale;
  auto tick = [&](double& acc, int minutesV, int hoursV, int serviceV) {
    acc += slow;
    while (acc >= 60) {
      acc -= 60;
      int64_t minutes = img_.value(2, minutesV) + 1;
      if (minutes >= 60) {
        minutes = 0;
        img_.setValue(2, hoursV, std::min<int64_t>(65534, img_.value(2, hoursV) + 1));
        if (serviceV >= 0) img_.setValue(2, serviceV, std::min<int64_t>(65534, img_.value(2, serviceV) + 1));
      }
      img_.setValue(2, minutesV, static_cast<double>(minutes));
    }
  };
  if (onGas()) tick(gasSeconds_, 10, 3, 7);
  else tick(petrolSeconds_, 11, 4, -1);
}

void EngineModel::onBlock2Written() {
  if (img_.value(2, 0) != 3) endOfGas_ = false;
}

void EngineModel::onBlock3Written() { slotTimers_.fill(0); }

void EngineModel::clearFaults() {
  std::string& b4 = img_.data(4);
  std::fill(b4.begin(), b4.end(), '\0');
  std::string& b10 = img_.data(10);
  std::fill(b10.begin(), b10.end(), '\0');
  faultReturn_ = 1.0;
}

void EngineModel::setEcuFault(int k, int first, int second) {
  if (k < 1 || k > 32) return;
  bool wasStored = false;
  for (int v = 0; v < img_.valueCount(4); ++v) wasStored |= img_.value(4, v) != 0;
  img_.setValue(4, k - 1, first);
  img_.setValue(4, k + 31, second);
  if (!wasStored && (first || second)) {
    // Freeze frame: the first bytes of the live data at the moment of storing.
    const std::string& live = img_.data(1);
    std::string& ff = img_.data(10);
    for (size_t i = 0; i < ff.size(); ++i) ff[i] = i < live.size() ? live[i] : '\0';
  }
}

void EngineModel::publish() {
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  const bool run = running();
  const int n = cylinders();
  for (int k = 0; k < 8; ++k) {
    bool here = run && k < n;
    img_.setValue(1, 7 - k, here ? tg_[k] : 0);
    img_.setValue(1, 15 - k, here ? tp_[k] : 0);
    img_.setValue(1, 23 - k, here ? tp_[k] : 0);
    img_.setValue(1, 31 - k, here && tg_[k] > 0 ? tg_[k] - tp_[k] : 0);
  }
  double shownRpm = run ? std::max(1.0, rpm_ + 10 * noise(rng_)) : 0;
  double period = 0;
  if (run && key_) {
    if (img_.bit(3, 33, 0x01)) period = 15000000.0 / (shownRpm * std::max<int64_t>(1, img_.value(3, 42)));
    else period = rpmFactor() / shownRpm;
  }
  img_.setValue(1, 32, period);
  img_.setValue(1, 33, p_);
  img_.setValue(1, 34, p_ * 1024 / 33600);
  const int o2raw = o2mv_ * 1024 / 5000;
  img_.setValue(1, 35, key_ ? o2raw : 0);
  img_.setValue(1, 36, key_ ? o2raw : 0);

  bool stored = false;
  for (int v = 0; v < img_.valueCount(4); ++v) stored |= img_.value(4, v) != 0;
  const int cb7 = img_.ram.cb[7], cb8 = img_.ram.cb[8], cb15 = img_.ram.cb[15];
  int flags = 0;
  if (key_) flags |= 0x01 | 0x02;
  if (stored) flags |= 0x10;
  if ((cb15 & 0xC0) == 0x40 && run && rpm_ >= cb8 * 100) flags |= 0x20;
  if ((cb15 & 0x30) != 0 && run && rpm_ <= cb7 * 50) flags |= 0x40;
  // Injector heating switched off (15:71 = 127) never heats.
  if (key_ && coolant_ < 20 && sinceKeyOn_ < 30 && img_.value(15, 71) != 127) flags |= 0x80;
  img_.setValue(1, 37, flags);

  int out1 = o2mv_ * 255 / 5000, out2 = out1;
  if (img_.bit(2, 2, 0x10) && onGas()) {
    bool high = ripplePhase_ < 0.5;
    out1 = static_cast<int>(img_.value(11, high ? 65 : 66));
    out2 = static_cast<int>(img_.value(11, high ? 67 : 68));
  }
  img_.setValue(1, 38, key_ ? out1 : 0);
  img_.setValue(1, 39, key_ ? out2 : 0);

  const bool reversed = img_.bit(3, 26, 0x20);
  double level = tank_ * 10.23, filtered = levelFiltered_;
  if (reversed) level = 1023 - level, filtered = 1023 - filtered;
  img_.setValue(1, 40, filtered);
  img_.setValue(1, 41, level);
  img_.setValue(1, 42, coolant_);
  img_.setValue(1, 43, set_.ambientC + 0.4 * (coolant_ - set_.ambientC));

  int f44 = 0;
  if (img_.value(13, 30) != 0 && rpmRate_ > 500) f44 = activePoint(img_, 13, tp_[0]) & 0x0F;
  if (img_.bit(15, 5, 0x01) && tg_[0] >= img_.value(15, 1)) f44 |= 0x10;
  if ((cb15 & 0xC0) == 0x80 && run && rpm_ >= cb8 * 100) f44 |= 0x40;
  img_.setValue(1, 44, f44);
  double gasTemp = set_.ambientC + 0.4 * (coolant_ - set_.ambientC);
  img_.setValue(1, 45, activePoint(img_, 7, coolant_));
  img_.setValue(1, 46, activePoint(img_, 8, gasTemp));
  img_.setValue(1, 47, activePoint(img_, 9, p_));
  img_.setValue(1, 48, mapMbar());

  int lamps = 0;
  auto lamp = [&](int l, Lamp state) { lamps |= state << lampShift(l); };
  const int64_t raw41 = img_.value(1, 41);
  const int barLamps[4] = {3, 2, 1, 0};
  for (int bar = 1; bar <= 4; ++bar)
    if (raw41 >= img_.value(3, 27 + bar)) lamp(barLamps[bar - 1], kOn);
  if (raw41 < img_.value(3, 28)) lamp(4, kSlow);
  if (key_) {
    if (onGas()) lamp(6, kOn);
    else if (changeoverLeft_ >= 0) lamp(6, kFast);
    if (stored) lamp(5, kOn);
  }
  img_.setValue(1, 49, lamps);

  const auto& m = img_.ram;
  img_.setValue(1, 50, m.rpmVector[std::min<size_t>(kRpmVector - 1, static_cast<size_t>(rpm_ / 64))]);
  img_.setValue(1, 51, m.tinjVector[std::min<size_t>(kTinjVector - 1, static_cast<size_t>(tp_[0] / 128))]);

  img_.setValue(2, 1, gasState_);
}

}  // namespace sim
