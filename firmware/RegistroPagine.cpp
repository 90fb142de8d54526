// The firmware library's entry: the firmware page, the configuration-files
// page and the installer archive dialog join the main window's registry, the
// archive procedures take the places the executor calls them through, and a
// configuration written and read back retires the ECU's pending backup.
#include "firmware/FRM_KVRLoadSave.h"
#include "firmware/FrmArchivioDatiInstallatore.h"
#include "firmware/FrmFirmware.h"
#include "firmware/ModArchivioDatiInstallatore.h"
#include "firmware/ModFirmware.h"
#include "mainwindow/MDIFrm.h"
#include "shell/RegistroLingua.h"

namespace {

gui::FormsEnvironment ambienteFirmware(QWidget* owner) {
  gui::FormsEnvironment env;
  if (auto* m = qobject_cast<mainwindow::MDIFrm*>(owner ? owner->window() : nullptr)) env.dictionary = &m->Dizionario();
  return env;
}

}  // namespace

void RegistraPagine_firmware(mainwindow::OpzioniMDIFrm& o) {
  o.pagine["FrmFirmware"] = [](QWidget* area) -> mainwindow::PaginaMDI* {
    return new firmware::FrmFirmware(area, ambienteFirmware(area));
  };
  o.pagine["FRM_KVRLoadSave"] = [](QWidget* area) -> mainwindow::PaginaMDI* {
    return new firmware::FRM_KVRLoadSave(area, ambienteFirmware(area));
  };
  // No parent widget: the errors page disables the main window while the
  // dialog is open, which would disable a child window with it.
  o.finestreLaterali["FrmArchivioDatiInstallatore"] = [](QWidget* owner) -> mainwindow::PaginaMDI* {
    auto* f = new firmware::FrmArchivioDatiInstallatore(ambienteFirmware(owner));
    if (owner && !owner->windowIcon().isNull()) f->setWindowIcon(owner->windowIcon());
    return f;
  };
  firmware::ModArchivioDatiInstallatore::InstallaServizi();
  firmware::InstallaRitiroInSospeso();
  firmware::InstallaAvvisoInSospeso();
}
