#include "core/ModMain.h"
#include "shell/FRM_KVRConnected.h"
#include "shell/FRM_KVRMenu.h"
#include "shell/FRM_KVRMenuTop.h"
#include "shell/FRM_KVRMenuTop2.h"
#include "shell/FRM_KVRMenuTopEx.h"
#include "shell/FRM_KVRPortSearch.h"
#include "shell/RegistroForm.h"

namespace shell {

namespace {

// The forms read the main window's dictionary (a test hands in its own).
gui::FormsEnvironment ambiente(QWidget* area) {
  gui::FormsEnvironment env;
  if (auto* m = qobject_cast<mainwindow::MDIFrm*>(area ? area->window() : nullptr)) env.dictionary = &m->Dizionario();
  return env;
}

template <class F>
mainwindow::FabbricaPagina fabbrica() {
  return [](QWidget* area) -> mainwindow::PaginaMDI* { return new F(area, ambiente(area)); };
}

}  // namespace

void RegistraFormNavigazione(mainwindow::OpzioniMDIFrm& o) {
  o.pagine["FRM_KVRMenu"] = fabbrica<FRM_KVRMenu>();
  o.pagine["FRM_KVRConnected"] = fabbrica<FRM_KVRConnected>();
  o.pagine["FRM_KVRMenuTop2"] = fabbrica<FRM_KVRMenuTop2>();
  o.pagine["FRM_KVRPortSearch"] = fabbrica<FRM_KVRPortSearch>();
  // The earlier edition has its own seven-button strip in the parameter
  // strip's place.
  if (ModMain::VarianteCorrente == ModMain::Variante::EdizionePrecedente)
    o.pagine["FRM_KVRMenuTopEx"] = fabbrica<FRM_KVRMenuTop>();
  else
    o.pagine["FRM_KVRMenuTopEx"] = fabbrica<FRM_KVRMenuTopEx>();
}

}  // namespace shell
