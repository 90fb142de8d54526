/*
 * Centres, layers and parents windows, and shows a wait cursor for as long as a BusyCursor object
 * lives.
 */
#include "platform/gui/WindowHelpers.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>

#include "platform/gui/Twips.h"

namespace gui {

// In twips: 4000 by 3000 in 10000 by 8000 gives x 3000 and y 2500 - 450 = 2050. A form larger than
// its reference is held at 0.
QPointF centredPlace(double w, double h, double rw, double rh) {
  return {std::max(0.0, (rw - w) / 2), std::max(0.0, (rh - h) / 2 - 450)};
}

void CentraForm(QWidget* form, const QWidget* reference) {
  if (!form || !reference) return;
  const double dpi = logicalDpi(form);
  const QSize f = form->frameGeometry().size(), r = reference->frameGeometry().size();
  const QPointF place = centredPlace(pixelsToTwips(f.width(), dpi), pixelsToTwips(f.height(), dpi),
                                     pixelsToTwips(r.width(), dpi), pixelsToTwips(r.height(), dpi));
  QPoint px(twipsToPixels(place.x(), dpi), twipsToPixels(place.y(), dpi));
  // A top-level form is placed on the screen relative to its reference.
  if (form->isWindow()) px += reference->frameGeometry().topLeft();
  form->move(px);
}

void setAlwaysOnTop(QWidget* window, bool on) {
  if (!window || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
  const bool shown = window->isVisible();
  // Changing a window flag makes Qt hide the window, so one that was visible has to be shown
  // again.
  window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (shown) window->show();
}

void makeOwnedToolWindow(QWidget* window, QWidget* owner) {
  if (!window) return;
  window->setParent(owner, Qt::Tool);
}

// Qt stacks override cursors, so nested objects each undo only their own.
BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

}  // namespace gui
