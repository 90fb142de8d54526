/*
 * Draws the navigation pictures and backgrounds with QPainter, without loading an image.
 * PulsanteMenu turns an index into a button number and a state, and disegnaPulsante then paints
 * the disc, the symbol and, for an alert, a badge, in that order. The symbol helpers use fixed
 * coordinates on a 48-pixel canvas and leave their pen and brush behind, so each sets what it
 * needs before drawing. Casa, Connessione and Stop make smaller canvases of their own, while the
 * two background functions paint with the caller's painter.
 */
#include "shell/DisegniNavigazione.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <array>

namespace shell::disegni {

namespace {

// Sopra brightens the disc and adds an inner ring; Allarme replaces the section colour and adds
// the badge.
enum class Stato { Normale, Sopra, Allarme };

// A new pixmap holds undefined pixels, so it is cleared to transparent before anything is drawn.
QPixmap tela(int lato) {
  QPixmap pm(lato, lato);
  pm.fill(Qt::transparent);
  return pm;
}

QPen tratto(qreal larghezza, QColor colore = Qt::white) {
  return QPen(colore, larghezza, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The section colour of each of the eight home buttons.
QColor coloreSezione(int pulsante) {
  static const std::array<QColor, 8> colori = {
      QColor(0, 128, 160), QColor(40, 90, 170), QColor(110, 70, 160), QColor(40, 140, 80),
      QColor(80, 92, 112), QColor(170, 110, 30), QColor(30, 110, 130), QColor(170, 40, 40)};
  // The face table uses buttons 0 to 7; the modulo keeps other numbers inside the array.
  return colori[static_cast<size_t>(pulsante) % colori.size()];
}

// The gradient starts up and left of the centre, at (19, 17), so the disc looks lit from that
// corner. Radius 22 plus half the 1.5 pen leaves 1.25 pixels free at each edge of the canvas.
void disco(QPainter& p, QColor base, Stato stato) {
  if (stato == Stato::Sopra) base = base.lighter(125);
  QRadialGradient g(QPointF(19, 17), 26);
  g.setColorAt(0, base.lighter(145));
  g.setColorAt(1, base.darker(115));
  p.setPen(QPen(base.darker(160), 1.5));
  p.setBrush(g);
  p.drawEllipse(QPointF(24, 24), 22, 22);
  if (stato == Stato::Sopra) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 200), 2));
    p.drawEllipse(QPointF(24, 24), 19.5, 19.5);
  }
}

void cursori(QPainter& p) {
  p.setPen(tratto(2.5));
  const std::array<qreal, 3> righe = {16, 24, 32};
  const std::array<qreal, 3> manopole = {19, 30, 23};
  for (size_t i = 0; i < righe.size(); ++i) p.drawLine(QPointF(13, righe[i]), QPointF(35, righe[i]));
  // The knobs come after the lines so that they cover them.
  p.setBrush(Qt::white);
  p.setPen(Qt::NoPen);
  for (size_t i = 0; i < righe.size(); ++i) p.drawEllipse(QPointF(manopole[i], righe[i]), 3.6, 3.6);
}

void strumento(QPainter& p) {
  p.setPen(tratto(2.5));
  p.setBrush(Qt::NoBrush);
  const QRectF arco(12, 14, 24, 24);
  // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock: from -30
  // through 240 ends at 210, leaving the bottom open.
  p.drawArc(arco, -30 * 16, 240 * 16);
  const QPointF centro = arco.center();
  const qreal a = qDegreesToRadians(50.0);
  // The sine is negated because y grows downwards; at 50 degrees the needle runs from (24, 26) to
  // about (29.8, 19.1).
  p.drawLine(centro, centro + QPointF(9 * qCos(a), -9 * qSin(a)));
  p.setBrush(Qt::white);
  p.drawEllipse(centro, 2.5, 2.5);
}

void frecciaCircolare(QPainter& p) {
  p.setPen(tratto(2.8));
  p.setBrush(Qt::NoBrush);
  const QRectF arco(13, 13, 22, 22);
  p.drawArc(arco, 60 * 16, 270 * 16);
  // The head at the arc's end (330 degrees), pointing along the turn.
  const qreal a = qDegreesToRadians(330.0);
  // Centre 24 and radius 11 repeat the geometry of arco and give about (33.5, 29.5). They must
  // change together, or the head leaves the arc.
  const QPointF punta(24 + 11 * qCos(a), 24 - 11 * qSin(a));
  QPainterPath testa;
  testa.moveTo(punta + QPointF(-6, -2));
  testa.lineTo(punta + QPointF(2, 6));
  testa.lineTo(punta + QPointF(4, -4));
  testa.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawPath(testa);
}

void battito(QPainter& p) {
  p.setPen(tratto(2.6));
  p.setBrush(Qt::NoBrush);
  const QPointF linea[] = {{11, 25}, {18, 25}, {21, 16}, {26, 33}, {29, 21}, {31, 25}, {37, 25}};
  // The count 7 has to match the points in linea.
  p.drawPolyline(linea, 7);
}

