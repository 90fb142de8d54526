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

namespace mainwindow {
class PaginaMDI;
}

// The scan tool's requests are installed by the diagnosis library.
#include "mainwindow/ProcedureTester.h"

// The installer data archive kept in block 17. Both return -1 when block
// 17's values were changed and must be written, 0 when there is nothing to
// write (also while no archive exists).
namespace ModArchivioDatiInstallatore {
inline std::function<int16_t(int32_t tipo)> RegistraIntervento;
inline std::function<int16_t(int32_t slot)> CancellaIntervento;
}  // namespace ModArchivioDatiInstallatore

namespace ModBlck {
// The block-5 write the settings page prepares (a complete request frame,
// one char per byte); operation 19 sends it before the save to flash.
inline std::string TramaScritturaBlocco5;
}  // namespace ModBlck

namespace ModMain {
// The file the configuration-files page asked to save the ECU into (code 8).
inline std::string FileConfigurazioneDaSalvare;
// The whole answer frame of the last sequence acquisition (codes 56, 59-61).
inline std::string RispostaTestDiagnosi;
}  // namespace ModMain
