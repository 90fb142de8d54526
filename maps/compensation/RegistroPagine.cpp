// The compensation library's entry: its page joins the main window's registry.
#include "mainwindow/MDIFrm.h"
#include "maps/compensation/FrmCompensa.h"

namespace {

gui::FormsEnvironment ambienteCompensa(QWidget* owner) {
  gui::FormsEnvironment env;
  if (auto* m = qobject_cast<mainwindow::MDIFrm*>(owner ? owner->window() : nullptr)) env.dictionary = &m->Dizionario();
  return env;
}

}  // namespace

void RegistraPagine_maps_compensation(mainwindow::OpzioniMDIFrm& o) {
  o.pagine["FrmCompensa"] = [](QWidget* area) -> mainwindow::PaginaMDI* {
    return new maps::FrmCompensa(area, ambienteCompensa(area));
  };
}
