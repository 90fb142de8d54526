/*
 * Adds two factories to the page table, for the settings page and the language panel; each call
 * builds a new form.
 */
#include "shell/FRM_KVRLanguage.h"
#include "shell/FrmMisc.h"
#include "shell/RegistroForm.h"

namespace shell {

void RegistraFormImpostazioni(mainwindow::OpzioniMDIFrm& o) {
  o.pagine["FrmMisc"] = [](QWidget* area) -> mainwindow::PaginaMDI* { return new FrmMisc(area); };
  o.pagine["FRM_KVRLanguage"] = [](QWidget* area) -> mainwindow::PaginaMDI* { return new FRM_KVRLanguage(area); };
}

}  // namespace shell
