#pragma once
// A switch between line and map writes the map area first and the mode
// bytes last. When the mode bytes do not go through, the ECU reads its area
// in the mode it kept: the area the switch replaced has to go back. While
// the link still answers the executor sends it at once; when the refusal
// cost the link, the area is owed here and goes back in the next
// connection's read, before anything shows what the ECU holds.
#include "ecu/ModBlckProcedure.h"

namespace mainwindow {

struct AreaDovuta {
  bool attiva = false;
  ModBlck::MappaGas area{};      // what the ECU must hold again
  ModBlck::MappaGas lasciata{};  // what the unfinished switch sent in its place
  ModBlck::Configurazione16 configurazione{};  // the mode bytes the ECU kept
};
inline AreaDovuta AreaMappaDovuta;

// Sends `area` (every piece; the mode bytes the ECU kept go with it) after
// a switch that sent `lasciata` failed. When that fails too the area is
// owed and a new connection is asked for. True when the ECU has it back.
bool RestituisciArea(const ModBlck::MappaGas& area, const ModBlck::MappaGas& lasciata,
                     ModBlck::Configurazione16& configurazione);

// A connection's read of the map area and mode bytes. When an area is owed
// and the ECU holds, piece by piece, either it or what the switch sent,
// under the same mode bytes, the pieces that differ are written back and
// `letta` becomes the area. Anything else (another ECU, a map changed
// meanwhile) is left alone and the debt dropped. False only when the
// write-back failed; the area then stays owed.
bool RestituisciAreaDovuta(ModBlck::MappaGas& letta, ModBlck::Configurazione16& configurazione);

}  // namespace mainwindow
