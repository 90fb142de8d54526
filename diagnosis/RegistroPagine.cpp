// The diagnosis library's entry: its windows join the main window's
// registry and the scan tool's procedures take the places the main window's
// executor calls them through.
#include "diagnosis/FrmError.h"
#include "diagnosis/FrmTester.h"
#include "diagnosis/ModTester.h"
#include "diagnosis/ModTesterDtc.h"
#include "diagnosis/ModTesterGriglie.h"
#include "diagnosis/ModTesterSelezione.h"
#include "diagnosis/FRM_KVRDiagnosi.h"
#include "ecu/ModBlck.h"
#include "mainwindow/MDIFrm.h"
#include "mainwindow/ProcedureTester.h"

namespace {

// The windows read the main window's dictionary (a test hands in its own).
gui::FormsEnvironment ambienteDiagnosi(QWidget* owner) {
  gui::FormsEnvironment env;
  // window() climbs from the owner to its top-level widget, so a nested owner works too. With a
  // null owner, or a top-level widget that is no MDIFrm, the cast gives null and env.dictionary
  // keeps its default.
  if (auto* m = qobject_cast<mainwindow::MDIFrm*>(owner ? owner->window() : nullptr)) env.dictionary = &m->Dizionario();
  return env;
}

// Null for a null page or a page of another type; the procedures below that need a tester then do
// nothing.
diagnosis::FrmTester* tester(mainwindow::PaginaMDI* f) { return qobject_cast<diagnosis::FrmTester*>(f); }

}  // namespace

void RegistraPagine_diagnosis(mainwindow::OpzioniMDIFrm& o) {
  diagnosis::RegistraFrmError(o);
  // The environment is built when the lambda runs, from the owner given then, not at registration.
  o.finestreLaterali["FrmTester"] = [](QWidget* owner) -> mainwindow::PaginaMDI* {
    return new diagnosis::FrmTester(owner, ambienteDiagnosi(owner));
  };
  namespace T = diagnosis::ModTester;
  ::ModTester::LeggiFreezeFrame = [](mainwindow::PaginaMDI* f) {
    if (auto* t = tester(f)) T::LeggiFreezeFrame(t->Superficie());
  };
  ::ModTester::LeggiDtc = [](mainwindow::PaginaMDI* f, int32_t codice) {
    if (auto* t = tester(f)) T::LeggiDtc(t->Superficie(), codice);
  };
  ::ModTester::LeggiInfoVeicolo = [](mainwindow::PaginaMDI* f) {
    if (auto* t = tester(f)) T::LeggiInfoVeicolo(t->Superficie());
  };
  ::ModTester::CancellaDtc = [](mainwindow::PaginaMDI* f) {
    if (auto* t = tester(f)) T::CancellaDtc(t->Superficie());
  };
  ::ModTester::SegnaPidSupportati = [](mainwindow::PaginaMDI*) {
    // Works on the global tables, so the page is ignored. Index 19 needs at least 20 blocks;
    // before the definitions load the table holds one, and the call does nothing.
    if (ModBlck::BlocchiEcu.size() > 19) T::SegnaPidSupportati(ModBlck::BlocchiEcu[19], diagnosis::DefinizioniPid);
  };
  ::ModTester::CompilaGrigliaRisultati = [](mainwindow::PaginaMDI* f) {
    // Texts 7 and 8 and the language column are read at each call, not fixed at registration.
    if (auto* t = tester(f))
      T::CompilaGrigliaRisultati(*t->GrdPid(), diagnosis::DefinizioniPid,
                                 {T::TestoTester(&t->dictionary(), 7), T::TestoTester(&t->dictionary(), 8),
                                  diagnosis::ColonnaLinguaPid, {}, {}});
  };
  diagnosis::RegistraDiagnosi(o, ambienteDiagnosi);
}
