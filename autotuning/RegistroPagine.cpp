// The auto-tuning library's entry: the run driver takes the main window's
// place for it, and the page joins the main window's registry.
#include "mainwindow/MDIFrm.h"

void RegistraPagine_autotuning(mainwindow::OpzioniMDIFrm& o) {
  (void)o;
}
