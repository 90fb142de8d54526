#pragma once
// Twips, the unit of every place and size in the pages: 1440 per logical
// inch, 15 per pixel at 96 dpi. Boxes stay in double twips so repeated
// proportional resizes never accumulate pixel rounding; only the widget
// sees whole pixels.
#include <QRect>

class QWidget;

namespace gui {

inline constexpr double kTwipsPerInch = 1440.0;

struct TwipsRect {
  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;
  bool operator==(const TwipsRect&) const = default;
};

// Whole pixels of a length in twips at `dpi`, halves to even.
int twipsToPixels(double twips, double dpi);
double pixelsToTwips(double pixels, double dpi);

// The pixel rectangle a twips box is drawn in.
QRect toPixels(const TwipsRect& box, double dpi);

// The logical dpi the widget is drawn at (the screen's; 96 without one).
double logicalDpi(const QWidget* widget);

}  // namespace gui
