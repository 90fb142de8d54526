// The changeover library's entry: the changeover page, the two pop-ups and
// the switch panel join the main window's registry and take over their
// steps of the language change.
#include "core/ConfigIni.h"
#include "mainwindow/MDIFrm.h"
#include "pages/changeover/FRM_KVRCommutazione.h"
#include "pages/changeover/FrmCommutatore.h"
#include "pages/changeover/FrmInjSetPopUp.h"
#include "pages/changeover/FrmSeqInj.h"
#include "shell/RegistroLingua.h"

namespace {

gui::FormsEnvironment ambienteCommutazione(QWidget* owner) {
  gui::FormsEnvironment env;
  if (auto* m = qobject_cast<mainwindow::MDIFrm*>(owner ? owner->window() : nullptr)) env.dictionary = &m->Dizionario();
  return env;
}

// The pop-ups are tool windows of the main window, not children of the
// page area.
QWidget* finestraPrincipale(QWidget* area) { return area ? area->window() : nullptr; }

}  // namespace

void RegistraPagine_pages_changeover(mainwindow::OpzioniMDIFrm& o) {
  using shell::RegistroLingua;
  o.pagine["FRM_KVRCommutazione"] = [](QWidget* area) -> mainwindow::PaginaMDI* {
    auto* p = new changeover::FRM_KVRCommutazione(area, ambienteCommutazione(area));
    RegistroLingua::Registra("FRM_KVRCommutazione.CaricaLingua", p, [p] { p->CaricaLingua(); });
    RegistroLingua::Registra("FRM_KVRCommutazione.RiempiCmbSwtch", p,
                             [p] { p->RiempiCmbSwtch(ModMain::RigheConfigSc); });
    return p;
  };
  o.pagine["FrmInjSetPopUp"] = [](QWidget* area) -> mainwindow::PaginaMDI* {
    auto* p = new changeover::FrmInjSetPopUp(finestraPrincipale(area), ambienteCommutazione(area));
    RegistroLingua::Registra("FrmInjSetPopUp.CaricaLingua", p, [p] { p->CaricaLingua(); });
    return p;
  };
  o.pagine["FrmSeqInj"] = [](QWidget* area) -> mainwindow::PaginaMDI* {
    auto* p = new changeover::FrmSeqInj(finestraPrincipale(area), ambienteCommutazione(area));
    RegistroLingua::Registra("FrmSeqInj.CaricaLingua", p, [p] { p->CaricaLingua(); });
    return p;
  };
  o.pagine["FrmCommutatore"] = [](QWidget* area) -> mainwindow::PaginaMDI* {
    return new changeover::FrmCommutatore(area, ambienteCommutazione(area));
  };
}
