/*
 * Lets the user pick one configuration template from a list and hands its file path back through
 * ModMain::FileConfigurazioneDaCaricare. Scegli runs the whole exchange: it builds the dialog on
 * the stack, has Form_Load clear the shared path and fill the list, shows the window and waits
 * until a button or the close box ends it. Command1_Click is the one handler that stores a path,
 * so the other ways out leave it empty.
 */
#include "pages/changeover/FrmSelezAlim.h"

#include <QEventLoop>

#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/ModMainModelli.h"
#include "gui/ComboBox.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/Twips.h"
#include "mainwindow/GlobaliFinestra.h"
#include "pages/changeover/FRM_KVRCommutazione.h"

namespace changeover {

FrmSelezAlim::FrmSelezAlim(QWidget* owner, FRM_KVRCommutazione* pagina, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FrmSelezAlim", {6015, 4185}, owner, env), pagina_(pagina) {
  setWindowFlags(Qt::Dialog);
  setWindowModality(Qt::ApplicationModal);
  setKeyPreview(true);
  resizeRule().enabled = false;
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(199, 213, 250));
  setPalette(pal);
  gui::ControlSpec q;
  q.kind = gui::ControlKind::Label;
  q.name = "LblQuestion";
  q.box = {75, 180, 5835, 645};
  q.font = {"Comic Sans MS", 12, true};
  auto* l = add<gui::Label>(q);
  l->setAlignment(2);
  l->setBackStyle(0);
  gui::ControlSpec c;
  c.kind = gui::ControlKind::ListBox;
  c.name = "CmbAlim";
  c.box = {135, 900, 5715, 2130};
  c.font = {"Comic Sans MS", 12, true};
  add<gui::ListBox>(c);
  for (const bool ok : {true, false}) {
    gui::ControlSpec b;
    b.kind = gui::ControlKind::KqButton;
    b.name = ok ? "Command1" : "CmdAnnulla";
    b.box = {ok ? 690.0 : 4080.0, 3480, 1245, 615};
    b.caption = gui::CaptionSource::fixed(ok ? "OK" : "X");
    b.font = {"Arial", 12, true};
    auto* k = add<gui::KqButton>(b);
    connect(k, &gui::KqButton::Click, this, ok ? &FrmSelezAlim::Command1_Click : &FrmSelezAlim::CmdAnnulla_Click);
  }
  const double dpi = gui::logicalDpi(this);
  resize(gui::twipsToPixels(6015, dpi), gui::twipsToPixels(4185, dpi));
}

gui::ListBox* FrmSelezAlim::CmbAlim() const { return get<gui::ListBox>("CmbAlim"); }

void FrmSelezAlim::Form_Load() {
  // The marker is looked for in the current language.
  const gui::TextSource& d = dictionary();
  // A negative language number falls back to language 0, so the lookups below get a usable index.
  const int lingua = d.IdLingua() < 0 ? 0 : d.IdLingua();
  int base = -1;
  // UboundVoci is the last valid index, not a count, hence the inclusive limit; the first match
  // wins.
  for (int i = 0; i <= d.UboundVoci(); ++i)
    if (d.VoceDizionario(lingua, i) == "[Frm_SelAlim]") {
      base = i;
      break;
    }
  if (parentWidget()) setWindowTitle(parentWidget()->window()->windowTitle());
  // The question is the third entry after the marker: a marker at entry 40 takes entry 43. With no
  // marker the label stays blank.
  get<gui::Label>("LblQuestion")
      ->setCaption(base >= 0 ? ModLingue::TestoInterfaccia(d.VoceDizionario(lingua, base + 3)) : QString());
  // Cleared before the user can act, so a path from an earlier run cannot pass for a new choice.
  ModMain::FileConfigurazioneDaCaricare.clear();
  auto* lista = CmbAlim();
  lista->Clear();
  for (const std::string& n : ModMain::NomiConfigurazioniSistema) lista->AddItem(ModLingue::TestoInterfaccia(n));
  // The page is refreshed first so that its combo holds the current template. The bare row index
  // is then carried over, which needs both lists to keep the same order.
  if (pagina_) {
    pagina_->AggiornaSelezioni();
    lista->setListIndex(pagina_->Cmb("CmbConfSistema")->ListIndex());
  }
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

void FrmSelezAlim::Command1_Click() {
  const int i = CmbAlim()->ListIndex();
  // The list index is -1 with no row selected. The dialog still closes then, with an empty path.
  if (i >= 0 && static_cast<size_t>(i) < ModMain::NomiConfigurazioniSistema.size()) {
    const std::string file =
        ModMain::CartellaLingue() + ModMain::NomiConfigurazioniSistema[static_cast<size_t>(i)] +
        ModMain::SuffissoModelloConfigurazione;
    // A template whose file does not exist leaves the path empty, which the caller cannot tell
    // from a cancel.
    if (ModGlobFunct::EsisteFile(file)) ModMain::FileConfigurazioneDaCaricare = file;
  }
  chiuso_ = true;
  hide();
}

void FrmSelezAlim::CmdAnnulla_Click() {
  chiuso_ = true;
  hide();
}

void FrmSelezAlim::Form_KeyUp(int& KeyCode, int) {
  if (KeyCode == 27) CmdAnnulla_Click();
}

std::string FrmSelezAlim::Scegli(QWidget* owner, FRM_KVRCommutazione* pagina) {
  // With no page the dialog uses a default environment and Form_Load preselects nothing.
  FrmSelezAlim d(owner, pagina, pagina ? pagina->environment() : gui::FormsEnvironment{});
  d.Form_Load();
  d.show();
  // The close box closes it too: waiting ends whenever it is no longer shown.
  while (d.isVisible() && !d.Chiuso()) ModLingue::AttendiMicrosecondi(20000);
  // Only the two button handlers and Escape set chiuso_. A window hidden in another way therefore
  // returns an empty string.
  return d.Chiuso() ? ModMain::FileConfigurazioneDaCaricare : std::string();
}

}  // namespace changeover
