#pragma once
// The button face that graphical check boxes and option buttons share: a
// raised face, sunk while the box is checked, with a picture and caption.
#include <QColor>
#include <QPixmap>
#include <QString>

class QPainter;
class QRect;
class QFont;

namespace gui {

struct ButtonFaceLook {
  QColor face;
  QColor text;
  bool sunk = false;
  bool enabled = true;
  bool focus = false;
};

// Where paintButtonFace draws the caption: inside the face, under the
// picture when there is one.
QRect buttonFaceCaptionRect(const QRect& r, bool sunk, const QPixmap& picture, bool hasCaption);

void paintButtonFace(QPainter& p, const QRect& r, const ButtonFaceLook& look, const QPixmap& picture,
                     const QString& caption, const QFont& font);

}  // namespace gui
