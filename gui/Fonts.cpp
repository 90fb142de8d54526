/*
 * Maps the Windows faces named by pages to free ones through Qt's substitution table, and shrinks
 * a font until its text fits a rectangle.
 */
#include "gui/Fonts.h"

#include <QFontMetrics>
#include <QStringList>

namespace gui {

void registerFontSubstitutes() {
  static const struct {
    const char* face;
    QStringList subs;
  } kSubs[] = {
      {"Comic Sans MS", {"Comic Neue", "Comic Relief", "DejaVu Sans"}},
      {"Tahoma", {"DejaVu Sans", "Liberation Sans"}},
      {"Arial", {"Liberation Sans", "Nimbus Sans", "DejaVu Sans"}},
      {"Arial Narrow", {"Liberation Sans Narrow", "Nimbus Sans Narrow", "DejaVu Sans Condensed"}},
      {"MS Sans Serif", {"DejaVu Sans", "Liberation Sans"}},
      {"Times New Roman", {"Liberation Serif", "Nimbus Roman", "DejaVu Serif"}},
      {"Courier New", {"Liberation Mono", "Nimbus Mono PS", "DejaVu Sans Mono"}},
      {"SketchFlow Print", {"Comic Neue", "DejaVu Sans"}},
  };
  for (const auto& s : kSubs) {
    // A face that already has substitutes keeps its list, so a repeated call changes nothing.
    if (QFont::substitutes(s.face).isEmpty()) QFont::insertSubstitutions(s.face, s.subs);
  }
}

QString faceName(const std::string& family) {
  if (family == "MS Comic Sans") return QStringLiteral("Comic Sans MS");
  return QString::fromLatin1(family.c_str());
}

QFont fittedFont(const QFont& base, const QRect& place, int flags, const QString& text) {
  QFont f = base;
  const double points = base.pointSizeF();
  if (points <= 0 || place.isEmpty() || text.isEmpty()) return f;
  // Sizes stay at or above this floor: 10 pt gives 6.67, so the steps run 9.5, 9 and so on, ending
  // at 7 even if the text is still cut. A font sized in pixels reports -1 points and was returned
  // unchanged above.
  const double least = points * 2 / 3;
  auto fits = [&] {
    const QRect need = QFontMetrics(f).boundingRect(place, flags, text);
    return need.width() <= place.width() && need.height() <= place.height();
  };
  for (double p = points; p - 0.5 >= least && !fits(); p -= 0.5) f.setPointSizeF(p - 0.5);
  return f;
}

}  // namespace gui
