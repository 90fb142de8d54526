#pragma once
// The held-key and held-button repeat loops (+/- on the grids, the line
// editor's step buttons): a step at the press, then steps on a timer until
// the key or button is released, the widget loses the focus or its window is
// deactivated. The shift state of the press holds for the whole loop, and
// the end action runs once, at the stop. No nested event loop is needed.
// Stopping on focus loss and deactivation is ours: the original loops ended
// only on a key-up, so a release that went to another window (a box popping
// up, a click elsewhere) left them stepping for ever.
#include <QObject>
#include <QTimer>
#include <functional>

class QWidget;

namespace gui {

struct RepeatSchedule {
  bool stepAtOnce = true;
  double intervalMs = 150;
  // Each interval is divided by `divisor` while it stays above
  // `accelerateAboveMs` (the line editor speeds up; the grids do not).
  double divisor = 1.0;
  double accelerateAboveMs = 0;
};

class Repeater : public QObject {
  Q_OBJECT
 public:
  explicit Repeater(QObject* parent = nullptr);

  std::function<void(int shift)> step;
  std::function<void(int shift)> finished;

  // Watches `w`: focus loss and window deactivation stop the loop.
  void watch(QWidget* w);
  // Starts a loop unless one runs; ignored for auto-repeat presses.
  void start(int shift, const RepeatSchedule& schedule, bool autoRepeat = false);
  void stop();
  bool active() const { return active_; }
  double currentIntervalMs() const { return interval_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void tick();

  QTimer timer_;
  RepeatSchedule schedule_;
  double interval_ = 0;
  int shift_ = 0;
  bool active_ = false;
};

}  // namespace gui
