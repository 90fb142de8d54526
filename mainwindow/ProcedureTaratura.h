#pragma once
// Where the main window reaches the auto-tuning's run driver. The driver
// lives in a page library above this layer and fills the place when it
// registers; empty (a program built without it) the run request only puts
// the link back to idle.
#include <functional>

namespace mainwindow {
class MDIFrm;
inline std::function<void(MDIFrm& finestra)> EseguiTaratura;
// Told how the restore after a reconnection ended (true: every copy written
// and read back), so that the auto-tuning page says what the ECU holds.
inline std::function<void(MDIFrm& finestra, bool rimesso)> RinvioTaraturaConcluso;
}  // namespace mainwindow
