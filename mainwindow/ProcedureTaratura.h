#pragma once
// Where the main window reaches the auto-tuning's run driver. The driver
// lives in a page library above this layer and fills the place when it
// registers; empty (a program built without it) the run request only puts
// the link back to idle.
#include <functional>

namespace mainwindow {
class MDIFrm;
inline std::function<void(MDIFrm& finestra)> EseguiTaratura;
}  // namespace mainwindow
