#pragma once
// Labels: always plain text (a dictionary, file or ECU text never becomes
// markup or a link), opaque or transparent, with border, alignment, AutoSize
// and CR LF lines. Captions wrap at the label's width, as the runtime's do.
#include <QLabel>

#include "gui/Control.h"

namespace gui {

class Label : public QLabel, public Control {
  Q_OBJECT

 public:
  explicit Label(QWidget* parent = nullptr);
  QWidget* widget() override { return this; }

  QString Caption() const { return caption_; }
  void setCaption(const QString& caption);
  void setCaptionText(const QString& text) override { setCaption(text); }
  // 0 transparent, 1 opaque.
  int BackStyle() const { return opaque_ ? 1 : 0; }
  void setBackStyle(int style);
  // 0 none, 1 single.
  void setBorderStyle(int style);
  // 0 left, 1 right, 2 centre. Qt's own alignments are refused here so a
  // Qt flag can never pass silently for one of these numbers.
  void setAlignment(int alignment);
  void setAlignment(Qt::AlignmentFlag) = delete;
  void setAlignment(Qt::Alignment) = delete;
  bool AutoSize() const { return autoSize_; }
  void setAutoSize(bool on);
  // True when `text`, laid out as the label lays out its caption (wrapped at
  // its width while it wraps), fits inside it in font `font`.
  bool fitsText(const QString& text, const QFont& font) const;

 signals:
  void Click();
  void DblClick();
  void MouseDown(int Button, int Shift, double X, double Y);
  void MouseMove(int Button, int Shift, double X, double Y);
  void MouseUp(int Button, int Shift, double X, double Y);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void applyColors() override;
  void applyFont() override;

 private:
  void fitToText();

  QString caption_;
  bool opaque_ = true;
  bool autoSize_ = false;
  bool pressed_ = false;
};

}  // namespace gui
