#pragma once
// The scan tool's shared state: the definition tables the window loads, the
// language column of their names, the window's texts and current view. The
// window, its request procedures and its report all read these.
#include <cstdint>
#include <string>
#include <vector>

#include "diagnosis/ModTesterDefinizioni.h"

namespace gui {
class TextSource;
}

namespace diagnosis {

inline std::vector<DefinizionePid> DefinizioniPid;
inline std::vector<std::string> DescrizioniDtc{std::string()};
inline std::vector<DefinizioneInfoObd> DefinizioniInfoObd;

// The column of the current language in the definition files' name lists.
inline int32_t ColonnaLinguaPid = 4;
// Dictionary index of the window's text 0 (the entry after "[FrmTestOBD]"
// in the current language); -1 without the marker.
inline int32_t BaseTestiTester = -1;

// The view shown: 1 SEL, 2 PID, 3 FREEZE, 4 ERRORS, 5 VIN, 6 HIDE.
enum VistaTesterId { kVistaSel = 1, kVistaPid = 2, kVistaFreeze = 3, kVistaErrori = 4, kVistaVin = 5, kVistaHide = 6 };
inline int32_t VistaTester = kVistaSel;

// bin/SelPar.ini under the base folder.
inline std::string FileSelPar;

namespace ModTester {

// The number of the entry after the first entry of language `lingua` equal
// to `marcatore` (entries 0 to the last of language 0); -1 when none is.
int32_t TrovaVoceDizionario(const gui::TextSource& dizionario, int32_t lingua, const std::string& marcatore);

// Text n of the window in the current language ("" without a dictionary).
std::string TestoTester(const gui::TextSource* dizionario, int32_t n);

}  // namespace ModTester
}  // namespace diagnosis
