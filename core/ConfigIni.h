#pragma once
// The configuration INI as a list of lines and the values the application
// core reads from it (firmware-version thresholds, the two default adaptation
// sets, the smoothing constants, the injector-type combo boxes), and the
// coefficient files that rescale the gas map for a system configuration.
//
// Lookup rule of every reader of RigheConfigSc: a key line is a whole line
// equal to the bracketed key (exact, case and blanks count); its value is the
// following line; all lines are walked, so the last occurrence of a key wins;
// a key on the last line has no value and leaves the reader's default.
#include <array>
#include <cstdint>
#include <string>
#include <vector>


namespace ModMain {

inline std::vector<std::string> RigheConfigSc;

// Firmware-version thresholds (firmware numbers as hexadecimal values).
inline int32_t SogliaVerNewMka = 0x103;
inline int32_t SogliaVerDatiIn = 0x104;
inline std::array<int32_t, 2> SogliaVer2ndGen{0x105, 0x300};  // MKA; MKB and MKC

// The default adaptation sets of "[SetDeffoOBD]" and "[SetDeffoMAP]".
inline constexpr std::array<int32_t, 20> kDefaultAdattamentoObd{2, 2, 2, 2, 2, 2, 3, 3, 3, 4,
                                                                 4, 4, 5, 5, 5, 3, 0, 5, 3, 30};
inline constexpr std::array<int32_t, 20> kDefaultAdattamentoMappa{4, 4, 4, 4, 4,  4,  6,  6, 6, 8,
                                                                   8, 8, 10, 10, 10, 0, 0, 8, 3, 50};
inline std::array<int32_t, 20> DefaultAdattamentoObd = kDefaultAdattamentoObd;
inline std::array<int32_t, 20> DefaultAdattamentoMappa = kDefaultAdattamentoMappa;

// One coefficient file.
struct Coefficienti {
  std::string note;
  int32_t id = 0;
  int32_t div_fact = 0;
  std::array<std::array<int32_t, 24>, 23> m_mappa{};
  std::array<std::array<int32_t, 24>, 23> q_mappa{};
  std::array<int32_t, 9> m_retta{};
  std::array<int32_t, 9> q_retta{};
  int32_t x_max_retta = 0;
  int32_t x_min_retta = 0;
};

// One record per coefficient file read; one all-zero record when none was.
inline std::vector<Coefficienti> TabellaCoefficienti(1);

// The file's lines (decoded when it is in the encoded form) when it can be
// read; the list is left as it was otherwise, and the answer is false.
bool LeggiFileConfig(const std::string& percorso, std::vector<std::string>& righe);

// The first section the program reads that the list lacks whole, by its
// key ("" when none): each section is there with every value line its
// reader takes (no value line is itself a key), each parts catalogue holds
// at least one model, each table closes with its end key. The start-up
// checks the list with it, as it checks the block definitions: a file cut
// short, emptied or of other content lacks one.
std::string SezioneMancante(const std::vector<std::string>& righe);

// The value line of the last occurrence of the key; false when the key is
// absent or stands on the last line.
bool ValoreChiave(const std::vector<std::string>& righe, const std::string& chiave, std::string& valore);

// Thresholds and default adaptation sets: the defaults, then the file's
// values. A threshold that is no hexadecimal number, or a list item that is
// no whole number, keeps the value it had; the other keys are still read.
void ImpostaVersioniEDefault(const std::vector<std::string>& righe);

// Every regular file of the folder whose name ends with ".coe" (any case), in
// name order; true when at least one record was stored.
bool CaricaCoefficienti(const std::string& cartella, std::vector<Coefficienti>& tabella);
// One coefficient file; true and the record when each of the nine keys occurs
// exactly once, every value converts and the divisor is not 0 (a record that
// would divide by 0 can never be applied). The record is untouched otherwise.
bool LeggiFileCoefficienti(const std::string& percorso, Coefficienti& record);
bool LeggiCoefficientiDaByte(const std::string& bytes, Coefficienti& record);
// The last record of the table serving the system configuration, or null
// (also for the empty record of a table without files).
const Coefficienti* TrovaCoefficienti(int32_t id);

}  // namespace ModMain
