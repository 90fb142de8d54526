#pragma once
// Progress bars, painted here because Qt's styles ignore colours: Min, Max,
// Value (values outside the range are ignored), horizontal or vertical,
// smooth or segmented, bar and background colours.
#include <QWidget>

#include "gui/Control.h"

namespace gui {

class ProgressBar : public QWidget, public Control {
  Q_OBJECT

 public:
  explicit ProgressBar(QWidget* parent = nullptr);
  QWidget* widget() override { return this; }

  double Min() const { return min_; }
  double Max() const { return max_; }
  double Value() const { return value_; }
  void setMin(double v);
  void setMax(double v);
  void setValue(double v);
  // 0 horizontal, 1 vertical (filled from the bottom).
  void setOrientation(int orientation);
  // 0 segmented, 1 smooth.
  void setScrolling(int scrolling);
  BgrColor BarColor() const { return bar_; }
  void setBarColor(BgrColor c);

 protected:
  void paintEvent(QPaintEvent*) override;
  void applyColors() override { update(); }

 private:
  double min_ = 0, max_ = 100, value_ = 0;
  int orientation_ = 0;
  int scrolling_ = 1;
  BgrColor bar_ = RGB(0, 120, 215);
};

}  // namespace gui
