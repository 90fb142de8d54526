/*
 * Builds the strip shown during a port search: a STOP button, a message and a bar stepped by a
 * timer. The bar shows only that time is passing and is not tied to how far the search has come.
 * The timer is created disabled and STOP merely sets a request in ModMain, so both the animation
 * and the actual stop depend on the main window.
 */
#include "shell/FRM_KVRPortSearch.h"

#include <QPainter>

#include "core/ModMain.h"
#include "gui/FormTimer.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/ProgressBar.h"
#include "gui/Shape.h"
#include "shell/BarraPulsanti.h"
#include "shell/DisegniNavigazione.h"

namespace shell {

FRM_KVRPortSearch::FRM_KVRPortSearch(QWidget* parent, const gui::FormsEnvironment& env)
    : PaginaMDI("FRM_KVRPortSearch", gui::kDashboardSize, parent, env) {
  // Boxes follow the strip's size; the texts keep their design size.
  resizeRule().scaleFonts = false;

  gui::ControlSpec t;
  t.kind = gui::ControlKind::Timer;
  t.name = "TMR";
  t.enabled = false;
  auto* tmr = add<gui::FormTimer>(t);
  tmr->setInterval(100);
  connect(tmr, &gui::FormTimer::Timer, this, &FRM_KVRPortSearch::TMR_Timer);

  gui::ControlSpec evidenz;
  evidenz.kind = gui::ControlKind::Shape;
  evidenz.name = "SHP_Evidenz";
  evidenz.box = {3000, 240, 8595, 1275};
  auto* pannello = add<gui::Shape>(evidenz);
  pannello->setShape(gui::Shape::vbShapeRoundedRectangle);
  pannello->setFillStyle(gui::Shape::vbFSSolid);
  pannello->setFillColor(gui::RGB(255, 224, 192));
  pannello->setBorderWidth(2);

  gui::ControlSpec abb;
  abb.kind = gui::ControlKind::Shape;
  abb.name = "SHP_ABB";
  // The bar's box lies inside this one, leaving a rim of 30 twips at the left, top and right and
  // 45 below; move or resize the two together.
  abb.box = {3150, 990, 8295, 345};
  auto* cornice = add<gui::Shape>(abb);
  cornice->setFillStyle(gui::Shape::vbFSSolid);
  cornice->setFillColor(gui::RGB(255, 192, 128));
  cornice->setBorderStyle(gui::Shape::vbBSNone);

  gui::ControlSpec msg;
  msg.kind = gui::ControlKind::Label;
  msg.name = "LAB_MSG";
  msg.box = {3120, 420, 8355, 435};
  // Taken by absolute entry number, as is the STOP caption, so this form sets no section marker.
  msg.caption = gui::CaptionSource::absolute(48);
  msg.font = {"Comic Sans MS", 14.25, true};
  auto* l = add<gui::Label>(msg);
  l->setCaption(QStringLiteral("...RICERCA PORTA IN CORSO..."));
  l->setBackStyle(0);
  l->setAlignment(2);

  gui::ControlSpec stop;
  stop.kind = gui::ControlKind::KqButton;
  stop.name = "BUT_STOP";
  stop.box = {240, 240, 2535, 1275};
  stop.caption = gui::CaptionSource::absolute(50);
  stop.font = {"Comic Sans MS", 18, true};
  stop.backColor = 14737632;
  auto* b = add<gui::KqButton>(stop);
  b->setCaption(QStringLiteral("STOP"));
  b->setPicture(disegni::Stop());
  b->setPictureLayout(gui::KqButton::PictureLeft);
  connect(b, &gui::KqButton::Click, this, &FRM_KVRPortSearch::BUT_STOP_Click);

  gui::ControlSpec prg;
  prg.kind = gui::ControlKind::ProgressBar;
  prg.name = "PRG";
  // PRG() looks the bar up by this name and index 0, so the two places must match.
  prg.index = 0;
  prg.box = {3180, 1020, 8235, 270};
  auto* barra = add<gui::ProgressBar>(prg);
  barra->setMin(0);
  barra->setMax(50);

  auto* contorno = AggiungiContorno(*this, -1, 3);

  // Form_Load.
  ImpostaColoriNavigazione(*this, contorno);
  // Set after ImpostaColoriNavigazione, so these colours stand even where that call has set
  // others.
  pannello->setBorderColor(10066329);
  barra->setBarColor(16576);
  barra->setBackColor(33023);
  CaricaLingua();
}

gui::KqButton* FRM_KVRPortSearch::BUT_STOP() const { return get<gui::KqButton>("BUT_STOP"); }
gui::Label* FRM_KVRPortSearch::LAB_MSG() const { return get<gui::Label>("LAB_MSG"); }
gui::ProgressBar* FRM_KVRPortSearch::PRG() const { return get<gui::ProgressBar>("PRG", 0); }
gui::FormTimer* FRM_KVRPortSearch::TMR() const { return get<gui::FormTimer>("TMR"); }

void FRM_KVRPortSearch::CaricaLingua() { PaginaMDI::CaricaLingua(); }

void FRM_KVRPortSearch::BUT_STOP_Click() { ModMain::RichiestaOffline = 1; }

// The test comes before the step, so the value does not pass the maximum. From 0 the bar needs 50
// ticks to reach 50 and one more to fall back: 51 ticks, about 5.1 seconds a round at 100 ms.
void FRM_KVRPortSearch::TMR_Timer() {
  gui::ProgressBar* barra = PRG();
  if (barra->Max() > barra->Value()) barra->setValue(barra->Value() + 1);
  else barra->setValue(barra->Min());
}

void FRM_KVRPortSearch::paintEvent(QPaintEvent* e) {
  {
    // This painter must be gone before the base class paints, hence the inner scope.
    QPainter p(this);
    disegni::SfondoBarra(p, rect());
  }
  PaginaMDI::paintEvent(e);
}

}  // namespace shell
