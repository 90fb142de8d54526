/*
 * Builds and runs a strip of latching buttons whose pages are supplied by the derived class. The
 * derived strip adds its buttons, then completaTabella adds the outline and starts the blink
 * timer. A click first asks the main window, through ClicConsentito, whether the page may be left;
 * if so it reaches the derived BUT_Menu_Click, otherwise the latch is put back. The timer reads
 * the same latches to decide which caption blinks.
 */
#include "shell/BarraPulsanti.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPalette>

#include "mainwindow/MDIFrm.h"
#include "gui/FormTimer.h"
#include "gui/Keyboard.h"
#include "gui/KqButton.h"
#include "gui/Shape.h"
#include "shell/DisegniNavigazione.h"

namespace shell {

namespace {

// Light orange of the blink cycle: red 255, green 176, blue 112.
constexpr int32_t kArancio = gui::RGB(255, 176, 112);

}  // namespace

void ImpostaColoriNavigazione(mainwindow::PaginaMDI& form, gui::Shape* contorno) {
  form.setAutoFillBackground(true);
  QPalette pal = form.palette();
  // 14540253 is 0xDDDDDD and the border's 10066329 is 0x999999; with three equal bytes the
  // blue-green-red order makes no difference.
  pal.setColor(QPalette::Window, gui::fromBgr(14540253));
  form.setPalette(pal);
  if (contorno) contorno->setBorderColor(10066329);
}

gui::Shape* AggiungiContorno(mainwindow::PaginaMDI& form, int index, int larghezzaBordo) {
  gui::ControlSpec d;
  d.kind = gui::ControlKind::Shape;
  d.name = "SHP_Contorno";
  d.index = index;
  d.box = {0, 0, form.designSize().Width, form.designSize().Height};
  auto* s = form.add<gui::Shape>(d);
  s->setShape(gui::Shape::vbShapeRectangle);
  s->setFillStyle(gui::Shape::vbFSTransparent);
  s->setBorderWidth(larghezzaBordo);
  return s;
}

int PosizioneSezione(const gui::TextSource& dizionario, const std::string& marcatore) {
  const int ultima = dizionario.UboundVoci();
  const int n = gui::findMarker(dizionario, marcatore, 0);
  // With a last entry of 40, a marker at 12 gives 13, and any result above 40 gives 41.
  return n > ultima ? ultima + 1 : n + 1;
}

BarraPulsanti* MenuParametri() {
  mainwindow::MDIFrm* m = mainwindow::MDIFrm::Istanza();
  return m ? dynamic_cast<BarraPulsanti*>(m->Form("FRM_KVRMenuTopEx")) : nullptr;
}

BarraPulsanti::BarraPulsanti(const std::string& nome, int pulsanti, QWidget* parent,
                             const gui::FormsEnvironment& env)
    : PaginaMDI(nome, gui::kStripSize, parent, env), pulsanti_(pulsanti) {
  setKeyPreview(true);
}

gui::KqButton* BarraPulsanti::aggiungiPulsante(int index, const Pulsante& p) {
  gui::ControlSpec d;
  d.kind = gui::ControlKind::KqButton;
  d.name = "BUT_Menu";
  d.index = index;
  d.box = {p.left, p.top, p.width, 615};
  d.caption = p.testo;
  d.font = {p.carattere, 9.75, true};
  d.foreColor = 0;
  d.backColor = gui::vbButtonFace;
  auto* b = add<gui::KqButton>(d);
  b->setCaption(QString::fromLatin1(p.didascalia));
  b->setButtonMode(gui::KqButton::Latching);
  connect(b, &gui::KqButton::Click, this, [this, index, b] {
    // The button latched itself on the click; a page the main window keeps
    // leaves it as it was.
    if (!ClicConsentito(index)) {
      b->setValue(!b->Value());
      return;
    }
    BUT_Menu_Click(index);
  });
  return b;
}

// The outline must exist before the colours are applied, and the timer is connected while still
// disabled. Each call adds a new outline and timer.
void BarraPulsanti::completaTabella() {
  SHP_Contorno_ = AggiungiContorno(*this, 0, 3);
  gui::ControlSpec t;
  t.kind = gui::ControlKind::Timer;
  t.name = "TMR";
  t.enabled = false;
  TMR_ = add<gui::FormTimer>(t);
  connect(TMR_, &gui::FormTimer::Timer, this, &BarraPulsanti::TMR_Timer);
  // Form_Load: black first, the timer on, the common colours.
  ColoreLampeggio_ = 0;
  TMR_->setInterval(100);
  TMR_->setEnabled(true);
  ImpostaColoriNavigazione(*this, SHP_Contorno_);
}

gui::KqButton* BarraPulsanti::BUT_Menu(int i) const { return get<gui::KqButton>("BUT_Menu", i); }

// The pressed button is written only when its value differs, whichever mode is used. soloSeDiverso
// decides about the others: false writes them False every time, true skips those already released.
void BarraPulsanti::latch(int Index, bool soloSeDiverso) {
  for (int i = 0; i < pulsanti_; ++i) {
    gui::KqButton* b = BUT_Menu(i);
    if (!b) continue;
    const bool voluto = i == Index;
    if (soloSeDiverso || voluto) {
      if (b->Value() != voluto) b->setValue(voluto);
    } else {
      b->setValue(false);
    }
  }
}

mainwindow::MDIFrm* BarraPulsanti::Finestra() { return mainwindow::MDIFrm::Istanza(); }

bool BarraPulsanti::ClicConsentito(int Index) const {
  mainwindow::MDIFrm* m = Finestra();
  // Without a main window there is no page to hold, so the click is allowed.
  return !m || m->ViaConsentita(mainwindow::MDIFrm::ViaUscita::Pagina, PaginaDelClic(Index));
}

void BarraPulsanti::Seleziona(int32_t id) {
  if (mainwindow::MDIFrm* m = Finestra()) m->SelezioneScheda(id);
}

void BarraPulsanti::TMR_Timer() {
  // One step per tick, 0 to 255 to kArancio and back to 0, so a full cycle takes three ticks, 300
  // ms.
  if (ColoreLampeggio_ == 0) ColoreLampeggio_ = 255;
  else if (ColoreLampeggio_ == 255) ColoreLampeggio_ = kArancio;
  else ColoreLampeggio_ = 0;
  for (int i = 0; i < pulsanti_; ++i) {
    gui::KqButton* b = BUT_Menu(i);
    if (!b) continue;
    // A button released in mid-blink keeps its last colour until the next tick turns it black
    // here.
    if (b->Value()) b->setForeColor(static_cast<gui::BgrColor>(ColoreLampeggio_));
    else if (b->ForeColor() != 0) b->setForeColor(0);
  }
}

void BarraPulsanti::Form_KeyUp(int& KeyCode, int) {
  if (!escAllaHome || KeyCode != gui::vbKeyEscape) return;
  // Handled here: the key goes no further, so the form's own key release
  // below does not select the page a second time.
  KeyCode = 0;
  Seleziona(16);
}

void BarraPulsanti::keyReleaseEvent(QKeyEvent* e) {
  // Reached only when no application-wide key preview took the key first.
  if (!e->isAutoRepeat()) {
    // Form_KeyUp clears only this local copy of the code; the event itself still goes on to
    // PaginaMDI.
    int code = gui::vbKeyCode(e);
    if (code != 0) Form_KeyUp(code, 0);
  }
  PaginaMDI::keyReleaseEvent(e);
}

void BarraPulsanti::paintEvent(QPaintEvent* e) {
  {
    // The inner scope ends this painter before the base class paints, because Qt allows one active
    // painter per widget at a time.
    QPainter p(this);
    disegni::SfondoBarra(p, rect());
  }
  PaginaMDI::paintEvent(e);
}

}  // namespace shell
