#include "obd/FrmAbilAutoAdat.h"

#include <QPlainTextEdit>
#include <QShowEvent>

#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "ecu/ModMainModelli.h"
#include "gui/FormTimer.h"
#include "gui/KqButton.h"
#include "gui/TextBox.h"
#include "gui/Twips.h"
#include "mainwindow/MDIFrm.h"

namespace obd {

FrmAbilAutoAdat::FrmAbilAutoAdat(QWidget* owner, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FrmAbilAutoAdat", {5880, 2280}, owner, env) {
  setObjectName(QStringLiteral("FrmAbilAutoAdat"));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setAttribute(Qt::WA_DeleteOnClose);
  // Shrunk around the Replace button, the controls keep their size.
  resizeRule().enabled = false;
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(0xFAD5C7));
  setPalette(pal);
  setAutoFillBackground(true);
  auto descrivi = [](gui::ControlKind k, const char* n, double l, double t, double w, double h) {
    gui::ControlSpec s;
    s.kind = k;
    s.name = n;
    s.box = {l, t, w, h};
    s.font = {"Comic Sans MS", 9.75, true};
    return s;
  };
  gui::ControlSpec m = descrivi(gui::ControlKind::TextBox, "TxtMsg", 143, 180, 5595, 1275);
  m.backColor = 0xFAD5C7;
  msg_ = add<gui::TextBox>(m);
  msg_->setMultiLine(true);
  msg_->setLocked(true);
  msg_->setAlignment(2);
  msg_->setFocusSink(true);
  // A question, not an editor: no frame, and a scroll bar only if the text
  // ever outgrew the box.
  if (auto* editor = msg_->findChild<QPlainTextEdit*>()) {
    editor->setFrameShape(QFrame::NoFrame);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  }
  si_ = add<gui::KqButton>(descrivi(gui::ControlKind::KqButton, "CmdSi", 225, 1620, 2355, 555));
  no_ = add<gui::KqButton>(descrivi(gui::ControlKind::KqButton, "CmdNo", 3300, 1620, 2355, 555));
  gui::ControlSpec r = descrivi(gui::ControlKind::KqButton, "CmdReplace", 225, 90, 2355, 555);
  r.visible = false;
  replace_ = add<gui::KqButton>(r);
  gui::ControlSpec t;
  t.kind = gui::ControlKind::Timer;
  t.name = "TmrAttesa";
  auto* timer = add<gui::FormTimer>(t);
  timer->setInterval(100);
  timer->setEnabled(true);
  connect(si_, &gui::KqButton::Click, this, [this] { CmdSi_Click(); });
  connect(no_, &gui::KqButton::Click, this, [this] { CmdNo_Click(); });
  connect(replace_, &gui::KqButton::Click, this, [this] { CmdReplace_Click(); });
  connect(timer, &gui::FormTimer::Timer, this, [this] { ServiAttesa(); });
  CaricaLingua();
  ModMain::RispostaAbilAutoAdat = 0;
  if (auto* mdi = mainwindow::MDIFrm::Istanza()) {
    setWindowIcon(mdi->windowIcon());
    // The main window's caption changes with the language and the link.
    connect(mdi, &QWidget::windowTitleChanged, this, [this] { aggiornaTitolo(); });
  }
  aggiornaTitolo();
}

FrmAbilAutoAdat::~FrmAbilAutoAdat() {
  // The unload answers "closed"; the guard waiting for an answer goes on.
  ModMain::RispostaAbilAutoAdat = 1;
}

void FrmAbilAutoAdat::aggiornaTitolo() {
  auto* mdi = mainwindow::MDIFrm::Istanza();
  if (!mdi) return;
  // The program's name as the main window shows it, without the link state
  // (" - [OFFLINE] "): the dialog may stay open across a connection.
  QString t = mdi->windowTitle();
  const qsizetype inizio = t.indexOf(QStringLiteral(" - ["));
  if (inizio >= 0) {
    const qsizetype fine = t.indexOf(QStringLiteral("] "), inizio);
    t.remove(inizio, fine < 0 ? t.size() - inizio : fine + 2 - inizio);
  }
  setWindowTitle(t.trimmed());
}

