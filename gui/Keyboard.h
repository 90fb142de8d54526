#pragma once
// Keys as the pages test them: the runtime's key codes and shift mask, and
// the form-level preview that lets a page see its controls' keys first.
#include <QObject>

class QKeyEvent;
class QWidget;

namespace gui {

class Page;

enum VbKey {
  vbKeyBack = 8, vbKeyTab = 9, vbKeyReturn = 13, vbKeyShift = 16, vbKeyControl = 17, vbKeyMenu = 18,
  vbKeyEscape = 27, vbKeySpace = 32, vbKeyPageUp = 33, vbKeyPageDown = 34, vbKeyEnd = 35,
  vbKeyHome = 36, vbKeyLeft = 37, vbKeyUp = 38, vbKeyRight = 39, vbKeyDown = 40,
  vbKeyInsert = 45, vbKeyDelete = 46, vbKeyNumpad0 = 96, vbKeyMultiply = 106, vbKeyAdd = 107,
  vbKeySubtract = 109, vbKeyDecimal = 110, vbKeyDivide = 111, vbKeyF1 = 112,
  vbKeyPlusMain = 187, vbKeyComma = 188, vbKeyMinusMain = 189, vbKeyPeriod = 190,
};

// The runtime's key code of a key event (0 when it has none). Keypad keys
// are told apart by the keypad modifier; the main keyboard's "+" and "-"
// keys give 187 and 189 whatever Shift makes of them.
int vbKeyCode(const QKeyEvent* e);

// The character code of a typed key as the runtime's KeyPress sees it (the
// Windows-1252 byte; 13 for Enter, 8 for Backspace, 27 for Esc), 0 for none.
int keyAscii(const QKeyEvent* e);

// One filter for the application: hands key events to the nearest form
// (a Page) with KeyPreview on before the control that has the focus.
class KeyPreviewFilter : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool seenBefore(QObject* watched, const QKeyEvent* e) const;
  // True for the press and the release of an Esc that a window over the
  // form (an open list, a dialog) keeps: the press went to another window
  // than the form's.
  bool windowKeepsEscape(const QWidget& receiver, const Page* page, int type);

  const QEvent* last_ = nullptr;
  int lastType_ = 0;
  int lastKey_ = 0;
  QObject* lastReceiver_ = nullptr;
  bool escapeElsewhere_ = false;
};

}  // namespace gui
