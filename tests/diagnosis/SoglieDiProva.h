#pragma once
// The thresholds the wizard and verdict tests judge against, in the
// shipped INI's ranges.
#include "diagnosis/ModDiagnosi.h"

namespace diagtest {

inline diagnosis::DatiDiagnosi SoglieDiProva() {
  diagnosis::DatiDiagnosi d;
  d.SogliaPressioneGasMin = 8;
  d.SogliaPressioneGasMax = 25;
  d.SogliaTemperaturaMin = 40;
  d.SogliaTemperaturaMax = 110;
  d.SogliaPressioneMapMin = 20;
  d.SogliaPressioneMapMax = 70;
  d.SogliaPressioneMapAltMin = 60;
  d.SogliaPressioneMapAltMax = 150;
  return d;
}

}  // namespace diagtest
