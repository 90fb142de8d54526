#pragma once
// The launcher-wide values that the run loop and the window's handlers
// share, on the one GUI thread.
#include <cstdint>
#include <string>
#include <vector>

namespace launcher {

struct StatoLanciatore {
  bool RicercaAttiva = true;
  bool AnimazioneChiave = true;
  bool FineCiclo = false;
  bool InterfacciaTrovata = false;
  // The COM number found (1 or more), the USB device number found (0 or
  // more), -1 when none or after a stop or a resume.
  int32_t PortaTrovata = -1;
  // The find was a USB device: the port file then gets 0, the USB interface,
  // whichever device answered (a device number would read as a COM port).
  bool TrovataSuUsb = false;
  // The entry's program followed by its arguments, as the log shows it; the
  // start itself takes the program and the argument list below.
  std::string LineaComando;
  std::string ProgrammaDaAvviare;
  std::vector<std::string> ArgomentiDaAvviare;
  int32_t FotogrammaChiave = -1;
};

}  // namespace launcher
