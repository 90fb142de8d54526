#pragma once
// The main-sections strip: eight latching buttons above the page area for
// Parametri, Monitor, Auto Tuning, Diagnosi, Avanzate, Configurazioni, ECU
// and Logger. Its captions are the home menu's titles.
#include "shell/BarraPulsanti.h"

namespace shell {

class FRM_KVRMenuTop2 : public BarraPulsanti {
  Q_OBJECT

 public:
  explicit FRM_KVRMenuTop2(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});

  void BUT_Menu_Click(int Index) override;
  int32_t PaginaDelClic(int Index) const override;

  // The page of button Index (-1 outside 0 to 7); button 0 leads into the
  // parameter strip's first page.
  static int32_t PaginaDelPulsante(int Index);
};

}  // namespace shell
