/*
 * Keeps the undo copy in ModMain globals: taking it sets a flag, swapping exchanges it with the
 * live data without testing that flag, and withdrawing clears only the flag.
 */
#include "maps/UndoMappa.h"

#include <utility>

namespace maps {

void AggiornaUndo(const ModBlck::MappaGas& mappa, const ModBlck::Configurazione16& configurazione) {
  ModMain::UndoDisponibile = 1;
  ModMain::MappaRiferimento = mappa;
  for (size_t k = 0; k < 4; ++k) ModMain::ByteConfigurazioneRiferimento[k] = configurazione[k];
}

void ScambiaUndo(ModBlck::MappaGas& mappa, ModBlck::Configurazione16& configurazione) {
  std::swap(mappa, ModMain::MappaRiferimento);
  for (size_t k = 0; k < 4; ++k) std::swap(configurazione[k], ModMain::ByteConfigurazioneRiferimento[k]);
}

void RitiraUndo() { ModMain::UndoDisponibile = 0; }

}  // namespace maps
