/*
 * Changes window flags and ownership through Qt, and pairs each override cursor with a single
 * restore.
 */
#include "gui/WindowHelpers.h"

#include <QApplication>
#include <QWidget>

namespace gui {

void setAlwaysOnTop(QWidget* window, bool on) {
  if (!window || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
  // Read before the change, because setting a window flag hides the window.
  const bool shown = window->isVisible();
  window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (shown) window->show();
}

void makeOwnedToolWindow(QWidget* window, QWidget* owner) {
  if (!window) return;
  window->setParent(owner, Qt::Tool);
}

BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
BusyCursor::~BusyCursor() { restore(); }
void BusyCursor::restore() {
  // Qt stacks override cursors; a second restore would pop one set by somebody else.
  if (active_) QApplication::restoreOverrideCursor();
  active_ = false;
}

}  // namespace gui
