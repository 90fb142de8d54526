#pragma once
// Scroll bars: Min, Max, Value, SmallChange, LargeChange. Change follows
// every change of Value from code, from the arrows and pages, and once at
// the end of a thumb drag; Scroll follows the thumb during the drag.
#include <QScrollBar>

#include "gui/Control.h"

namespace gui {

class ScrollBar : public QScrollBar, public Control {
  Q_OBJECT

 public:
  explicit ScrollBar(QWidget* parent = nullptr);
  QWidget* widget() override { return this; }

  int Min() const { return minimum(); }
  int Max() const { return maximum(); }
  int Value() const { return value(); }
  void setMin(int v);
  void setMax(int v);
  void setValue(int v);
  int SmallChange() const { return singleStep(); }
  int LargeChange() const { return pageStep(); }
  void setSmallChange(int v) { setSingleStep(v); }
  void setLargeChange(int v) { setPageStep(v); }
  // Vertical unless set; HScrollBar of the tables sets horizontal.
  void setHorizontal(bool on) { setOrientation(on ? Qt::Horizontal : Qt::Vertical); }

 signals:
  void Change();
  void Scroll();
  void KeyDown(int& KeyCode, int Shift);
  void KeyUp(int& KeyCode, int Shift);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
};

}  // namespace gui
