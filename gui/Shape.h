#pragma once
// Shapes: rectangle, square, oval, circle and their rounded forms, filled
// solid, transparent or hatched, with a border of a colour, width and style.
// The mask draw mode ANDs the shape with what lies below. Shapes take no
// clicks: the form beneath gets them.
#include <QWidget>

#include "gui/Control.h"

namespace gui {

class Shape : public QWidget, public Control {
  Q_OBJECT

 public:
  // The runtime's Shape, FillStyle, BorderStyle and DrawMode values.
  enum { vbShapeRectangle = 0, vbShapeSquare = 1, vbShapeOval = 2, vbShapeCircle = 3,
         vbShapeRoundedRectangle = 4, vbShapeRoundedSquare = 5 };
  enum { vbFSSolid = 0, vbFSTransparent = 1, vbHorizontalLine = 2, vbVerticalLine = 3,
         vbUpwardDiagonal = 4, vbDownwardDiagonal = 5, vbCross = 6, vbDiagonalCross = 7 };
  enum { vbBSNone = 0, vbBSSolid = 1, vbBSDash = 2, vbBSDot = 3 };
  enum { vbCopyPen = 13, vbMaskPen = 9 };

  explicit Shape(QWidget* parent = nullptr);
  QWidget* widget() override { return this; }

  void setShape(int shape);
  void setFillStyle(int style);
  void setFillColor(BgrColor c);
  void setBorderColor(BgrColor c);
  void setBorderWidth(int px);
  void setBorderStyle(int style);
  void setDrawMode(int mode);
  // Transparent BackStyle (the default) leaves the inside to FillStyle.
  void setBackStyle(int style);

 protected:
  void paintEvent(QPaintEvent*) override;
  void applyColors() override { update(); }

 private:
  int shape_ = vbShapeRectangle;
  int fillStyle_ = vbFSTransparent;
  BgrColor fillColor_ = 0;
  BgrColor borderColor_ = 0;
  int borderWidth_ = 1;
  int borderStyle_ = vbBSSolid;
  int drawMode_ = vbCopyPen;
  int backStyle_ = 0;
};

}  // namespace gui
