#include "shell/FrmLingua.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QScreen>

#include "core/ClsLingue.h"
#include "core/ModLingue.h"
#include "gui/OptionButton.h"

namespace shell {

namespace {
constexpr gui::DesignSize kDialogo{6645, 2730};
}

FrmLingua::FrmLingua(QWidget* parent) : gui::Page(gui::FormsEnvironment{}, kDialogo, parent) {
  setObjectName(QStringLiteral("FrmLingua"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  // The dialog has no proportional layout of its own: its height follows
  // the number of languages and nothing moves with it.
  resizeRule().enabled = false;
  setAutoFillBackground(true);
  QPalette pal = palette();
  const QColor fondo = gui::fromBgr(gui::RGB(199, 213, 250));
  pal.setColor(QPalette::Window, fondo);
  setPalette(pal);

  // 1. Caption: the program's title and version.
  setWindowTitle(ModLingue::TestoInterfaccia(ModMain::Dizionario.VoceDizionario(0, 0) + " 5.71.04 - 03/03/2015"));

  // 2. One option per language, even ids on the left, odd on the right.
  gui::ControlSpec desc;
  desc.kind = gui::ControlKind::OptionButton;
  desc.name = "Option1";
  desc.index = 0;
  desc.box = {240, 360, 3015, 420};
  desc.font = {"Comic Sans MS", 12, true};
  desc.backColor = gui::RGB(199, 213, 250);
  add<gui::OptionButton>(desc);
  const int ultima = ModMain::Dizionario.UboundLingue();
  for (int i = 0; i <= ultima; ++i) {
    gui::OptionButton* o = i == 0 ? get<gui::OptionButton>("Option1", 0) : Load<gui::OptionButton>("Option1", i);
    if (!o) continue;
    o->applyFlags(true, true);
    o->setCaption(ModLingue::TestoInterfaccia(ModMain::Dizionario.NomeLingua(i)));
    o->setValue(false);
    const gui::Control* e0 = control("Option1", 0);
    if (i == 1) {
      o->Move(e0->Left() + e0->Width() + 120, e0->Top());
    } else if (i >= 2 && i % 2 == 0) {
      const gui::Control* sopra = control("Option1", i - 2);
      o->Move(e0->Left(), sopra->Top() + o->Height() + 120);
    } else if (i >= 3) {
      const gui::Control* e1 = control("Option1", 1);
      const gui::Control* accanto = control("Option1", i - 1);
      o->Move(e1->Left(), accanto->Top());
    }
    // Any mouse button released over the option chooses it.
    connect(o, &gui::OptionButton::MouseUp, this,
            [this, i](int Button, int, double, double) { Option1_MouseUp(i, Button); });
  }

  // 3. Height from the last option; in front.
  if (const gui::Control* ultimo = control("Option1", std::max(ultima, 0)))
    altezza_ = ultimo->Top() + ultimo->Height() + 750;
  const double dpi = gui::logicalDpi(this);
  setFixedSize(gui::twipsToPixels(kDialogo.Width, dpi), gui::twipsToPixels(altezza_, dpi));
  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
  raise();

  // 4.
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

void FrmLingua::Option1_MouseUp(int Index, int Button) {
  (void)Button;
  ModMain::Dizionario.SetIdLingua(static_cast<int16_t>(Index));
  scelta_ = true;
  unloadFromCode();
}

void FrmLingua::QueryUnload(int& Cancel, int UnloadMode) {
  // The close box, the system menu and Alt+F4 are refused: a language must
  // be chosen. Code, logout and termination go ahead.
  if (UnloadMode == 0) Cancel = 1;
}

void FrmLingua::Mostra() {
  QPointer<FrmLingua> d = new FrmLingua();
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowModality(Qt::ApplicationModal);
  QEventLoop ciclo;
  QObject::connect(d, &QObject::destroyed, &ciclo, &QEventLoop::quit);
  d->show();
  if (d) ciclo.exec();
}

}  // namespace shell
