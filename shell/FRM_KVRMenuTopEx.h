#pragma once
// The parameter strip: eight latching buttons above the page area for the
// parameter pages (changeover, sensors, fuel-mixture editing, petrol
// management, lambda probe, OBD, diagnosis, adaptive map). The main window
// writes its captions at every page switch from the entries after
// "[Start_KVR_FRM_MTOP]", whose position the strip finds (PosLingua).
#include "shell/BarraPulsanti.h"

namespace shell {

class FRM_KVRMenuTopEx : public BarraPulsanti {
  Q_OBJECT

 public:
  explicit FRM_KVRMenuTopEx(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});

  void BUT_Menu_Click(int Index) override;
  int32_t PaginaDelClic(int Index) const override;
  // Finds the strip's section and applies the interface font.
  void CaricaLingua() override;
  // Makes buttons 5 and 7 visible.
  void VisualizzaIlGiusto() override;
  int PosLingua() const override { return PosLingua_; }

  // The page of button Index at this moment (-1 outside 0 to 7); button 2
  // follows the map mode in byte 15 of the configuration bytes.
  static int32_t PaginaDelPulsante(int Index);

 private:
  int PosLingua_ = 0;
};

}  // namespace shell
