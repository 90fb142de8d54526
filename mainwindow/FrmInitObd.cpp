/*
 * Builds a small fixed-size status window, centred on the screen, whose look is changed from
 * outside through its setters. Its button closes nothing: it sets a shared flag in ModMain that
 * the running initialisation has to read. The lamp is two stacked rectangles coloured together,
 * but only the inner one can be hidden.
 */
#include "mainwindow/FrmInitObd.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include "core/ModLingue.h"
#include "mainwindow/GlobaliCollegamento.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/Shape.h"
#include "gui/Twips.h"

namespace mainwindow {

namespace {

// In twips, 1440 to the inch: 425 by 128 pixels at 96 dpi.
constexpr gui::DesignSize kDimensione{6375, 1920};

gui::ControlSpec riga(gui::ControlKind kind, const char* nome, gui::TwipsRect box) {
  gui::ControlSpec d;
  d.kind = kind;
  d.name = nome;
  d.box = box;
  return d;
}

}  // namespace

FrmInitObd::FrmInitObd(QWidget* owner, const gui::FormsEnvironment& env)
    : PaginaMDI("FrmInitObd", kDimensione, owner, env) {
  // CustomizeWindowHint drops the default title bar buttons, so the title shows without a close
  // button.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(gui::RGB(199, 213, 250)));
  setPalette(pal);

  gui::ControlSpec b = riga(gui::ControlKind::KqButton, "CmdAnnulla", {2160, 180, 2085, 555});
  b.font = {"Comic Sans MS", 12, true};
  CmdAnnulla_ = add<gui::KqButton>(b);
  ShpBack_ = add<gui::Shape>(riga(gui::ControlKind::Shape, "ShpBack", {120, 855, 6135, 915}));
  // Inset 45 twips on each side, which leaves ShpBack visible as a rim.
  ShpStato_ = add<gui::Shape>(riga(gui::ControlKind::Shape, "ShpStato", {165, 900, 6045, 825}));
  for (gui::Shape* s : {ShpBack_, ShpStato_}) {
    s->setFillStyle(gui::Shape::vbFSSolid);
    s->setBorderStyle(gui::Shape::vbBSNone);
  }
  gui::ControlSpec l = riga(gui::ControlKind::Label, "LblTitolo", {300, 945, 5685, 735});
  l.font = {"Comic Sans MS", 13.5, true};
  LblTitolo_ = add<gui::Label>(l);
  LblTitolo_->setAlignment(2);
  LblTitolo_->setBackStyle(0);
  // The lamp starts green, before any step has reported.
  ColoriStato(true);
  connect(CmdAnnulla_, &gui::KqButton::Click, this, &FrmInitObd::CmdAnnulla_Click);
  CaricaLingua();

  // The title in language 0 whatever the current one.
  setWindowTitle(gui::dictText(dictionary(), 0, 0) + QStringLiteral(" 5.71.04 - 03/03/2015"));
  if (owner) setWindowIcon(owner->window()->windowIcon());
  const double dpi = gui::logicalDpi(this);
  const QSize px(gui::twipsToPixels(kDimensione.Width, dpi), gui::twipsToPixels(kDimensione.Height, dpi));
  setFixedSize(px);
  // Centres on the owner's screen, not over the owner itself; without an owner the primary screen
  // is used. With no screen at all the window stays where it is.
  if (QScreen* s = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
    const QRect r = s->availableGeometry();
    move(r.center() - QPoint(px.width() / 2, px.height() / 2));
  }
}

// Nothing here puts the flag back to 0, so a press stays in force until other code clears it.
void FrmInitObd::CmdAnnulla_Click() { ModMain::AnnullaInizializzazioneObd = -1; }

void FrmInitObd::QueryUnload(int& Cancel, int UnloadMode) {
  // Only the button ends the window; its title bar cannot.
  if (UnloadMode == 0) Cancel = 1;
}

void FrmInitObd::ColoriStato(bool riuscito) {
  ShpBack_->setFillColor(riuscito ? gui::RGB(0, 255, 0) : gui::RGB(255, 0, 0));
  ShpStato_->setFillColor(riuscito ? gui::RGB(192, 255, 192) : gui::RGB(255, 128, 128));
}

// The state is kept in a field because a Qt widget also counts as not visible while its parent
// window is hidden.
void FrmInitObd::MostraStato(bool visibile) {
  statoVisibile_ = visibile;
  ShpStato_->setVisible(visibile);
}

bool FrmInitObd::StatoVisibile() const { return statoVisibile_; }

void FrmInitObd::Titolo(const QString& testo) { LblTitolo_->setCaption(testo); }

void FrmInitObd::Pulsante(const QString& testo) { CmdAnnulla_->setCaption(testo); }

}  // namespace mainwindow
