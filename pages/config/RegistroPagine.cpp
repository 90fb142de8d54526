// The configuration pages' entry: their forms join the main window's
// registry in place of the stand-ins.
#include "mainwindow/MDIFrm.h"

void RegistraPagine_pages_config(mainwindow::OpzioniMDIFrm& o) { (void)o; }
