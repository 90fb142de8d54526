/*
 * Shows a modal dialog that lists the configuration templates and leaves the chosen one's path in
 * ModMain::FileConfigurazioneDaCaricare. Scegli builds the dialog, runs a local event loop until
 * it closes, then deletes it, so the caller reads the path once Scegli returns. Loading empties
 * the path and only a confirmed choice whose file exists fills it, so an empty path means nothing
 * was chosen.
 */
#include "maps/compensation/FrmSelezAlim.h"

#include <QEventLoop>
#include <QPainter>
#include <QPointer>

#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModMainModelli.h"
#include "gui/PictureStore.h"
#include "gui/AnsiText.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "mainwindow/GlobaliFinestra.h"

namespace maps {

namespace {

using gui::RGB;
const gui::BgrColor kSfondoDialogo = RGB(199, 213, 250);

QPixmap glifo(bool ok) {
  return gui::DisegnaImmagine(28, 28, [ok](QPainter& q) {
    q.setPen(QPen(ok ? QColor(0, 140, 0) : QColor(200, 30, 30), 4, Qt::SolidLine, Qt::RoundCap));
    if (ok) {
      q.drawLine(QPointF(5, 15), QPointF(11, 22));
      q.drawLine(QPointF(11, 22), QPointF(23, 6));
    } else {
      q.drawLine(QPointF(6, 6), QPointF(22, 22));
      q.drawLine(QPointF(22, 6), QPointF(6, 22));
    }
  });
}

}  // namespace

// Finds the list position of the template whose id equals the value in block 15, index 47. Ids and
// names are parallel lists, and the shorter one bounds the search, so 5 ids with 4 names check
// positions 0 to 3. The first match wins; -1 means none.
int IndiceModelloDiSistema() {
  const int32_t id = ModBlck::ValoreBlocco(15, 47);
  const auto& ids = ModMain::IdConfigurazioniSistema;
  const size_t n = std::min(ids.size(), ModMain::NomiConfigurazioniSistema.size());
  for (size_t i = 0; i < n; ++i)
    if (ids[i] == id) return static_cast<int>(i);
  return -1;
}

FrmSelezAlim::FrmSelezAlim(QWidget* owner, const gui::FormsEnvironment& env)
    : gui::Page(env, {6015, 4185}, owner) {
  setObjectName(QStringLiteral("FrmSelezAlim"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowModality(Qt::ApplicationModal);
  setKeyPreview(true);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(kSfondoDialogo));
  setPalette(pal);
  gui::ControlSpec q;
  q.kind = gui::ControlKind::Label;
  q.name = "LblQuestion";
  q.box = {75, 180, 5835, 645};
  q.font = {"Comic Sans MS", 12, true};
  q.backColor = kSfondoDialogo;
  auto* l = add<gui::Label>(q);
  l->setAlignment(2);
  l->setBackStyle(1);
  gui::ControlSpec c;
  c.kind = gui::ControlKind::ListBox;
  c.name = "CmbAlim";
  c.box = {135, 900, 5715, 2130};
  c.font = {"Comic Sans MS", 12, true};
  lista_ = add<gui::ListBox>(c);
  auto tasto = [this](const char* nome, double sx, bool ok) {
    gui::ControlSpec s;
    s.kind = gui::ControlKind::KqButton;
    s.name = nome;
    s.box = {sx, 3480, 1245, 615};
    s.backColor = kSfondoDialogo;
    auto* b = add<gui::KqButton>(s);
    b->setPicture(glifo(ok));
    b->setPictureLayout(gui::KqButton::PictureAlone);
    return b;
  };
  connect(tasto("Command1", 690, true), &gui::KqButton::Click, this, [this] { Command1_Click(); });
  connect(tasto("CmdAnnulla", 4080, false), &gui::KqButton::Click, this, [this] { CmdAnnulla_Click(); });
  // Comes last because Form_Load fills the label and the list created above.
  Form_Load();
}

void FrmSelezAlim::Form_Load() {
  if (QWidget* o = parentWidget()) {
    setWindowIcon(o->window()->windowIcon());
    setWindowTitle(o->window()->windowTitle());
  }
  const gui::TextSource& d = dictionary();
  // A negative language id falls back to language 0.
  const int lang = d.IdLingua() < 0 ? 0 : d.IdLingua();
  // The dialog finds its marker among the current language's texts.
  const int m = gui::findMarker(d, "[Frm_SelAlim]", lang);
  // The question is the third entry after the marker: with the marker at 40, entry 43 is read.
  get<gui::Label>("LblQuestion")->setCaption(gui::fromAnsi(d.VoceDizionario(lang, m + 3)));
  ModMain::FileConfigurazioneDaCaricare.clear();
  lista_->Clear();
  for (const std::string& n : ModMain::NomiConfigurazioniSistema) lista_->AddItem(gui::fromAnsi(n));
  // The list was filled in the order of the names, so the index fits as it is. With -1, confirming
  // without a selection takes no template.
  lista_->setListIndex(IndiceModelloDiSistema());
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

void FrmSelezAlim::Command1_Click() {
  const int i = lista_->ListIndex();
  if (i >= 0 && static_cast<size_t>(i) < ModMain::NomiConfigurazioniSistema.size()) {
    const std::string percorso = ModMain::PercorsoBase + "/lng/" + ModMain::NomiConfigurazioniSistema[static_cast<size_t>(i)] +
                                 ModMain::SuffissoModelloConfigurazione;
    // A template deleted after the listing is not taken.
    if (ModGlobFunct::EsisteFile(percorso)) ModMain::FileConfigurazioneDaCaricare = percorso;
  }
  // Closes even when no path was taken; the caller then finds it empty.
  chiudi();
}

void FrmSelezAlim::CmdAnnulla_Click() { chiudi(); }

void FrmSelezAlim::Form_KeyUp(int& KeyCode, int Shift) {
  (void)Shift;
  if (KeyCode == 27) CmdAnnulla_Click();
}

void FrmSelezAlim::QueryUnload(int& Cancel, int UnloadMode) {
  (void)Cancel;
  (void)UnloadMode;
  // Closing the window ends the wait in Scegli just as cancelling does, with the path still empty.
  chiuso_ = true;
}

// Only hides the dialog: it runs inside a button's click handler, and Scegli deletes the object
// after its loop.
void FrmSelezAlim::chiudi() {
  chiuso_ = true;
  hide();
}

void FrmSelezAlim::Scegli(QWidget* owner, const gui::TextSource& dizionario) {
  gui::FormsEnvironment env;
  env.dictionary = &dizionario;
  // The owner can destroy the dialog while events run; the guarded pointer then turns null, which
  // ends the loop and makes the delete harmless.
  QPointer<FrmSelezAlim> f = new FrmSelezAlim(owner, env);
  f->setGeometryTwips(0, 0, 6015, 4185);
  ModGlobFunct::CentraForm(f, owner);
  f->show();
  // Runs before the loop, so a hook that closes the dialog here makes Scegli return without
  // waiting.
  if (AllApertura) AllApertura(*f);
  QEventLoop attesa;
  while (f && !f->chiuso_ && f->isVisible()) attesa.processEvents(QEventLoop::WaitForMoreEvents, 50);
  delete f.data();
}

}  // namespace maps
