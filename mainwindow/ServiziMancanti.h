#pragma once
// Stand-ins for what the operation executor calls of subsystems that are not
// built yet: the installer archive's records and
// a few shared values their pages will own. Each hook does nothing (and
// reports that there was nothing to do) while empty; the subsystem that owns
// the procedure installs it, or takes the declaration over, when it lands.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

// The archive hooks and the file operation 8 saves moved beside the image
// and the window's globals; old includers still find them here.
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/ModBlckImmagine.h"

namespace mainwindow {
class PaginaMDI;
}

// The scan tool's requests are installed by the diagnosis library.
#include "mainwindow/ProcedureTester.h"

namespace ModBlck {
// The block-5 write the settings page prepares (a complete request frame,
// one char per byte); operation 19 sends it before the save to flash.
inline std::string TramaScritturaBlocco5;
}  // namespace ModBlck

// The diagnosis test's answer frame lives beside the diagnosis states.
#include "mainwindow/GlobaliCollegamento.h"
