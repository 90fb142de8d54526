/*
 * Lets the main window change a form's controls by name, and lets a form shown over a page hold
 * the other pages disabled. The control methods do nothing when the lookup finds no control.
 * TrattieniPagine and hideEvent work as a pair through trattiene_: the first sets it and disables
 * the pages, the second clears it and gives them back.
 */
#include "mainwindow/PaginaMDI.h"

#include <QHideEvent>

#include "gui/OptionButton.h"
#include "mainwindow/MDIFrm.h"

namespace mainwindow {

PaginaMDI::PaginaMDI(const std::string& nome, gui::DesignSize design, QWidget* parent,
                     const gui::FormsEnvironment& env)
    : gui::Page(env, design, parent), nome_(nome) {
  setObjectName(QString::fromStdString(nome));
}

int PaginaMDI::PosLingua() const {
  return gui::findMarker(dictionary(), "[Start_KVR_FRM_MTOP]", 0) + 1;
}

void PaginaMDI::MostraControllo(const std::string& nome, int indice, bool visibile) {
  // applyFlags takes both states at once, so the current enabled state is passed back unchanged.
  if (gui::Control* c = control(nome, indice)) c->applyFlags(visibile, c->Enabled());
}

void PaginaMDI::AbilitaControllo(const std::string& nome, int indice, bool abilitato) {
  if (gui::Control* c = control(nome, indice)) c->applyFlags(c->Visible(), abilitato);
}

void PaginaMDI::BarraControllo(const std::string& nome, int indice, bool barrato) {
  if (gui::Control* c = control(nome, indice)) c->setFontStrikethru(barrato);
}

void PaginaMDI::SelezionaOpzione(const std::string& nome, int indice) {
  if (auto* o = get<gui::OptionButton>(nome, indice)) o->setValue(true);
}

void PaginaMDI::DidascaliaControllo(const std::string& nome, int indice, const QString& testo) {
  if (gui::Control* c = control(nome, indice)) c->setCaptionText(testo);
}

void PaginaMDI::TrattieniPagine() {
  MDIFrm* m = MDIFrm::Istanza();
  // A form that is already hidden gets no further hide event, so a hold taken now would not be
  // released.
  if (!m || isHidden()) return;
  trattiene_ = true;
  m->AbilitaDisabilitaForm(0);
}

void PaginaMDI::hideEvent(QHideEvent* e) {
  gui::Page::hideEvent(e);
  // A window the system hides with its owner (minimised) comes back with it,
  // still over its page.
  if (e->spontaneous() || !trattiene_) return;
  trattiene_ = false;
  if (MDIFrm* m = MDIFrm::Istanza()) m->RestituisciPagine();
}

}  // namespace mainwindow
