/*
 * Reads the scan tool's definition files for PIDs, trouble codes and info types into tables, and
 * looks up descriptions and language columns. Each Carica function settles the path, checks that
 * the file exists and has its bytes parsed. The PID and info parsers sort each trimmed line by
 * kind and apply key lines to the section opened last, so a section line must come before its
 * keys. A bad value is reported through a callback and reading goes on, so it costs one field and
 * not the table.
 */
#include "diagnosis/ModTesterDefinizioni.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include "core/MessageBoxSink.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "diagnosis/ModTesterNumeri.h"
#include "platform/TextFile.h"

namespace diagnosis::ModTester {

namespace {

// The runtime's error numbers the readers report, as the error box shows them.
ErroreLettura erroreTipo() { return {13, "Type mismatch"}; }
ErroreLettura erroreIndice() { return {9, "Subscript out of range"}; }
ErroreLettura erroreOverflow() { return {6, "Overflow"}; }
ErroreLettura erroreDivisione() { return {11, "Division by zero"}; }
ErroreLettura erroreFineFile() { return {62, "Input past end of file"}; }

// `prefisso` must be in capitals: when case is ignored, only the text is raised, so "nome_1"
// matches "NOME_".
bool iniziaCon(const std::string& testo, const char* prefisso, bool maiuscoleMinuscole) {
  const std::string p(prefisso);
  if (testo.size() < p.size()) return false;
  for (size_t i = 0; i < p.size(); ++i) {
    char a = testo[i];
    if (!maiuscoleMinuscole && a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (a != p[i]) return false;
  }
  return true;
}

// While the first element is empty a value goes there; afterwards each
// value is appended, so a value's column is its rank among the non-empty
// ones.
void aggiungiInColonna(std::vector<std::string>& elenco, const std::string& valore) {
  if (elenco.empty()) {
    elenco.push_back(valore);
  } else if (elenco[0].empty()) {
    elenco[0] = valore;
  } else {
    // An empty value takes a column here as well: "", "A", "", "B" ends as "A", "", "B".
    elenco.push_back(valore);
  }
}

enum class TipoRiga { Vuota, Sezione, Chiave, Versione, Altro };

// The empty line goes first, because front and back need a character. A bracketed line is a
// section even with "=" inside, and a key ends at the first "=", so a value may hold more of them.
// `chiave` and `valore` are set only for a key line.
TipoRiga classifica(const std::string& riga, std::string& chiave, std::string& valore) {
  if (riga.empty()) return TipoRiga::Vuota;
  if (riga.front() == '[' && riga.back() == ']') return TipoRiga::Sezione;
  const size_t uguale = riga.find('=');
  if (uguale != std::string::npos) {
    chiave = riga.substr(0, uguale);
    valore = riga.substr(uguale + 1);
    return TipoRiga::Chiave;
  }
  if (riga == "_____VERSIONE") return TipoRiga::Versione;
  return TipoRiga::Altro;
}

// A byte value: decimal or "&H" hexadecimal, 0..255.
bool leggiByte(const std::string& testo, uint8_t& valore, ErroreLettura& errore) {
  int64_t v = 0;
  if (!InteroVb(testo, v)) {
    errore = erroreTipo();
    return false;
  }
  // Checked before the narrowing cast, which would turn 256 into 0. On failure `valore` is not
  // written, so the definition keeps the byte it had.
  if (v < 0 || v > 255) {
    errore = erroreOverflow();
    return false;
  }
  valore = static_cast<uint8_t>(v);
  return true;
}

// Both lists start with one blank element, the slot that the first NOME_ and STATO_ values fill,
// so those values land at index 0.
DefinizionePid sezionePidNuova() {
  DefinizionePid d;
  d.Nomi = {std::string()};
  d.Stati = {StatoPid{}};
  return d;
}

// The value is "representation,offset,factor". Each missing part is reported on its own, so a lone
// "RAP_INT" gives two errors while its representation is still stored. An offset that is no number
// leaves the old one without a report.
void applicaFnct(const std::string& valore, DefinizionePid& d, const SegnalaErrore& segnala) {
  const auto parti = ModGlobFunct::Dividi(valore, ',');
  d.Rappresentazione = TipoRappresentazione(parti[0]);
  if (parti.size() < 2) {
    segnala(erroreIndice());
  } else {
    double offset = 0;
    if (NumeroLocale(parti[1], offset)) d.Offset = static_cast<float>(offset);
  }
  if (parti.size() < 3) {
    segnala(erroreIndice());
    return;
  }
  double fattore = 0;
  // The whole part is tried as a number first and as a fraction only after that, so "1/2" gives
  // 0.5. Text that is neither counts as factor 1, while a failed fraction leaves the factor as it
  // was.
  if (NumeroLocale(parti[2], fattore)) {
    d.Fattore = static_cast<float>(fattore);
  } else if (parti[2].find('/') != std::string::npos) {
    const auto pezzi = ModGlobFunct::Dividi(parti[2], '/');
    double a = 0, b = 0;
    if (!NumeroLocale(pezzi[0], a) || !NumeroLocale(pezzi[1], b)) {
      segnala(erroreTipo());
    } else if (static_cast<float>(b) == 0.0f) {
      segnala(erroreDivisione());
    } else {
      const float q = static_cast<float>(a) / static_cast<float>(b);
      if (std::isfinite(q)) d.Fattore = q;
      else segnala(erroreOverflow());
    }
  } else {
    d.Fattore = 1.0f;
  }
}

// One key line on the definition being read (none before the first section).
void applicaChiavePid(const std::string& chiave, const std::string& valore, DefinizionePid* d,
                      const SegnalaErrore& segnala) {
  enum class K { Nome, Pid, Mask, Fnct, Stato, Pos, Metric, Nessuna };
  K k = K::Nessuna;
  if (iniziaCon(chiave, "NOME_", false)) k = K::Nome;
  else if (chiave == "PID") k = K::Pid;
  else if (chiave == "MASK") k = K::Mask;
  else if (chiave == "FNCT") k = K::Fnct;
  else if (iniziaCon(chiave, "STATO_", false)) k = K::Stato;
  else if (iniziaCon(chiave, "POS_", false)) k = K::Pos;
  else if (chiave == "METRIC") k = K::Metric;
  // Must stay ahead of the check for a definition, or unknown keys before the first section would
  // be reported as errors.
  if (k == K::Nessuna) return;  // READNES and unknown keys do nothing
  if (!d) {
    segnala(erroreIndice());
    return;
  }
  switch (k) {
    case K::Nome:
      aggiungiInColonna(d->Nomi, valore);
      break;
    case K::Pid: {
      ErroreLettura e;
      if (!leggiByte(valore, d->Pid, e)) segnala(e);
      break;
    }
    case K::Mask:
      d->Maschera = valore;
      break;
    case K::Fnct:
      applicaFnct(valore, *d, segnala);
      break;
    case K::Stato:
      // The number in a STATO_ key is not read: states are numbered from 0 in the order of their
      // lines, and the POS_ keys refer to that number.
      if (d->Stati.empty()) d->Stati.push_back(StatoPid{});
      if (d->Stati[0].Condizione.empty()) d->Stati[0].Condizione = valore;
      else d->Stati.push_back(StatoPid{valore, {std::string()}});
      break;
    case K::Pos: {
      // Only the one character after "POS_" names the state, so "POS_12" adds its text to state 1,
      // and states above 9 cannot be reached.
      const char cifra = chiave.size() > 4 ? chiave[4] : '\0';
      if (cifra < '0' || cifra > '9') {
        segnala(erroreTipo());
        break;
      }
      const size_t stato = static_cast<size_t>(cifra - '0');
      // The state must exist already, so its STATO_ line has to come before its texts; only state
      // 0 is there from the start.
      if (stato >= d->Stati.size()) {
        segnala(erroreIndice());
        break;
      }
      aggiungiInColonna(d->Stati[stato].Testi, valore);
      break;
    }
    case K::Metric:
      d->Formato = valore;
      break;
    case K::Nessuna:
      break;
  }
}

// The first definition of a PID number that several share heads the group
// (1); the later ones are its members (3); a PID number used once keeps 0.
void raggruppa(std::vector<DefinizionePid>& tabella) {
  // `primo` holds the index of the first definition for each byte value. PIDs 5, 12, 5, 5 end as
  // 1, 0, 3, 3. A head always lies before its members, so its 1 is not reset by a later turn of
  // the loop.
  std::array<int, 256> primo;
  primo.fill(-1);
  for (size_t i = 0; i < tabella.size(); ++i) {
    auto& d = tabella[i];
    d.StatoGruppo = 0;
    int& p = primo[d.Pid];
    if (p < 0) {
      p = static_cast<int>(i);
    } else {
      d.StatoGruppo = 3;
      tabella[static_cast<size_t>(p)].StatoGruppo = 1;
    }
  }
}

void fileNonTrovato(const std::string& percorso) {
  msgbox::show(msgbox::Icon::Information, "FileExist", percorso + ": file not found");
}

// Each failure gets its box, up to a handful per file: a file damaged
// throughout must not hold the installer at hundreds of boxes.
constexpr int kMassimoBoxPerFile = 10;

SegnalaErrore erroreNelBox(const std::string& etichetta) {
  // The parsers copy the callback, and the shared counter makes the copies count together. Each
  // file gets a new callback and so starts again from 0.
  auto mostrati = std::make_shared<int>(0);
  return [etichetta, mostrati](const ErroreLettura& e) {
    if (++*mostrati > kMassimoBoxPerFile) return;
    ModGlobFunct::MostraErrore(etichetta, "LOAD FILE", false, e.Numero, e.Descrizione);
  };
}

// The default is written into the caller's own string, so the caller holds the path that was used.
std::string percorsoPredefinito(std::string& percorso, const char* nome) {
  if (percorso.empty()) percorso = ModMain::PercorsoBase + "/lng/" + nome;
  return percorso;
}

}  // namespace

int32_t TipoRappresentazione(const std::string& parola) {
  if (parola == "RAP_BIT") return 0;
  if (parola == "RAP_DTC") return 1;
  if (parola == "RAP_INT") return 2;
  if (parola == "RAP_SNG") return 3;
  // An unknown word is treated as RAP_BIT, without an error.
  return 0;
}

void LeggiPidDaTesto(const std::string& bytes, std::vector<DefinizionePid>& tabella, const SegnalaErrore& errore) {
  // Calling an empty std::function throws, so a missing callback is replaced by one that does
  // nothing.
  const SegnalaErrore segnala = errore ? errore : [](const ErroreLettura&) {};
  // One default entry is there from the start, so a file without sections still leaves a table of
  // one. The first section raises `corrente` to 0 and overwrites that entry.
  tabella.assign(1, DefinizionePid{});
  int64_t corrente = -1;
  const auto righe = platform::splitLines(bytes);
  for (size_t n = 0; n < righe.size(); ++n) {
    std::string chiave, valore;
    switch (classifica(ModGlobFunct::Trim(righe[n]), chiave, valore)) {
      case TipoRiga::Sezione:
        ++corrente;
        if (static_cast<size_t>(corrente) >= tabella.size()) tabella.resize(static_cast<size_t>(corrente) + 1);
        tabella[static_cast<size_t>(corrente)] = sezionePidNuova();
        break;
      case TipoRiga::Chiave:
        applicaChiavePid(chiave, valore, corrente < 0 ? nullptr : &tabella[static_cast<size_t>(corrente)], segnala);
        break;
      case TipoRiga::Versione:
        // The next line is the file's version, whatever it holds.
        if (n + 1 < righe.size()) ++n;
        else segnala(erroreFineFile());
        break;
      case TipoRiga::Vuota:
      case TipoRiga::Altro:
        break;
    }
  }
  // Grouping waits for the end, because a section's PID is known only once its key line has been
  // read.
  raggruppa(tabella);
}

void LeggiFilePid(const std::string& percorso, std::vector<DefinizionePid>& tabella) {
  const auto bytes = platform::readFileBytes(percorso);
  // A file that cannot be read leaves the table as it was, since only the parser resets it.
  if (!bytes) return;
  LeggiPidDaTesto(*bytes, tabella, erroreNelBox("LoadPIDsS01S02_ERR"));
}

void CaricaPid(std::vector<DefinizionePid>& tabella, std::string& percorso) {
  percorsoPredefinito(percorso, "PIDs$01$02.ini");
  if (ModGlobFunct::EsisteFile(percorso)) LeggiFilePid(percorso, tabella);
  else fileNonTrovato(percorso);
}

// Keeps the lines with a blank as sixth character, such as "P0301 text", and stores them whole,
// because DescrizioneDtc searches for the code inside them. The first one replaces the empty
// placeholder, so the table has at least one element.
void LeggiDescrizioniDtcDaTesto(const std::string& bytes, std::vector<std::string>& tabella) {
  tabella.assign(1, std::string());
  bool prima = true;
  for (const auto& grezza : platform::splitLines(bytes)) {
    const std::string riga = ModGlobFunct::Trim(grezza);
    if (riga.size() < 6 || riga[5] != ' ') continue;
    if (prima) tabella[0] = riga;
    else tabella.push_back(riga);
    prima = false;
  }
}

void CaricaDescrizioniDtc(std::vector<std::string>& tabella, std::string& percorso) {
  percorsoPredefinito(percorso, "DTC_DESC.ini");
  // A file that exists but cannot be read ends in the same box as a missing one, and the table
  // stays as it was.
  const auto bytes = ModGlobFunct::EsisteFile(percorso) ? platform::readFileBytes(percorso) : std::nullopt;
  if (bytes) LeggiDescrizioniDtcDaTesto(*bytes, tabella);
  else fileNonTrovato(percorso);
}

void LeggiInfoObdDaTesto(const std::string& bytes, std::vector<DefinizioneInfoObd>& tabella,
                         const SegnalaErrore& errore) {
  const SegnalaErrore segnala = errore ? errore : [](const ErroreLettura&) {};
  // Unlike the PID table this one starts empty, so a file without sections leaves no entry.
  tabella.clear();
  for (const auto& grezza : platform::splitLines(bytes)) {
    std::string chiave, valore;
    const TipoRiga tipo = classifica(ModGlobFunct::Trim(grezza), chiave, valore);
    if (tipo == TipoRiga::Sezione) {
      tabella.emplace_back();
      continue;
    }
    if (tipo != TipoRiga::Chiave) continue;
    // Case counts here, so "nome_1" is skipped, while the PID file accepts it.
    const bool nome = iniziaCon(chiave, "NOME_", true);
    // Keys of no interest are dropped before the check for an open section, so they raise no error
    // ahead of the first one.
    if (!nome && chiave != "INFOTYPE" && chiave != "MASK") continue;
    if (tabella.empty()) {
      segnala(erroreIndice());
      continue;
    }
    auto& d = tabella.back();
    if (nome) {
      aggiungiInColonna(d.Nomi, valore);
    } else if (chiave == "INFOTYPE") {
      ErroreLettura e;
      if (!leggiByte(valore, d.TipoInfo, e)) segnala(e);
    } else {
      d.Maschera = valore;
    }
  }
}

void LeggiFileInfoObd(std::vector<DefinizioneInfoObd>& tabella, const std::string& percorso) {
  const auto bytes = platform::readFileBytes(percorso);
  if (!bytes) return;
  LeggiInfoObdDaTesto(*bytes, tabella, erroreNelBox("LoadINFO_DESC_ERR"));
}

void CaricaInfoObd(std::vector<DefinizioneInfoObd>& tabella, std::string& percorso) {
  percorsoPredefinito(percorso, "INFO_DESC.OBD");
  if (ModGlobFunct::EsisteFile(percorso)) LeggiFileInfoObd(tabella, percorso);
  else fileNonTrovato(percorso);
}

// Looks for the exact code first and then replaces one more character from the right by X:
// "P0301", "P030X", "P03XX", "P0XXX", "PXXXX". The whole table is searched for each pattern before
// the next, so an exact line wins over a general one wherever it stands. At least one real
// character stays in the pattern.
std::string DescrizioneDtc(const std::string& codice, const std::vector<std::string>& descrizioni) {
  if (codice.empty()) return "";
  for (size_t k = 0; k <= 4 && k < codice.size(); ++k) {
    const std::string modello = codice.substr(0, codice.size() - k) + std::string(k, 'X');
    for (const auto& riga : descrizioni)
      if (riga.find(modello) != std::string::npos) return riga;
  }
  return "";
}

// Looks for the first line that starts with eight underscores and ends with `sigla`, ignoring
// case, and takes the number after its first "=". "________A=5=ITA" with "ita" gives 5. That line
// decides: if its number is unusable the answer is 4, and later lines are not tried.
int32_t ColonnaLinguaDaTesto(const std::string& bytes, const std::string& sigla) {
  std::string s = sigla;
  // toupper is undefined for negative values, which a plain char can hold, hence the cast.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& riga : platform::splitLines(bytes)) {
    if (riga.compare(0, 8, "________") != 0 || riga.size() < 8) continue;
    std::string fine = riga.size() >= s.size() ? riga.substr(riga.size() - s.size()) : std::string();
    for (auto& c : fine) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (riga.size() < s.size() || fine != s) continue;
    const auto campi = ModGlobFunct::Dividi(riga, '=');
    int64_t colonna = 0;
    if (campi.size() > 1 && InteroVb(campi[1], colonna) && colonna >= 0 && colonna <= 1000) return static_cast<int32_t>(colonna);
    return 4;
  }
  return 4;
}

// A column that the list lacks gives an empty text. The static string keeps that reference valid
// after the return; otherwise it points into `testi` and lasts only while that list is unchanged.
const std::string& TestoColonna(const std::vector<std::string>& testi, int32_t colonna) {
  static const std::string vuoto;
  if (colonna < 0 || static_cast<size_t>(colonna) >= testi.size()) return vuoto;
  return testi[static_cast<size_t>(colonna)];
}

}  // namespace diagnosis::ModTester