void ingranaggio(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  // The eight teeth are one rectangle turned by 45 degrees about the centre. The restore is needed
  // because the circles below use canvas coordinates again. Teeth start at radius 6, under the
  // body of radius 8.5, so no gap shows.
  p.save();
  p.translate(24, 24);
  for (int i = 0; i < 8; ++i) {
    p.drawRoundedRect(QRectF(-2.6, -13, 5.2, 7), 1, 1);
    p.rotate(45);
  }
  p.restore();
  p.drawEllipse(QPointF(24, 24), 8.5, 8.5);
  // The hub repeats the colour coloreSezione gives button 4, so it reads as a hole; change both
  // together.
  p.setBrush(QColor(80, 92, 112));
  p.drawEllipse(QPointF(24, 24), 3.5, 3.5);
}

void documento(QPainter& p) {
  QPainterPath foglio;
  foglio.moveTo(16, 12);
  foglio.lineTo(28, 12);
  foglio.lineTo(33, 17);
  foglio.lineTo(33, 36);
  foglio.lineTo(16, 36);
  foglio.closeSubpath();
  p.setPen(tratto(2));
  p.setBrush(QColor(255, 255, 255, 60));
  p.drawPath(foglio);
  // These two lines close the cut corner into a fold.
  p.drawLine(QPointF(28, 12), QPointF(28, 17));
  p.drawLine(QPointF(28, 17), QPointF(33, 17));
  for (qreal y : {22.0, 26.5, 31.0}) p.drawLine(QPointF(20, y), QPointF(29, y));
}

void chip(QPainter& p) {
  p.setPen(tratto(2));
  // Each value serves as x for the top and bottom pins and as y for the side pins, which end at
  // the body's edges, 16 and 32.
  for (qreal v : {19.0, 24.0, 29.0}) {
    p.drawLine(QPointF(v, 11), QPointF(v, 16));
    p.drawLine(QPointF(v, 32), QPointF(v, 37));
    p.drawLine(QPointF(11, v), QPointF(16, v));
    p.drawLine(QPointF(32, v), QPointF(37, v));
  }
  p.setBrush(QColor(255, 255, 255, 70));
  p.drawRoundedRect(QRectF(16, 16, 16, 16), 2, 2);
  p.setBrush(Qt::white);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(20, 20), 1.6, 1.6);
}

void accensione(QPainter& p) {
  p.setPen(tratto(2.8));
  p.setBrush(Qt::NoBrush);
  // From 125 through 290 degrees the arc ends at 55, which leaves a 70-degree gap at the top for
  // the vertical stroke.
  p.drawArc(QRectF(14, 15, 20, 20), 125 * 16, 290 * 16);
  p.drawLine(QPointF(24, 11), QPointF(24, 24));
}

void avviso(QPainter& p) {
  p.setPen(QPen(QColor(120, 60, 0), 1));
  p.setBrush(QColor(255, 214, 0));
  p.drawEllipse(QPointF(37, 11), 8, 8);
  p.setPen(tratto(2.4, QColor(60, 30, 0)));
  p.drawLine(QPointF(37, 7), QPointF(37, 12));
  // With the round pen a single point prints as a dot 2.4 wide.
  p.drawPoint(QPointF(37, 15.5));
}

void disegnaPulsante(QPainter& p, int pulsante, Stato stato) {
  QColor base = coloreSezione(pulsante);
  // The table has alert faces for buttons 3 and 6 only, so red is for 3 and orange for 6.
  if (stato == Stato::Allarme) base = pulsante == 3 ? QColor(205, 40, 30) : QColor(230, 120, 0);
  disco(p, base, stato);
  switch (pulsante) {
    case 0: cursori(p); break;
    case 1: strumento(p); break;
    case 2: frecciaCircolare(p); break;
    case 3: battito(p); break;
    case 4: ingranaggio(p); break;
    case 5: documento(p); break;
    case 6: chip(p); break;
    default: accensione(p); break;
  }
  if (stato == Stato::Allarme) avviso(p);
}

}  // namespace

QPixmap PulsanteMenu(int k) {
  // IMG_REF order: two faces per button, and a third (alert) after the
  // pointer face of the Diagnosi and ECU buttons.
  static const std::array<std::pair<int, Stato>, 18> tabella = {{
      {0, Stato::Normale}, {0, Stato::Sopra}, {1, Stato::Normale}, {1, Stato::Sopra},
      {2, Stato::Normale}, {2, Stato::Sopra}, {3, Stato::Normale}, {3, Stato::Sopra},
      {3, Stato::Allarme}, {4, Stato::Normale}, {4, Stato::Sopra}, {5, Stato::Normale},
      {5, Stato::Sopra}, {6, Stato::Normale}, {6, Stato::Sopra}, {6, Stato::Allarme},
      {7, Stato::Normale}, {7, Stato::Sopra}}};
  QPixmap pm = tela(48);
  // The extra alert faces shift what follows, so k is not simply twice the button: 8 is button 3's
  // alert and 9 the normal face of button 4. An index outside 0 to 17 gives a blank canvas, not a
  // null pixmap.
  if (k < 0 || k >= static_cast<int>(tabella.size())) return pm;
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  disegnaPulsante(p, tabella[static_cast<size_t>(k)].first, tabella[static_cast<size_t>(k)].second);
  return pm;
}

