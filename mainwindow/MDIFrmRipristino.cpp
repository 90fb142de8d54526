// Writing back the settings an auto-tuning run saved before it changed them,
// when the run ended with the link lost: the next connection puts the car
// back as it was.
#include "core/MessageBoxSink.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "mainwindow/PassiEcu.h"
#include "mainwindow/Collegamento.h"
#include "mainwindow/GlobaliCollegamento.h"
#include "mainwindow/MDIFrm.h"
#include "mainwindow/ProcedureTaratura.h"
#include "mainwindow/RipristinoTaratura.h"

namespace mainwindow {

namespace {

using namespace passi;

// Texts of the restore, after the "[MDIFrm_Link]" marker.
constexpr int kRipristinoInterrotto = 1;
constexpr int kCopieIncomplete = 2;
constexpr int kRipristinoOffline = 3;

// Said in English when the dictionary lacks the section: the user must be
// told in any case.
const char* const kTestiRiserva[] = {
    "",
    "The settings saved before the interrupted auto-tuning could not all be written back to the ECU. They will "
    "be written again at the next connection.",
    "The interrupted auto-tuning had not saved the ECU settings yet, so nothing was written back. Check the ECU "
    "settings.",
    "The settings saved before the interrupted auto-tuning were not written back: the program works offline. "
    "The ECU may still hold the auto-tuning settings: check them at the next connection."};

void avvisa(const MDIFrm& f, int offset) {
  const gui::TextSource& d = f.Dizionario();
  const int base = gui::findMarker(d, "[MDIFrm_Link]", 0);
  std::string testo = base >= 0 ? d.VoceDizionario(d.IdLingua(), base + offset) : std::string();
  if (testo.empty()) testo = kTestiRiserva[offset];
  // Whatever the ECU holds now, the file keeps what it held before the run.
  const std::string& file = ModMain::RisultatiTaratura.FileSalvataggio;
  if (offset != kCopieIncomplete && !file.empty()) {
    const int s = gui::findMarker(d, ModMain::kSezioneAvvisiTaratura, 0);
    std::string intro = d.VoceDizionario(d.IdLingua(), s + 1);
    if (intro.empty()) intro = ModMain::kFileSalvataggioRiserva;
    testo += "\r\n\r\n" + intro + "\r\n" + file;
  }
  const std::string titolo = d.VoceDizionario(d.IdLingua(), 0);
  msgbox::show(msgbox::Icon::Warning, titolo, testo);
}

}  // namespace

void MDIFrm::RinviaRisultatiTuning() {
  const ModMain::EsitoRipristino esito = ModMain::RipristinaTaratura();
  if (esito == ModMain::EsitoRipristino::SenzaCopie) {
    // The run stopped before it had saved everything, hence before it
    // changed anything: there is nothing to write back, but say so.
    ModMain::TaraturaInterrottaMarcatore = 0.0;
    avvisa(*this, kCopieIncomplete);
    return;
  }
  if (esito == ModMain::EsitoRipristino::Fatto) {
    ModMain::TaraturaInterrottaMarcatore = 0.0;
    if (RinvioTaraturaConcluso) RinvioTaraturaConcluso(*this, true);
    return;
  }
  // Stopped part-way: the copies and the marker stay, so the next
  // connection writes them again.
  ModMain::TaraturaInterrottaMarcatore = -1.0;
  avvisa(*this, kRipristinoInterrotto);
  if (RinvioTaraturaConcluso) RinvioTaraturaConcluso(*this, false);
}

void AvvisoRipristinoNonEseguito(const MDIFrm& finestra) { avvisa(finestra, kRipristinoOffline); }

}  // namespace mainwindow
