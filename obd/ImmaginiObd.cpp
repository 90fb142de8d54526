#include "obd/ImmaginiObd.h"

#include <QPainter>
#include <QPolygonF>

namespace obd {

namespace {

QPixmap freccia(bool destra) {
  QPixmap p(24, 24);
  p.fill(Qt::transparent);
  QPainter q(&p);
  q.setRenderHint(QPainter::Antialiasing);
  q.setPen(Qt::NoPen);
  q.setBrush(QColor(30, 60, 140));
  if (destra) q.drawPolygon(QPolygonF({QPointF(7, 4), QPointF(19, 12), QPointF(7, 20)}));
  else q.drawPolygon(QPolygonF({QPointF(17, 4), QPointF(5, 12), QPointF(17, 20)}));
  return p;
}

// The OBD connector: a trapezoid of 16 pins.
QPixmap connettore() {
  QPixmap p(110, 60);
  p.fill(Qt::transparent);
  QPainter q(&p);
  q.setRenderHint(QPainter::Antialiasing);
  q.setPen(QPen(QColor(40, 40, 40), 2));
  q.setBrush(QColor(70, 70, 80));
  q.drawPolygon(QPolygonF({QPointF(4, 8), QPointF(106, 8), QPointF(96, 54), QPointF(14, 54)}));
  q.setBrush(QColor(230, 190, 60));
  q.setPen(Qt::NoPen);
  for (int i = 0; i < 8; ++i) {
    q.drawRect(QRectF(16 + 10.5 * i, 18, 6, 10));
    q.drawRect(QRectF(20 + 9.5 * i, 36, 6, 10));
  }
  return p;
}

QPixmap cursore() {
  QPixmap px(16, 14);
  px.fill(Qt::transparent);
  QPainter q(&px);
  q.setRenderHint(QPainter::Antialiasing);
  q.setPen(Qt::NoPen);
  q.setBrush(QColor(200, 30, 30));
  q.drawPolygon(QPolygonF({QPointF(1, 1), QPointF(15, 7), QPointF(1, 13)}));
  return px;
}

gui::PictureStore crea() {
  gui::PictureStore s;
  s.set("PIC_RIGHT", freccia(true));
  s.set("PIC_LEFT", freccia(false));
  s.set("IMG_OBD", connettore());
  s.set("PIC_CURSORE", cursore());
  return s;
}

}  // namespace

const gui::PictureStore& ImmaginiObd() {
  static const gui::PictureStore s = crea();
  return s;
}

}  // namespace obd
