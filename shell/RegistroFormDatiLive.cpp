/*
 * Adds to the page table the factory that builds the live-data page.
 */
#include "shell/FRM_KVRMain.h"
#include "shell/RegistroForm.h"

namespace shell {

void RegistraFormDatiLive(mainwindow::OpzioniMDIFrm& o) {
  o.pagine["FRM_KVRMain"] = [](QWidget* area) -> mainwindow::PaginaMDI* { return new FRM_KVRMain(area); };
}

}  // namespace shell
