// The live-data poll of the main window: block 1 on every idle tick of the
// link state machine, and once in every six ticks each of block 2, block 12
// (while the OBD function is on) and block 18 (likewise, while the scan
// tool is open), with the bridge's own streaming of blocks 12 and 18
// switched on and off to match.
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "mainwindow/PassiEcu.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"

namespace mainwindow {

namespace {

using namespace passi;

// A failed read (the link client's failure, a bridge answer whose link
// status is not 1, or no ECU answer frame) leaves the block as it was.
// Tells the bridge to stream block n (or to stop); the flag follows only
// what the bridge accepted, so a refused switch is tried again next turn.
void streaming(size_t n, bool acceso) {
  if (n >= ModBlck::BlocchiEcu.size()) return;
  BloccoEcu& b = ModBlck::BlocchiEcu[n];
  if (!((b.Ciclico == 0 && acceso) || (b.Ciclico == -1 && !acceso))) return;
  std::string payload;
  payload += static_cast<char>(n);
  payload += static_cast<char>(acceso ? 1 : 0);
  if (ModPipe::InviaComando(11, payload, ModBlck::AttesaPipeUsec) == 0 && ModPipe::EsitoRisposta == 0)
    b.Ciclico = acceso ? -1 : 0;
}

bool obdAcceso() { return (ModBlck::ValoreBlocco(2, 2) & 0x04) != 0; }

}  // namespace

void MDIFrm::LeggiDatiCiclici() {
  // After the bridge stopped answering the offline and quit requests are
  // up: no further exchange of this call, each would only wait in vain.
  struct Conta {
    uint8_t& c;
    ~Conta() { ++c; }
  } conta{ContatoreLetture};
  auto fermo = [] { return ModMain::RichiestaOffline == 1 || ModMain::RichiestaUscita == 1; };
  leggi(1);
  if (fermo()) return;
  if (ContatoreLetture == 6) {
    ContatoreLetture = 0;
    leggi(2);
    if (fermo()) return;
  }
  if (ContatoreLetture == 2) {
    if (obdAcceso()) {
      streaming(12, true);
      leggi(12);
    } else {
      streaming(12, false);
    }
  }
  if (ContatoreLetture == 4) {
    if (obdAcceso() && ModMain::TesterAperto == -1) {
      streaming(18, true);
      leggi(18);
    } else {
      streaming(18, false);
    }
  }
}

}  // namespace mainwindow
