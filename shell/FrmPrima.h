#pragma once
// The splash window: shown while the program starts, faded out once the
// main window has loaded (FADEME), closed at once by a click. It also holds
// the program icon of each product build, which the main window takes
// whether or not the splash is still shown.
#include <QPixmap>
#include <QWidget>
#include <cstdint>

#include "gui/FormTimer.h"

class QLabel;

namespace shell {

class FrmPrima : public QWidget {
  Q_OBJECT

 public:
  FrmPrima();
  ~FrmPrima() override;

  // -1 = unload at the next tick.
  int16_t ChiudiOra = 0;
  // -1 = fade out (set by the main window at the end of its load).
  int16_t FADEME = 0;
  // The fade counter and, once fading, the opacity 0..255.
  int32_t LivelloAlfa = 225;

  // Every 10 ms while the splash lives.
  void Timer1_Timer();
  void Image1_Click();
  bool TimerAttivo() const { return Timer1.Enabled(); }
  // False on the old systems without layered windows: no opacity calls.
  bool Stratificata() const { return stratificata_; }
  bool Scaricata() const { return scaricata_; }

  // The program icons of the two product builds, and the one of this build.
  static QPixmap piciconormale();
  static QPixmap picicovantry();
  static QPixmap IconaProgramma();

  // The splash that lives (null once unloaded).
  static FrmPrima* Attiva();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void scarica();

  gui::FormTimer Timer1;
  QLabel* Image1 = nullptr;
  bool stratificata_ = false;
  bool scaricata_ = false;
};

}  // namespace shell
