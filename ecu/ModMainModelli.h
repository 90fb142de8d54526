#pragma once
// The default configuration file for the image, the axis vectors of a file, the
// rescaling of a map by a coefficient record and the lambda-emulation write.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ConfigIni.h"

namespace ModMain {

// The template whose id matches the image's system configuration (the last
// one listed), else the fuel's default file. The start-up keeps the lists of
// templates (names without extension, and block 15 value 47 of each).
std::string FileConfigurazioneDefault(const std::vector<std::string>& nomi, const std::vector<int32_t>& id);
// The two vectors from a file's four vector sections; false (vectors kept,
// the dictionary's message shown) when any is missing or not whole.
bool CaricaAssiDefault(std::array<uint8_t, 128>& vettoreRpm, std::array<uint8_t, 180>& vettoreTInj, const std::string& percorso);
// M := M x m / div + q / div per cell, halves to even; a record whose divisor
// is 0 leaves the map unchanged.
void ScalaMappa(std::array<std::array<int32_t, 24>, 23>& mappa, const Coefficienti& c);

}  // namespace ModMain

namespace ModEmula {
// Reads block 11, applies its pending edits, writes and reads it back.
bool AggiornaEmulazioneLambda();
}  // namespace ModEmula
