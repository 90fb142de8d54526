#pragma once
// The launcher's start-up, run loop and closing: read the command list,
// show the window, search each entry's interface (serial ports first, then
// USB devices) until one answers, the user stops or the window closes, and
// hand over to the chosen program.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "launcher/ModCom.h"
#include "launcher/ModSuite.h"
#include "launcher/StatoLanciatore.h"

namespace launcher {

class FrmSuite;

struct OpzioniLanciatore {
  // The launcher's folder (Launcher.ini, the files it names, PortMap.ini)
  // and where the present serial devices are looked for.
  CartellePorte porte;
  double attesaAvvioUsec = 1000000;     // before the window shows
  double attesaChiusuraUsec = 2000000;  // before the program starts
};

class Lanciatore {
 public:
  explicit Lanciatore(OpzioniLanciatore opzioni);
  ~Lanciatore();

  // Runs the launcher to its end; 0, or 1 after "CONFIG FILE ERROR".
  int Main();

  // While Main runs (tests, screenshots).
  FrmSuite* Finestra() const { return finestra_.get(); }
  const StatoLanciatore& Stato() const { return stato_; }
  // True once the program was started.
  bool ProgrammaAvviato() const { return avviato_; }
  int64_t PidAvviato() const { return pid_; }

 private:
  bool Passo();  // one pass; false when the loop ends
  bool Ricerca();
  void MostraTrovata(int i, const std::string& testo);
  void Chiusura();

  OpzioniLanciatore opzioni_;
  DatiSuite suite_;
  std::vector<ComandoSuite> comandi_;
  StatoLanciatore stato_;
  std::unique_ptr<FrmSuite> finestra_;
  bool avviato_ = false;
  int64_t pid_ = 0;
};

}  // namespace launcher
