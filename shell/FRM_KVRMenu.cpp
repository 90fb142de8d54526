/*
 * Builds the home page from one table of positions and titles, and turns clicks on its eight
 * buttons into page changes or a quit request. Hidden images hold the button faces:
 * FacciaDelPulsante picks one from the pointer state and the button's Tag, and
 * BUT_Round_MouseOnButton copies it onto the button. The Tag is the only store of the alert state;
 * AggiornaIcone writes it and then asks for a redraw. The buttons and the images must therefore
 * exist before the constructor draws the first faces.
 */
#include "shell/FRM_KVRMenu.h"

#include <QKeyEvent>
#include <QPainter>

#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "mainwindow/MDIFrm.h"
#include "gui/Image.h"
#include "gui/Keyboard.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/Shape.h"
#include "shell/BarraPulsanti.h"
#include "shell/DisegniNavigazione.h"
#include "shell/FRM_KVRMenuTop2.h"

namespace shell {

namespace {

struct Voce {
  double left, top;  // the button
  double titoloLeft, titoloTop;
  const char* titolo;
  int allineamento;  // 0 left, 1 right
};

// Left column: titles to the right of their buttons; right column: titles
// right-aligned to the left of theirs.
constexpr Voce kVoci[8] = {
    {1110, 2580, 2760, 2760, "Parametri", 0},      {1110, 3660, 2760, 3840, "Monitor", 0},
    {1110, 4740, 2760, 4920, "Autotuning", 0},     {1110, 5820, 2760, 6000, "Diagnosi", 0},
    {9630, 2580, 6540, 2760, "Avanzate", 1},       {9630, 3660, 6540, 3840, "Configurazioni", 1},
    {9630, 4740, 6540, 4920, "ECU", 1},            {9630, 5820, 6540, 6000, "Uscita", 1},
};

// IMG_REF index of each button's normal and pointer faces.
constexpr int kNormale[8] = {0, 2, 4, 6, 9, 11, 13, 16};
// Faces 8 and 15 appear in neither table: they are the alert faces of buttons 3 and 6, chosen in
// FacciaDelPulsante.
constexpr int kSopra[8] = {1, 3, 5, 7, 10, 12, 14, 17};

// std::stoi throws on text without a leading number and on a value outside int; both count as 0,
// which the callers read as no alert.
int tagIntero(const std::string& tag) {
  try {
    return std::stoi(tag);
  } catch (...) {
    return 0;
  }
}

// Null without a main window, or when the form found there is of another type, so callers need a
// fallback.
FRM_KVRMenuTop2* stripSezioni() {
  mainwindow::MDIFrm* m = mainwindow::MDIFrm::Istanza();
  return m ? dynamic_cast<FRM_KVRMenuTop2*>(m->Form("FRM_KVRMenuTop2")) : nullptr;
}

}  // namespace

FRM_KVRMenu::FRM_KVRMenu(QWidget* parent, const gui::FormsEnvironment& env)
    : PaginaMDI("FRM_KVRMenu", gui::kPageSize, parent, env) {
  setMarker("[Start_KVR_FRM_MENU]");
  setKeyPreview(true);
  for (int k = 0; k < 8; ++k) {
    gui::ControlSpec d;
    d.kind = gui::ControlKind::KqButton;
    d.name = "BUT_Round";
    d.index = k;
    d.box = {kVoci[k].left, kVoci[k].top, 1260, 900};
    d.backColor = 13280663;
    d.tag = "0";
    d.visible = false;
    auto* b = add<gui::KqButton>(d);
    b->setPictureLayout(gui::KqButton::PictureAlone);
    // The handlers capture k by value, so each button keeps its own index after the loop has
    // ended.
    connect(b, &gui::KqButton::Click, this, [this, k] { BUT_Round_Click(k); });
    connect(b, &gui::KqButton::MouseOnButton, this, [this, k](bool over) { BUT_Round_MouseOnButton(k, over); });
  }
  for (int k = 0; k < 8; ++k) {
    gui::ControlSpec d;
    d.kind = gui::ControlKind::Label;
    d.name = "LAB_Title";
    d.index = k;
    d.box = {kVoci[k].titoloLeft, kVoci[k].titoloTop, 2715, 735};
    // Entry 1 after the marker belongs to button 0, entry 8 to button 7.
    d.caption = gui::CaptionSource::offset(k + 1);
    d.font = {"Comic Sans MS", 18, false};
    d.foreColor = gui::RGB(32, 40, 64);
    auto* l = add<gui::Label>(d);
    l->setCaption(QString::fromLatin1(kVoci[k].titolo));
    l->setBackStyle(0);
    l->setAlignment(kVoci[k].allineamento);
  }
  // A store of pictures that stays hidden: indexes 0 to 17 cover both face tables and the two
  // alert faces.
  for (int k = 0; k < 18; ++k) {
    gui::ControlSpec d;
    d.kind = gui::ControlKind::Image;
    d.name = "IMG_REF";
    d.index = k;
    d.box = {0, 0, 720, 720};
    d.visible = false;
    add<gui::Image>(d)->setPicture(disegni::PulsanteMenu(k));
  }
  SHP_Contorno = AggiungiContorno(*this, -1, 3);

  // Form_Load.
  ImpostaColoriNavigazione(*this, SHP_Contorno);
  // The tags are still "0" here, so each button starts with its face from kNormale.
  for (int k = 0; k < 8; ++k) {
    MostraControllo("BUT_Round", k, true);
    BUT_Round_MouseOnButton(k, false);
  }
  CaricaLingua();
  if (mainwindow::MDIFrm* m = mainwindow::MDIFrm::Istanza()) m->AbilitaTastiNautici();
}

gui::KqButton* FRM_KVRMenu::BUT_Round(int i) const { return get<gui::KqButton>("BUT_Round", i); }
gui::Label* FRM_KVRMenu::LAB_Title(int i) const { return get<gui::Label>("LAB_Title", i); }
gui::Image* FRM_KVRMenu::IMG_REF(int k) const { return get<gui::Image>("IMG_REF", k); }

void FRM_KVRMenu::CaricaLingua() { PaginaMDI::CaricaLingua(); }

// The pointer face wins over the alert. Button 3 with Tag "1" gives 7 under the pointer and 8
// otherwise; with Tag "0" it gives 6 when the pointer is away. A nonzero Tag on a button other
// than 3 and 6 changes nothing.
int FRM_KVRMenu::FacciaDelPulsante(int Index, bool OnButton) const {
  if (Index < 0 || Index > 7) return -1;
  if (OnButton) return kSopra[Index];
  const gui::KqButton* b = BUT_Round(Index);
  const bool allarme = b && tagIntero(b->Tag()) != 0;
  if (Index == 3 && allarme) return 8;
  if (Index == 6 && allarme) return 15;
  return kNormale[Index];
}

void FRM_KVRMenu::BUT_Round_MouseOnButton(int Index, bool OnButton) {
  gui::KqButton* b = BUT_Round(Index);
  const gui::Image* img = IMG_REF(FacciaDelPulsante(Index, OnButton));
  if (!b || !img) return;
  b->DelayDrawing(true);
  b->setPicture(img->Picture());
  b->DelayDrawing(false);
}

void FRM_KVRMenu::AggiornaIcone() {
  // A face is redrawn only when its alert state changes.
  auto segui = [this](int Index, bool allarme) {
    gui::KqButton* b = BUT_Round(Index);
    if (!b) return;
    const bool mostrato = tagIntero(b->Tag()) != 0;
    if (allarme == mostrato) return;
    // The Tag must be written before the redraw, which reads it to choose the face.
    b->setTag(allarme ? "1" : "0");
    BUT_Round_MouseOnButton(Index, false);
  };
  // Bit 0x10 alone decides: a value of 0x30 raises the alert, 0x20 does not.
  segui(3, (ModBlck::ValoreBlocco(1, 37) & 0x10) != 0);
  // Only exactly -1 counts as advised; 1 or another nonzero value leaves the normal face.
  segui(6, ModMain::AggiornamentoFirmwareSuggerito == -1);
}

// The strips' handlers come first; the direct page switch is the fallback when a strip is not
// there. Buttons 1 to 6 have the same index in the section strip, so button 4 leads to page 10
// either way. Button 7 must not be passed on like them, because index 7 of that strip is Logger,
// not the exit.
void FRM_KVRMenu::BUT_Round_Click(int Index) {
  mainwindow::MDIFrm* m = mainwindow::MDIFrm::Istanza();
  if (Index == 0) {
    if (BarraPulsanti* menu = MenuParametri()) menu->BUT_Menu_Click(0);
    else if (m) m->SelezioneScheda(17);
  } else if (Index >= 1 && Index <= 6) {
    if (FRM_KVRMenuTop2* top = stripSezioni()) top->BUT_Menu_Click(Index);
    else if (m) m->SelezioneScheda(FRM_KVRMenuTop2::PaginaDelPulsante(Index));
  } else if (Index == 7 && m) {
    // As the user closing the main window: the quit request, served by the
    // next link tick; refused during a firmware update.
    int cancel = 0;
    m->MDIForm_QueryUnload(cancel, 0);
  }
}

void FRM_KVRMenu::Form_KeyUp(int& KeyCode, int) {
  if (KeyCode != gui::vbKeyEscape) return;
  KeyCode = 0;
  if (mainwindow::MDIFrm* m = mainwindow::MDIFrm::Istanza()) m->SelezioneScheda(16);
}

void FRM_KVRMenu::keyReleaseEvent(QKeyEvent* e) {
  // Reached only when no application-wide key preview took the key first.
  if (!e->isAutoRepeat()) {
    // Form_KeyUp may zero this local copy; the event itself still goes on to the base class.
    int code = gui::vbKeyCode(e);
    if (code != 0) Form_KeyUp(code, 0);
  }
  PaginaMDI::keyReleaseEvent(e);
}

void FRM_KVRMenu::paintEvent(QPaintEvent* e) {
  {
    // The inner scope ends this painter before the base class paints, since Qt allows only one
    // active painter on a widget at a time.
    QPainter p(this);
    disegni::SfondoMenu(p, rect());
  }
  PaginaMDI::paintEvent(e);
}

}  // namespace shell
