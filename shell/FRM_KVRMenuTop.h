#pragma once
// The earlier edition's parameter-pages strip: seven latching buttons for
// the changeover, sensors, fuel-mixture, petrol-management, lambda, OBD and
// diagnosis pages. The earlier edition numbers its pages in its own way; the
// strip names each page by that number and shows it through the shared main
// window's page switch under the id of the same form. In the earlier
// edition's build it takes the parameter strip's place in the main window.
#include "shell/BarraPulsanti.h"

namespace shell {

class FRM_KVRMenuTop : public BarraPulsanti {
  Q_OBJECT

 public:
  explicit FRM_KVRMenuTop(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});

  void BUT_Menu_Click(int Index) override;
  int32_t PaginaDelClic(int Index) const override;
  // Finds "[Start_KVR_FRM_MTOP]"; the earlier edition keeps its own fonts.
  void CaricaLingua() override;
  int PosLingua() const override { return PosLingua_; }

  // The earlier edition's page id of button Index (-1 outside 0 to 6).
  static int32_t PaginaDelPulsante(int Index);
  // The shared main window's id of the same form (-1 for an unknown id).
  static int32_t SchedaCondivisa(int32_t paginaEdizionePrecedente);

 private:
  int PosLingua_ = 0;
};

}  // namespace shell
