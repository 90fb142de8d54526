#pragma once
// Fonts at the widget: the Windows faces the pages name, mapped to the free
// faces a Linux machine has. The interface font itself is the core's
// (ModLingue::NomeFont and CharsetFont).
#include <QFont>
#include <QRect>
#include <QString>
#include <string>

namespace gui {

// Registers the substitutes for the Windows faces once per process (Qt keeps
// them in its font database). Safe to call again.
void registerFontSubstitutes();

// A face as the pages give it: "MS Comic Sans" is the runtime's alias of
// "Comic Sans MS".
QString faceName(const std::string& family);

// `base` made smaller by half points, to no less than two thirds of its
// size, until `text` laid out with `flags` fits `place`: the font a control
// paints a text in that its own font would cut.
QFont fittedFont(const QFont& base, const QRect& place, int flags, const QString& text);

}  // namespace gui
