/*
 * Hosts one of two Qt editors, a line edit or a plain text edit, and presents both as one control.
 * text_ holds the text across a change of editor and is what Text returns. User edits reach it
 * through edited, assignments from code through setText, and both then emit Change. An event
 * filter on the editor sees keys, focus and mouse first, so handlers can alter or stop a key
 * before the editor acts on it.
 */
#include "gui/TextBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>

#include "gui/AnsiText.h"
#include "gui/Keyboard.h"
#include "gui/MouseArgs.h"

namespace gui {

TextBox::TextBox(QWidget* parent) : QWidget(parent), Control(ControlKind::TextBox) {
  setFocusPolicy(Qt::StrongFocus);
  // MultiLine() is already false here, but no editor exists yet, so the call goes past its early
  // return and creates the line edit.
  setMultiLine(false);
}

QWidget* TextBox::editor() const {
  return multi_ ? static_cast<QWidget*>(multi_) : static_cast<QWidget*>(single_);
}

void TextBox::setMultiLine(bool on) {
  if (on == MultiLine() && editor()) return;
  delete single_;
  delete multi_;
  single_ = nullptr;
  multi_ = nullptr;
  if (on) {
    multi_ = new QPlainTextEdit(this);
    multi_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    multi_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Filled before textChanged is connected, so swapping editors emits no Change for text that
    // stayed the same.
    multi_->setPlainText(text_);
    connect(multi_, &QPlainTextEdit::textChanged, this, &TextBox::edited);
    multi_->setReadOnly(locked_);
  } else {
    single_ = new QLineEdit(this);
    single_->setFrame(true);
    single_->setText(text_);
    connect(single_, &QLineEdit::textChanged, this, &TextBox::edited);
    single_->setReadOnly(locked_);
    if (maxLength_ > 0) single_->setMaxLength(maxLength_);
  }
  editor()->installEventFilter(this);
  // In a plain text edit the mouse events arrive at the viewport, not at the editor, so Click and
  // DblClick need the filter there too.
  if (multi_) multi_->viewport()->installEventFilter(this);
  setFocusProxy(editor());
  editor()->setGeometry(rect());
  editor()->show();
  applyColors();
  applyFont();
}

QString TextBox::Text() const { return text_; }

void TextBox::setText(const QString& text) {
  if (text == text_) return;
  settingText_ = true;
  {
    // One of the two pointers is null, which QSignalBlocker accepts.
    const QSignalBlocker b1(single_), b2(multi_);
    // The whole text in one assignment, so a long text is laid out once.
    if (multi_) multi_->setPlainText(text);
    else single_->setText(text);
  }
  settingText_ = false;
  // Stored before Change goes out, so a handler that reads Text gets the new value.
  text_ = text;
  emit Change();
}

void TextBox::edited() {
  if (settingText_) return;
  const QString now = multi_ ? multi_->toPlainText() : single_->text();
  // textChanged of a plain text edit can also come from formatting; without a difference in the
  // text there is no Change.
  if (now == text_) return;
  text_ = now;
  emit Change();
}

void TextBox::setLocked(bool locked) {
  locked_ = locked;
  if (multi_) multi_->setReadOnly(locked);
  if (single_) single_->setReadOnly(locked);
}

void TextBox::setAlignment(int alignment) {
  const Qt::Alignment a = alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
  if (single_) single_->setAlignment(a | Qt::AlignVCenter);
}

int TextBox::SelStart() const {
  // selectionStart is -1 without a selection, so the caret position stands in for it.
  if (single_) return single_->hasSelectedText() ? single_->selectionStart() : single_->cursorPosition();
  return multi_->textCursor().selectionStart();
}

void TextBox::setSelStart(int start) {
  start = std::clamp(start, 0, static_cast<int>(text_.size()));
  if (single_) single_->setCursorPosition(start);
  else {
    QTextCursor c = multi_->textCursor();
    c.setPosition(start);
    multi_->setTextCursor(c);
  }
}

int TextBox::SelLength() const {
  if (single_) return static_cast<int>(single_->selectedText().size());
  const QTextCursor c = multi_->textCursor();
  return c.selectionEnd() - c.selectionStart();
}

void TextBox::setSelLength(int length) {
  const int start = SelStart();
  // Cut to what remains after the start: in a text of 10 characters with SelStart 7, a length of 8
  // becomes 3.
  length = std::clamp(length, 0, static_cast<int>(text_.size()) - start);
  if (single_) single_->setSelection(start, length);
  else {
    QTextCursor c = multi_->textCursor();
    // The first call sets the anchor and drops the old selection; the second moves only the caret,
    // which ends up after the selected text.
    c.setPosition(start);
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    multi_->setTextCursor(c);
  }
}

void TextBox::setMaxLength(int n) {
  maxLength_ = std::max(0, n);
  // 0 means no limit of our own; 32767 is the line edit's default and lifts an earlier, smaller
  // one.
  if (single_) single_->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

void TextBox::setFocusSink(bool on) {
  setLocked(on || locked_);
  if (single_) {
    single_->setCursorMoveStyle(Qt::LogicalMoveStyle);
    single_->setStyleSheet(on ? "QLineEdit { selection-background-color: transparent; }" : QString());
    // A read-only line edit draws no caret; drop any selection too.
    if (on) single_->deselect();
  }
}

void TextBox::applyColors() {
  Control::applyColors();
  if (QWidget* e = editor()) e->setPalette(palette());
}

void TextBox::applyFont() {
  Control::applyFont();
  if (QWidget* e = editor()) e->setFont(font());
}

void TextBox::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (QWidget* ed = editor()) ed->setGeometry(rect());
}

// True stops the key here, false lets the editor handle it. KeyDown comes first and can cancel by
// setting its code to 0; KeyPress follows only for keys that give a character.
bool TextBox::keyPress(QKeyEvent* e) {
  int code = vbKeyCode(e);
  if (code != 0) {
    emit KeyDown(code, shiftMask(e->modifiers()));
    if (code == 0) return true;
  }
  int ascii = keyAscii(e);
  if (ascii == 0) return false;
  const int before = ascii;
  emit KeyPress(ascii);
  if (ascii == 0) return true;  // swallowed
  if (ascii == before) return false;
  // The handler replaced the character: type the replacement instead.
  if (ascii >= 32 && !locked_) {
    const QString ch = fromAnsi(std::string(1, static_cast<char>(ascii)));
    if (single_) single_->insert(ch);
    else multi_->insertPlainText(ch);
  }
  return true;
}

bool TextBox::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      return keyPress(static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease: {
      auto* ke = static_cast<QKeyEvent*>(event);
      // A held key sends repeated releases; only the real one becomes KeyUp.
      if (ke->isAutoRepeat()) return false;
      int code = vbKeyCode(ke);
      emit KeyUp(code, shiftMask(ke->modifiers()));
      return false;
    }
    case QEvent::FocusIn:
      if (watched == editor()) emit GotFocus();
      return false;
    case QEvent::FocusOut:
      if (watched == editor()) emit LostFocus();
      return false;
    case QEvent::MouseButtonRelease:
      // A double click arrives as release, double click, release, and so gives Click, DblClick,
      // Click.
      emit Click();
      return false;
    case QEvent::MouseButtonDblClick:
      emit DblClick();
      return false;
    default:
      return false;
  }
}

}  // namespace gui
