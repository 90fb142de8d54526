/*
 * Runs the text reloads of a language change from one of two fixed step lists. Esegui switches
 * Qt's own texts, then passes each step to eseguiPasso, which prefers an action registered by a
 * living owner and otherwise calls the reload method of the form held by the main window. The
 * registered actions and the steps of the last run are static, so the whole program shares them.
 */
#include "shell/RegistroLingua.h"

#include "core/ClsLingue.h"
#include "gui/QtTranslations.h"
#include "mainwindow/MDIFrm.h"

namespace shell {

namespace {

std::vector<std::string>& ultimi() {
  static std::vector<std::string> v;
  return v;
}

}  // namespace

// Names must match the keys given to Registra letter for letter, since a step that finds no action
// and no form is skipped silently.
const std::vector<std::string>& RegistroLingua::OrdineImpostazioni() {
  static const std::vector<std::string> v = {
      "FrmMisc.CaricaLingua",
      "FrmError.CaricaLingua",
      "FrmError.RiempiCmbSwtch",
      "FRM_KVRMain.CaricaLingua_Gen",
      "FRM_KVRLanguage.CaricaLingua",
      "FRM_KVRMenu.CaricaLingua",
      "FRM_KVRMenuTopEx.CaricaLingua",
      "FRM_KVRMenuTop2.CaricaLingua",
      // Before the changeover page, which copies its LblMonoFuel.
      "FRM_KVRGestione.CaricaLingua",
      "FRM_KVRCommutazione.CaricaLingua",
      "FrmRetta.CaricaLingua",
      "FRM_KVRCommutazione.RiempiCmbSwtch",
      "FRM_KVRDashBoard.CaricaLingua",
      "FRM_KVRLambda.CaricaLingua",
      "FRM_KVRLambda.RiempiCmbSwtch",
      "FrmFirmware.CaricaLingua",
      "FrmInjSetPopUp.CaricaLingua",
      "FrmObd.CaricaLingua",
      "FrmAutoTuning.CaricaLingua",
      "FRM_KVRSensori.CaricaLingua",
      "FRM_KVRSensori.RiempiCmbSwtch",
      "FrmLogger.CaricaLingua",
      "FrmObd.RiempiCmbSwtch",
      "FrmMatrix.CaricaLingua",
      "FrmSeqInj.CaricaLingua",
      "FRM_KVRCarburazione.CaricaLingua",
      "FRM_KVRLoadSave.CaricaLingua",
      "FRM_KVRDiagnosi.CaricaLingua",
      "FRM_KVRDiagnosi.PredisponiDiagnosi",
      "Frm_OBD_Mobile.CaricaLingua",
      "FRM_KVRMap.CaricaLingua",
  };
  return v;
}

// A step added here belongs in OrdineImpostazioni too, or the two ways of changing language would
// reload different texts.
const std::vector<std::string>& RegistroLingua::OrdinePannello() {
  static const std::vector<std::string> v = {
      "FRM_KVRLanguage.CaricaLingua",
      "FrmError.CaricaLingua",
      "FrmError.RiempiCmbSwtch",
      "FRM_KVRMenuTopEx.CaricaLingua",
      "FRM_KVRMenuTop2.CaricaLingua",
      "FRM_KVRMain.CaricaLingua_Gen",
      "FRM_KVRMenu.CaricaLingua",
      // Before the changeover page, which copies its LblMonoFuel.
      "FRM_KVRGestione.CaricaLingua",
      "FRM_KVRCommutazione.CaricaLingua",
      "FRM_KVRCommutazione.RiempiCmbSwtch",
      "FRM_KVRDashBoard.CaricaLingua",
      "FRM_KVRLambda.CaricaLingua",
      "FRM_KVRLambda.RiempiCmbSwtch",
      "FrmFirmware.CaricaLingua",
      "FrmInjSetPopUp.CaricaLingua",
      "FrmAutoTuning.CaricaLingua",
      "FRM_KVRSensori.CaricaLingua",
      "FRM_KVRSensori.RiempiCmbSwtch",
      "FrmLogger.CaricaLingua",
      "FrmObd.CaricaLingua",
      "FrmObd.RiempiCmbSwtch",
      "FrmMatrix.CaricaLingua",
      "FrmSeqInj.CaricaLingua",
      "FRM_KVRCarburazione.CaricaLingua",
      "FRM_KVRLoadSave.CaricaLingua",
      "FrmRetta.CaricaLingua",
      "FrmMisc.CaricaLingua",
      "FRM_KVRDiagnosi.CaricaLingua",
      "FRM_KVRDiagnosi.PredisponiDiagnosi",
      "Frm_OBD_Mobile.CaricaLingua",
      "FRM_KVRMap.CaricaLingua",
  };
  return v;
}

// Built at first use, so a form can register at any moment.
std::map<std::string, RegistroLingua::Voce>& RegistroLingua::voci() {
  static std::map<std::string, Voce> m;
  return m;
}

void RegistroLingua::Registra(const std::string& passo, QObject* proprietario, Azione azione) {
  // A null owner would look like a form that has gone, and calling an empty action would throw.
  if (!proprietario || !azione) return;
  voci()[passo] = Voce{proprietario, std::move(azione)};
}

void RegistroLingua::Rimuovi(const std::string& passo) { voci().erase(passo); }

const std::vector<std::string>& RegistroLingua::UltimiPassi() { return ultimi(); }

bool RegistroLingua::eseguiPasso(const std::string& passo, mainwindow::MDIFrm* mdi) {
  auto it = voci().find(passo);
  if (it != voci().end()) {
    // A form that has gone takes its action with it.
    if (!it->second.proprietario) {
      // Only the stale entry goes; the step then tries the main window's form below.
      voci().erase(it);
    } else {
      // Runs a copy, so the action may replace or remove its own step without destroying itself
      // while running.
      const Azione azione = it->second.azione;
      azione();
      return true;
    }
  }
  if (!mdi) return false;
  // "FRM_KVRMain.CaricaLingua_Gen" splits into form "FRM_KVRMain" and method "CaricaLingua_Gen".
  const size_t punto = passo.find('.');
  if (punto == std::string::npos) return false;
  const std::string form = passo.substr(0, punto);
  const std::string metodo = passo.substr(punto + 1);
  // Tested before the form lookup, so a list step without an action never creates a side window.
  if (metodo != "CaricaLingua" && metodo != "CaricaLingua_Gen") return false;
  // A page form, or a side window, created when it does not exist yet.
  mainwindow::PaginaMDI* f = mdi->Form(form);
  if (!f) f = mdi->Finestra(form);
  if (!f) return false;
  if (metodo == "CaricaLingua_Gen") f->CaricaLingua_Gen(); else f->CaricaLingua();
  return true;
}

std::vector<std::string> RegistroLingua::Esegui(const std::vector<std::string>& ordine, mainwindow::MDIFrm* mdi) {
  // Istanza may also give null; registered actions still run then, while the other steps and the
  // title are skipped.
  if (!mdi) mdi = mainwindow::MDIFrm::Istanza();
  // Qt's own texts first, so that what the reload builds is in the new
  // language too.
  gui::applyQtTranslations(ModMain::Dizionario);
  std::vector<std::string> fatti;
  for (const std::string& passo : ordine)
    if (eseguiPasso(passo, mdi)) fatti.push_back(passo);
  if (mdi) mdi->AggiornaTitolo();
  // Stored only at the end: an action that reads UltimiPassi during a run still sees the previous
  // run's steps.
  ultimi() = fatti;
  return fatti;
}

}  // namespace shell