QPixmap Casa() {
  QPixmap pm = tela(40);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 70), 1.5));
  p.setBrush(QColor(250, 250, 245));
  p.drawRect(QRectF(10, 18, 20, 16));
  QPainterPath tetto;
  tetto.moveTo(5, 20);
  tetto.lineTo(20, 6);
  tetto.lineTo(35, 20);
  tetto.closeSubpath();
  // The roof is painted over the walls: its base at y 20 hides their top edge at 18.
  p.setBrush(QColor(196, 56, 40));
  p.drawPath(tetto);
  p.setBrush(QColor(40, 90, 170));
  p.drawRect(QRectF(17, 24, 6, 10));
  return pm;
}

// 0 to 4 are the searching frames and 6 is connected; anything else, 5 and negatives included,
// draws the grey disc with a red cross.
QPixmap Connessione(int n) {
  QPixmap pm = tela(32);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  if (n >= 0 && n <= 4) {
    // Five dots around a ring; the lit one goes round while searching.
    for (int i = 0; i < 5; ++i) {
      // Dot 0 is at the top and the falling angle runs clockwise: dot 1, at 18 degrees, lies near
      // (25.5, 12.9).
      const qreal a = qDegreesToRadians(90.0 - 72.0 * i);
      const QPointF c(16 + 10 * qCos(a), 16 - 10 * qSin(a));
      p.setPen(Qt::NoPen);
      p.setBrush(i == n ? QColor(255, 128, 0) : QColor(170, 170, 170));
      p.drawEllipse(c, i == n ? 4.2 : 3.0, i == n ? 4.2 : 3.0);
    }
    return pm;
  }
  const bool collegato = n == 6;
  p.setPen(QPen(collegato ? QColor(20, 110, 40) : QColor(110, 110, 110), 1.5));
  p.setBrush(collegato ? QColor(50, 170, 70) : QColor(190, 190, 190));
  p.drawEllipse(QPointF(16, 16), 14, 14);
  if (collegato) {
    p.setPen(tratto(3.2));
    const QPointF spunta[] = {{9, 16.5}, {14, 21.5}, {23, 11}};
    p.drawPolyline(spunta, 3);
  } else {
    p.setPen(tratto(3.2, QColor(200, 30, 30)));
    p.drawLine(QPointF(10, 10), QPointF(22, 22));
    p.drawLine(QPointF(22, 10), QPointF(10, 22));
  }
  return pm;
}

QPixmap Stop() {
  QPixmap pm = tela(32);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPolygonF ottagono;
  for (int i = 0; i < 8; ++i) {
    // The 22.5-degree offset gives the octagon flat sides at top and bottom instead of corners.
    const qreal a = qDegreesToRadians(22.5 + 45.0 * i);
    ottagono << QPointF(16 + 14.5 * qCos(a), 16 - 14.5 * qSin(a));
  }
  p.setPen(QPen(Qt::white, 1.5));
  p.setBrush(QColor(200, 30, 30));
  p.drawPolygon(ottagono);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(8, 13.5, 16, 5), 1.5, 1.5);
  return pm;
}

void SfondoMenu(QPainter& p, const QRect& r) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, QColor(238, 241, 246));
  g.setColorAt(1, QColor(206, 214, 227));
  p.fillRect(r, g);
  // A quiet emblem in the middle: two rings and a flame-like drop.
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c(r.center().x(), r.top() + r.height() * 0.5);
  // The emblem scales with the shorter side: 800 by 600 gives radius 132, an inner ring about 9.4
  // wide and an outer one at about 156. The minimum widths keep the rings visible in small areas.
  const qreal raggio = std::min(r.width(), r.height()) * 0.22;
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(160, 175, 200, 110), std::max<qreal>(2, raggio / 14)));
  p.drawEllipse(c, raggio, raggio);
  p.setPen(QPen(QColor(160, 175, 200, 70), std::max<qreal>(1, raggio / 28)));
  p.drawEllipse(c, raggio * 1.18, raggio * 1.18);
  QPainterPath goccia;
  goccia.moveTo(c + QPointF(0, -raggio * 0.62));
  goccia.cubicTo(c + QPointF(raggio * 0.48, -raggio * 0.05), c + QPointF(raggio * 0.42, raggio * 0.55),
                 c + QPointF(0, raggio * 0.55));
  // The second curve mirrors the first in x, so an edit to one side of the drop needs the same
  // edit here.
  goccia.cubicTo(c + QPointF(-raggio * 0.42, raggio * 0.55), c + QPointF(-raggio * 0.48, -raggio * 0.05),
                 c + QPointF(0, -raggio * 0.62));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 90, 170, 38));
  p.drawPath(goccia);
}

// The brush goes straight to fillRect, so the caller's pen, brush and hints stay as they were,
// unlike after SfondoMenu.
void SfondoBarra(QPainter& p, const QRect& r) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, QColor(232, 232, 232));
  g.setColorAt(1, QColor(212, 212, 212));
  p.fillRect(r, g);
}

}  // namespace shell::disegni
