#pragma once
// The changeover-switch panel under the strips: the dashboard switch's
// picture with its seven lamps following the ECU's lamp word, and a press
// on the picture that toggles the changeover command (with Shift: sets the
// block-15 request bit).
#include <array>
#include <cstdint>

#include "mainwindow/PaginaMDI.h"

namespace changeover {

class FrmCommutatore : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FrmCommutatore(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});

  // Loads the picture; a file that fails keeps the current one.
  void CaricaImgCommutatore(const std::string& percorso);
  void VisualizzaStatoCommutatore() override;
  void Form_KeyUp(int& KeyCode, int Shift) override;
  void ImgLogoS_MouseDown(int Shift);
  void ImgLogoS_MouseUp();

  uint32_t ColoreLampada(int k) const { return colori_[static_cast<size_t>(k)]; }
  int FaseLampeggio() const { return fase_; }
  bool Premuto() const { return premuto_; }
  // The clock the blink phase steps on (microseconds); tests replace it.
  std::function<double()> Orologio;

 private:
  double periodo_ = 200000;
  double prossimoCambio_ = 0;
  int fase_ = 0;
  bool premuto_ = false;
  std::array<uint32_t, 7> colori_{};
};

// The built-in picture of the switch, drawn at run time.
QPixmap ImmagineCommutatore();

}  // namespace changeover
