#include "shell/FrmUpdate.h"

#include <QPalette>

#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "gui/Label.h"

namespace shell {

FrmUpdate::FrmUpdate(QWidget* parent, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FrmUpdate", gui::kBusyIndicatorSize, parent, env) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(gui::RGB(119, 133, 170)));
  setPalette(pal);
  setMarker("[FrmUpdate]");

  gui::ControlSpec desc;
  desc.kind = gui::ControlKind::Label;
  desc.name = "Label1";
  desc.box = {0, 0, gui::kBusyIndicatorSize.Width, gui::kBusyIndicatorSize.Height};
  desc.caption = gui::CaptionSource::offset(1);
  desc.font = {"Comic Sans MS", 12, true};
  desc.backColor = gui::RGB(231, 245, 250);
  desc.visible = false;
  Label1_ = add<gui::Label>(desc);
  Label1_->setAlignment(2);
  Label1_->setBorderStyle(1);
  CaricaLingua();

  Orologio = [] { return ModGlobFunct::TempoMicrosecondi(); };
  Timer1.setPrecise(true);
  Timer1.setInterval(30);
  Timer1.setEnabled(false);
  connect(&Timer1, &gui::FormTimer::Timer, this, &FrmUpdate::Timer1_Timer);
  // A queued operation that asks for the indicator starts this timer.
  ModMain::AvviaIndicatoreOccupato = [this] { AvviaTimer(); };
}

FrmUpdate::~FrmUpdate() { ModMain::AvviaIndicatoreOccupato = nullptr; }

void FrmUpdate::AvviaTimer() {
  // The indicator is in no language change's list of reloads: it takes its
  // word in the language in force each time it starts.
  if (!Timer1.Enabled()) CaricaLingua();
  Timer1.setEnabled(true);
}

void FrmUpdate::Timer1_Timer() {
  show();
  Label1_->show();
  raise();
  // Opaque and transparent in turn: the label blinks over the strip.
  Label1_->setBackStyle(Label1_->BackStyle() == 1 ? 0 : 1);
  const double adesso = Orologio ? Orologio() : ModGlobFunct::TempoMicrosecondi();
  if (ModMain::OperazioneRichiesta != 0) ScadenzaNascondi = adesso + 250000;
  if (adesso > ScadenzaNascondi) {
    hide();
    Label1_->hide();
    Timer1.setEnabled(false);
    ScadenzaNascondi = 0;
  }
}

void FrmUpdate::layoutHook() {
  // The label always covers the whole indicator.
  if (Label1_) Label1_->Move(0, 0, ScaleWidth(), ScaleHeight());
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

}  // namespace shell
