#pragma once
// The sections of a configuration file as the user knows them. A box that
// says what did not take, what the ECU holds of a file or what changed since
// a backup names settings, never the file's tags ("[BLK_3]").
#include <string>
#include <vector>

#include "gui/Dictionary.h"

namespace mainwindow {

// One section ("[MAP_2]", "[VET_RPM_1]", ...) in the dictionary's current
// language; a tag the list does not know reads "other settings".
std::string NomeSezioneUtente(const gui::TextSource& d, const std::string& sezione);
// Several, in the order given, each setting once: the map's pieces become
// one entry with their rpm columns, an axis's two halves one axis.
std::string ElencoSezioniUtente(const gui::TextSource& d, const std::vector<std::string>& sezioni);
// A piece of the map area (0 to 4) by the grid's rpm columns it covers:
// "1-5" for piece 0.
std::string ColonnePezzoMappa(int pezzo);

}  // namespace mainwindow
