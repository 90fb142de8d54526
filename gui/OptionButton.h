#pragma once
// Option buttons: one chosen among the option buttons of the same container.
// Click is raised when a button becomes chosen, by the user or by code.
#include <QPixmap>
#include <QRadioButton>

#include "gui/Control.h"

namespace gui {

class OptionButton : public QRadioButton, public Control {
  Q_OBJECT

 public:
  explicit OptionButton(QWidget* parent = nullptr);
  QWidget* widget() override { return this; }

  bool Value() const { return value_; }
  // True releases the other option buttons of the container (no Click for
  // them) and raises Click; false only releases this one.
  void setValue(bool value);
  QString Caption() const { return caption_; }
  void setCaption(const QString& caption);
  void setCaptionText(const QString& text) override { setCaption(text); }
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
  void showValue(bool value);

  QString caption_;
  QPixmap picture_;
  bool value_ = false;
  bool graphical_ = false;
};

}  // namespace gui
