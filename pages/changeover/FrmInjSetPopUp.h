#pragma once
// The injector set-up pop-up over the diagnosis page (page 3): one row per
// injector with its live petrol and gas times, the gas-time offset with its
// step and reset buttons, and a lock box that ties injectors together, so
// that an offset edit on a locked row writes the same value to every locked
// row. A tool window owned by the main window, created once and only shown
// and hidden.
#include <array>
#include <cstdint>

#include "mainwindow/PaginaMDI.h"

namespace gui {
class CheckBox;
class Label;
}  // namespace gui

namespace changeover {

class FrmInjSetPopUp : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FrmInjSetPopUp(QWidget* owner = nullptr, const gui::FormsEnvironment& env = {});

  void AggiornaTempiInj() override;
  void AggiornaSelezioni(bool Tutte = true) override;
  void MostraParametriInj(bool Visibili);
  void CaricaLingua() override;
  void Form_KeyUp(int& KeyCode, int Shift) override;
  void QueryUnload(int& Cancel, int UnloadMode) override;

  // The row buttons: -1, +1 and reset of the offset; the lock box.
  void HScrTime_M_Click(int Index);
  void HScrTime_P_Click(int Index);
  void CmdDefaultTime_Click(int Index);
  void ChkBank_Click(int Index);

  bool CaricamentoInCorso() const { return caricamento_ > 0; }
  gui::Label* Lbl(const char* nome, int k) const;
  gui::CheckBox* ChkBank(int k) const;
  // The window's height in twips after the last layout.
  double AltezzaTwips() const { return altezza_; }

 private:
  void costruisci();
  void disponi();
  void disponiRighe();
  void modificaOffset(int k, int32_t nuovo);

  int caricamento_ = 0;
  double altezza_ = 6000;
  std::array<int32_t, 8> ultimoOffsetMostrato_{};
};

}  // namespace changeover
