/*
 * Plays recorded answers into the ECU data in memory and logs the block 12 values it meets. The
 * buttons start the engine and the timer; each tick asks the engine whether an answer is due, and
 * a due one goes through applica, which updates the data, the OBD and map pages and the log.
 * Normal play takes one step per tick, while fast play loops inside a single tick. That loop pumps
 * events, so a stop, a close or the window's deletion can arrive in the middle of it.
 */
#include "logger/FrmReplay.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QPointer>

#include "core/ModMain.h"
#include "gui/AnsiText.h"
#include "gui/FormTimer.h"
#include "gui/KqButton.h"
#include "gui/Slider.h"
#include "gui/Twips.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "platform/Wait.h"
#include "shell/FrmMisc.h"

namespace logger {

namespace {

constexpr double kLarghezza = 2640, kAltezza = 2085;

// The icons are drawn in code on a transparent 36 by 28 pixmap; a tipo other than 0 or 1 gives the
// double arrow.
QPixmap figura(int tipo) {
  QPixmap pm(36, 28);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 40, 40));
  if (tipo == 0) {  // play
    p.drawPolygon(QPolygonF({QPointF(11, 4), QPointF(27, 14), QPointF(11, 24)}));
  } else if (tipo == 1) {  // stop
    p.drawRect(QRectF(11, 7, 14, 14));
  } else {  // fast play
    p.drawPolygon(QPolygonF({QPointF(4, 4), QPointF(18, 14), QPointF(4, 24)}));
    p.drawPolygon(QPolygonF({QPointF(18, 4), QPointF(32, 14), QPointF(18, 24)}));
  }
  return pm;
}

}  // namespace

FrmReplay::FrmReplay(QWidget* owner, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FrmReplay", {kLarghezza, kAltezza}, owner, env),
      motore_(ModMain::RisposteReplay, ModMain::TempiReplay, ModMain::IndiceReplay) {
  setObjectName(QStringLiteral("FrmReplay"));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // Closing deletes the object, so code that pumps events must check that the window still exists
  // before it touches a member.
  setAttribute(Qt::WA_DeleteOnClose);
  resizeRule().enabled = false;
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(0x00FAD5C7));
  setPalette(pal);

  auto tasto = [&](const char* nome, gui::TwipsRect box, int tipo) {
    gui::ControlSpec c;
    c.kind = gui::ControlKind::KqButton;
    c.name = nome;
    c.box = box;
    c.font = {"MS Sans Serif", 8.25, true};
    auto* b = add<gui::KqButton>(c);
    b->setPicture(figura(tipo));
    b->setPictureLayout(gui::KqButton::PictureAlone);
    return b;
  };
  connect(tasto("CmdP", {53, 82, 1275, 600}, 0), &gui::KqButton::Click, this, &FrmReplay::CmdP_Click);
  connect(tasto("CmdS", {1403, 82, 1185, 600}, 1), &gui::KqButton::Click, this, &FrmReplay::CmdS_Click);
  cmdSpeed_ = tasto("CmdSpeed", {53, 720, 2535, 600}, 2);
  connect(cmdSpeed_, &gui::KqButton::Click, this, &FrmReplay::CmdSpeed_Click);

  gui::ControlSpec s;
  s.kind = gui::ControlKind::Slider;
  s.name = "Slider1";
  s.box = {180, 1440, 2355, 555};
  slider_ = add<gui::Slider>(s);
  // 100 keeps the recorded pace; 0 plays as fast as the timer allows.
  slider_->setMin(0);
  slider_->setMax(400);
  slider_->setTickInterval(50);
  slider_->setTickPosition(QSlider::TicksBelow);
  slider_->setValue(100);
  // The engine gets a callback rather than a number, so a slider moved during the replay counts
  // from the next time the engine asks.
  motore_.ritmo = [this] { return slider_->Value(); };

  gui::ControlSpec t;
  t.kind = gui::ControlKind::Timer;
  t.name = "Timer1";
  t.enabled = false;
  timer_ = add<gui::FormTimer>(t);
  timer_->setInterval(1);
  timer_->setPrecise(true);
  timer_->setEnabled(false);
  connect(timer_, &gui::FormTimer::Timer, this, &FrmReplay::Timer1_Timer);

  const double dpi = gui::logicalDpi(this);
  resize(gui::twipsToPixels(kLarghezza, dpi), gui::twipsToPixels(kAltezza, dpi));
  setFixedSize(size());
  QString titolo;
  if (owner) {
    titolo = owner->window()->windowTitle();
    const QRect r = owner->window()->frameGeometry();
    move(r.center() - rect().center());
  }
  setWindowTitle(QStringLiteral("Replay"));

  // LogReplay.txt anew at every opening.
  const std::string percorso = ModMain::PercorsoBase + "/bin/LogReplay.txt";
  logReplay_.open(percorso, std::ios::binary | std::ios::trunc);
  const QString quando = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
  logReplay_ << ModReplay::IntestazioneLogReplay(gui::toAnsi(titolo), gui::toAnsi(quando));
  logReplay_.flush();
}

