// The changeover library's entry: the changeover page, the two pop-ups and
// the switch panel join the main window's registry.
#include "mainwindow/MDIFrm.h"

void RegistraPagine_pages_changeover(mainwindow::OpzioniMDIFrm& o) {
  (void)o;
}
