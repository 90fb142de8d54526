/*
 * Adds to the main window's page table the factory that builds the dashboard strip.
 */
#include "shell/FRM_KVRDashBoard.h"
#include "shell/RegistroForm.h"

namespace shell {

void RegistraFormCruscotto(mainwindow::OpzioniMDIFrm& o) {
  o.pagine["FRM_KVRDashBoard"] = [](QWidget* area) -> mainwindow::PaginaMDI* { return new FRM_KVRDashBoard(area); };
}

}  // namespace shell
