/*
 * Builds the corner panel's controls in the constructor and turns its clicks into page changes.
 * Seven hidden images hold the connection pictures, and MostraFotogramma copies one of them into
 * the single visible image. Both click handlers go through the main window's current instance and
 * do nothing when there is none.
 */
#include "shell/FRM_KVRConnected.h"

#include "mainwindow/MDIFrm.h"
#include "gui/Image.h"
#include "gui/KqButton.h"
#include "gui/Shape.h"
#include "shell/BarraPulsanti.h"
#include "shell/DisegniNavigazione.h"
#include "shell/FRM_KVRMenuTop2.h"

namespace shell {

FRM_KVRConnected::FRM_KVRConnected(QWidget* parent, const gui::FormsEnvironment& env)
    : PaginaMDI("FRM_KVRConnected", gui::kCornerPanelSize, parent, env) {
  // The panel keeps its design layout whatever size it is given.
  resizeRule().enabled = false;

  gui::ControlSpec home;
  home.kind = gui::ControlKind::KqButton;
  home.name = "BUT_HOME";
  home.box = {780, 120, 585, 555};
  home.backColor = gui::vbButtonFace;
  auto* b = add<gui::KqButton>(home);
  b->setPictureLayout(gui::KqButton::PictureAlone);
  b->setPicture(disegni::Casa());
  connect(b, &gui::KqButton::Click, this, &FRM_KVRConnected::BUT_HOME_Click);

  // At 96 dpi a pixel is 15 twips, so 480 twips give 32 pixels, the size at which the connection
  // pictures are drawn.
  gui::ControlSpec img;
  img.kind = gui::ControlKind::Image;
  img.name = "IMG";
  img.box = {180, 135, 480, 480};
  auto* i = add<gui::Image>(img);
  i->setStretch(true);
  i->setCursor(Qt::PointingHandCursor);
  connect(i, &gui::Image::Click, this, &FRM_KVRConnected::IMG_Click);

  // The control index equals the picture number, so MostraFotogramma(5) copies IMG_BUFFER(5), the
  // offline picture, without redrawing it.
  for (int n = 0; n <= 6; ++n) {
    gui::ControlSpec d;
    d.kind = gui::ControlKind::Image;
    d.name = "IMG_BUFFER";
    d.index = n;
    d.box = {180, 135, 480, 480};
    d.visible = false;
    add<gui::Image>(d)->setPicture(disegni::Connessione(n));
  }
  auto* contorno = AggiungiContorno(*this, 0, 3);
  ImpostaColoriNavigazione(*this, contorno);
}

gui::KqButton* FRM_KVRConnected::BUT_HOME() const { return get<gui::KqButton>("BUT_HOME"); }
gui::Image* FRM_KVRConnected::IMG() const { return get<gui::Image>("IMG"); }
gui::Image* FRM_KVRConnected::IMG_BUFFER(int n) const { return get<gui::Image>("IMG_BUFFER", n); }

void FRM_KVRConnected::MostraFotogramma(int n) {
  const gui::Image* sorgente = IMG_BUFFER(n);
  // With no such buffer, both the picture and fotogramma_ stay as they were, so Fotogramma() still
  // matches what is shown.
  if (!sorgente) return;
  fotogramma_ = n;
  IMG()->setPicture(sorgente->Picture());
}

void FRM_KVRConnected::BUT_HOME_Click() {
  if (mainwindow::MDIFrm* m = mainwindow::MDIFrm::Istanza()) m->SelezioneScheda(16);
}

void FRM_KVRConnected::IMG_Click() {
  // The Avanzate section with its strip button latched.
  mainwindow::MDIFrm* m = mainwindow::MDIFrm::Istanza();
  if (!m) return;
  // The cast also yields null when Form finds nothing, so either case falls back to selecting page
  // 10 directly.
  if (auto* top = dynamic_cast<FRM_KVRMenuTop2*>(m->Form("FRM_KVRMenuTop2"))) top->BUT_Menu_Click(4);
  else m->SelezioneScheda(10);
}

}  // namespace shell
