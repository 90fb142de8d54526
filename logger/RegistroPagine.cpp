// The logger library's entry: the logger page joins the registry,
// the replay window joins the side windows, and the page's text reload joins
// the language change.
#include "logger/FrmLogger.h"
#include "logger/FrmReplay.h"
#include "mainwindow/MDIFrm.h"

namespace {

// The forms read the main window's dictionary (a test hands in its own).
gui::FormsEnvironment ambienteLogger(QWidget* owner) {
  gui::FormsEnvironment env;
  if (auto* m = qobject_cast<mainwindow::MDIFrm*>(owner ? owner->window() : nullptr)) env.dictionary = &m->Dizionario();
  return env;
}

}  // namespace

void RegistraPagine_logger(mainwindow::OpzioniMDIFrm& o) {
  o.pagine["FrmLogger"] = [](QWidget* area) -> mainwindow::PaginaMDI* {
    return new logger::FrmLogger(area, ambienteLogger(area));
  };
  o.finestreLaterali["FrmReplay"] = [](QWidget* owner) -> mainwindow::PaginaMDI* {
    return new logger::FrmReplay(owner, ambienteLogger(owner));
  };
}
