#pragma once
// The scan tool's definition files in lng/: the PID definitions
// (PIDs$01$02.ini), the trouble-code descriptions (DTC_DESC.ini) and the
// vehicle-information names (INFO_DESC.OBD). Nothing about a PID is built
// into the program; these files say how every answer reads and what it is
// called in each language. The files come from the installation and may be
// damaged: a reader takes what is sound, reports what is not, and always
// goes on to the end.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace diagnosis {

struct StatoPid {
  std::string Condizione;                    // the state's test text
  std::vector<std::string> Testi{std::string()};  // text per language column
};

struct DefinizionePid {
  std::vector<std::string> Nomi;  // name per language column
  uint8_t Pid = 0;
  std::string Maschera;
  int32_t Rappresentazione = 0;  // 0 RAP_BIT, 1 RAP_DTC, 2 RAP_INT, 3 RAP_SNG
  float Offset = 0.0f;
  float Fattore = 0.0f;
  std::vector<StatoPid> Stati;
  std::string Formato;
  int16_t Supportato = 0;    // -1: the car supports the PID
  int16_t Monitorato = 0;    // -1: selected for live monitoring
  int32_t IndiceMonitor = -1;  // slot 0..15 of block 19, -1 none
  // 0 the only definition of its PID; 1 group head closed, 2 open;
  // 3 group member hidden, 4 shown.
  int32_t StatoGruppo = 0;
};

struct DefinizioneInfoObd {
  uint8_t TipoInfo = 0;
  std::string Maschera;
  std::vector<std::string> Nomi{std::string()};
};

// One failure met while reading a file: the runtime's error number and its
// description, with the line it was met on.
struct ErroreLettura {
  long Numero = 0;
  std::string Descrizione;
};
using SegnalaErrore = std::function<void(const ErroreLettura&)>;

namespace ModTester {

// Kind word of "FNCT" to its number; exact comparison, anything else 0.
int32_t TipoRappresentazione(const std::string& parola);

// Reads the PID file's bytes into the table, replacing it whole, then runs
// the grouping pass. Each failure goes to `errore` (when given) and the
// reading goes on with the next step.
void LeggiPidDaTesto(const std::string& bytes, std::vector<DefinizionePid>& tabella,
                     const SegnalaErrore& errore = {});
// The same from a file; each failure shows the common error box
// ("LoadPIDsS01S02_ERR", "LOAD FILE"). A file that cannot be read leaves
// the table as it was.
void LeggiFilePid(const std::string& percorso, std::vector<DefinizionePid>& tabella);
// An empty path becomes lng/PIDs$01$02.ini under the base folder. A missing
// file shows "<path>: file not found" (title "FileExist") and keeps the table.
void CaricaPid(std::vector<DefinizionePid>& tabella, std::string& percorso);

// The description lines of DTC_DESC.ini (stripped; sixth character a
// blank); one empty string when there is none.
void LeggiDescrizioniDtcDaTesto(const std::string& bytes, std::vector<std::string>& tabella);
void CaricaDescrizioniDtc(std::vector<std::string>& tabella, std::string& percorso);

// The sections of INFO_DESC.OBD. A key line before the first section and an
// "INFOTYPE" that is no whole number 0..255 are reported and skipped.
void LeggiInfoObdDaTesto(const std::string& bytes, std::vector<DefinizioneInfoObd>& tabella,
                         const SegnalaErrore& errore = {});
void LeggiFileInfoObd(std::vector<DefinizioneInfoObd>& tabella, const std::string& percorso);
void CaricaInfoObd(std::vector<DefinizioneInfoObd>& tabella, std::string& percorso);

// The line of DTC_DESC.ini for a code text: the exact code first, then the
// code with its last one to four characters as "X"; the first line in file
// order that contains the pattern anywhere. "" when none does.
std::string DescrizioneDtc(const std::string& codice, const std::vector<std::string>& descrizioni);

// The name column of the language with short code `sigla` in the PID file's
// bytes: the second "="-field of the first line that starts with eight "_"
// and ends with the code (upper-cased); 4 without one.
int32_t ColonnaLinguaDaTesto(const std::string& bytes, const std::string& sigla);

// The element of a per-language list, "" past its end.
const std::string& TestoColonna(const std::vector<std::string>& testi, int32_t colonna);

}  // namespace ModTester
}  // namespace diagnosis
