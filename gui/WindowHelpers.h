#pragma once
// Small window services of the forms: stay on top, owned tool windows, the
// hourglass, and the re-entrancy flag guard (centring is the core's
// ModGlobFunct::CentraForm).

class QWidget;

namespace gui {

// Stay-on-top on or off, keeping the window shown if it was (Qt recreates
// the native window when flags change). Wayland may ignore it.
void setAlwaysOnTop(QWidget* window, bool on);

// A side window owned by the main window: on top of it, not in the task bar.
void makeOwnedToolWindow(QWidget* window, QWidget* owner);

// The hourglass while it lives; nested uses stack and every path restores.
class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
  // Gives the pointer back before the end of the scope (once).
  void restore();

 private:
  bool active_ = true;
};

// A timer's or page's re-entrancy flag (Integer 0/1 as the forms keep it):
// entered() is false when the flag was already set, and then nothing is
// touched; otherwise the flag is set for the guard's life.
class ReentryGuard {
 public:
  explicit ReentryGuard(int& flag) : flag_(flag), entered_(flag == 0) {
    if (entered_) flag_ = 1;
  }
  ~ReentryGuard() {
    if (entered_ && !kept_) flag_ = 0;
  }
  bool entered() const { return entered_; }
  // Leaves the flag set for good (Timer2 after the quit request).
  void keep() { kept_ = true; }
  ReentryGuard(const ReentryGuard&) = delete;
  ReentryGuard& operator=(const ReentryGuard&) = delete;

 private:
  int& flag_;
  bool entered_;
  bool kept_ = false;
};

}  // namespace gui
