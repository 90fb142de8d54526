#include "gui/Twips.h"

#include <QWidget>
#include <cmath>

namespace gui {

int twipsToPixels(double twips, double dpi) {
  return static_cast<int>(std::nearbyint(twips * dpi / kTwipsPerInch));
}

double pixelsToTwips(double pixels, double dpi) {
  return dpi > 0 ? pixels * kTwipsPerInch / dpi : pixels * 15.0;
}

QRect toPixels(const TwipsRect& box, double dpi) {
  // A negative size would make Qt draw nothing anyway; keep it empty.
  const int w = std::max(0, twipsToPixels(box.Width, dpi));
  const int h = std::max(0, twipsToPixels(box.Height, dpi));
  return QRect(twipsToPixels(box.Left, dpi), twipsToPixels(box.Top, dpi), w, h);
}

double logicalDpi(const QWidget* widget) {
  const int dpi = widget ? widget->logicalDpiX() : 0;
  return dpi > 0 ? dpi : 96.0;
}

}  // namespace gui
