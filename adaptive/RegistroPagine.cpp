// The adaptive map library's entry: its forms join the main window's
// registry. For now the OBD mini-map window alone.
#include "adaptive/FrmMappetta.h"
#include "mainwindow/MDIFrm.h"

void RegistraPagine_adaptive(mainwindow::OpzioniMDIFrm& o) {
  o.finestreLaterali["FrmMappetta"] = [](QWidget* owner) -> mainwindow::PaginaMDI* {
    return adaptive::CreaFrmMappetta(owner);
  };
}
