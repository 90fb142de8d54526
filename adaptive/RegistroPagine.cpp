// The adaptive map library's entry: its forms join the main window's
// registry: page 6 and the OBD mini-map window.
#include "adaptive/FRM_KVRMap.h"
#include "adaptive/FrmMappetta.h"
#include "adaptive/ModMappette.h"
#include "shell/FRM_KVRDashBoard.h"
#include "mainwindow/MDIFrm.h"

void RegistraPagine_adaptive(mainwindow::OpzioniMDIFrm& o) {
  // The dashboard strip's box 6 reads the adaptive result of the engine's cell.
  ::ModMappette::LeggiCorrezioneCorrente = adaptive::ModMappette::LeggiCorrezioneCorrente;
  adaptive::RegistraFRM_KVRMap(o);
  o.finestreLaterali["FrmMappetta"] = [](QWidget* owner) -> mainwindow::PaginaMDI* {
    return adaptive::CreaFrmMappetta(owner);
  };
}
