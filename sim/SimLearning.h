#pragma once
// The ECU's two self-adaptations, in a deliberately simple form: the OBD
// adaptation samples the car's fuel trims per load/rpm cell on petrol and on
// gas and corrects the gas time by half the difference; the adaptive map
// does the same on the finer 15 x 16 grid, limited per row and skipping
// locked cells. Both fill the tables the programs read, so the adaptation
// pages show their cells filling while the engine walks the map.
#include "sim/SimEngine.h"
#include "sim/SimImage.h"

namespace sim {

class LearningModel {
 public:
  LearningModel(EcuImage& image, const EngineModel& engine) : img_(image), eng_(engine) {}

  // One step of `dt` seconds; `obdLink` tells whether the OBD link runs.
  void step(double dt, bool obdLink);

 private:
  struct Timer {
    int cell = -1;
    double held = 0;
  };
  void stepObd(double dt, bool obdLink);
  void stepMap(double dt);
  int loadRow() const;
  double totalTrim() const { return eng_.stft() + eng_.ltft(); }

  EcuImage& img_;
  const EngineModel& eng_;
  Timer obd_, map_;
  double rpmSteady_ = 0, rpmRef_ = 0;  // seconds within 100 rpm of the reference
};

}  // namespace sim
