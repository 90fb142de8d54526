/*
 * Reads two kinds of text in which a key line is followed by its values: the program's
 * configuration and the coefficient files. The configuration is read into lines once, and the
 * other functions work on those lines: SezioneMancante tells whether they are complete,
 * ValoreChiave looks up one key, and ImpostaVersioniEDefault sets the shared thresholds and
 * defaults. The coefficient reader is stricter, taking a file whole or not at all. The accepted
 * records form a table, and TrovaCoefficienti searches TabellaCoefficienti by id.
 */
#include "core/ConfigIni.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/FileCodificati.h"
#include "core/ModGlobFunct.h"
#include "platform/Folder.h"
#include "platform/TextFile.h"

namespace ModMain {

namespace {

// Calls `fn` with the value line of every occurrence of the key.
template <class Fn>
void perOgniChiave(const std::vector<std::string>& righe, const std::string& chiave, Fn fn) {
  // Stopping one line early keeps righe[i + 1] in range; a key on the very last line has no value
  // and is not reported.
  for (size_t i = 0; i + 1 < righe.size(); ++i) {
    if (righe[i] == chiave) fn(righe[i + 1]);
  }
}

void sogliaEsadecimale(const std::string& valore, int32_t& soglia) {
  int64_t v = 0;
  // A value that is not hexadecimal, or is above INT32_MAX, leaves the threshold as it was.
  if (ModGlobFunct::InteroEsadecimale(valore, v) && v <= INT32_MAX) soglia = static_cast<int32_t>(v);
}

// Fields are parted by "|". A short list changes only its first places, so "5|7" sets items 0 and
// 1 and keeps the other eighteen; fields past the twentieth are ignored.
void elencoVenti(const std::string& valore, std::array<int32_t, 20>& set) {
  const std::vector<std::string> items = ModGlobFunct::Dividi(valore, '|');
  for (size_t k = 0; k < items.size() && k < set.size(); ++k) ModGlobFunct::InteroDecimale(items[k], set[k]);
}

// The coefficient-file keys, in the order of the record's fields.
enum Chiave { kNote, kId, kDiv, kMMappa, kQMappa, kMRetta, kQRetta, kXMax, kXMin, kChiavi };
// The names must stand in the order of Chiave, because the index at which a name is found is used
// as the enum value.
const char* const kNomiChiavi[kChiavi] = {"[note]",    "[id]",      "[div_fact]",    "[m_mappa]",    "[q_mappa]",
                                          "[m_retta]", "[q_retta]", "[x_max_retta]", "[x_min_retta]"};

// The array's size sets how many numbers the line must have: fewer is a failure, more are ignored.
// On failure `out` may be partly filled, so a caller must not use it then.
template <size_t N>
bool rigaInteri(const std::vector<std::string>& righe, size_t i, std::array<int32_t, N>& out) {
  if (i >= righe.size()) return false;
  const std::vector<std::string> items = ModGlobFunct::Dividi(righe[i], ',');
  if (items.size() < N) return false;
  for (size_t k = 0; k < N; ++k) {
    if (!ModGlobFunct::InteroDecimale(items[k], out[k])) return false;
  }
  return true;
}

// The 23 rows stand on consecutive lines from i, each with 24 numbers; one bad row fails the whole
// matrix.
bool matrice(const std::vector<std::string>& righe, size_t i, std::array<std::array<int32_t, 24>, 23>& out) {
  for (size_t r = 0; r < out.size(); ++r) {
    if (!rigaInteri(righe, i + r, out[r])) return false;
  }
  return true;
}

bool intero(const std::vector<std::string>& righe, size_t i, int32_t& out) {
  return i < righe.size() && ModGlobFunct::InteroDecimale(righe[i], out);
}

bool finisceConCoe(const std::string& nome) {
  if (nome.size() < 4) return false;
  std::string ext = nome.substr(nome.size() - 4);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 can be when char is signed.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".coe";
}

// Every section the program reads, with the value lines its reader takes.
struct Sezione {
  const char* chiave;
  // How many lines after the key must hold a value.
  int righe;
};
// The order matters only for which key is reported when several are missing: the first one here.
const Sezione kSezioniLette[] = {
    {"[VER NEW MKA]", 1},
    {"[VER DATI IN]", 1},
    {"[VER 2ND GEN MKA]", 1},
    {"[VER 2ND GEN MKB]", 1},
    {"[SetDeffoOBD]", 1},
    {"[SetDeffoMAP]", 1},
    {"[K_Lambda]", 1},
    {"[K_Pressure]", 1},
    {"[SommaTempoInj_usec]", 1},
    {"[Path Default]", 1},
    {"[Path Default CNG]", 1},
    {"[FinestraDisabilitaProcessoAdattativo]", 1},
    {"[Tipo sensore pressione]", 2},
    {"[Rpm di commutazione]", 1},
    {"[Piedistallo Tempo Inj minimo us]", 1},
    {"[Temperatura di commutazione]", 1},
    {"[Partenza a caldo]", 1},
    {"[Ritardo commutazione s]", 1},
    {"[Forza commutazione s]", 1},
    {"[Tempo di sovrapposizione ms]", 1},
    {"[Ritardo commutazione singoli inj ms]", 1},
    {"[Num Bobine]", 1},
    {"[Riscaldamento iniettori]", 1},
    {"[Tempo AutoCalda s]", 1},
    {"[cmbRiscaldatoreIn]", 1},
    {"[cmbRiscaldatoreOut]", 1},
    {"[Sensibilita RPM]", 3},
    {"[Tolleranze]", 2},
    {"[RPMperMaxPower]", 2},
    {"[Isteresi rpm decelerazione]", 1},
    {"[RPMperMinPowerUPTH]", 1},
    {"[RPMperMinPower]", 1},
    {"[cmbTempoInjBen]", 2},
    {"[CmbNumIniettateRientro]", 1},
    {"[CONTRIBUTO]", 1},
    {"[TMORTOINJ]", 1},
    {"[maxpowdef]", 3},
    {"[contridef]", 3},
    {"[Ritardo attivazione Emulaz s]", 1},
    {"[Filtro lambda]", 1},
    {"[Pressione di fine gas bar]", 1},
    {"[Tempo di fine gas ms]", 1},
    {"[CmbMinTempGas]", 1},
    {"[CmbDeltaMinTempGas]", 1},
    {"[Pressione Compensazione]", 1},
    {"[Vacuum Compensazione]", 1},
    {"[Rpm Compensazione]", 1},
    {"[Moltiplicatore Scala Pressioni]", 1},
    {"[Moltiplicatore Correzione]", 2},
    {"[TInjStandard]", 1},
    {"[TInjRestricted]", 1},
    {"[init obd]", 1},
    {"[CmbPeriodAcq]", 1},
    {"[CmbMaxValCorr]", 1},
    {"[CmbMiDiff]", 1},
    {"[CmbSogliaVac]", 1},
    {"[CmbTarget]", 1},
    {"[CmbClosedLoopDelay]", 1},
    {"[CmbOreAdat]", 1},
    {"[CmbTempAdat]", 1},
    {"[CmbSOH_RPM_ADAT]", 1},
    {"[CmbPeriodAcqMAP]", 1},
    {"[CmbService]", 1},
    {"[CmbServiceLOW]", 1},
    {"[CmbServiceMonths]", 1},
    {"[Immagini Diagnosi]", 14},
    {"[Diagnosi soglie]", 4},
};
// The parts catalogues, one section per model, named by their start.
const Sezione kCataloghi[] = {{"[InjType_", 9}, {"[GasLevel_", 10}, {"[Lambda_", 7}, {"[SensTemp_", 2}};
// The tables whose rows run up to their end key.
const std::pair<const char*, const char*> kTabelle[] = {{"[CorrInjSTART]", "[CorrInjEND]"},
                                                        {"[CfgIndexSTART]", "[CfgIndexEND]"},
                                                        {"[Diagnosi pressione START]", "[Diagnosi pressione END]"}};

// The n lines after line i are there, none blank and none a key.
bool valoriDopo(const std::vector<std::string>& righe, size_t i, int n) {
  for (size_t k = i + 1; k <= i + static_cast<size_t>(n); ++k) {
    if (k >= righe.size()) return false;
    const std::string v = ModGlobFunct::Trim(righe[k]);
    if (v.empty() || v.front() == '[') return false;
  }
  return true;
}

}  // namespace

// Gives the first key whose section is missing or cut short, or "" when everything is there. The
// checks go from the single sections to the catalogues and then the tables.
std::string SezioneMancante(const std::vector<std::string>& righe) {
  for (const Sezione& s : kSezioniLette) {
    bool intera = false;
    // One complete occurrence is enough; a cut one elsewhere does not count against the key.
    for (size_t i = 0; i < righe.size() && !intera; ++i) intera = righe[i] == s.chiave && valoriDopo(righe, i, s.righe);
    if (!intera) return s.chiave;
  }
  for (const Sezione& s : kCataloghi) {
    int modelli = 0;
    for (size_t i = 0; i < righe.size(); ++i) {
      // rfind from position 0 tests for a prefix, so "[InjType_" matches "[InjType_3]". Unlike the
      // single sections, every match must be complete, and at least one must exist.
      if (righe[i].rfind(s.chiave, 0) != 0) continue;
      if (!valoriDopo(righe, i, s.righe)) return righe[i];
      ++modelli;
    }
    if (modelli == 0) return s.chiave;
  }
  // The search for the end key goes on from the start key's line, so an end key that stands only
  // before the start does not count. These keys are compared with surrounding blanks trimmed, the
  // others exactly as they stand.
  for (const auto& [inizio, fine] : kTabelle) {
    size_t i = 0;
    while (i < righe.size() && ModGlobFunct::Trim(righe[i]) != inizio) ++i;
    if (i == righe.size()) return inizio;
    while (i < righe.size() && ModGlobFunct::Trim(righe[i]) != fine) ++i;
    if (i == righe.size()) return fine;
  }
  return {};
}

// `righe` is replaced only when the file could be read; on false the caller still has its old
// lines.
bool LeggiFileConfig(const std::string& percorso, std::vector<std::string>& righe) {
  if (!ModGlobFunct::EsisteFile(percorso)) return false;
  const auto bytes = platform::readFileBytes(percorso);
  if (!bytes) return false;
  righe = ModBlck::RigheTesto(*bytes);
  return true;
}

// When a key occurs more than once, the last occurrence gives the value. When it is not found,
// `valore` keeps what the caller put there.
bool ValoreChiave(const std::vector<std::string>& righe, const std::string& chiave, std::string& valore) {
  bool found = false;
  perOgniChiave(righe, chiave, [&](const std::string& v) {
    valore = v;
    found = true;
  });
  return found;
}

void ImpostaVersioniEDefault(const std::vector<std::string>& righe) {
  // Everything goes back to the built-in values first, so a key missing from these lines does not
  // keep a value from lines applied earlier.
  SogliaVerNewMka = 0x103;
  SogliaVerDatiIn = 0x104;
  SogliaVer2ndGen = {0x105, 0x300};
  DefaultAdattamentoObd = kDefaultAdattamentoObd;
  DefaultAdattamentoMappa = kDefaultAdattamentoMappa;
  for (size_t i = 0; i + 1 < righe.size(); ++i) {
    const std::string& key = righe[i];
    const std::string& value = righe[i + 1];
    if (key == "[VER NEW MKA]") sogliaEsadecimale(value, SogliaVerNewMka);
    else if (key == "[VER 2ND GEN MKA]") sogliaEsadecimale(value, SogliaVer2ndGen[0]);
    else if (key == "[VER 2ND GEN MKB]") sogliaEsadecimale(value, SogliaVer2ndGen[1]);
    else if (key == "[VER DATI IN]") sogliaEsadecimale(value, SogliaVerDatiIn);
    else if (key == "[SetDeffoOBD]") elencoVenti(value, DefaultAdattamentoObd);
    else if (key == "[SetDeffoMAP]") elencoVenti(value, DefaultAdattamentoMappa);
  }
}

bool LeggiCoefficientiDaByte(const std::string& bytes, Coefficienti& record) {
  const std::vector<std::string> righe = ModBlck::DividiCrLf(bytes);
  // The values are gathered in a local record and copied out only after all checks pass, so a
  // rejected file leaves the caller's record untouched.
  Coefficienti c;
  int occorrenze[kChiavi] = {};
  for (size_t i = 0; i < righe.size(); ++i) {
    int k = 0;
    while (k < kChiavi && righe[i] != kNomiChiavi[k]) ++k;
    // A line that is no key is passed over. This includes the number lines of a section already
    // read, since the loop moves on by one line and not by a section.
    if (k == kChiavi) continue;
    ++occorrenze[k];
    bool ok = true;
    switch (k) {
      case kNote:
        ok = i + 1 < righe.size();
        if (ok) c.note = righe[i + 1];
        break;
      case kId: ok = intero(righe, i + 1, c.id); break;
      case kDiv: ok = intero(righe, i + 1, c.div_fact); break;
      case kMMappa: ok = matrice(righe, i + 1, c.m_mappa); break;
      case kQMappa: ok = matrice(righe, i + 1, c.q_mappa); break;
      case kMRetta: ok = rigaInteri(righe, i + 1, c.m_retta); break;
      case kQRetta: ok = rigaInteri(righe, i + 1, c.q_retta); break;
      case kXMax: ok = intero(righe, i + 1, c.x_max_retta); break;
      case kXMin: ok = intero(righe, i + 1, c.x_min_retta); break;
    }
    if (!ok) return false;
  }
  // Each key must occur exactly once: a count of 0 is a missing section and 2 a repeated one, and
  // either rejects the file.
  for (int n : occorrenze) {
    if (n != 1) return false;
  }
  if (c.div_fact == 0) return false;
  record = c;
  return true;
}

bool LeggiFileCoefficienti(const std::string& percorso, Coefficienti& record) {
  // Far larger than any real coefficient file (48 lines of numbers).
  const auto bytes = platform::readFileBytes(percorso, 4u << 20);
  return bytes && LeggiCoefficientiDaByte(*bytes, record);
}

bool CaricaCoefficienti(const std::string& cartella, std::vector<Coefficienti>& tabella) {
  namespace fs = std::filesystem;
  // The table starts with one blank record, which stays when no file is accepted, so it is never
  // empty; the return value tells the two cases apart.
  tabella.assign(1, Coefficienti{});
  // Name order, so the table (and which record serves an id) is the same on
  // every machine whatever order the file system keeps.
  size_t stored = 0;
  for (const std::string& nome : platform::listFiles(cartella)) {
    if (!finisceConCoe(nome)) continue;
    Coefficienti c;
    // A file that cannot be read or fails its checks is left out, and the loading goes on with the
    // next.
    if (!LeggiFileCoefficienti((fs::path(cartella) / nome).string(), c)) continue;
    // The first accepted record replaces the blank one instead of following it, so three good
    // files give three records.
    if (stored == 0) tabella[0] = c;
    else tabella.push_back(c);
    ++stored;
  }
  return stored > 0;
}

// When several records share the id, the last in the table is taken; those with a zero div_fact
// are passed over. The result is null when none fits, and otherwise points into the table, so it
// must not be used after the table has been loaded again.
const Coefficienti* TrovaCoefficienti(int32_t id) {
  const Coefficienti* found = nullptr;
  for (const Coefficienti& c : TabellaCoefficienti) {
    if (c.id == id && c.div_fact != 0) found = &c;
  }
  return found;
}

}  // namespace ModMain
