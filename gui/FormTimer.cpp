/*
 * Wraps a QTimer that runs only while the control is enabled and its interval is above zero.
 */
#include "gui/FormTimer.h"

namespace gui {

FormTimer::FormTimer(QObject* parent) : QObject(parent), Control(ControlKind::Timer) {
  connect(&timer_, &QTimer::timeout, this, &FormTimer::Timer);
}

void FormTimer::setEnabled(bool on) {
  enabled_ = on;
  restart();
}

void FormTimer::setInterval(int ms) {
  interval_ = std::max(0, ms);
  restart();
}

void FormTimer::applyFlags(bool, bool enabled) { setEnabled(enabled); }

void FormTimer::restart() {
  // QTimer itself would fire a 0 interval continuously, hence the test.
  if (enabled_ && interval_ > 0) timer_.start(interval_);
  else timer_.stop();
}

}  // namespace gui
