#pragma once
// The image parts beyond the block table (map, axes, tables, prepared
// frames) live with the ECU image; this adds the helpers of other pages that
// the main window calls on it, as hooks until those pages exist.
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
inline std::function<void()> LeggiPuntiRetta;       // the line's points from VettoreRetta, shown
}  // namespace ModRetta

// The installer archive converter belongs to the firmware pages; hook until then.
namespace ModArchivioDatiInstallatore {
inline std::function<void(bool daBlocco)> ConvertiArchivio;
}  // namespace ModArchivioDatiInstallatore
