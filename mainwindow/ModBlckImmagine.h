#pragma once
// The image parts beyond the block table (map, axes, tables, prepared
// frames) live with the ECU image; this adds the helpers of the page
// libraries above this layer that the main window calls on it, as hooks
// those libraries fill when they register their pages.
#include <cstdint>
#include <functional>

#include "ecu/ModBlckImmagine.h"

// The line-of-ratios helpers belong to the map library, which fills these
// hooks when it registers its pages; the main window calls them on the
// image's line vector, line points and map. Empty (a program without the
// map library) they do nothing.
namespace ModRetta {
inline std::function<void()> CalcolaVettoreRetta;   // VettoreRetta from the line's points
inline std::function<void()> ScriviRettaInMatrice;  // VettoreRetta packed into MappaIniezione
inline std::function<void()> LeggiRettaDaMatrice;   // MappaIniezione unpacked into VettoreRetta
inline std::function<void()> LeggiPuntiRetta;       // PuntiRetta from VettoreRetta and block 15
}  // namespace ModRetta

// The axes and the map as the ECU held them when the axis editor posted
// operation 23. When the axis write fails the image goes back to them, so a
// map resampled for axes the ECU never took is neither shown as the ECU's
// nor written to it. Only the executor's row 23 reads it, and clears it.
namespace ModAssi {
struct ImmagineAssi {
  bool valida = false;
  std::array<uint8_t, 128> vettoreRpm{};
  std::array<uint8_t, 180> vettoreTInj{};
  ModBlck::Mappa mappa{};
};
inline ImmagineAssi PrimaDellaScrittura;
}  // namespace ModAssi

// The installer data archive kept in block 17 belongs to the firmware
// library, which fills these hooks when it registers its pages. The first two
// return -1 when block 17's values were changed and must be written, 0 when
// there is nothing to write (also while the firmware keeps no archive).
// Empty, they do nothing.
namespace ModArchivioDatiInstallatore {
inline std::function<int16_t(int32_t tipo)> RegistraIntervento;
inline std::function<int16_t(int32_t slot)> CancellaIntervento;
inline std::function<void(bool daBlocco)> ConvertiArchivio;
}  // namespace ModArchivioDatiInstallatore