FrmReplay::~FrmReplay() { chiudi(); }

// Fast play switches the timer off inside its loop, so the timer alone would report a stop; the
// disabled speed button covers that case.
bool FrmReplay::InRiproduzione() const { return timer_->Enabled() || !cmdSpeed_->isEnabled(); }

void FrmReplay::CmdP_Click() {
  if (chiuso_ || !motore_.Avvia()) return;
  timer_->setEnabled(true);
}

void FrmReplay::CmdSpeed_Click() {
  if (chiuso_ || !motore_.Avvia()) return;
  // The disabled button doubles as the fast-play flag: Timer1_Timer keeps looping until CmdS_Click
  // enables it again.
  cmdSpeed_->applyFlags(true, false);
  timer_->setEnabled(true);
}

void FrmReplay::CmdS_Click() {
  // Stop only stops: the map in memory stays as the replay left it.
  timer_->setEnabled(false);
  cmdSpeed_->applyFlags(true, true);
}

void FrmReplay::applica(int32_t i) {
  const auto& r = ModMain::RisposteReplay;
  if (i < 0 || static_cast<size_t>(i) >= r.size()) return;
  const ModReplay::Effetto e = ModReplay::ApplicaRisposta(r[static_cast<size_t>(i)]);
  // Other answers have already changed the data in memory by now; only a block 12 line goes on to
  // the page refresh and the log.
  if (e != ModReplay::Effetto::Blocco12Riga) return;
  if (auto* mdi = mainwindow::MDIFrm::Istanza()) {
    if (mainwindow::PaginaMDI* obd = mdi->Form("FrmObd")) obd->AggiornaParametriObd();
    if (ModMain::MappettaAperta == 1)
      if (mainwindow::PaginaMDI* m = mdi->FinestraCaricata("FrmMappetta")) m->AggiornaVariabiliMappettaSatellite();
  }
  // Index 12 is read below, so the list needs at least 13 blocks.
  if (logReplay_.is_open() && ModBlck::BlocchiEcu.size() > 12) {
    logReplay_ << ModReplay::RigaLogReplay(motore_.Tempo(i), ModBlck::BlocchiEcu[12]) << "\r\n";
    logReplay_.flush();
  }
}

void FrmReplay::Timer1_Timer() {
  // Not through a guard object: the window may be gone when the pump
  // returns, and then nothing of it may be touched.
  if (inTimer_) return;
  // pumpEvents can deliver another tick while this one is still running; the flag turns that
  // nested call away. It is reset by hand at the end, on the paths where the window still exists.
  inTimer_ = 1;
  QPointer<FrmReplay> io(this);
  for (;;) {
    platform::pumpEvents();
    if (!io) return;
    // Closing the window ends the play at once: nothing more is applied.
    if (chiuso_) break;
    const ModReplay::Motore::Passo passo = motore_.Controlla();
    if (passo == ModReplay::Motore::Passo::Fine) {
      // The end of the log goes through the stop button's handler, so the timer stops and the
      // speed button is enabled again after fast play too.
      CmdS_Click();
      break;
    }
    if (passo == ModReplay::Motore::Passo::Applicata) {
      setWindowTitle(QString::number(motore_.Tempo(motore_.Indice())));
      applica(motore_.Indice());
    }
    // At normal pace one check per tick is enough. In fast play the timer goes off and the due
    // time is cleared before the next round, so the answers follow back to back. A stop pressed
    // during the pump enables the button and so ends the loop here.
    if (cmdSpeed_->isEnabled()) break;
    timer_->setEnabled(false);
    motore_.ProssimoIstante = 0;
  }
  inTimer_ = 0;
}

// Runs from QueryUnload and again from the destructor, so each step must bear being repeated. The
// flag stays set: the play buttons then do nothing and a running loop leaves after its pump.
void FrmReplay::chiudi() {
  chiuso_ = true;
  if (timer_) timer_->setEnabled(false);
  if (logReplay_.is_open()) logReplay_.close();
}

void FrmReplay::QueryUnload(int& Cancel, int UnloadMode) {
  (void)UnloadMode;
  Cancel = 0;
  chiudi();
}

}  // namespace logger
