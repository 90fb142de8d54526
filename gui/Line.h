#pragma once
// Lines: end points X1/Y1/X2/Y2 in twips, colour, width in pixels, solid or
// dotted. A line has no box of its own, so the standard resize leaves it
// (pages that scale lines move them themselves).
#include <QWidget>

#include "gui/Control.h"

namespace gui {

class Line : public QWidget, public Control {
  Q_OBJECT

 public:
  explicit Line(QWidget* parent = nullptr);
  QWidget* widget() override { return this; }

  double X1() const { return x1_; }
  double Y1() const { return y1_; }
  double X2() const { return x2_; }
  double Y2() const { return y2_; }
  void setPoints(double x1, double y1, double x2, double y2);
  void setBorderColor(BgrColor c);
  void setBorderWidth(int px);
  // 1 solid, 2 dash, 3 dot.
  void setBorderStyle(int style);
  void setDrawMode(int mode);

 protected:
  void paintEvent(QPaintEvent*) override;
  void applyBox() override;

 private:
  double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  BgrColor color_ = 0;
  int width_ = 1;
  int style_ = 1;
  int drawMode_ = 13;
};

}  // namespace gui
