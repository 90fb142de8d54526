#pragma once
// The one roll-back of an auto-tuning run: at the run's end when it failed
// with the link up, and after the next connection when it failed with the
// link lost. Both write the same copies in the same order.
#include <string>

#include "mainwindow/GlobaliCollegamento.h"

namespace ModMain {

// True when the copies a roll-back needs are all present.
bool CopieTaraturaPresenti();
// Empties every copy (a new run starts).
void SvuotaCopieTaratura();

enum class EsitoRipristino { Fatto, SenzaCopie, Interrotto };

// Writes the copies back, each exchange checked, stopping at the first that
// fails: the blocks first, then the axes and the map area, and the
// configuration bytes last, so the ECU's mode bits land only on a map area
// that matches them. Then reads back what it wrote into the image. The
// learning tables a run cleared stay cleared: there is no copy of them.
// The bridge's mode comes back on every path.
EsitoRipristino RipristinaTaratura();

// The marker of the auto-tuning's own warnings; entry 1 introduces the
// file the run saved the ECU's configuration into.
inline constexpr const char* kSezioneAvvisiTaratura = "[Taratura_Avvisi]";
inline constexpr const char* kFileSalvataggioRiserva =
    "The ECU configuration as it was before the auto-tuning is saved in the file:";

}  // namespace ModMain
