#pragma once
// What the carburation page computes, without a window: the 12 x 12 view of
// the gas map and its write-back into the whole map (the hidden rows and
// columns filled between the shown ones), the axis headers, the flattening
// the auto-tuning applies to its result, the live working point with its
// deviation, the area of the map the engine has reached, and the two
// tolerances of the sound cue.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ecu/ModBlckProcedure.h"
#include "maps/ModificaMappa.h"

namespace config {

inline constexpr int kLatoSmall = 13;  // header row or column + 12 shown

// Grid row i (1..12) shows map row 2i - 2, grid column a map column 2a - 2.
inline constexpr int RigaMappa(int rigaGriglia) { return 2 * rigaGriglia - 2; }

// The axis points that label the headers; the first is point 1, and the
// last column header is rpm point 23.
inline constexpr std::array<uint8_t, 12> IndiciRigheAssi{1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22};
inline constexpr std::array<uint8_t, 12> IndiciColonneAssi{1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 23};

// The shown cells from the map: each byte / fattore as a decimal number.
void CaricaMatriceInGrigliaSmall(maps::CelleGriglia& celle, const ModBlck::MappaGas& mappa, uint8_t fattore,
                                 const QString& separatore);

// The whole map from the 144 shown cells: each shown value (an empty cell
// counts as 128) rounded down and the cells between them interpolated, or
// copied when the map is flat. False, map untouched, when a cell is no
// number or its value leaves a 16-bit integer.
bool CaricaGrigliaInMatriceSmall(const maps::CelleGriglia& celle, ModBlck::MappaGas& mappa, uint8_t fattore,
                                 bool piatta, const QString& separatore);

// The header texts: rpm in steps of 250, injection time in steps of 0.5 ms.
void CaricaAssiInMatriceSmall(maps::CelleGriglia& celle, const std::array<uint8_t, 24>& asseRpm,
                              const std::array<uint8_t, 23>& asseTInj, const QString& separatore);

// Each value at an even row and column fills its 2 x 2 block, in place.
using MatriceIntera = std::array<std::array<int32_t, 24>, 23>;
void SpianaInterpolazionedellaMappa(MatriceIntera& m);

// ---- The live working point ----

// old x 0.75 + new x 0.25, halves to even.
int32_t Smussa(int32_t vecchio, int32_t nuovo);

struct StatoPunto {
  int32_t PressioneFiltrata = -1, GiriFiltrati = -1;
  int32_t PressioneRiferimento = -1, GiriRiferimento = -1;
  int32_t TempoBenzinaRiferimento = -1, TempoBenzinaAttuale = -1;
};

struct LetturePunto {
  bool motoreAcceso = false;
  int32_t pressione = 0, giri = 0;
  int32_t tempoBenzina = 0, tempoGas = 0;
  int32_t alimentazione = 0;  // block 2 value 1: 0 petrol
};

struct EsitoPunto {
  int32_t deviazione = 0;  // 1/128 of the petrol time
  bool barraBenzina = false, barraGas = false;  // the bar's Tag "1"
  bool fermo = false;                             // the label shows "---"
};

EsitoPunto AggiornaPunto(StatoPunto& s, const LetturePunto& l);

// The sound cue: the point compared on gas has left the window around the
// petrol reference (bounds inside the window).
bool FuoriFinestra(const StatoPunto& s, int32_t tolleranzaPressione, int32_t tolleranzaGiri);

// A bar's value from the deviation (0..256, 128 the centre) and the label
// text of a bar that shows it ("+0", "+7", "-3").
int32_t ValoreBarra(int32_t deviazione);
QString TestoDeviazione(int32_t valoreBarra);

// The marker's cell index: a map index of 23 or more is drawn on 22.
inline int32_t IndiceMarcatore(int32_t i) { return i >= 23 ? 22 : i < 0 ? 0 : i; }

// ---- The reached area ----

// The first header position whose axis point exceeds the highest index seen
// (12 when none): cells up to it in both directions are reached.
int LimiteRaggiunto(const std::array<uint8_t, 12>& indici, int32_t massimo);

// ---- Tolerances ----

struct Tolleranze {
  int32_t pressione = 1000, giri = 250;
};
// The two lines after "[Tolleranze]"; a missing or non-numeric line keeps
// its default.
Tolleranze PescaTolleranze(const std::vector<std::string>& righe);

// The map variant of a default configuration file: "-RETTA" becomes "-MAPPA".
std::string PercorsoMappaDefault(std::string percorso);

}  // namespace config
