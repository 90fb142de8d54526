/*
 * Hooks box answers and tones before the base class sets up, and drops the global tone hook after
 * the base closes.
 */
#include "ConfigPagineSupport.h"

#include "platform/Toni.h"

void RegistraPagine_pages_config(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o);

namespace configtest {

void PaginaTest::Prepara() {
  // Reads risposta at each box, so a test can change it between clicks.
  rispondi = [this](const msgbox::Request& r) {
    return r.buttons == msgbox::Buttons::YesNo ? risposta : msgbox::defaultAnswer(r.buttons);
  };
  platform::Tono = [this](int hz, int ms) { toni.emplace_back(hz, ms); };
  // The map library gives the value-entry dialog.
  FinestraPagine::Prepara({RegistraPagine_maps, RegistraPagine_pages_config});
}

void PaginaTest::Chiudi() {
  FinestraPagine::Chiudi();
  // The recorder captures this fixture, so the global must not outlive it.
  platform::Tono = nullptr;
}

}  // namespace configtest
