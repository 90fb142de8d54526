#include "gui/Keyboard.h"

#include <QKeyEvent>
#include <QWidget>

#include "gui/AnsiText.h"
#include "gui/MouseArgs.h"
#include "gui/Page.h"

namespace gui {

int vbKeyCode(const QKeyEvent* e) {
  const int k = e->key();
  const bool keypad = e->modifiers() & Qt::KeypadModifier;
  if (keypad) {
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return vbKeyNumpad0 + (k - Qt::Key_0);
    switch (k) {
      case Qt::Key_Plus: return vbKeyAdd;
      case Qt::Key_Minus: return vbKeySubtract;
      case Qt::Key_Asterisk: return vbKeyMultiply;
      case Qt::Key_Slash: return vbKeyDivide;
      case Qt::Key_Period: case Qt::Key_Comma: return vbKeyDecimal;
      case Qt::Key_Enter: return vbKeyReturn;
      default: break;
    }
  }
  // The digit row gives its digit's code whatever the layout and Shift make
  // of it (X key codes 10..19 are that row on every Linux keyboard).
  const quint32 scan = e->nativeScanCode();
  if (!keypad && scan >= 10 && scan <= 19) return scan == 19 ? 48 : 48 + static_cast<int>(scan - 9);
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 65 + (k - Qt::Key_A);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return 48 + (k - Qt::Key_0);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return vbKeyF1 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Backspace: return vbKeyBack;
    case Qt::Key_Tab: case Qt::Key_Backtab: return vbKeyTab;
    case Qt::Key_Return: case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Shift: return vbKeyShift;
    case Qt::Key_Control: return vbKeyControl;
    case Qt::Key_Alt: return vbKeyMenu;
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Space: return vbKeySpace;
    case Qt::Key_PageUp: return vbKeyPageUp;
    case Qt::Key_PageDown: return vbKeyPageDown;
    case Qt::Key_End: return vbKeyEnd;
    case Qt::Key_Home: return vbKeyHome;
    case Qt::Key_Left: return vbKeyLeft;
    case Qt::Key_Up: return vbKeyUp;
    case Qt::Key_Right: return vbKeyRight;
    case Qt::Key_Down: return vbKeyDown;
    case Qt::Key_Insert: return vbKeyInsert;
    case Qt::Key_Delete: return vbKeyDelete;
    // The main keyboard's "+" and "-" keys, by what they give with or
    // without Shift on the common layouts: US "=" and "+"; Italian and
    // German "+" and, shifted, "*" (a "*" of the digit row was taken above).
    case Qt::Key_Plus: case Qt::Key_Equal: case Qt::Key_Asterisk: return vbKeyPlusMain;
    case Qt::Key_Minus: case Qt::Key_Underscore: return vbKeyMinusMain;
    case Qt::Key_Comma: case Qt::Key_Less: return vbKeyComma;
    case Qt::Key_Period: case Qt::Key_Greater: return vbKeyPeriod;
    default: return 0;
  }
}

int keyAscii(const QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab: return 9;
    default: break;
  }
  const QString t = e->text();
  if (t.size() != 1) return 0;
  const std::string b = toAnsi(t);
  const int c = static_cast<unsigned char>(b[0]);
  // Ctrl+letter gives control codes, as in the runtime; other controls none.
  return (c < 32 && !(e->modifiers() & Qt::ControlModifier)) ? 0 : c;
}

bool KeyPreviewFilter::seenBefore(QObject* watched, const QKeyEvent* e) const {
  if (e != last_ || e->type() != lastType_ || e->key() != lastKey_) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  auto* previous = qobject_cast<QWidget*>(lastReceiver_);
  return w && previous && w->isAncestorOf(previous);
}

bool KeyPreviewFilter::windowKeepsEscape(const QWidget& receiver, const Page* page, int type) {
  // Esc on a window of its own over the form (an open drop-down list, a
  // file dialog, a message box) closes that window, and only it: the form
  // must not take it for its own Esc, which leaves the page. Its release
  // comes after that window has closed, to the control beneath.
  if (type == QEvent::KeyPress) {
    escapeElsewhere_ = page && receiver.window() != page->window();
    return escapeElsewhere_;
  }
  const bool kept = escapeElsewhere_;
  escapeElsewhere_ = false;
  return kept;
}

bool KeyPreviewFilter::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  auto* ke = static_cast<QKeyEvent*>(event);
  // A key event the focus widget ignores climbs to its parents through this
  // filter again: the form sees it once.
  const bool again = seenBefore(watched, ke);
  last_ = event;
  lastType_ = type;
  lastKey_ = ke->key();
  lastReceiver_ = watched;
  if (again) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  Page* page = nullptr;
  for (QWidget* p = w; p; p = p->parentWidget()) {
    if (auto* candidate = qobject_cast<Page*>(p); candidate && candidate->KeyPreview()) {
      page = candidate;
      break;
    }
  }
  if (w && ke->key() == Qt::Key_Escape && !ke->isAutoRepeat() && windowKeepsEscape(*w, page, type)) return false;
  if (!page) return false;
  const int shift = shiftMask(ke->modifiers());
  if (type == QEvent::KeyRelease) {
    if (ke->isAutoRepeat()) return false;
    int code = vbKeyCode(ke);
    if (code == 0) return false;
    page->Form_KeyUp(code, shift);
    return code == 0;
  }
  int code = vbKeyCode(ke);
  if (code != 0) {
    page->Form_KeyDown(code, shift);
    if (code == 0) return true;
  }
  int ascii = keyAscii(ke);
  if (ascii != 0) {
    page->Form_KeyPress(ascii);
    if (ascii == 0) return true;
  }
  return false;
}

}  // namespace gui
