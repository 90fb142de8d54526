#pragma once
// Where the operation executor reaches the OBD-II scan tool's requests. The
// scan tool lives in a page library above this layer, so the executor calls
// these places and the diagnosis library fills them when it registers its
// windows; each gets the scan-tool window, whose message boxes and result
// grid it fills. An empty place does nothing (a program built without the
// scan tool).
#include <cstdint>
#include <functional>

namespace mainwindow {
class PaginaMDI;
}

namespace ModTester {
inline std::function<void(mainwindow::PaginaMDI* finestra)> LeggiFreezeFrame;
// Codice 91: stored trouble codes; 95: pending ones.
inline std::function<void(mainwindow::PaginaMDI* finestra, int32_t codice)> LeggiDtc;
inline std::function<void(mainwindow::PaginaMDI* finestra)> LeggiInfoVeicolo;
inline std::function<void(mainwindow::PaginaMDI* finestra)> CancellaDtc;
// Marks the supported PIDs from block 19 and lays the result grid out.
inline std::function<void(mainwindow::PaginaMDI* finestra)> SegnaPidSupportati;
inline std::function<void(mainwindow::PaginaMDI* finestra)> CompilaGrigliaRisultati;
}  // namespace ModTester
