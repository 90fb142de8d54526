#pragma once
// The default configuration file for the image, the axis vectors of a file, the
// rescaling of a map by a coefficient record and the lambda-emulation write.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ConfigIni.h"

namespace ModMain {

// The configuration templates of lng/: names (without their extension) and
// the system configuration id of each (block 15 value 47 of its "[BLK_6]").
// The start routine lists them once.
inline std::vector<std::string> NomiConfigurazioniSistema;
inline std::vector<int32_t> IdConfigurazioniSistema;

// The template whose id matches the image's system configuration (the last
// one listed), else the fuel's default file.
std::string FileConfigurazioneDefault(const std::vector<std::string>& nomi, const std::vector<int32_t>& id);
// The same over the start routine's lists.
std::string FileConfigurazioneDefault();
// The two vectors from a file's four vector sections; false (vectors kept,
// the dictionary's message shown) when any is missing or not whole.
bool CaricaAssiDefault(std::array<uint8_t, 128>& vettoreRpm, std::array<uint8_t, 180>& vettoreTInj, const std::string& percorso);
// M := M x m / div + q / div per cell, halves to even; a record whose divisor
// is 0 leaves the map unchanged.
void ScalaMappa(std::array<std::array<int32_t, 24>, 23>& mappa, const Coefficienti& c);

// The hex line of block 16 (MultiAir compensation) for a value: the line of
// the first "[COM_MULTIAIR]" entry of the file whose "#" threshold is at
// least the value; the fuel default file's line when none qualifies or the
// file cannot be read.
std::string LeggiCompensazioneMultiAir(int32_t valore, const std::string& percorso);

// ---- The adaptation guard before a map edit ----
// 4 or 32: the self-adaptation bit that was on when the guard asked (the
// dialog switches it back on with it).
inline int32_t ModoAdattamentoSalvato = 0;
// Shows the self-adaptation dialog without waiting; its answer comes in
// RispostaAbilAutoAdat. Installed by the main window.
inline std::function<void()> MostraDialogoAdattamento;
// Paints the gas-map grid blank; installed by the map editor.
inline std::function<void()> ColoraMatriceVuota;
// True when the caller must drop its map edit: the ECU's self-adaptation
// runs and the user was asked whether to switch it off (the answer "off"
// queues the write of block 2 that clears both adaptation bits).
bool VerificaAutoAdattamento();

}  // namespace ModMain

namespace ModEmula {
// Reads block 11, applies its pending edits, writes and reads it back.
bool AggiornaEmulazioneLambda();
}  // namespace ModEmula
