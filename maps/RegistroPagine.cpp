// The map library's entry: its forms join the main window's registry, the
// line-of-ratios procedures take the places the main window calls them
// through, and the offline save reaches the gas map page's grid.
#include "ecu/ModBlckProcedure.h"
#include "mainwindow/MDIFrm.h"
#include "mainwindow/ModBlckImmagine.h"
#include "maps/FrmEnterValue.h"
#include "maps/FrmExpert.h"
#include "maps/FrmMatrix.h"
#include "maps/ModRetta.h"

namespace {

// The forms read the main window's dictionary (a test hands in its own).
gui::FormsEnvironment ambienteMappe(QWidget* owner) {
  gui::FormsEnvironment env;
  if (auto* m = qobject_cast<mainwindow::MDIFrm*>(owner ? owner->window() : nullptr)) env.dictionary = &m->Dizionario();
  return env;
}

}  // namespace

void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o) {
  o.pagine["FrmMatrix"] = [](QWidget* area) -> mainwindow::PaginaMDI* {
    return new maps::FrmMatrix(area, ambienteMappe(area));
  };
  o.finestreLaterali["FrmExpert"] = [](QWidget* owner) -> mainwindow::PaginaMDI* {
    return new maps::FrmExpert(owner, ambienteMappe(owner));
  };
  o.finestreLaterali["FrmEnterValue"] = [](QWidget* owner) -> mainwindow::PaginaMDI* {
    return new maps::FrmEnterValue(owner, ambienteMappe(owner));
  };
  ::ModRetta::CalcolaVettoreRetta = [] {
    maps::ModRetta::CalcolaVettoreRetta(ModBlck::VettoreRetta, maps::ModRetta::PuntiRetta);
  };
  ::ModRetta::ScriviRettaInMatrice = [] {
    maps::ModRetta::ScriviRettaInMatrice(ModBlck::MappaIniezione, ModBlck::VettoreRetta);
  };
  ::ModRetta::LeggiRettaDaMatrice = [] {
    maps::ModRetta::LeggiRettaDaMatrice(ModBlck::MappaIniezione, ModBlck::VettoreRetta);
  };
  ::ModRetta::LeggiPuntiRetta = [] { maps::ModRetta::LeggiPuntiRetta(ModBlck::VettoreRetta, maps::ModRetta::PuntiRetta); };
  ModMain::CopiaGrigliaInMappa = [] {
    if (auto* m = mainwindow::MDIFrm::Istanza())
      if (auto* p = dynamic_cast<maps::FrmMatrix*>(m->Form("FrmMatrix"))) p->copiaGrigliaInMappa();
  };
}
