// Stand-ins for the sampling and calibration steps (3 to 6) until their
// own files replace this one: each ends at once with "done", so the run
// goes through its frame (backups, set-up, map read-back, end) on its own.
#include "autotuning/ModTaratura.h"

namespace ModTaratura {

int32_t TuningCampionaMinimo() { return kPassoFatto; }
int32_t TuningCampionaMassimo() { return kPassoFatto; }
int32_t TuningTaraIniettori() { return kPassoFatto; }
int32_t TuningTaraAlMinimo() { return kPassoFatto; }

}  // namespace ModTaratura
