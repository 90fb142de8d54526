/*
 * Wraps QSlider under the control's property names, with the range and value held by Qt alone.
 */
#pragma once
// Sliders: Value with Change (also from code), Scroll while dragged,
// MouseUp and KeyUp.
#include <QSlider>

#include "gui/Control.h"

namespace gui {

class Slider : public QSlider, public Control {
  Q_OBJECT

 public:
  explicit Slider(QWidget* parent = nullptr);
  QWidget* widget() override { return this; }

  int Min() const { return minimum(); }
  int Max() const { return maximum(); }
  int Value() const { return value(); }
  void setMin(int v) { setMinimum(v); }
  void setMax(int v) { setMaximum(v); }
  // Qt bounds the value to Min..Max, so set the range first: with a maximum of 10, 15 is stored as
  // 10.
  void setValue(int v) { QSlider::setValue(v); }

 signals:
  void Change();
  void Scroll();
  void MouseUp(int Button, int Shift, double X, double Y);
  void KeyUp(int& KeyCode, int Shift);

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
};

}  // namespace gui
