// Page 7, its side windows and the hooks of the lower layers they serve.
#include "core/ConfigIni.h"
#include "diagnosis/ModTesterDtc.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModMainModelli.h"
#include "mainwindow/GlobaliFinestra.h"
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
  CodiceDaTesto = [](const std::string& testo, int32_t& codice) {
    return diagnosis::ModTester::CodiceDtcDaTesto(testo, codice);
  };
  TestoCodice = [](uint8_t alto, uint8_t basso) { return diagnosis::ModTester::TestoDtc(alto, basso); };
  o.pagine["FrmObd"] = [](QWidget* area) -> mainwindow::PaginaMDI* {
    auto* p = new FrmObd(area, ambienteObd(area));
    shell::RegistroLingua::Registra("FrmObd.RiempiCmbSwtch", p, [p] {
      p->RiempiCmbSwtch(ModMain::RigheConfigSc);
      p->AzzeraRiferimenti();
    });
    // Only an open floating window reloads; a language change opens none.
    // The switch-off dialog's blinking Replace button may stay open for a
    // long edit: it follows the language too.
    shell::RegistroLingua::Registra("Frm_OBD_Mobile.CaricaLingua", p, [] {
      if (auto* m = mainwindow::MDIFrm::Istanza())
        for (const char* nome : {"Frm_OBD_Mobile", "FrmAbilAutoAdat"})
          if (mainwindow::PaginaMDI* f = m->FinestraCaricata(nome)) f->CaricaLingua();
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
  // Page 7's part, after whatever other pages installed before it.
  ModBlck::AggiornaPaginaDopoModifiche = [prima = ModBlck::AggiornaPaginaDopoModifiche] {
    if (prima) prima();
    if (ModMain::SchedaCorrente != 7) return;
    if (auto* m = mainwindow::MDIFrm::Istanza())
      if (mainwindow::PaginaMDI* p = m->Form("FrmObd")) {
        p->AggiornaSelezioniObd();
        p->AggiornaVisualizzazione();
      }
  };
}

bool ApriObdMobileBarre() {
  if (ModMain::InfoObdInAttesa != 0 || ModMain::VistaObdMobile != 0) return false;
  auto* m = mainwindow::MDIFrm::Istanza();
  mainwindow::PaginaMDI* f = m ? m->Finestra("Frm_OBD_Mobile") : nullptr;
  if (!f) return false;
  ModMain::VistaObdMobile = -1;
  f->show();
  return true;
}

}  // namespace obd
