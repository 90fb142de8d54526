// The auto-tuning library's entry: the run driver takes the main window's
// place for it (the page's own registration joins here).
#include "autotuning/DriverFinestra.h"
#include "mainwindow/MDIFrm.h"

void RegistraPagine_autotuning(mainwindow::OpzioniMDIFrm& o) {
  (void)o;
  autotuning::InstallaDriverTaratura();
}
