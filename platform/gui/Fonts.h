#pragma once
// Fonts at the widget: the Windows faces the pages name, mapped to the free
// faces a Linux machine has, and the interface font every form applies.
#include <QFont>
#include <string>

namespace gui {

// Registers the substitutes for the Windows faces once per process (Qt keeps
// them in its font database). Safe to call again.
void registerFontSubstitutes();

// A face as the pages give it: "MS Comic Sans" is the runtime's alias of
// "Comic Sans MS".
QString faceName(const std::string& family);

// The interface font: face name and character set (the set is kept for the
// font file; Qt draws Unicode whatever it is).
struct InterfaceFont {
  std::string NomeFont;
  int CharsetFont = 0;
};

// The desktop's general font, taken when there is no font file.
InterfaceFont systemInterfaceFont();

}  // namespace gui
