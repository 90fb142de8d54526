#include "gui/ButtonFace.h"

#include <QPainter>

namespace gui {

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
  QRect content = r.adjusted(3, 2, -3, -2);
  if (look.sunk) content.translate(1, 1);
  if (!picture.isNull()) {
    QRect pr(QPoint(0, 0), picture.size().boundedTo(content.size()));
    pr.moveCenter(content.center());
    if (!caption.isEmpty()) {
      pr.moveTop(content.top());
      content.setTop(pr.bottom() + 1);
    }
    p.drawPixmap(pr, picture);
  }
  p.setFont(font);
  p.setPen(look.enabled ? look.text : look.face.darker(150));
  p.drawText(content, Qt::AlignCenter | Qt::TextWordWrap, caption);
  if (look.focus) {
    p.setPen(QPen(look.text, 1, Qt::DotLine));
    p.drawRect(r.adjusted(3, 3, -4, -4));
  }
}

}  // namespace gui
