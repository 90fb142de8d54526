/*
 * Draws the OBD pages' small pictures with polygon and painter calls and files them by name in one
 * store. Callers reach them through ImmaginiObd, which returns the same store each time.
 */
#include "obd/ImmaginiObd.h"

namespace obd {

namespace {

QPixmap freccia(bool destra) {
  return gui::DisegnaPoligono(24, 24, QColor(30, 60, 140),
                              destra ? QPolygonF({QPointF(7, 4), QPointF(19, 12), QPointF(7, 20)})
                                     : QPolygonF({QPointF(17, 4), QPointF(5, 12), QPointF(17, 20)}));
}

// The OBD connector: a trapezoid of 16 pins.
QPixmap connettore() {
  return gui::DisegnaImmagine(110, 60, [](QPainter& q) {
    q.setPen(QPen(QColor(40, 40, 40), 2));
    q.setBrush(QColor(70, 70, 80));
    q.drawPolygon(QPolygonF({QPointF(4, 8), QPointF(106, 8), QPointF(96, 54), QPointF(14, 54)}));
    q.setBrush(QColor(230, 190, 60));
    q.setPen(Qt::NoPen);
    for (int i = 0; i < 8; ++i) {
      // The lower row has a tighter pitch, 9.5 against 10.5, to follow the narrowing trapezoid.
      q.drawRect(QRectF(16 + 10.5 * i, 18, 6, 10));
      q.drawRect(QRectF(20 + 9.5 * i, 36, 6, 10));
    }
  });
}

QPixmap cursore() {
  return gui::DisegnaPoligono(16, 14, QColor(200, 30, 30), QPolygonF({QPointF(1, 1), QPointF(15, 7), QPointF(1, 13)}));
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
  // Built on the first call, since a QPixmap needs the application object to exist already.
  static const gui::PictureStore s = crea();
  return s;
}

}  // namespace obd
