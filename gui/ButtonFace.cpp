/*
 * Draws a raised or sunk button with plain painter calls and works out where its picture and
 * caption go. Both places derive from one inset content area, so a caller of buttonFaceCaptionRect
 * gets the rectangle that paintButtonFace writes into, provided it passes the same arguments.
 */
#include "gui/ButtonFace.h"

#include <QPainter>

namespace gui {

namespace {

QRect contentRect(const QRect& r, bool sunk) {
  QRect content = r.adjusted(3, 2, -3, -2);
  if (sunk) content.translate(1, 1);
  return content;
}

QRect pictureRect(const QRect& r, bool sunk, const QPixmap& picture, bool hasCaption) {
  const QRect content = contentRect(r, sunk);
  QRect pr(QPoint(0, 0), picture.size().boundedTo(content.size()));
  pr.moveCenter(content.center());
  if (hasCaption) pr.moveTop(content.top());
  return pr;
}

}  // namespace

QRect buttonFaceCaptionRect(const QRect& r, bool sunk, const QPixmap& picture, bool hasCaption) {
  QRect content = contentRect(r, sunk);
  // QRect::bottom() is the last row inside, hence the + 1: with the face at 0 and raised, a
  // 16-pixel picture fills rows 2 to 17 and the caption starts at 18.
  if (!picture.isNull() && hasCaption) content.setTop(pictureRect(r, sunk, picture, hasCaption).bottom() + 1);
  return content;
}

void paintButtonFace(QPainter& p, const QRect& r, const ButtonFaceLook& look, const QPixmap& picture,
                     const QString& caption, const QFont& font) {
  p.fillRect(r, look.sunk ? look.face.darker(115) : look.face);
  const QColor light = look.face.lighter(150), dark = look.face.darker(160);
  p.setPen(look.sunk ? dark : light);
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(look.sunk ? light : dark);
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
  if (!picture.isNull()) p.drawPixmap(pictureRect(r, look.sunk, picture, !caption.isEmpty()), picture);
  const QRect content = buttonFaceCaptionRect(r, look.sunk, picture, !caption.isEmpty());
  p.setFont(font);
  p.setPen(look.enabled ? look.text : look.face.darker(150));
  p.drawText(content, Qt::AlignCenter | Qt::TextWordWrap, caption);
  if (look.focus) {
    p.setPen(QPen(look.text, 1, Qt::DotLine));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so -4 leaves
    // the three-pixel margin that 3 gives at left and top.
    p.drawRect(r.adjusted(3, 3, -4, -4));
  }
}

}  // namespace gui
