#include "launcher/ModMain.h"

#include <QApplication>
#include <QStyle>

#include "core/MessageBoxSink.h"
#include "launcher/Avvio.h"
#include "launcher/FrmSuite.h"
#include "platform/Clock.h"
#include "platform/Wait.h"

namespace launcher {

namespace {

constexpr const char kTitolo[] = "Lodestar";
constexpr double kSweepMinimoUsec = 1000000;

}  // namespace

Lanciatore::Lanciatore(OpzioniLanciatore opzioni) : opzioni_(std::move(opzioni)) {}

Lanciatore::~Lanciatore() = default;

int Lanciatore::Main() {
  stato_ = StatoLanciatore{};
  const std::string percorso = opzioni_.porte.cartella + "/Launcher.ini";
  platform::waitMicros(opzioni_.attesaAvvioUsec);
  finestra_ = std::make_unique<FrmSuite>(opzioni_.porte.cartella, suite_, comandi_, stato_);
  finestra_->showMinimized();
  if (!LeggiLauncherIni(percorso, suite_, comandi_)) {
    msgbox::show(msgbox::Icon::None, kTitolo, "CONFIG FILE ERROR", msgbox::Buttons::Ok);
    Chiusura();
    return 1;
  }
  finestra_->CreaLeCheckBox(static_cast<int>(comandi_.size()) - 1, suite_.KEY_FRAMES_N);
  const int cap = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) * kTwipsPerPixel;
  finestra_->ImpostaGraficaSuite(cap);
  if (!suite_.WIN_FULL) finestra_->showNormal();
  while (Passo()) {
  }
  Chiusura();
  return 0;
}

bool Lanciatore::Passo() {
  FrmSuite& f = *finestra_;
  // A pass with nothing to search sleeps until an event comes (a timer, a
  // click, the close box) instead of spinning.
  const bool fermo = (stato_.InterfacciaTrovata || !stato_.RicercaAttiva) && !stato_.FineCiclo &&
                     f.BarraAttiva() == stato_.RicercaAttiva && !f.StopInAttesa();
  QCoreApplication::processEvents(fermo ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);

  if (!f.BarraAttiva() && stato_.RicercaAttiva) {
    for (int i = 0; i < f.Comandi(); ++i) f.TileInRicerca(i);
    f.AvviaBarra();
    stato_.InterfacciaTrovata = false;
    stato_.PortaTrovata = -1;
    stato_.TrovataSuUsb = false;
  } else if ((f.BarraAttiva() || f.StopInAttesa()) && !stato_.RicercaAttiva) {
    // A stop pressed before the first pass started the bar is confirmed too,
    // or the tiles and the stop button would stay disabled for good.
    f.ScriviLog(" -- STOP -- ");
    f.AbilitaStop();
    for (int i = 0; i < f.Comandi(); ++i) f.TileAbilitato(i, false);
    f.FermaBarra();
    stato_.PortaTrovata = -1;
    stato_.TrovataSuUsb = false;
  }
  if (stato_.FineCiclo) return false;
  if (stato_.InterfacciaTrovata || !stato_.RicercaAttiva) return true;
  const double inizio = platform::monotonicMicros();
  if (!Ricerca()) return false;
  // A sweep with nothing to probe (no serial port, no USB device) returns at
  // once: the next one waits out the rest of a second, serving events, so
  // the launcher does not spin listing devices.
  const double resto = kSweepMinimoUsec - (platform::monotonicMicros() - inizio);
  if (!stato_.InterfacciaTrovata && resto > 0)
    platform::waitForEvents([this] { return stato_.FineCiclo || !stato_.RicercaAttiva; }, resto);
  return true;
}

// One sweep over the entries; false when the loop must end.
bool Lanciatore::Ricerca() {
  FrmSuite& f = *finestra_;
  for (size_t i = 0; i < comandi_.size(); ++i) {
    const ComandoSuite& c = comandi_[i];
    f.ScriviLog(" -- SEARCH COM [" + c.Nome + "] -- ");
    if (stato_.FineCiclo) return false;
    if (!stato_.RicercaAttiva) return true;
    for (int t = 0; t < c.TentativiCom; ++t) {
      stato_.PortaTrovata = CercaSuCom(c.FileImpostazioni, opzioni_.porte);
      stato_.TrovataSuUsb = false;
      // A close also ends the tries: the launcher ends after the probe that
      // runs, not after every try the entry has left.
      if (stato_.PortaTrovata != -1 || !stato_.RicercaAttiva || stato_.FineCiclo) break;
    }
    if (stato_.PortaTrovata > 0) {
      if (stato_.FineCiclo) return false;
      if (!stato_.RicercaAttiva) return true;
      MostraTrovata(static_cast<int>(i), "-- FOUND COM [" + c.Nome + "] --");
      return true;
    }
    f.ScriviLog(" -- SEARCH USB [" + c.Nome + "] -- ");
    if (stato_.FineCiclo) return false;
    if (!stato_.RicercaAttiva) return true;
    stato_.PortaTrovata = CercaSuUsb(c.FileImpostazioni);
    stato_.TrovataSuUsb = stato_.PortaTrovata >= 0;
    if (stato_.PortaTrovata >= 0) {
      if (stato_.FineCiclo) return false;
      if (!stato_.RicercaAttiva) return true;
      MostraTrovata(static_cast<int>(i), "-- FOUND USB [" + c.Nome + "] --");
      return true;
    }
  }
  return true;
}

void Lanciatore::MostraTrovata(int i, const std::string& testo) {
  finestra_->TileAbilitato(i, true);
  stato_.InterfacciaTrovata = true;
  stato_.AnimazioneChiave = false;
  finestra_->ScriviLog(testo);
}

void Lanciatore::Chiusura() {
  // Every probe has closed its ports by now: the program finds them free.
  platform::waitMicros(opzioni_.attesaChiusuraUsec);
  if (!stato_.LineaComando.empty()) {
    avviato_ = AvviaProgramma(stato_.ProgrammaDaAvviare, stato_.ArgomentiDaAvviare, &pid_);
    if (!avviato_)
      msgbox::show(msgbox::Icon::Critical, kTitolo, "Cannot start " + stato_.ProgrammaDaAvviare, msgbox::Buttons::Ok);
  }
  finestra_->hide();
  finestra_.reset();
}

}  // namespace launcher
