#pragma once
// The parts of the in-memory ECU image beside the block table: the gas map
// and its axes, the sampling and adaptive tables, the lock mask, the prepared
// write frames of the compensation blocks and the cylinder values a page
// prepares. Plain globals read by every page, like the block table itself.
//
// The declarations shared with the main window keep exactly the types it
// reads, so either header can be the one a file includes.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ModBlck {

// 23 injection-time rows by 24 rpm columns of ratios x 128: MappaIniezione[r][c].
inline constexpr int kRigheMappa = 23;
inline constexpr int kColonneMappa = 24;
using Mappa = std::array<std::array<uint8_t, kColonneMappa>, kRigheMappa>;
inline Mappa MappaIniezione{};

// The axes (break-point index of each map column and row) and the vectors
// the ECU keeps them in.
inline std::array<uint8_t, kColonneMappa> AsseRpm{};
inline std::array<uint8_t, kRigheMappa> AsseTInj{};
inline std::array<uint8_t, 128> VettoreRpm{};
inline std::array<uint8_t, 180> VettoreTInj{};

// The line of ratios as packed in the map area.
inline std::vector<int32_t> VettoreRetta(176, 0);

// Sampling and adaptive tables and the lock mask: one char per byte.
inline std::string TabellaTBenz, TabellaTGas, TabellaTRisult, TabellaTIsto;
inline std::string TabellaTBenzExt, TabellaTGasExt, TabellaTRisultExt, TabellaTIstoExt;
inline std::string MascheraCelleBloccate;

// Complete ECU write frames the compensation pages prepare (one char per
// byte); empty when nothing was prepared.
inline std::string TramaScritturaBlocco6, TramaScritturaBlocco7, TramaScritturaBlocco8,
    TramaScritturaBlocco9, TramaScritturaBlocco13, TramaScritturaBlocco16;
// The block-5 write the settings page prepares; operation 19 sends it before
// the save to flash.
inline std::string TramaScritturaBlocco5;
// 0 = all five compensation tables, 1..5 one of them.
inline int32_t TabellaCompensazioneScelta = 0;

// Block-3 values a page prepares for a cylinder-count change (indexed as
// block 3's values); empty while none was prepared.
inline std::vector<int32_t> ValoriBlocco3Cilindri;

// Derives the axes from the vectors (deriva = true): axis element k is the
// first vector index holding k. A vector that does not start at 0 and rise
// in steps of one is refused with an error box; false then, axes untouched.
// With deriva = false the vectors are rebuilt from the axes.
bool VerificaAssi(std::array<uint8_t, 128>& vettoreRpm, std::array<uint8_t, 180>& vettoreTInj,
                  std::array<uint8_t, kColonneMappa>& asseRpm, std::array<uint8_t, kRigheMappa>& asseTInj,
                  bool deriva);

}  // namespace ModBlck
