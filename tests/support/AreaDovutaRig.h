#pragma once
// The end-to-end tests' stand-in for the connection after a refusal that
// cost the link: the bridge set up on COM1 again, then the map area and
// mode bytes read as the connection reads them, with an owed area given
// back on the way as the connection does.
#include <string>

#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "integration/BridgeRig.h"
#include "mainwindow/AreaMappaDovuta.h"

namespace kvrtest {

inline bool RicollegaELeggiArea(ModBlck::MappaGas& letta, ModBlck::Configurazione16& configurazione) {
  if (rig::Connetti(1) != 0) return false;
  ModMain::RichiestaConnessione = 0;
  if (ModBlck::LeggiMappa(letta, configurazione) != 0) return false;
  return mainwindow::RestituisciAreaDovuta(letta, configurazione);
}

}  // namespace kvrtest
