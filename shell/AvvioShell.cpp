#include "shell/AvvioShell.h"

#include <QScreen>

#include <QPointer>

#include "core/ClsLingue.h"
#include "shell/FrmLingua.h"
#include "shell/FrmPrima.h"
#include "shell/FrmUpdate.h"
#include "shell/RegistroForm.h"

namespace shell {

QWidget* MostraSplash() {
  auto* splash = new FrmPrima();
  splash->show();
  return splash;
}

void ScegliLingua() {
  // A dictionary without languages offers nothing to choose (it still holds
  // its placeholder entry): the list could never end, so the first is taken.
  if (ModMain::Dizionario.Lingue().empty() || ModMain::Dizionario.UboundLingue() < 0) {
    ModMain::Dizionario.SetIdLingua(0);
    return;
  }
  FrmLingua::Mostra();
}

mainwindow::OpzioniMDIFrm OpzioniFinestraPrincipale(QWidget* splash, RegistraAltrePagine altre) {
  mainwindow::OpzioniMDIFrm o;
  o.pagine["FrmUpdate"] = [](QWidget* area) -> mainwindow::PaginaMDI* { return new FrmUpdate(area); };
  RegistraForm(o);
  if (altre) altre(o);
  o.IconaProgramma = [] { return FrmPrima::IconaProgramma(); };
  // The splash may be gone already (a click closes it at once): only the
  // one still alive is told to fade.
  QPointer<FrmPrima> prima = splash && splash == FrmPrima::Attiva() ? FrmPrima::Attiva() : nullptr;
  o.AvviaDissolvenzaSplash = [prima] {
    if (prima) prima->FADEME = -1;
  };
  return o;
}

mainwindow::MDIFrm* CaricaFinestraPrincipale(QWidget* splash, RegistraAltrePagine altre) {
  auto* finestra = new mainwindow::MDIFrm(OpzioniFinestraPrincipale(splash, altre));
  finestra->setAttribute(Qt::WA_DeleteOnClose);
  finestra->MDIForm_Load();
  // Without a window manager (a kiosk or a bare X server) nothing maximises
  // the window: give it the screen's size first so the pages are laid out.
  if (QScreen* schermo = finestra->screen()) finestra->setGeometry(schermo->availableGeometry());
  finestra->showMaximized();
  return finestra;
}

}  // namespace shell
