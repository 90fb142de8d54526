// The auto-tuning library's entry: the run driver takes the main window's
// place for it, and the page joins the main window's registry.
#include "autotuning/DriverFinestra.h"
#include "autotuning/FrmAutoTuning.h"
#include "mainwindow/MDIFrm.h"

void RegistraPagine_autotuning(mainwindow::OpzioniMDIFrm& o) {
  o.pagine["FrmAutoTuning"] = [](QWidget* area) -> mainwindow::PaginaMDI* {
    gui::FormsEnvironment env;
    if (auto* m = qobject_cast<mainwindow::MDIFrm*>(area ? area->window() : nullptr)) env.dictionary = &m->Dizionario();
    return new autotuning::FrmAutoTuning(area, env);
  };
  autotuning::InstallaDriverTaratura();
}
