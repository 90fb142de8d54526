#include "maps/FrmEnterValue.h"

#include <QApplication>
#include <QPalette>
#include <QPointer>
#include <QWindow>

#include "core/ModLingue.h"
#include "gui/AnsiText.h"
#include "gui/MessageBoxes.h"
#include "gui/NumberText.h"
#include "gui/OptionButton.h"
#include "gui/TextBox.h"
#include "gui/Twips.h"
#include "mainwindow/MDIFrm.h"

namespace maps {

namespace {

constexpr gui::DesignSize kDialogoValore{3990, 2625};
const gui::BgrColor kAzzurroValore = gui::RGB(199, 213, 250);

// The entries that tell which limit a value broke, by operation: maximum,
// minimum (general entries, counted from the start of the dictionary).
constexpr int kVoceMassimo[3] = {3, 5, 7};
constexpr int kVoceMinimo[3] = {4, 6, 8};
constexpr int kVoceNonValido = 2;

constexpr int kTastoInvio = 13;
constexpr int kTastoEsc = 27;
constexpr int kTastoIndietro = 8;

// The dialog when no main window owns it (a grid used on its own).
QPointer<FrmEnterValue>& dialogoSenzaFinestra() {
  static QPointer<FrmEnterValue> d;
  return d;
}

FrmEnterValue* dialogoValore() {
  if (auto* m = mainwindow::MDIFrm::Istanza())
    if (auto* d = dynamic_cast<FrmEnterValue*>(m->Finestra("FrmEnterValue"))) return d;
  QPointer<FrmEnterValue>& d = dialogoSenzaFinestra();
  if (!d) d = new FrmEnterValue();
  return d;
}

}  // namespace

FrmEnterValue::FrmEnterValue(QWidget* owner, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FrmEnterValue", kDialogoValore, nullptr, env) {
  setObjectName(QStringLiteral("FrmEnterValue"));
  // A window of its own rather than a child of the main window: the callers
  // disable the main window while the dialog is open, which would disable
  // a child window with it. It stays above its owner and goes with it.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  if (owner) {
    setWindowIcon(owner->windowIcon());
    QPointer<FrmEnterValue> self(this);
    connect(owner, &QObject::destroyed, this, [self] { delete self.data(); });
  }
  resizeRule().enabled = false;
  setKeyPreview(true);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(kAzzurroValore));
  setPalette(pal);
  setMarker("[Frm_EnterValue]");

  gui::ControlSpec t;
  t.kind = gui::ControlKind::TextBox;
  t.name = "TxtValue";
  t.box = {120, 300, 3705, 360};
  t.font = {"Comic Sans MS", 9.75, true};
  t.tag = "0";
  txtValue_ = add<gui::TextBox>(t);
  txtValue_->setText(QStringLiteral("0"));
  connect(txtValue_, &gui::TextBox::KeyPress, this, [this](int& k) { TxtValue_KeyPress(k); });

  const double tops[3] = {1020, 1560, 2100};
  for (int i = 0; i < 3; ++i) {
    gui::ControlSpec o;
    o.kind = gui::ControlKind::OptionButton;
    o.name = "OptTipoOper";
    o.index = i;
    o.box = {120, tops[i], 3735, 375};
    o.caption = gui::CaptionSource::offset(i + 1);
    o.font = {"Comic Sans MS", 9.75, true};
    o.backColor = kAzzurroValore;
    add<gui::OptionButton>(o);
  }

  const double dpi = gui::logicalDpi(this);
  setFixedSize(gui::twipsToPixels(kDialogoValore.Width, dpi), gui::twipsToPixels(kDialogoValore.Height, dpi));
  connect(this, &gui::Page::Activate, this, [this] { Form_Activate(); });

  // Loading: caption, texts, then the first use's value and operation.
  setWindowTitle(gui::fromAnsi(dictionary().VoceDizionario(0, 0) + " 5.71.04 - 03/03/2015"));
  CaricaLingua();
  ModMain::ValoreModificaInserito = 0;
  txtValue_->setTag("0");
  txtValue_->setText(gui::fromAnsi(txtValue_->Tag()));
  OptTipoOper(0)->setValue(true);
}

gui::OptionButton* FrmEnterValue::OptTipoOper(int index) const { return get<gui::OptionButton>("OptTipoOper", index); }

void FrmEnterValue::SistemaSoglie(int32_t maxAdd, int32_t minAdd, int32_t maxPerc, int32_t minPerc, int32_t maxAbs,
                                  int32_t minAbs) {
  MaxAdd = maxAdd;
  MinAdd = minAdd;
  MaxPerc = maxPerc;
  MinPerc = minPerc;
  MaxAbs = maxAbs;
  MinAbs = minAbs;
}

void FrmEnterValue::CaricaLingua() { mainwindow::PaginaMDI::CaricaLingua(); }

int FrmEnterValue::opzioneScelta() const {
  for (int i = 0; i < 3; ++i)
    if (gui::OptionButton* o = OptTipoOper(i); o && o->Value()) return i;
  return 0;
}

void FrmEnterValue::Form_Activate() {
  // Typing replaces the value of the last use.
  txtValue_->setSelStart(0);
  txtValue_->setSelLength(static_cast<int>(txtValue_->Text().size()));
  if (QWidget* w = txtValue_->widget()) w->setFocus();
}

