/*
 * Runs one repeat loop at a time on a single-shot timer that is rearmed after each step, so a slow
 * step cannot pile up further ones.
 */
#include "gui/Repeater.h"

#include <QEvent>
#include <QWidget>
#include <cmath>

namespace gui {

Repeater::Repeater(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &Repeater::tick);
}

void Repeater::watch(QWidget* w) {
  if (!w) return;
  w->installEventFilter(this);
  if (QWidget* win = w->window(); win != w) win->installEventFilter(this);
}

void Repeater::start(int shift, const RepeatSchedule& schedule, bool autoRepeat) {
  if (autoRepeat || active_) return;
  active_ = true;
  shift_ = shift;
  schedule_ = schedule;
  interval_ = schedule.intervalMs;
  if (schedule.stepAtOnce && step) step(shift_);
  // The step may itself have called stop, so the timer starts only if the loop is still active.
  if (active_) timer_.start(static_cast<int>(std::lround(interval_)));
}

void Repeater::tick() {
  if (!active_) return;
  if (step) step(shift_);
  if (!active_) return;
  // From 150 ms with divisor 1.5 and limit 60, the intervals run 150, 100, 66.7, then stay at
  // 44.4.
  if (schedule_.divisor > 1.0 && interval_ > schedule_.accelerateAboveMs) interval_ /= schedule_.divisor;
  timer_.start(std::max(1, static_cast<int>(std::lround(interval_))));
}

void Repeater::stop() {
  if (!active_) return;
  // Cleared before finished runs, so that callback may start a new loop.
  active_ = false;
  timer_.stop();
  if (finished) finished(shift_);
}

bool Repeater::eventFilter(QObject*, QEvent* event) {
  if (active_ && (event->type() == QEvent::FocusOut || event->type() == QEvent::WindowDeactivate)) stop();
  // The event is only observed; returning false lets the widget handle it as usual.
  return false;
}

}  // namespace gui
