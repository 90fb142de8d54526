#pragma once
// One stack of 15 correction bars (one rpm band of the OBD correction
// table) drawn on a window's controls: the same routine serves the three
// stacks of the OBD page and the three of the floating window.
#include <array>
#include <string>
#include <vector>

#include "gui/Colors.h"

namespace gui {
class Shape;
class Label;
class Image;
}  // namespace gui

namespace obd {

struct PilaBarre {
  // Bars 0..14, the reference span 15, the row frames 16..30.
  std::array<gui::Shape*, 31> barre{};
  std::array<gui::Label*, 15> medie{};
  // The low band's row cursor and its load text; null elsewhere.
  gui::Image* cursore = nullptr;
  gui::Label* carico = nullptr;
  // The cursor's top over its bar's (the cursor may stand outside the
  // bars' container).
  double scartoCursore = 0;
  int primo = 0, fine = 3;
  // The frames' border colours as last drawn (the blinking's state).
  std::array<gui::BgrColor, 15> bordoCornice{};
  std::array<int, 15> spessoreCornice{};
  int rigaCursore = -1;
};

// What one redraw needs of the image.
struct DatiPila {
  std::string tabella;   // TabellaTRisult
  int limite = 0;        // block 3 value 49
  int riga = 0;          // current load row
  int colonna = 0;       // current rpm column
  std::vector<QString> carichi;  // the load texts, one per row
  std::string separatore = ".";
};

void DisegnaPila(PilaBarre& p, const DatiPila& d);

// The bars white and borderless (the floating window's table view).
void SbiancaPila(PilaBarre& p);

}  // namespace obd
