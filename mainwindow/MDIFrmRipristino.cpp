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
  const std::string titolo = d.VoceDizionario(d.IdLingua(), 0);
  msgbox::show(msgbox::Icon::Warning, titolo, testo);
}

bool copiaSalvata(const BloccoEcu& b) { return !b.Richiesta.empty(); }

// The restore's exchanges; false at the first that fails. Every exchange
// counts: a copy the ECU did not take leaves the car as the run left it.
bool rinvia() {
  using ModMain::RisultatiTaratura;
  ModBlck::ModoDiretto modo;
  if (modo.Esito() != 0 || ModPipe::StatoRisposta != 1) return false;
  if (!leggi(2)) return false;
  auto& b2 = ModBlck::BlocchiEcu[2];
  if (b2.Valori.size() > 1 && b2.Valori[1] == 3) b2.Valori[0] = 0;
  if (!scrivi(b2, 0x10)) return false;
  ModBlck::Pausa(20000);
  if (!leggi(2)) return false;
  if (!scrivi(RisultatiTaratura.Blocco3, 0x11)) return false;
  if (!scrivi(RisultatiTaratura.Blocco2, 0x10)) return false;
  if (!scrivi(RisultatiTaratura.Blocco9, 0x3B)) return false;
  if (!scrivi(RisultatiTaratura.Blocco15, 0x6F)) return false;
  if (ModBlck::InviaComandoSemplice(0x32, RisultatiTaratura.ByteConfigurazione) != 0) return false;
  if (!leggi(2) || !leggi(3) || !leggi(15)) return false;
  if (ModBlck::InviaComandoSemplice(0x31) != 0 || ModPipe::UltimaRisposta.size() < 21) return false;
  for (size_t i = 0; i < 16; ++i)
    ModBlck::ByteConfigurazione[i] = static_cast<uint8_t>(ModPipe::UltimaRisposta[5 + i]);
  if (!leggi(9)) return false;
  ModBlck::FattoreRpm = ModBlck::CalcolaFattoreRpm(ModBlck::ValoreBlocco(3, 1), ModBlck::ValoreBlocco(3, 0));
  // The bridge goes back to its own mode whatever happened.
  return modo.Ripristina() == 0;
}

}  // namespace

void MDIFrm::RinviaRisultatiTuning() {
  using ModMain::RisultatiTaratura;
  const auto& r = RisultatiTaratura;
  if (!copiaSalvata(r.Blocco2) || !copiaSalvata(r.Blocco3) || !copiaSalvata(r.Blocco15) ||
      !copiaSalvata(r.Blocco9) || r.ByteConfigurazione.size() != 16 || ModBlck::BlocchiEcu.size() <= 15) {
    // The run stopped before it had saved everything, hence before it
    // changed anything: there is nothing to write back, but say so.
    ModMain::TaraturaInterrottaMarcatore = 0.0;
    avvisa(*this, kCopieIncomplete);
    return;
  }
  if (rinvia()) {
    ModMain::TaraturaInterrottaMarcatore = 0.0;
    return;
  }
  // Stopped part-way: the copies and the marker stay, so the next
  // connection writes them again.
  ModMain::TaraturaInterrottaMarcatore = -1.0;
  avvisa(*this, kRipristinoInterrotto);
}

void AvvisoRipristinoNonEseguito(const MDIFrm& finestra) { avvisa(finestra, kRipristinoOffline); }

}  // namespace mainwindow
