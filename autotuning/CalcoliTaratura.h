#pragma once
// The arithmetic of the measuring and calibration steps and of the result
// they leave in the ECU, apart from the link and the page: means and
// countdowns, the injector and idle corrections with their tolerances, the
// per-cylinder limit, the nozzle read-out, the line and map results, the
// MultiAir thresholds and the pressure-compensation centring. Plain
// functions on the values they are given, so each rule is tested alone.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "core/ConfigIni.h"
#include "ecu/ModBlckTipi.h"
#include "maps/ModRetta.h"

namespace ModTaratura {

// Nearest integer, halves to even, held in 32 bits.
int32_t Pari(double x);

// ---- Sampling ----

// The mean of a cycle's sum: halves to even; 0 without samples.
int32_t Media(int64_t somma, int64_t conteggio);
// Whole seconds left before a deadline (microseconds), halves to even.
int32_t SecondiMancanti(double scadenza, double adesso);
// A row of the run log: every field "#" and its value, nothing between.
std::string RigaLog(const std::vector<int64_t>& campi);

// ---- Injector calibration ----

// The offset step 5 starts from: the chosen model's offset, raised so the
// reference time reaches the model's minimum opening; never below 0.
int32_t OffsetIniziale(int32_t iniettore, const std::vector<ModelloIniettore>& modelli, int32_t tBenzMax);

// A cycle's mean is in tolerance when the tolerance (per cent of the mean)
// covers its distance from the reference; the bound itself counts.
bool InTolleranza(double tolleranzaPerc, int32_t media, int32_t riferimento);

// The correction of a cycle out of tolerance: the gain's share of the
// deviation, held to the largest step; in line mode the offset stops at 0.
int32_t Correzione(int32_t guadagnoPerc, int32_t media, int32_t riferimento, int32_t massima, bool modoRetta,
                   int32_t offsetAttuale);

// The per-cylinder limit: the first enabled cylinder whose time plus the
// correction stays under block 3 value 36 gets the correction that lands it
// on the limit, in whole injection steps. True when the correction was
// replaced (the calibration ends after applying it).
bool CalcolaTempoInjCilindro(int32_t& correzione, const BloccoEcu& blocco1, const BloccoEcu& blocco3,
                             int32_t tickIniezione);

// How step 5 counts its cycles.
struct ContaIniettori {
  int32_t cicli = 0;        // i: completed cycles of the pass
  int32_t inTolleranza = 0;  // j: consecutive cycles in tolerance
};
enum class EsitoCiclo { Prossimo, Correggi, FinePassata, Fallito };
// The verdict on a cycle before any correction: in tolerance it ends the
// pass or goes on; out of it, past the allowance, the step fails.
EsitoCiclo ValutaCicloIniettori(ContaIniettori& c, bool inTolleranza, int32_t cicliInTolleranza,
                                int32_t maxNonInTolleranza);
// After the correction was written: the pass ends when the limit stopped it
// or the count says so; otherwise the next cycle.
EsitoCiclo DopoCorrezioneIniettori(ContaIniettori& c, bool limitata, int32_t cicliInTolleranza);

// ---- Idle calibration ----

struct ParametriMinimo {
  int32_t tolleranzaPerc = 0;         // starting tolerance
  int32_t cicliInTolleranza = 0;      // consecutive cycles at one tolerance
  int32_t maxNonInTolleranza = 0;     // allowance before any narrowing
  int32_t maxSottoTolleranza = 0;     // allowance since the last narrowing
  bool edizionePrecedente = false;    // never narrows
};
struct StatoMinimo {
  int32_t tolleranza = 0;   // T
  int32_t precedente = -1;  // P: -1 until the first narrowing
  int32_t fuori = 0;        // i: cycles out of tolerance since the start or the last narrowing
  int32_t dentro = 0;       // j: consecutive cycles in tolerance
};
StatoMinimo AvviaMinimo(const ParametriMinimo& p);
// The verdict on a cycle: next cycle (possibly at a narrower tolerance),
// a correction, the end of the calibration, or the step's failure (5).
EsitoCiclo ValutaCicloMinimo(StatoMinimo& s, const ParametriMinimo& p, int32_t media, int32_t riferimento);

// ---- Result as a line ----

// The default line file beside a default configuration file: "-MAPPA"
// becomes "-RETTA"; a name without it takes the extension "xvx".
std::string NomeFileRetta(const std::string& fileDefault, const std::string& estensioneModello);
// The first-tuning scale: an ECU never auto-tuned (block 5 value 7, low
// bits not 5) takes the correction times the factor in per cent.
int32_t CorrezioneScalata(int32_t correzione, int32_t blocco5Valore7, int32_t fattorePerc);

struct IngressoRetta {
  int32_t correzione = 0;          // block 2 value 6, already scaled
  int32_t offsetIniettore = 0;     // the chosen model's offset
  int32_t tBenzMin = 0;            // petrol time at idle
  int32_t offsetRiferimento = 0;   // O: the default line's offsets summed
  std::vector<int32_t> vettore;    // the default line (or the ECU's own)
};
struct RisultatoRetta {
  bool valido = false;
  int32_t motivo = 0;              // what made it impossible (Motivo*)
  int32_t blocco15Valore0 = 0, blocco15Valore73 = 0;
  std::vector<int32_t> vettore;
  maps::DatiRetta punti;
};
inline constexpr int32_t kMotivoRiferimentoNullo = 1;  // O is 0: nothing to scale by
inline constexpr int32_t kMotivoTempoFuoriRetta = 2;   // TBenzMin 0 or past the ratios
inline constexpr int32_t kMotivoPuntoFuoriMappa = 3;   // working point outside the map
// The line: each point's distance from 128 scaled by the correction over O,
// its offset lowered by what the scaled line alone adds at the idle time.
RisultatoRetta CalcolaRisultatoRetta(const IngressoRetta& in);

// ---- Result as a map ----

using MatriceTaratura = std::array<std::array<int32_t, 24>, 23>;

// The ratio of the idle cell for the calibrated correction; nothing for a
// petrol time of 0, which gives no ratio.
std::optional<int32_t> RapportoMinimo(int32_t correzione, int32_t tBenzMin, int32_t blocco5Valore7,
                                      int32_t fattorePerc);
// The working point from five readings' sums: column, row, pressure and
// speed (the last two with their offsets).
struct PuntoLavoro {
  int32_t colonna = 0, riga = 0, pressione = 0, giri = 0;
};
PuntoLavoro MediaPuntoLavoro(int64_t sommaColonna, int64_t sommaRiga, int64_t sommaPressione, int64_t sommaGiri,
                             int32_t offsetPressione, int32_t offsetGiri);
bool PuntoInMappa(const PuntoLavoro& p);
// Every cell moved so the working point's cell holds u; the map the ECU
// takes is that clamped to 0..255.
void SpostaMappa(MatriceTaratura& m, const PuntoLavoro& p, int32_t u, ModBlck::Mappa& mappa);
// The record of the system configuration id, if any (first in table order).
const ModMain::Coefficienti* CoefficientiPerId(const std::vector<ModMain::Coefficienti>& tabella, int32_t id);

// ---- MultiAir thresholds ----

// The numbers of an INI list line ("a|b|c"), each divided by the divisor
// (0: as written); items that are no number are skipped as the combo boxes
// would show them but no threshold can use them.
std::vector<double> VociLista(const std::vector<std::string>& righe, const std::string& sezione, int32_t divisore);
// The first item above the measured value, as block 15 stores it
// (pressure items in bar: x 1000); nothing when none is above. Items that
// two bytes cannot hold are passed over.
std::optional<int32_t> SogliaPressioneMultiAir(const std::vector<double>& voci, int32_t pressione);
std::optional<int32_t> SogliaGiriMultiAir(const std::vector<double>& voci, int32_t giri);

// ---- Pressure-compensation centring ----

// Block 9's axis moved so the idle pressure falls half a spacing below the
// reference point (the first whose correction is 0, 6 when none is); the
// compensation is switched on and the reference recorded. False (values
// untouched) for a block too short to hold the table.
bool CentraAsse(std::vector<int32_t>& valori, int32_t pressione);

}  // namespace ModTaratura
