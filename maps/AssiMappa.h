#pragma once
// The gas map's two axes as the axis editor handles them: twelve key points
// per axis with the breakpoints between them derived, the rule for a typed
// axis value, the consistency check, the chooser position of an axis value,
// the predefined injection-time key sets, and the resampling of the map from
// the axes it lies on onto new ones. No widgets here: the editor passes its
// grid's texts and shows what these return.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ecu/ModBlckProcedure.h"

namespace maps {

using AsseTInjByte = std::array<uint8_t, 23>;  // 0.128 ms steps, one per map row
using AsseRpmByte = std::array<uint8_t, 24>;   // 64 rpm steps, one per map column

// The axis index each key point is bound to.
inline constexpr std::array<uint8_t, 12> PuntatoriTInj{1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22};
inline constexpr std::array<uint8_t, 12> PuntatoriRpm{1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 23};

// Grid columns of the editor: 0 injection time in ms, 1 rpm.
inline constexpr int kColonnaTInj = 0;
inline constexpr int kColonnaRpm = 1;

// A cell's number with the user's decimal separator; an empty cell, or one
// that does not read as a number (a lone separator can be typed), counts as
// 0, so the check lists it unless it is the first breakpoint.
double NumeroCellaAsse(const QString& testo, const QString& separatore);
double NumeroCellaAsse(const QString& testo);

// The value a typed text stands for: rounded to a whole number of the
// column's steps (0.128 ms or 64 rpm) and held within 0..22.784 ms or
// 0..8000 rpm; in the column's own unit.
float ControllaValore(const QString& testo, int colonna, const QString& separatore);
float ControllaValore(const QString& testo, int colonna);

// The breakpoints between the key points: the midpoint of each pair of
// neighbouring keys, and the rpm axis's thirds between its last two keys.
// Index 0 of both axes becomes 0.
void SpianaAssi(AsseTInjByte& asseTInj, AsseRpmByte& asseRpm);

// One line of the axis messages: "header: previous/this" CR LF, the two
// neighbouring values of which the second is not far enough above the first.
QString RigaErroreAssi(const QString& intestazione, const QString& prima, const QString& questa);

// The consistency check on the grid's texts (23 injection times in ms, 24
// rpm values): one line "header: previous/this" CR LF for each breakpoint
// less than one step above the one before it, rpm first. Empty when sound.
QString ElencoErroriAssi(const QStringList& tinj, const QStringList& rpm, const QString& intestazioneTInj,
                         const QString& intestazioneRpm, const QString& separatore);

// The chooser position that shows an axis value (the items in rpm, or in
// ms): the item equal to it, else the last item not more than one step
// above it; -1 for none.
int16_t TrovaValoreRPM(int32_t valore, const std::vector<double>& voci);
int16_t TrovaValoreTNJ(int32_t valore, const std::vector<double>& voci);

// The chooser items of the key points: rpm 500..8000 by 250 (up to the
// highest rpm a breakpoint takes, the last point of the default axes),
// injection time 0.5..22.5 ms by 0.5.
std::vector<double> VociChiaveRpm();
std::vector<double> VociChiaveTInj();

// A predefined injection-time key set ("[TInjStandard]" or
// "[TInjRestricted]") from the configuration INI's lines: twelve chooser
// positions 0..44. False, with the list emptied, when the section is
// missing, holds fewer than twelve entries or an entry that is no whole
// number in 0..44: such a set cannot be applied.
bool PredisponiAssiDef(const std::vector<std::string>& righe, const std::string& sezione,
                       std::vector<int32_t>& indici);

// Linear inter- or extrapolation of a map ratio, held within 0..255.
uint8_t InterpolaValore(int32_t x0, int32_t x1, int32_t x, int32_t y0, int32_t y1);

// Resamples the map from the old axes onto the new ones: rows first, then
// columns; a breakpoint shared by both keeps its row or column as it is.
void RicalcolaMappa(const AsseTInjByte& vecchioTInj, const AsseRpmByte& vecchioRpm, const AsseTInjByte& nuovoTInj,
                    const AsseRpmByte& nuovoRpm, ModBlck::MappaGas& mappa);

// The dump of the axes and the map (2421 bytes, CR LF lines) and its file;
// false when the file cannot be written (nothing else needs it).
std::string TestoFileDebug(const AsseTInjByte& asseTInj, const AsseRpmByte& asseRpm, const ModBlck::MappaGas& mappa);
bool CreaFileDebug(const AsseTInjByte& asseTInj, const AsseRpmByte& asseRpm, const ModBlck::MappaGas& mappa,
                   const std::filesystem::path& percorso);

}  // namespace maps
