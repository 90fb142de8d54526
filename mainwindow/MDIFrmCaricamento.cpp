// What a firmware update does to the configuration file the main window
// names and to a load still queued when it begins.
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "gui/Dictionary.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"

namespace mainwindow {

void MDIFrm::LasciaCaricamentoPerAggiornamento() {
  using namespace ModMain;
  // What the ECU holds after the update is its backup or the default, not
  // the file the title named.
  if (!SuffissoTitolo.empty()) {
    SuffissoTitolo.clear();
    AggiornaTitolo();
  }
  // The update's restore takes the operation slot: a load waiting in it
  // would be lost without a word, or run after the update unseen.
  if (OperazioneRichiesta != 17 && OperazioneRichiesta != 18 && OperazioneRichiesta != 53) return;
  const std::string file = FileConfigurazioneDaCaricare;
  OperazioneRichiesta = 0;
  FileConfigurazioneDaCaricare.clear();
  msgbox::show(msgbox::Icon::Warning, TitoloProgramma,
               gui::textAfterMarker(*dizionario_, "[MDIFrm_CaricamentoLasciato]", 1) + "\r\n" + file);
}

}  // namespace mainwindow
