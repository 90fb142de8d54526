// Page 7, its side windows and the hooks of the lower layers they serve.
#include "core/ConfigIni.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModMainModelli.h"
#include "mainwindow/MDIFrm.h"
#include "obd/FrmAbilAutoAdat.h"
#include "obd/FrmCalcoloVacuum.h"
#include "obd/FrmObd.h"
#include "obd/Frm_OBD_Mobile.h"
#include "shell/RegistroLingua.h"

namespace obd {

namespace {

gui::FormsEnvironment ambienteObd(QWidget* w) {
  gui::FormsEnvironment env;
  if (auto* m = qobject_cast<mainwindow::MDIFrm*>(w ? w->window() : nullptr)) env.dictionary = &m->Dizionario();
  return env;
}

}  // namespace

void Registra(mainwindow::OpzioniMDIFrm& o) {
  o.pagine["FrmObd"] = [](QWidget* area) -> mainwindow::PaginaMDI* {
    auto* p = new FrmObd(area, ambienteObd(area));
    shell::RegistroLingua::Registra("FrmObd.RiempiCmbSwtch", p, [p] {
      p->RiempiCmbSwtch(ModMain::RigheConfigSc);
      p->AzzeraRiferimenti();
    });
    // Only an open floating window reloads; a language change opens none.
    shell::RegistroLingua::Registra("Frm_OBD_Mobile.CaricaLingua", p, [] {
      if (auto* m = mainwindow::MDIFrm::Istanza())
        if (mainwindow::PaginaMDI* f = m->FinestraCaricata("Frm_OBD_Mobile")) f->CaricaLingua();
    });
    return p;
  };
  o.finestreLaterali["Frm_OBD_Mobile"] = [](QWidget* owner) -> mainwindow::PaginaMDI* {
    // Unowned, so it floats over other programs too; it leaves with the main
    // window all the same.
    auto* f = new Frm_OBD_Mobile(nullptr, ambienteObd(owner));
    if (owner) QObject::connect(owner, &QObject::destroyed, f, [f] { delete f; });
    return f;
  };
  o.finestreLaterali["FrmCalcoloVacuum"] = [](QWidget* owner) -> mainwindow::PaginaMDI* {
    return new FrmCalcoloVacuum(owner, ambienteObd(owner));
  };
  o.finestreLaterali["FrmAbilAutoAdat"] = [](QWidget* owner) -> mainwindow::PaginaMDI* {
    return new FrmAbilAutoAdat(owner, ambienteObd(owner));
  };
  ModMain::MostraDialogoAdattamento = [] {
    if (auto* m = mainwindow::MDIFrm::Istanza())
      if (mainwindow::PaginaMDI* d = m->Finestra("FrmAbilAutoAdat")) {
        d->show();
      }
  };
  ModBlck::SbiancaObdMobile = [] {
    if (auto* m = mainwindow::MDIFrm::Istanza())
      if (auto* f = dynamic_cast<Frm_OBD_Mobile*>(m->FinestraCaricata("Frm_OBD_Mobile"))) f->Sbiancante();
  };
  ModBlck::AggiornaPaginaDopoModifiche = [] {
    if (ModMain::SchedaCorrente != 7) return;
    if (auto* m = mainwindow::MDIFrm::Istanza())
      if (mainwindow::PaginaMDI* p = m->Form("FrmObd")) {
        p->AggiornaSelezioniObd();
        p->AggiornaVisualizzazione();
      }
  };
}

}  // namespace obd
