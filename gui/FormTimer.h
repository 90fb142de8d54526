#pragma once
// Timers of the forms: Enabled and Interval in milliseconds, the Timer event.
// Setting Enabled or Interval restarts the count, as the runtime did; an
// interval of 0 stops the timer. Qt never re-enters a timer's own slot, but
// other timers and clicks run inside a handler's nested waits, so handlers
// keep their re-entrancy flags (see ReentryGuard).
#include <QObject>
#include <QTimer>

#include "gui/Control.h"

namespace gui {

class FormTimer : public QObject, public Control {
  Q_OBJECT

 public:
  explicit FormTimer(QObject* parent = nullptr);
  QWidget* widget() override { return nullptr; }

  bool Enabled() const { return enabled_; }
  void setEnabled(bool on);
  int Interval() const { return interval_; }
  void setInterval(int ms);
  // The short busy and splash timers and the replay need precise timing.
  void setPrecise(bool on) { timer_.setTimerType(on ? Qt::PreciseTimer : Qt::CoarseTimer); }
  void applyFlags(bool visible, bool enabled) override;

 signals:
  void Timer();

 private:
  void restart();

  QTimer timer_;
  bool enabled_ = true;
  int interval_ = 0;
};

}  // namespace gui
