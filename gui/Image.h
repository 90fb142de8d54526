#pragma once
// Image controls: a picture, stretched to the box or drawn at its own size.
// Some pages click them, so they raise the mouse events.
#include <QPixmap>
#include <QWidget>

#include "gui/Control.h"

namespace gui {

class Image : public QWidget, public Control {
  Q_OBJECT

 public:
  explicit Image(QWidget* parent = nullptr);
  QWidget* widget() override { return this; }

  const QPixmap& Picture() const { return picture_; }
  void setPicture(const QPixmap& picture);
  bool Stretch() const { return stretch_; }
  void setStretch(bool on);
  // A picture from a file (BMP, ICO, JPG, GIF, PNG); the fallback when the
  // file cannot be read. Returns false when the fallback was taken.
  bool LoadPicture(const QString& path, const QPixmap& fallback);

 signals:
  void Click();
  void DblClick();
  void MouseDown(int Button, int Shift, double X, double Y);
  void MouseUp(int Button, int Shift, double X, double Y);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent*) override { emit DblClick(); }

 private:
  QPixmap picture_;
  bool stretch_ = false;
};

}  // namespace gui
