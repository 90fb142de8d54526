#pragma once
// The page libraries above the shell (maps/, obd/, pages/changeover/, ...)
// each define one function
//   void RegistraPagine_<folder, "/" as "_">(mainwindow::OpzioniMDIFrm&)
// that adds its forms to the main window's page registry. The build writes
// RegistraModuliPagine from the list of page folders it found, so a new
// folder joins the programs with its one line in the build.
#include "mainwindow/MDIFrm.h"

namespace ModMain {

// Calls the registration of every page library the program was built with.
void RegistraModuliPagine(mainwindow::OpzioniMDIFrm& o);

}  // namespace ModMain
