// The diagnosis library's entry: its windows join the main window's
// registry and its procedures take the places the main window calls them
// through.
#include "mainwindow/MDIFrm.h"

void RegistraPagine_diagnosis(mainwindow::OpzioniMDIFrm& o) { (void)o; }
