// The configuration pages' entry: their forms join the main window's
// registry, and the pages' tones get the program's default.
#include <QApplication>

#include "mainwindow/MDIFrm.h"
#include "core/ConfigIni.h"
#include "pages/config/FRM_KVRCarburazione.h"
#include "pages/config/FRM_KVRGestione.h"
#include "pages/config/FRM_KVRLambda.h"
#include "pages/config/FRM_KVRSensori.h"
#include "shell/RegistroLingua.h"
#include "platform/Toni.h"

namespace {

gui::FormsEnvironment ambienteConfig(QWidget* owner) {
  gui::FormsEnvironment env;
  if (auto* m = qobject_cast<mainwindow::MDIFrm*>(owner ? owner->window() : nullptr)) env.dictionary = &m->Dizionario();
  return env;
}

}  // namespace

void RegistraPagine_pages_config(mainwindow::OpzioniMDIFrm& o) {
  o.pagine["FRM_KVRCarburazione"] = [](QWidget* area) -> mainwindow::PaginaMDI* {
    return new config::FRM_KVRCarburazione(area, ambienteConfig(area));
  };
  o.pagine["FRM_KVRSensori"] = [](QWidget* area) -> mainwindow::PaginaMDI* {
    auto* p = new config::FRM_KVRSensori(area, ambienteConfig(area));
    shell::RegistroLingua::Registra("FRM_KVRSensori.RiempiCmbSwtch", p,
                                    [p] { p->RiempiCmbSwtch(ModMain::RigheConfigSc); });
    return p;
  };
  o.pagine["FRM_KVRGestione"] = [](QWidget* area) -> mainwindow::PaginaMDI* {
    return new config::FRM_KVRGestione(area, ambienteConfig(area));
  };
  o.pagine["FRM_KVRLambda"] = [](QWidget* area) -> mainwindow::PaginaMDI* {
    auto* p = new config::FRM_KVRLambda(area, ambienteConfig(area));
    shell::RegistroLingua::Registra("FRM_KVRLambda.RiempiCmbSwtch", p,
                                    [p] { p->RiempiCmbSwtch(ModMain::RigheConfigSc); });
    return p;
  };
  // The system's own beep never blocks; the tone's pitch is the ECU
  // software's wish the desktop cannot follow.
  if (!platform::Tono) platform::Tono = [](int, int) { QApplication::beep(); };
}
