// The line editor's library entry: its page joins the main window's registry.
#include "mainwindow/MDIFrm.h"
#include "mainwindow/ModBlckImmagine.h"
#include "maps/ModRetta.h"
#include "maps/line/FrmRetta.h"

namespace {

gui::FormsEnvironment ambienteRetta(QWidget* owner) {
  gui::FormsEnvironment env;
  if (auto* m = qobject_cast<mainwindow::MDIFrm*>(owner ? owner->window() : nullptr)) env.dictionary = &m->Dizionario();
  return env;
}

}  // namespace

void RegistraPagine_maps_line(mainwindow::OpzioniMDIFrm& o) {
  o.pagine["FrmRetta"] = [](QWidget* area) -> mainwindow::PaginaMDI* {
    return new maps::FrmRetta(area, ambienteRetta(area));
  };
  // After the connection's full read: the points from the unpacked line,
  // and the line editor showing them.
  ::ModRetta::LeggiPuntiRetta = [] {
    maps::ModRetta::LeggiPuntiRetta(ModBlck::VettoreRetta, maps::ModRetta::PuntiRetta);
    if (auto* m = mainwindow::MDIFrm::Istanza())
      if (mainwindow::PaginaMDI* p = m->Form("FrmRetta")) {
        p->CalcolaPuntiDaTabellaCorrezioni();
        p->Ridisponi_TabMod();
      }
  };
}
