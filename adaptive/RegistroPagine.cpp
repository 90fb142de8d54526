// The adaptive map library's entry: its forms join the main window's
// registry. For now the OBD mini-map window alone.
#include "adaptive/FrmMappetta.h"
#include "adaptive/ModMappette.h"
#include "shell/FRM_KVRDashBoard.h"
#include "mainwindow/MDIFrm.h"

void RegistraPagine_adaptive(mainwindow::OpzioniMDIFrm& o) {
  // The dashboard strip's box 6 reads the adaptive result of the engine's cell.
  ::ModMappette::LeggiCorrezioneCorrente = adaptive::ModMappette::LeggiCorrezioneCorrente;
  o.finestreLaterali["FrmMappetta"] = [](QWidget* owner) -> mainwindow::PaginaMDI* {
    return adaptive::CreaFrmMappetta(owner);
  };
}
