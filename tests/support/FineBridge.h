#pragma once
// The end of a test that ran the real bridge: instruction 1 asks it to end,
// as the program's close does, and the process is then ended for sure.
#include "core/ModPipe.h"

namespace kvrtest {

inline void ChiudiBridge() {
  if (ModPipe::BridgeAttivo()) ModPipe::InviaComando(1, {}, 2000000);
  ModPipe::TerminaBridge();
}

}  // namespace kvrtest
