/*
 * Paints one stack of 15 mean-correction bars onto controls that already exist. The table text is
 * decoded into cells, each row is averaged over the stack's column band, and the label, width and
 * colour of its bar follow from that mean. The stack keeps what was last drawn beside its control
 * pointers, so bars and texts are touched when they differ. The row frames are drawn last, and the
 * current row's frame changes colour at each pass.
 */
#include "obd/PilaBarre.h"

#include <QString>

#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/Shape.h"
#include "obd/LogicaObd.h"
#include "obd/ImmaginiObd.h"

namespace obd {

void DisegnaPila(PilaBarre& p, const DatiPila& d) {
  const auto celle = CelleTabella(d.tabella);
  // Entry 15 is the span the bars are measured against; without it the span is 0 at position 0.
  const gui::Shape* rif = p.barre[15];
  const double refLeft = rif ? rif->Left() : 0, refWidth = rif ? rif->Width() : 0;
  for (int r = 0; r < 15; ++r) {
    const float media = MediaRiga(celle, r, p.primo, p.fine);
    if (gui::Label* l = p.medie[static_cast<size_t>(r)]) {
      const QString t = QString::fromStdString(EtichettaMedia(media, d.separatore));
      if (l->Caption() != t) l->setCaption(t);
    }
    if (gui::Shape* b = p.barre[static_cast<size_t>(r)]) {
      const Barra g = GeometriaBarra(media, d.limite, refLeft, refWidth);
      auto& fatto = p.disegnate[static_cast<size_t>(r)];
      if (fatto.left != g.left || fatto.width != g.width) b->Move(g.left, b->Top(), g.width, b->Height());
      if (fatto.colore != g.colore) {
        b->setBackColor(g.colore);
        b->setBorderColor(g.colore);
        b->setBorderStyle(gui::Shape::vbBSNone);
        b->setBorderWidth(2);
      }
      fatto = {g.left, g.width, g.colore};
    }
  }
  const bool corrente = BandaCorrente(p.primo, p.fine, d.colonna);
  const int riga = d.riga;
  if (p.cursore && riga >= 0 && riga < 15 && p.barre[static_cast<size_t>(riga)]) {
    const gui::Shape* b = p.barre[static_cast<size_t>(riga)];
    // The bar's top is compared too, so the cursor follows when a resize moves the bars under an
    // unchanged row.
    if (p.rigaCursore != riga || p.cursore->Top() != b->Top() + p.scartoCursore) {
      p.rigaCursore = riga;
      p.cursore->setTop(b->Top() + p.scartoCursore);
      if (p.carico) {
        p.carico->setTop(p.cursore->Top() + p.cursore->Height());
        p.carico->setCaption(riga < static_cast<int>(d.carichi.size()) ? d.carichi[static_cast<size_t>(riga)] + "%"
                                                                         : QStringLiteral("---"));
      }
    }
  } else if (p.carico && p.rigaCursore != riga) {
    // Remembering the row here keeps the dashes from being written again at each redraw.
    p.rigaCursore = riga;
    p.carico->setCaption(QStringLiteral("---"));
  }
  DisegnaCornici(p, riga, corrente);
}

void DisegnaCornici(PilaBarre& p, int riga, bool corrente) {
  for (int r = 0; r < 15; ++r) {
    gui::Label* l = p.medie[static_cast<size_t>(r)];
    gui::Shape* c = p.barre[static_cast<size_t>(16 + r)];
    auto& bordo = p.bordoCornice[static_cast<size_t>(r)];
    auto& spessore = p.spessoreCornice[static_cast<size_t>(r)];
    if (corrente && r == riga) {
      if (l && l->BackStyle() != 1) l->setBackStyle(1);
      // One step of the blink: 0 becomes 0xFFFF, and the next call makes it 0 again.
      bordo = bordo == 0 ? 0xFFFFu : 0u;
      if (c) {
        c->setBorderColor(bordo);
        // Width and stacking are set when the row becomes current; later passes change just the
        // colour.
        if (spessore != 3 || p.rigaCorrente != r) {
          c->setBorderWidth(3);
          c->ZOrder(0);
        }
      }
      p.rigaCorrente = r;
      spessore = 3;
    } else {
      if (l && l->BackStyle() != 0) l->setBackStyle(0);
      // The stored widths start at 0, so the first pass resets each frame that is not current.
      if (c && (bordo != 0 || spessore != 1)) {
        c->setBorderColor(0);
        c->setBorderWidth(1);
      }
      bordo = 0;
      spessore = 1;
    }
  }
}

QPixmap CursoreCarico() { return ImmaginiObd().get("PIC_CURSORE"); }

void SbiancaPila(PilaBarre& p) {
  p.disegnate = {};
  for (int r = 0; r < 15; ++r)
    if (gui::Shape* b = p.barre[static_cast<size_t>(r)]) {
      b->setBackStyle(1);
      b->setBorderStyle(gui::Shape::vbBSNone);
      b->setBackColor(0xFFFFFF);
    }
}

}  // namespace obd
