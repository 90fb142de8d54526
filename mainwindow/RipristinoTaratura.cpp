// The roll-back of an auto-tuning run, shared by the run's end and the
// restore after a reconnection.
#include "mainwindow/RipristinoTaratura.h"

#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/SequenzaScrittura.h"
#include "mainwindow/PassiEcu.h"

namespace ModMain {

namespace {

using namespace mainwindow::passi;

bool salvato(const BloccoEcu& b) { return !b.Richiesta.empty(); }

// A copy written back, then the block read again into the image.
bool rimetti(const BloccoEcu& copia, size_t n, int32_t comando) {
  if (!scrivi(copia, comando)) return false;
  return leggi(n);
}

// The copies written back, each section as it goes and all of them once
// more after the last write: a restart on the way (the key turned off and
// on) brings back the flash copy, which may hold the run's own values.
bool scriviCopie() {
  auto& r = RisultatiTaratura;
  // Back to petrol first, so no copy lands while the engine runs on gas.
  if (!leggi(2)) return false;
  auto& b2 = ModBlck::BlocchiEcu[2];
  if (b2.Valori.size() > 1 && b2.Valori[1] == 3) b2.Valori[0] = 0;
  if (!scrivi(b2, 0x10)) return false;
  ModBlck::Pausa(20000);
  if (!leggi(2)) return false;
  if (!rimetti(r.Blocco3, 3, 0x11) || !rimetti(r.Blocco2, 2, 0x10) || !rimetti(r.Blocco9, 9, 0x3B) ||
      !rimetti(r.Blocco15, 15, 0x6F))
    return false;
  if (salvato(r.Blocco16) && !rimetti(r.Blocco16, 16, 0x77)) return false;
  if (salvato(r.Blocco5) && !rimetti(r.Blocco5, 5, 0x2C)) return false;
  ModBlck::FattoreRpm = ModBlck::CalcolaFattoreRpm(ModBlck::ValoreBlocco(3, 1), ModBlck::ValoreBlocco(3, 0));
  if (r.AssiSalvati) {
    auto rpm = r.VettoreRpm;
    auto tinj = r.VettoreTInj;
    if (ModBlck::LeggiScriviTabelleAssi(rpm, tinj, true) != 0) return false;
    ModBlck::VettoreRpm = rpm;
    ModBlck::VettoreTInj = tinj;
  }
  // The configuration bytes go last: with the map area (line or map) they
  // decide how the ECU reads it.
  ModBlck::Configurazione16 cfg{};
  for (size_t i = 0; i < 16; ++i) cfg[i] = static_cast<uint8_t>(r.ByteConfigurazione[i]);
  if (r.MappaSalvata) {
    // Writes the pieces, then the bytes, and reads both back.
    ModBlck::MappaGas mappa = r.Mappa;
    if (!ModBlck::ScriviMappa(mappa, cfg, true)) return false;
    ModBlck::MappaIniezione = mappa;
    ModBlck::ByteConfigurazione = cfg;
  } else {
    if (ModBlck::InviaComandoSemplice(0x32, r.ByteConfigurazione) != 0) return false;
    if (ModBlck::InviaComandoSemplice(0x31) != 0 || ModPipe::UltimaRisposta.size() < 22) return false;
    for (size_t i = 0; i < 16; ++i)
      ModBlck::ByteConfigurazione[i] = static_cast<uint8_t>(ModPipe::UltimaRisposta[5 + i]);
  }
  return true;
}

bool rinvia() {
  ModBlck::ModoDiretto modo;
  if (modo.Esito() != 0 || ModPipe::StatoRisposta != 1) return false;
  // Put back only when the ECU, read after the last write, holds every copy
  // and nothing on the way met a silence; after one it goes again whole.
  for (int giro = 0; giro < 2; ++giro) {
    ModBlck::SequenzaScrittura seq;
    if (!scriviCopie()) {
      if (seq.Silenzi() != 0 && ModPipe::StatoRisposta == 1) continue;
      return false;
    }
    ModBlck::EsitoVerifica e;
    const bool tengono = seq.Rileggi(e);
    if (tengono && seq.Silenzi() == 0) return modo.Ripristina() == 0;
    if (e.letturaFallita || ModPipe::StatoRisposta != 1) return false;
  }
  return false;
}

}  // namespace

bool CopieTaraturaPresenti() {
  const auto& r = RisultatiTaratura;
  return salvato(r.Blocco2) && salvato(r.Blocco3) && salvato(r.Blocco15) && salvato(r.Blocco9) &&
         r.ByteConfigurazione.size() == 16 && ModBlck::BlocchiEcu.size() > 16;
}

void SvuotaCopieTaratura() { RisultatiTaratura = {}; }

EsitoRipristino RipristinaTaratura() {
  if (!CopieTaraturaPresenti()) return EsitoRipristino::SenzaCopie;
  // A bridge that stopped answering (its time-out raised the offline
  // request) would only run every exchange into the time-out again. A quit
  // request alone (the user closed the window mid-run) still lets the
  // roll-back through: the bridge is there until the window unloads.
  if (RichiestaOffline == 1) return EsitoRipristino::Interrotto;
  return rinvia() ? EsitoRipristino::Fatto : EsitoRipristino::Interrotto;
}

}  // namespace ModMain
