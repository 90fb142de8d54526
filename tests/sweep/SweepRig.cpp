/*
 * Builds and drives one rig per run: opening closes the previous one, clears what the program
 * remembers and starts a new log, from which the run's requests are later read and split into
 * phases.
 */
#include "SweepRig.h"

#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/SequenzaScrittura.h"

namespace sweep {

void RigFinestra::apri(const std::vector<kvrtest::RegistraPagine>& pagine, bool conFile) {
  chiudi();
  aperto_ = true;
  // The counter rises first, so runs log to sim1.log, sim2.log and so on.
  registro.file(cartella().path().toStdString() + "/sim" + std::to_string(++corse_) + ".log");
  // What the program knows of the ECU from a run before.
  ModBlck::DimenticaMappaConfermata();
  ModBlck::DimenticaScrittureNonSalvate();
  ModBlck::MappaDaVerificare = {};
  ModMain::DimenticaCaricamentoDaVerificare();
  ModMain::UltimaVerifica = {};
  ApriSulBridge(pagine, conFile, {"--log", registro.file()});
}

// The flag makes a repeated call, such as TearDown after an explicit close, do nothing.
void RigFinestra::chiudi() {
  if (!aperto_) return;
  aperto_ = false;
  kvrtest::ChiudiBridge();
  Chiudi();
  ecu.ferma();
}

void RigFinestra::riconnetti(bool staccato) {
  dato("fault clear");
  if (staccato) dato("replug");
  // At least one tick runs even if the state already reads 2, which may predate the pull; 20 ticks
  // bound the wait.
  for (int i = 0; i < 20 && (i == 0 || ModMain::StatoConnessione != 2 || ModMain::RichiestaConnessione != 0); ++i) {
    if (ModMain::StatoConnessione != 2 && ModMain::RichiestaConnessione == 0) ModMain::RichiestaConnessione = 1;
    mdi->Timer1_Timer();
  }
  ASSERT_EQ(ModMain::StatoConnessione, 2);
}

void RigFinestra::avvia(const Prova* p) {
  if (p) dato("fault " + Specifica(*p));
  registro.segna();
}

std::vector<Punto> RigFinestra::punti(const std::vector<Fase>& fasi) const {
  const auto r = registro.richieste();
  return Punti(r, DividiInFasi(r, fasi));
}

std::vector<std::string> RigFinestra::testiDa(size_t da) const {
  const std::vector<std::string> t = testi();
  // With three texts, `da` 2 gives the last one and `da` 3 gives none.
  return da < t.size() ? std::vector<std::string>(t.begin() + static_cast<std::ptrdiff_t>(da), t.end())
                       : std::vector<std::string>{};
}

}  // namespace sweep
