#pragma once
// The line of ratios: one ratio per 0.128 ms step of petrol time that the
// ECU uses in place of the gas map when bit 0x04 of configuration byte 15
// is set. It lives in three forms: the 176-entry vector (ratios, then alfa
// and the nine breakpoints), the nine editable points, and the packed words
// in the map area the ECU stores it in. These are plain conversions on the
// arrays they are given; they keep no state.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ecu/ModBlckProcedure.h"

namespace gui {
class Page;
}

namespace maps {

struct DatiRetta {
  std::array<int32_t, 10> Punto{};     // breakpoint (vector index) of point k; 0..8 used
  std::array<int32_t, 10> Rapporto{};  // ratio of point k; 0..8 used
  int32_t AlfaRetta = 128;             // ratio of the reference straight line, 5..250
  int32_t OffsetRetta = 0;             // microseconds added to the gas time, 0..5120
};

namespace ModRetta {

inline constexpr size_t kVociRetta = 176;
inline constexpr size_t kUltimaVoceRapporti = 163;  // last ratio entry
inline constexpr size_t kUltimaVoceCorta = 156;     // entries up to here pack in one byte
inline constexpr size_t kVoceAlfa = 165;
inline constexpr size_t kPrimaVocePunti = 166;

// The line as the line editor holds it: the default straight line until
// the first read.
inline DatiRetta PuntiRetta{{0, 19, 38, 57, 76, 95, 114, 133, 156, 0},
                            {128, 128, 128, 128, 128, 128, 128, 128, 128, 0}, 128, 0};

// Points from the vector; the offset comes from block 15 value 73. A
// breakpoint entry that is no vector index stops the reading there.
void LeggiPuntiRetta(const std::vector<int32_t>& vettore, DatiRetta& punti);
void LeggiPuntiRetta(const std::vector<int32_t>& vettore, DatiRetta& punti, int32_t offset);

// Vector from the points (single precision, as the ECU's own tools compute
// it); clamps alfa and offset, sets the control entries and replaces
// ModificheBlocco15 by the offset edit. A segment whose end does not lie
// past its start (equal or falling breakpoints, from data read from
// outside) is empty: the computation always goes on to the end, so no
// half-built vector is ever written.
void CalcolaVettoreRetta(std::vector<int32_t>& vettore, DatiRetta& punti);

// Packs the vector into the map area: 176 little-endian words (entries up
// to 156 carry 8 bits), then zeros.
void ScriviRettaInMatrice(ModBlck::MappaGas& mappa, const std::vector<int32_t>& vettore);
// Unpacks it: entries up to 156 from their low byte, the rest as signed
// 16-bit words.
void LeggiRettaDaMatrice(const ModBlck::MappaGas& mappa, std::vector<int32_t>& vettore);

// The map that the line (offset folded in) gives at every engine speed.
void ConvertiRettaInMappa(const std::array<uint8_t, 23>& asse, ModBlck::MappaGas& mappa,
                          const std::vector<int32_t>& vettore, int32_t offset);
// The ratio entries from the map's diagonal.
void ConvertiMappaInRetta(const std::array<uint8_t, 23>& asse, const ModBlck::MappaGas& mappa,
                          std::vector<int32_t>& vettore);

// The adaptive map's cell the engine is in: column from the period value,
// row from the manifold pressure (the live-data versions read block 1).
int32_t ColonnaDaPeriodo(int32_t periodo);
int32_t RigaDaPressione(int32_t pressione, int32_t scala);
int32_t ColonnaCorrente();
int32_t RigaCorrente();

}  // namespace ModRetta

// Either switch between map and line rewrites the map area the engine is
// running on: with the ignition key on (block 1 value 37 bit 0x01) both are
// refused with the same box, dictionary entry 17 of the page's language.
// True when refused.
bool CommutazioneRifiutataConChiave(const gui::Page& pagina);

// The map to line switch of both map pages (the gas map page and the
// carburation page): nothing while an operation is pending, refused with
// the key on, and only after a yes to `domanda`, for the map the ECU holds
// is lost (switching back gives a map rebuilt from the line). Then the
// line from the map's diagonal, shown on the line editor, and operation 51.
void PassaMappaInRetta(const gui::Page& pagina, const std::string& domanda);

}  // namespace maps