void FrmEnterValue::TxtValue_KeyPress(int& KeyAscii) {
  if (KeyAscii == kTastoInvio) {
    KeyAscii = 0;
    Conferma();
    return;
  }
  const bool ammesso = (KeyAscii >= '0' && KeyAscii <= '9') || KeyAscii == ',' || KeyAscii == '.' ||
                       KeyAscii == '-' || KeyAscii == kTastoIndietro;
  if (!ammesso) KeyAscii = kTastoEsc;  // a character the text box does not insert
}

void FrmEnterValue::Form_KeyUp(int& KeyCode, int Shift) {
  (void)Shift;
  if (KeyCode == kTastoEsc) {
    Annulla();
    return;
  }
  if (KeyCode != kTastoInvio) return;
  // The dialog's own focus control, also while another window is active.
  QWidget* fuoco = focusWidget();
  for (int i = 0; i < 3; ++i)
    if (gui::OptionButton* o = OptTipoOper(i); o && fuoco && (fuoco == o || o->isAncestorOf(fuoco))) {
      Conferma();
      return;
    }
}

void FrmEnterValue::QueryUnload(int& Cancel, int UnloadMode) {
  // The user's close box cancels and the dialog stays loaded for the next
  // use; the program's own unload at exit (the dialog hidden) goes through.
  if (UnloadMode == 0 && isVisible()) {
    Annulla();
    Cancel = 1;
  }
}

void FrmEnterValue::Annulla() {
  ModMain::TipoModificaInserita = 0;
  ModMain::ValoreModificaInserito = 0;
  CloseMe = -1;
}

void FrmEnterValue::Conferma() {
  if (!ControllaValore()) {
    ModMain::TipoModificaInserita = 0;
    ModMain::ValoreModificaInserito = 0;
    return;
  }
  ModMain::TipoModificaInserita = opzioneScelta() + 1;
  ModMain::ValoreModificaInserito = static_cast<float>(gui::parseUserNumber(txtValue_->Text()).value_or(0.0));
  CloseMe = -1;
}

bool FrmEnterValue::ControllaValore() {
  auto rifiuta = [this](const std::string& testo) {
    gui::MsgBox(testo, gui::vbOKOnly);
    txtValue_->setText(gui::fromAnsi(txtValue_->Tag()));
    return false;
  };
  const std::optional<double> v = gui::parseUserNumber(txtValue_->Text());
  if (!v) return rifiuta(gui::toAnsi(entry(kVoceNonValido)));
  const int op = opzioneScelta();
  const int32_t massimo = op == 0 ? MaxAdd : op == 1 ? MaxPerc : MaxAbs;
  const int32_t minimo = op == 0 ? MinAdd : op == 1 ? MinPerc : MinAbs;
  if (*v > massimo) return rifiuta(gui::toAnsi(entry(kVoceMassimo[op])) + " " + std::to_string(massimo));
  if (*v < minimo) return rifiuta(gui::toAnsi(entry(kVoceMinimo[op])) + " " + std::to_string(minimo));
  return true;
}

ValoreInserito ChiediValore(const SoglieValore& soglie, const OpzioniValore& opzioni) {
  QPointer<FrmEnterValue> d = dialogoValore();
  QPointer<QWidget> principale = mainwindow::MDIFrm::Istanza();
  d->CloseMe = 0;
  d->SistemaSoglie(soglie.MaxAdd, soglie.MinAdd, soglie.MaxPerc, soglie.MinPerc, soglie.MaxAbs, soglie.MinAbs);
  // The dialog stays loaded: a language changed since its last use shows now.
  d->CaricaLingua();
  if (principale) {
    principale->setEnabled(false);
    if (!d->windowHandle()) d->winId();
    if (principale->windowHandle()) d->windowHandle()->setTransientParent(principale->windowHandle());
    d->move(principale->geometry().center() - d->rect().center());
  }
  d->show();
  d->raise();
  d->activateWindow();
  // A dialog gone or hidden by anyone else (the program closing) counts as
  // cancelled, so the wait always ends.
  while (d && d->isVisible() && d->CloseMe != -1) ModLingue::AttendiMicrosecondi(100000);
  if (!d || d->CloseMe != -1) {
    ModMain::TipoModificaInserita = 0;
    ModMain::ValoreModificaInserito = 0;
  }
  if (principale && !opzioni.abilitaDopoAttesa) principale->setEnabled(true);
  ModLingue::AttendiMicrosecondi(200000);
  if (principale && opzioni.abilitaDopoAttesa) principale->setEnabled(true);
  if (d) d->hide();
  if (ModMain::TipoModificaInserita == 0 && opzioni.bipSeAnnullato) Beep();
  return {ModMain::TipoModificaInserita, ModMain::ValoreModificaInserito};
}

double ApplicaModifica(double vecchio, int32_t tipo, double valore) {
  switch (tipo) {
    case 1: return vecchio + valore;
    case 2: return vecchio * (1.0 + valore / 100.0);
    case 3: return valore;
    default: return vecchio;
  }
}

void Beep() {
  if (SegnaleAcustico) {
    SegnaleAcustico();
    return;
  }
  QApplication::beep();
}

}  // namespace maps