void FrmAbilAutoAdat::showEvent(QShowEvent* event) {
  mainwindow::PaginaMDI::showEvent(event);
  if (posizionato_ || event->spontaneous()) return;
  posizionato_ = true;
  // Centred on its owner: a window without a place of its own would open at
  // the screen's corner, away from the page that asked.
  QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  if (!owner) return;
  QRect f = frameGeometry();
  f.moveCenter(owner->frameGeometry().center());
  move(f.topLeft());
}

void FrmAbilAutoAdat::CaricaLingua() {
  const int t = gui::findMarker(dictionary(), "[Frm_AbilAutoAdat]", 0);
  auto x = [&](int n) { return gui::dictText(dictionary(), t + n); };
  msg_->setText(x(1) + QStringLiteral("\r\n\r\n") + x(2));
  si_->setCaption(x(3));
  no_->setCaption(x(4));
  replace_->setCaption(x(5));
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
  aggiornaTitolo();
}

void FrmAbilAutoAdat::Lampeggio() {
  colore_ = colore_ == 0xFFFF ? gui::vbButtonFace : 0xFFFF;
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(colore_));
  setPalette(pal);
}

void FrmAbilAutoAdat::CmdSi_Click() {
  if (attesa_ != 0) return;
  attesa_ = 1;
  ServiAttesa();
}

void FrmAbilAutoAdat::mostraSostituisci() {
  // The button with its margin on every side; the window's frame and
  // caption come around it.
  const double dpi = gui::logicalDpi(this);
  const int w = gui::twipsToPixels(2 * replace_->Left() + replace_->Width(), dpi);
  const int h = gui::twipsToPixels(2 * replace_->Top() + replace_->Height(), dpi);
  const int cornice = frameGeometry().height() - geometry().height();
  msg_->setVisible(false);
  si_->setVisible(false);
  no_->setVisible(false);
  replace_->setVisible(true);
  resize(w, h);
  // Over the page just above the strip's left end: the strip's values, the
  // state first, stay in sight while the adaptation is off.
  if (auto* mdi = mainwindow::MDIFrm::Istanza())
    if (mainwindow::PaginaMDI* d = mdi->Form("FRM_KVRDashBoard")) {
      const QPoint p = d->mapToGlobal(QPoint(0, 0));
      move(p.x() + gui::twipsToPixels(225, dpi), p.y() - h - cornice - 2);
    }
}

void FrmAbilAutoAdat::CmdNo_Click() {
  ModMain::RispostaAbilAutoAdat = 1;
  ModMain::DomandaAdattamentoSospesa = 1;
  unloadFromCode();
}

void FrmAbilAutoAdat::CmdReplace_Click() {
  if (attesa_ != 0) return;
  attesa_ = 2;
  chiudiDopo_ = true;
  ServiAttesa();
}

void FrmAbilAutoAdat::ServiAttesa() {
  if (attesa_ == 0 || ModMain::OperazioneRichiesta != 0) return;
  if (attesa_ == 1) {
    ModBlck::ModificheBlocco2 = {ParametroScrittura{0, 2, 4}, ParametroScrittura{0, 2, 32}};
    if (!ModMain::RichiediOperazione(27, true)) return;
    attesa_ = 0;
    mostraSostituisci();
    ModMain::RispostaAbilAutoAdat = 2;
    return;
  }
  ModBlck::ModificheBlocco2 = {ParametroScrittura{1, 2, ModMain::ModoAdattamentoSalvato}};
  if (!ModMain::RichiediOperazione(27, true)) return;
  attesa_ = 0;
  ModMain::RispostaAbilAutoAdat = 1;
  if (chiudiDopo_) {
    chiudiDopo_ = false;
    unloadFromCode();
  }
}

void FrmAbilAutoAdat::QueryUnload(int& Cancel, int UnloadMode) {
  if (UnloadMode == 0 && ModMain::RispostaAbilAutoAdat == 2) {
    // The close box restores like Replace, and the dialog stays until the
    // restore is queued.
    if (attesa_ == 0) {
      attesa_ = 2;
      ServiAttesa();
    }
    if (attesa_ != 0) {
      chiudiDopo_ = true;
      Cancel = 1;
    }
  }
}

}  // namespace obd
