#pragma once
// The map editor's one-step undo: a copy of the gas map and of configuration
// bytes 0-3 taken before each edit. Undoing exchanges image and copy, so a
// second undo brings the edit back. The copy is only the undo: the map write
// decides what to send by what the ECU last confirmed, never by this copy.
#include <cstdint>

#include "ecu/ModBlckProcedure.h"

namespace ModMain {
inline ModBlck::MappaGas MappaRiferimento{};
inline ModBlck::Configurazione16 ByteConfigurazioneRiferimento{};
// 1 while the copy undoes the last edit of the map in the image.
inline uint8_t UndoDisponibile = 0;
}  // namespace ModMain

namespace maps {

// Takes the copy before an edit: from now on an undo is offered.
void AggiornaUndo(const ModBlck::MappaGas& mappa, const ModBlck::Configurazione16& configurazione);
// Exchanges the map and configuration bytes 0-3 with the copy (undo and
// redo in turn); bytes 4-15 are never touched.
void ScambiaUndo(ModBlck::MappaGas& mappa, ModBlck::Configurazione16& configurazione);
// Withdraws the undo when the whole map was replaced (read from the ECU,
// loaded from a file, resampled onto new axes, switched between map and
// line): the copy then belongs to a map that is no longer there, and
// exchanging it would write that old map back.
void RitiraUndo();

}  // namespace maps
