// The OBD adaptation library's entry: page 7 and its side windows join the
// main window's registry.
#include "mainwindow/MDIFrm.h"
#include "obd/FrmObd.h"

void RegistraPagine_obd(mainwindow::OpzioniMDIFrm& o) { obd::Registra(o); }
