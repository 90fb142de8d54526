#pragma once
// A picture box as the oscilloscope view's drawing surface: the view's
// lines go into its persistent picture, which repaints once per change.
#include "gui/PictureBox.h"
#include "logger/ModOscillo.h"

namespace logger {

class TelaPictureBox : public ModOscillo::Tela {
 public:
  explicit TelaPictureBox(gui::PictureBox* p) : p_(p) {}
  void Pulisci() override { p_->Cls(); }
  void Linea(double x1, double y1, double x2, double y2, int32_t c) override {
    p_->Line(x1, y1, x2, y2, static_cast<gui::BgrColor>(c));
  }
  void Punto(double x, double y, int32_t c) override { p_->PSet(x, y, static_cast<gui::BgrColor>(c)); }
  void Riquadro(double x1, double y1, double x2, double y2, int32_t c) override {
    p_->FilledBox(x1, y1, x2, y2, static_cast<gui::BgrColor>(c));
  }
  double Larghezza() const override { return p_->Width(); }
  double Altezza() const override { return p_->Height(); }

 private:
  gui::PictureBox* p_;
};

}  // namespace logger
