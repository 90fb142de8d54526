/*
 * Builds a small message window in code and lets a 500 ms timer do its work. Callers fetch the
 * window with Apri and fill it with CaricaMessaggio, whose suggestion text picks the mode that
 * Timer1_Timer reads back from the label's caption. With a text the tick blinks the message and
 * refreshes the value box; with an empty one it looks for a confirmed Stop. The Stop click just
 * leaves a tag on the button, and the tick turns that tag into a request once the operation slot
 * is free.
 */
#include "obd/FrmCalcoloVacuum.h"

#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/ModBlckProcedure.h"
#include "gui/ComboBox.h"
#include "gui/FormTimer.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/MessageBoxes.h"
#include "mainwindow/MDIFrm.h"
#include "maps/ModRetta.h"
#include "obd/FrmObd.h"

namespace obd {

namespace {

const char* const kVersione = " 5.71.04 - 03/03/2015";

// Null without a main window, and also when the form found under that name is missing or of
// another class, so callers test the result.
FrmObd* paginaObd() {
  auto* m = mainwindow::MDIFrm::Istanza();
  return m ? dynamic_cast<FrmObd*>(m->Form("FrmObd")) : nullptr;
}

}  // namespace

FrmCalcoloVacuum::FrmCalcoloVacuum(QWidget* owner, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FrmCalcoloVacuum", {6660, 2325}, owner, env) {
  setObjectName(QStringLiteral("FrmCalcoloVacuum"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // Closing destroys the window, so no pointer to it may be kept; Apri fetches it again for each
  // use.
  setAttribute(Qt::WA_DeleteOnClose);
  setKeyPreview(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(0xFAD5C7));
  setPalette(pal);
  setAutoFillBackground(true);
  auto descrivi = [](gui::ControlKind k, const char* n, double l, double t, double w, double h) {
    gui::ControlSpec s;
    s.kind = k;
    s.name = n;
    s.box = {l, t, w, h};
    s.font = {"Comic Sans MS", 12, true};
    return s;
  };
  gui::ControlSpec m = descrivi(gui::ControlKind::Label, "LblMessaggio", 75, 120, 6435, 1000);
  m.backColor = 0xFAD5C7;
  messaggio_ = add<gui::Label>(m);
  messaggio_->setAlignment(2);
  messaggio_->setWordWrap(true);
  gui::ControlSpec s = descrivi(gui::ControlKind::Label, "LblVaccumSuggerito", 135, 1140, 4875, 375);
  s.visible = false;
  suggerito_ = add<gui::Label>(s);
  suggerito_->setBackStyle(0);
  suggerito_->setAlignment(1);
  gui::ControlSpec p = descrivi(gui::ControlKind::Label, "LblPercVac", 5235, 1140, 1155, 375);
  p.font = {"MS Sans Serif", 12, true};
  p.backColor = 0xFFFFFF;
  p.visible = false;
  valore_ = add<gui::Label>(p);
  valore_->setBorderStyle(1);
  valore_->setAlignment(2);
  gui::ControlSpec b = descrivi(gui::ControlKind::KqButton, "CmdCancObdBenz", 180, 1500, 675, 675);
  b.font = {"Comic Sans MS", 11.25, true};
  b.backColor = 0xFFFF;
  b.caption = gui::CaptionSource::fixed("*** Stop");
  stop_ = add<gui::KqButton>(b);
  stop_->setCaption(QStringLiteral("*** Stop"));
  gui::ControlSpec e = descrivi(gui::ControlKind::KqButton, "CmdEsc", 2340, 1740, 1815, 495);
  auto* esc = add<gui::KqButton>(e);
  esc->setCaption(QStringLiteral("Esc"));
  gui::ControlSpec t;
  t.kind = gui::ControlKind::Timer;
  t.name = "Timer1";
  auto* timer = add<gui::FormTimer>(t);
  timer->setInterval(500);
  timer->setEnabled(true);
  connect(stop_, &gui::KqButton::Click, this, [this] { CmdCancObdBenz_Click(); });
  connect(esc, &gui::KqButton::Click, this, [this] { CmdEsc_Click(); });
  connect(timer, &gui::FormTimer::Timer, this, [this] { Timer1_Timer(); });
  setWindowTitle(gui::dictText(dictionary(), 0, 0) + QString::fromLatin1(kVersione));
  if (auto* mdi = mainwindow::MDIFrm::Istanza()) setWindowIcon(mdi->windowIcon());
  CaricaLingua();
}

FrmCalcoloVacuum* FrmCalcoloVacuum::Apri() {
  auto* m = mainwindow::MDIFrm::Istanza();
  return m ? dynamic_cast<FrmCalcoloVacuum*>(m->Finestra("FrmCalcoloVacuum")) : nullptr;
}

void FrmCalcoloVacuum::CaricaLingua() {
  const int m = gui::findMarker(dictionary(), "[Frm_Tuning]", 0);
  // A marker position beyond the last entry falls back to base 0, and the Stop question is then
  // read from entries 32 and 33 of the whole dictionary.
  baseTun_ = m > dictionary().UboundVoci() ? 0 : m;
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

// An empty suggestion hides both lower labels and selects Stop mode. Otherwise passo picks what
// the value box follows: 0 the load row, any other number the rpm column.
void FrmCalcoloVacuum::CaricaMessaggio(int32_t passo, const QString& messaggio, const QString& suggerimento) {
  passo_ = passo;
  suggerito_->setVisible(!suggerimento.isEmpty());
  valore_->setVisible(!suggerimento.isEmpty());
  messaggio_->setCaption(messaggio);
  suggerito_->setCaption(suggerimento);
  show();
}

void FrmCalcoloVacuum::CmdCancObdBenz_Click() {
  // Emptied before asking, so a No also withdraws an earlier Yes still waiting for the slot.
  stop_->setTag("");
  const QString t = gui::dictText(dictionary(), baseTun_ + 32) + QStringLiteral("\r\n\r\n") +
                    gui::dictText(dictionary(), baseTun_ + 33);
  if (gui::MsgBox(t.toLatin1().toStdString(), gui::vbYesNo, windowTitle().toLatin1().toStdString()) == gui::vbYes)
    stop_->setTag("1");
}

void FrmCalcoloVacuum::CmdEsc_Click() { unloadFromCode(); }

void FrmCalcoloVacuum::Form_KeyUp(int& KeyCode, int) {
  if (KeyCode == 27) CmdEsc_Click();
}

void FrmCalcoloVacuum::Timer1_Timer() {
  if (!suggerito_->Caption().isEmpty()) {
    // Colours are blue-green-red: 0xFFFF is yellow and 0xFF red. The initial background is
    // neither, so the first tick turns it yellow.
    messaggio_->setBackColor(messaggio_->BackColor() == 0xFFFF ? 0xFF : 0xFFFF);
    FrmObd* obd = paginaObd();
    const std::vector<QString> vuoto;
    if (passo_ == 0) {
      // The threshold list is one item ahead of the row number: row 2 shows item 3, and row -1
      // shows item 0. Past the end, or without the OBD page, dashes appear.
      const int n = maps::ModRetta::RigaCorrente() + 1;
      const std::vector<QString>& l = obd ? obd->TestiCarico() : vuoto;
      valore_->setCaption(n >= 0 && n < static_cast<int>(l.size()) ? l[static_cast<size_t>(n)] + QStringLiteral(" %")
                                                                 : QStringLiteral(" --- %"));
    } else {
      const int n = ModMain::ColonnaObdCorrente() + 1;
      std::vector<QString> l;
      if (obd)
        if (auto* c = obd->get<gui::ComboBox>("CmbSOH_RPM_ADAT"))
          for (int i = 0; i < c->ListCount(); ++i) l.push_back(c->List(i));
      valore_->setCaption(n >= 0 && n < static_cast<int>(l.size()) ? l[static_cast<size_t>(n)] + QStringLiteral(" Rpm")
                                                                 : QStringLiteral(" --- %"));
    }
    return;
  }
  // With the slot busy the tag stays, and a later tick tries again.
  if (!stop_->Tag().empty() && ModMain::OperazioneRichiesta == 0) {
    ModMain::RichiediOperazione(96, true);
    stop_->setTag("");
    unloadFromCode();
  }
}

}  // namespace obd
