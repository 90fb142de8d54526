// The calibration parameter file: one key per line, "=", the LPG value and
// optionally "=" and the CNG value.
#include <cmath>
#include <limits>
#include <map>
#include <variant>

#include "autotuning/ModTaratura.h"
#include "core/FileCodificati.h"
#include "core/ModGlobFunct.h"
#include "ecu/EcuText.h"

namespace ModTaratura {

namespace {

// Where each key's value goes, and whether it is a count (never negative).
struct Destinazione {
  // The pointer type also decides the conversion: a double is stored as parsed, while an int32_t
  // or uint8_t target gets a rounded value that must first fit its range.
  std::variant<int32_t*, double*, uint8_t*> dove;
  bool conteggio = false;
};

// Keys must match exactly, odd spellings and inner spaces included, because the lookup neither
// trims nor folds case. A line whose key differs is skipped without notice, so respelling a key
// here would make existing files lose that setting.
const std::map<std::string, Destinazione>& chiavi() {
  static const std::map<std::string, Destinazione> m{
      {"TEMP taratura", {&TempTaratura}},
      {"Rpm minimi", {&RpmMinimi}},
      {"Attesa minimo ms", {&AttesaMinimoMs}},
      {"Num Campioni minimo", {&NumCampioniMinimo, true}},
      {"Freq Campioni minimo ms", {&FreqCampioniMinimoMs}},
      {"Attiva tutti i Cil", {&AttivaTuttiICil}},
      {"PassaABenzinaQuandoTariIlMinimo", {&PassaABenzinaQuandoTariIlMinimo}},
      {"Rpm Massimo", {&RpmMassimo}},
      {"DeltaVisualizzazioneRPMMax", {&DeltaVisualizzazioneRpmMax}},
      {"Attesa massimo ms", {&AttesaMassimoMs}},
      {"Num Campioni massimo", {&NumCampioniMassimo, true}},
      {"Freq Campioni massimo ms", {&FreqCampioniMassimoMs}},
      {"Prima attesa ms", {&PrimaAttesaMs}},
      {"Attesa corr inj ms", {&AttesaCorrInjMs}},
      {"Num Campioni corr inj", {&NumCampioniCorrInj, true}},
      {"Freq Campioni corr inj ms", {&FreqCampioniCorrInjMs}},
      {"Cicli in tolleranza inj", {&CicliInTolleranzaInj, true}},
      {"Max cicli non in tolleranza inj", {&MaxCicliNonInTolleranzaInj, true}},
      {"Tolleranza in correzione inj %", {&TolleranzaCorrezioneInjPerc}},
      {"Step di Correzione inj %", {&StepCorrezioneInjPerc}},
      {"Massima correzione inj us", {&MassimaCorrezioneInjUs}},
      {"Rpm ritorno minimo", {&RpmRitornoMinimo}},
      {"Attesa ritorno minimo ms", {&AttesaRitornoMinimoMs}},
      {"Attesa corr minimo ms", {&AttesaCorrMinimoMs}},
      {"Num Campioni corr minimo", {&NumCampioniCorrMinimo, true}},
      {"Freq Campioni corr minimo ms", {&FreqCampioniCorrMinimoMs}},
      {"Cicli in tolleranza minimo", {&CicliInTolleranzaMinimo, true}},
      {"Max cicli non in tolleranza minimo", {&MaxCicliNonInTolleranzaMinimo, true}},
      {"Max cicli sotto tollorenza non in tolleranza", {&MaxCicliSottoTolleranza, true}},
      {"Tolleranza in correzine minimo %", {&TolleranzaCorrezioneMinimoPerc}},
      {"Step di Correzione minimo %", {&StepCorrezioneMinimoPerc}},
      {"Massima correzione minimo us", {&MassimaCorrezioneMinimoUs}},
      {"Disabilita Centraggio Compensazione", {&DisabilitaCentraggioCompensazione}},
      {"MediaPress_Soh_Offset", {&MediaPressSohOffset}},
      {"MediaRpm_Soh_Offset", {&MediaRpmSohOffset}},
  };
  return m;
}

// The keys the earlier edition does not read.
bool ignorataNellEdizionePrecedente(const std::string& chiave) {
  return chiave == "Max cicli sotto tollorenza non in tolleranza" || chiave == "MediaPress_Soh_Offset" ||
         chiave == "MediaRpm_Soh_Offset";
}

// A number with "." or "," as its decimal mark, as the INI lists take them.
std::optional<double> numero(std::string testo) {
  for (char& c : testo)
    if (c == ',') c = '.';
  const std::string t = ecutext::trim(testo);
  if (t.empty()) return std::nullopt;
  const auto v = ecutext::toDouble(t);
  // Without the finite test an infinity or NaN could reach a double parameter, which gets no range
  // check later.
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

// A checked value waiting to be stored; holding it back lets a bad line leave the mapped
// parameters as they were.
struct Letto {
  Destinazione d;
  double v = 0;
};

}  // namespace

// Works in two passes, first checking and collecting, then storing. A refused file is reported by
// the key and number, counted from 1, of its first bad line.
EsitoParametri LeggiParametriDaRighe(const std::vector<std::string>& righe, bool metano) {
  // These two return to their defaults before any line is read, so a file that omits them does not
  // inherit values from an earlier load. They stay reset even when a later line is refused.
  MediaPressSohOffset = 50;
  MediaRpmSohOffset = 100;
  const bool precedente = EdizionePrecedente();
  std::vector<Letto> letti;
  int n = 0;
  for (const std::string& riga : righe) {
    ++n;
    const size_t p1 = riga.find('=');
    // With no "=" the whole line becomes the key: unknown text is skipped, but a known key
    // standing alone has an empty value and fails.
    const std::string chiave = riga.substr(0, p1);
    const auto it = chiavi().find(chiave);
    if (it == chiavi().end() || (precedente && ignorataNellEdizionePrecedente(chiave))) continue;
    std::string v1, v2;
    if (p1 != std::string::npos) {
      // "K=10=20=30" gives v1 "10" and v2 "20"; what follows a third "=" is dropped.
      const size_t p2 = riga.find('=', p1 + 1);
      v1 = riga.substr(p1 + 1, p2 == std::string::npos ? std::string::npos : p2 - p1 - 1);
      if (p2 != std::string::npos) {
        const size_t p3 = riga.find('=', p2 + 1);
        v2 = riga.substr(p2 + 1, p3 == std::string::npos ? std::string::npos : p3 - p2 - 1);
      }
    }
    // There is no fallback between the columns: with metano set, a known key without a second
    // value fails the file.
    const auto v = numero(metano ? v2 : v1);
    const Destinazione& d = it->second;
    bool buono = v.has_value();
    if (buono && !std::holds_alternative<double*>(d.dove)) {
      // The range is tested after rounding, so for a uint8_t 255.4 passes as 255 while 255.6
      // becomes 256 and is refused.
      const double r = ecutext::roundHalfEven(*v);
      if (std::holds_alternative<uint8_t*>(d.dove))
        buono = r >= 0 && r <= 255;
      else
        buono = r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max();
      if (d.conteggio && r < 0) buono = false;
    }
    if (!buono) return {false, chiave, n};
    letti.push_back({d, *v});
  }
  // Only a file read whole is taken, the last line of a key winning.
  for (const Letto& l : letti) {
    if (auto p = std::get_if<double*>(&l.d.dove))
      **p = l.v;
    else if (auto q = std::get_if<int32_t*>(&l.d.dove))
      **q = static_cast<int32_t>(ecutext::roundHalfEven(l.v));
    else
      *std::get<uint8_t*>(l.d.dove) = static_cast<uint8_t>(ecutext::roundHalfEven(l.v));
  }
  return {};
}

EsitoParametri CaricaParametriTaratura(const std::string& percorso, bool metano) {
  // A missing file is no reason to stop: the two offsets are reset and the other parameters keep
  // their current values.
  if (!ModGlobFunct::EsisteFile(percorso)) {
    MediaPressSohOffset = 50;
    MediaRpmSohOffset = 100;
    return {};
  }
  return LeggiParametriDaRighe(ModBlck::LeggiFileTesto(percorso), metano);
}

}  // namespace ModTaratura
