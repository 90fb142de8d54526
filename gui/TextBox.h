#pragma once
// Text boxes, single- or multi-line. Change follows every change of Text,
// from the user or from code; KeyPress can replace or swallow a character;
// KeyUp, GotFocus and LostFocus carry the confirm and revert rules of the
// pages.
#include <QWidget>

#include "gui/Control.h"

class QLineEdit;
class QPlainTextEdit;

namespace gui {

class TextBox : public QWidget, public Control {
  Q_OBJECT

 public:
  explicit TextBox(QWidget* parent = nullptr);
  QWidget* widget() override { return this; }

  // MultiLine with a vertical scroll bar (set before filling).
  bool MultiLine() const { return multi_ != nullptr; }
  void setMultiLine(bool on);

  QString Text() const;
  void setText(const QString& text);
  void setCaptionText(const QString& text) override { setText(text); }
  bool Locked() const { return locked_; }
  void setLocked(bool locked);
  // 0 left, 1 right, 2 centre.
  void setAlignment(int alignment);
  int SelStart() const;
  void setSelStart(int start);
  int SelLength() const;
  void setSelLength(int length);
  int MaxLength() const { return maxLength_; }
  void setMaxLength(int n);
  // The caret and selection hidden: the read-only "focus sink" of the pages.
  void setFocusSink(bool on);

 signals:
  void Change();
  void KeyDown(int& KeyCode, int Shift);
  void KeyUp(int& KeyCode, int Shift);
  void KeyPress(int& KeyAscii);
  void GotFocus();
  void LostFocus();
  void Click();
  void DblClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void applyColors() override;
  void applyFont() override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  QWidget* editor() const;
  void edited();
  bool keyPress(QKeyEvent* e);

  QLineEdit* single_ = nullptr;
  QPlainTextEdit* multi_ = nullptr;
  QString text_;
  bool locked_ = false;
  bool settingText_ = false;
  int maxLength_ = 0;
};

}  // namespace gui
