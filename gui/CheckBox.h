#pragma once
// Check boxes. Value 0, 1 or 2 (grayed). Click follows every change of Value,
// from the user or from code, even while the box is disabled: pages rely on
// their handler running when code flips the box.
#include <QCheckBox>
#include <QPixmap>

#include "gui/Control.h"

namespace gui {

class CheckBox : public QCheckBox, public Control {
  Q_OBJECT

 public:
  explicit CheckBox(QWidget* parent = nullptr);
  QWidget* widget() override { return this; }

  int Value() const { return value_; }
  void setValue(int value);
  QString Caption() const { return caption_; }
  void setCaption(const QString& caption);
  void setCaptionText(const QString& text) override { setCaption(text); }
  // Style 1: a button face, sunk while checked, with an optional picture.
  int Style() const { return graphical_ ? 1 : 0; }
  void setStyle(int style);
  void setPicture(const QPixmap& picture);

 signals:
  void Click();
  void MouseDown(int Button, int Shift, double X, double Y);
  void MouseUp(int Button, int Shift, double X, double Y);

 protected:
  void nextCheckState() override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void applyColors() override;

 private:
  QString caption_;
  QPixmap picture_;
  int value_ = 0;
  bool graphical_ = false;
};

}  // namespace gui
