// The windows the installed programs show at start: the real splash, the
// first start's language list and the main window with its pages.
#include <QPointer>

#include "app/ModMainAvvio.h"
#include "app/RegistroModuli.h"
#include "shell/AvvioShell.h"

namespace ModMain {

FinestreAvvio FinestreReali() {
  FinestreAvvio f;
  f.MostraSplash = [] { return shell::MostraSplash(); };
  f.ScegliLingua = [] { shell::ScegliLingua(); };
  f.CaricaFinestraPrincipale = [](QWidget* splash) { shell::CaricaFinestraPrincipale(splash, RegistraModuliPagine); };
  return f;
}

}  // namespace ModMain
