#pragma once
// The simulated engine and gas system behind the ECU: key, engine speed,
// load, temperatures, pressures, petrol and gas injection times, the
// closed-loop fuel trims, the oxygen sensors, the changeover between petrol
// and gas, the running-hour counters and the switch-panel lamps. It advances
// in 10 ms steps of the sim clock and publishes into the image (block 1 live
// data, block 2 fuel state and counters, block 3 injector states, block 4
// faults), so every read shows the latest state.
#include <array>
#include <cstdint>
#include <random>

#include "sim/SimImage.h"
#include "sim/SimSettings.h"

namespace sim {

class EngineModel {
 public:
  EngineModel(EcuImage& image, const Settings& settings);

  // Inputs (options, control channel, script).
  void setKey(bool on);
  void startEngine();
  void stopEngine();
  void setTargetRpm(double rpm) { targetRpm_ = rpm; }
  void setLoad(double pct) { loadSet_ = pct; }
  void setCoolant(double c) { coolant_ = c; }
  void setTank(double pct) { tank_ = pct; }
  void setDrive(bool on);
  void setRefuseChangeover(bool on) { refuseChangeover_ = on; }
  void setInjectorStuck(bool on) { injectorStuck_ = on; }
  void setFrozen(bool on) { frozen_ = on; }  // programming: live data freeze
  void holdPressure(double mbar, double seconds);
  // The regulator's pressure while the key is on (mbar); -1: `p_nom_mbar`.
  void setPressure(double mbar) { pressureSet_ = mbar; }
  // The car's injectors are those of the seed: 15:0 as it stands now
  // becomes their true dead time (after the defaults, a seed or a state).
  void noteSeededDeadTime() { seededDeadTime_ = static_cast<double>(img_.value(15, 0)); }
  // The injectors' true dead time (µs): the seeded 15:0, or the setting.
  double trueDeadTime() const { return set_.gasDeadTimeUs >= 0 ? set_.gasDeadTimeUs : seededDeadTime_; }

  // Advances the model to `nowUs` (sim clock) in 10 ms steps and publishes.
  void advanceTo(int64_t nowUs);
  // Publishes the current state into the image without advancing.
  void publish();

  // A block-2 write arrived: the changeover and counters react.
  void onBlock2Written();
  // A block-3 write arrived: slots written 2 start their 300 ms.
  void onBlock3Written();
  // Clears the ECU faults (command 0x14); a cause that persists returns later.
  void clearFaults();
  // Sets fault k (1..32) to the given first and second states.
  void setEcuFault(int k, int first, int second);

  bool keyOn() const { return key_; }
  bool running() const { return rpm_ > 0 && state_ != State::Stopped; }
  double rpm() const { return rpm_; }
  double load() const;
  double coolant() const { return coolant_; }
  double pressure() const { return p_; }
  double tank() const { return tank_; }
  double stft() const { return stft_; }
  double ltft() const { return ltft_; }
  double mapMbar() const;
  double speedKmh() const { return speed_; }
  double runSeconds() const { return runTime_; }
  bool closedLoop() const;
  bool onGas() const { return gasState_ == 3; }
  int fuelState() const { return gasState_; }
  int oxygenMv() const { return o2mv_; }
  // A key-off edge happened since the last call (for the key-off commit).
  bool takeKeyOffEdge();
  bool takeKeyOnEdge();

 private:
  enum class State { Stopped, Cranking, Running };
  void step(double dt);
  void stepChangeover(double dt);
  void stepCounters(double dt);
  double rpmFactor() const;
  double baseTime() const;           // tp0, µs
  double gasTime(int k, double tp);  // tg of cylinder k
  double mapRatio(double tp) const;
  double compensation() const;
  int cylinders() const;
  double changeoverDelay() const;

  EcuImage& img_;
  const Settings& set_;
  std::mt19937 rng_;

  bool key_ = false;
  State state_ = State::Stopped;
  double crankLeft_ = 0;
  double rpm_ = 0;
  double targetRpm_ = -1;
  double loadSet_ = -1;
  double coolant_ = 20;
  double tank_ = 60;
  double p_ = 0;
  double pHold_ = -1, pHoldLeft_ = 0;
  double pressureSet_ = -1;
  double pLevel_ = 0;  // the regulated pressure, without the reading's noise
  double seededDeadTime_ = -1;
  double stft_ = 0, ltft_ = 0;
  double ripplePhase_ = 0;
  double levelFiltered_ = 0;
  double sinceKeyOn_ = 0;
  double runTime_ = 0;
  double speed_ = 0;
  bool drive_ = false;
  double driveTimer_ = 0;
  int driveStep_ = 0;
  double rpmRate_ = 0;
  int o2mv_ = 100;
  bool frozen_ = false;

  // Changeover.
  int gasState_ = 0;
  int requested_ = 0;
  double changeoverLeft_ = -1;
  bool refuseChangeover_ = false;
  bool injectorStuck_ = false;
  std::array<double, 8> slotTimers_{};  // seconds on gas since a slot became 2
  double lowPressureFor_ = 0;
  bool endOfGas_ = false;  // gas ended by pressure: no new changeover until 2:0 changes

  // Counters: seconds accumulated towards the next minute.
  double gasSeconds_ = 0, petrolSeconds_ = 0;
  double faultReturn_ = -1;  // seconds until a cleared persistent fault returns
  bool keyOffEdge_ = false, keyOnEdge_ = false;

  int64_t lastUs_ = -1;
  std::array<double, 8> tp_{}, tg_{};
};

}  // namespace sim
