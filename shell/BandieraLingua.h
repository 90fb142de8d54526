#pragma once
// The language buttons of the settings page and of the language panel show
// a language the same way: its flag when the icon file loads, else its name.
#include <QString>

#include "gui/Colors.h"

namespace gui {
class KqButton;
}

namespace shell {

// The grey of the settings page's panels and of the language panel, and
// their border.
inline constexpr gui::BgrColor kGrigioPannello = 0x00DDDDDD;
inline constexpr gui::BgrColor kBordoPannello = 0x00999999;

// Puts language `lingua` of the dictionary on `pulsante` (flag alone, or the
// name as caption) with the name as tool tip; returns the name.
QString MostraLinguaSuPulsante(gui::KqButton* pulsante, int lingua);

}  // namespace shell
