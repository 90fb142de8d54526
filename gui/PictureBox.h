#pragma once
// Picture boxes: a container for other controls with a persistent drawing
// surface (clear, lines, points, stretched pictures, all in twips), drawn
// behind its children and kept across repaints.
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "gui/Control.h"

namespace gui {

class PictureBox : public QWidget, public Control {
  Q_OBJECT

 public:
  explicit PictureBox(QWidget* parent = nullptr);
  QWidget* widget() override { return this; }

  void Cls();
  void Line(double x1, double y1, double x2, double y2, BgrColor color, int widthPx = 1, bool dotted = false);
  void PSet(double x, double y, BgrColor color);
  // A rectangle filled with `color` (the runtime's Line ... , BF).
  void FilledBox(double x1, double y1, double x2, double y2, BgrColor color);
  void PaintPicture(const QPixmap& picture, double x, double y, double width, double height);
  const QPixmap& Picture() const { return picture_; }
  void setPicture(const QPixmap& picture);
  // 0 none, 1 fixed single.
  void setBorderStyle(int style);
  // The drawing surface, for the few plots that draw with a mask pen.
  QImage& surface() { return surface_; }
  double ScaleWidth() const;
  double ScaleHeight() const;

 signals:
  void Paint();
  void Resize();
  void Click();
  void MouseDown(int Button, int Shift, double X, double Y);
  void MouseMove(int Button, int Shift, double X, double Y);
  void MouseUp(int Button, int Shift, double X, double Y);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void applyColors() override;

 private:
  QPointF px(double x, double y) const;
  void ensureSurface();
  QColor background() const;

  QImage surface_;
  QPixmap picture_;
  int border_ = 1;
};

}  // namespace gui
