/*
 * Turns the launcher's command file into a suite record and a list of startable entries by
 * scanning its lines once, top to bottom. A bracketed key found in the setter table fills part of
 * the record from the lines below it; a heading beginning with [CMD_DATA_ goes to the entry
 * reader. Both fetch values through a small reader that throws when a line is missing or a number
 * is out of range. The scan catches that throw and ends, so what was stored before it stays. A
 * separate helper returns the first line of a text file that is not a # remark.
 */
#include "launcher/ModSuite.h"

#include <filesystem>
#include <functional>
#include <limits>
#include <map>

#include "core/FileCodificati.h"
#include "core/ModGlobFunct.h"
#include "launcher/LauncherText.h"

namespace launcher {

namespace {

constexpr long long kMax32 = std::numeric_limits<int32_t>::max();
constexpr long long kMin32 = std::numeric_limits<int32_t>::min();

// Reads the value lines of one key; each conversion that fails stops the
// whole reading (the thrown marker unwinds to the scan).
struct FineLettura {};

// Holds the lines by reference, so the vector must outlive the reader; the folder is copied.
class LettoreSuite {
 public:
  LettoreSuite(const std::vector<std::string>& righe, const std::string& cartella)
      : righe_(righe), cartella_(cartella) {}

  // A key on the last line has no value below it; the throw ends the scan instead of reading past
  // the vector.
  const std::string& Riga(size_t i) const {
    if (i >= righe_.size()) throw FineLettura{};
    return righe_[i];
  }
  int32_t Intero(size_t i) const { return static_cast<int32_t>(Numero(i, kMin32, kMax32)); }
  // The range is checked before the narrowing, so 256 ends the reading rather than wrapping to 0.
  uint8_t Byte(size_t i) const { return static_cast<uint8_t>(Numero(i, 0, 255)); }
  // Pixels in the file, twips in the record.
  int32_t Twips(size_t i) const { return static_cast<int32_t>(Numero(i, kMin32 / 15, kMax32 / 15) * 15); }
  // Differs from NonZero: a 2 reads as false here and as true there.
  bool ByteUno(size_t i) const { return Byte(i) == 1; }
  bool NonZero(size_t i) const { return Numero(i, kMin32, kMax32) != 0; }
  std::string File(size_t i) const { return FileSeEsiste(cartella_, Riga(i)); }

 private:
  // The limits are in the file's own unit. Twips passes the 32-bit limits divided by 15, so its
  // product still fits: 143165576 gives 2147483640, while 143165577 ends the reading.
  long long Numero(size_t i, long long minimo, long long massimo) const {
    long long v = 0;
    if (!NumeroInIntervallo(Riga(i), minimo, massimo, v)) throw FineLettura{};
    return v;
  }
  const std::vector<std::string>& righe_;
  std::string cartella_;
};

using Campo = std::function<void(const LettoreSuite&, size_t, DatiSuite&)>;

// Built on the first call and kept. The keys stand in capitals and without brackets, the form the
// scan looks up. A setter receives the index of its first value line, not of the key.
const std::map<std::string, Campo>& CampiSuite() {
  static const std::map<std::string, Campo> campi = {
      {"NAME", [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.NAME = l.Riga(i); }},
      {"ICON", [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.ICON = l.File(i); }},
      {"VER", [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.VER = l.Riga(i); }},
      {"WIN_X", [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.WIN_X = l.Twips(i); }},
      {"WIN_Y", [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.WIN_Y = l.Twips(i); }},
      {"WIN_FULL", [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.WIN_FULL = l.ByteUno(i); }},
      {"FONT_NAME", [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.FONT_NAME = l.Riga(i); }},
      {"FONT_SIZE", [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.FONT_SIZE = l.Byte(i); }},
      {"BORDER_COLOR", [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.BORDER_COLOR = l.Intero(i); }},
      {"PIC_BACK_FILE", [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.PIC_BACK_FILE = l.File(i); }},
      {"PIC_BACK_POS", [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.PIC_BACK_POS = l.Byte(i); }},
      {"BACK_COLOR", [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.BACK_COLOR = l.Intero(i); }},
      {"PIC_LOGO_FILE", [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.PIC_LOGO_FILE = l.File(i); }},
      {"PIC_POS", [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.PIC_POS = l.Byte(i); }},
      {"BORDER", [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.BORDER = l.Twips(i); }},
      {"LOGO_CONT", [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.LOGO_CONT = l.ByteUno(i); }},
      {"CMD_POS", [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.CMD_POS = l.Byte(i); }},
      {"CMD_COLOR", [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.CMD_COLOR = l.Intero(i); }},
      {"CMD_FONT_COLOR", [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.CMD_FONT_COLOR = l.Intero(i); }},
      {"CMD_COLOR_RIGHTONE",
       [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.CMD_COLOR_RIGHTONE = l.Intero(i); }},
      {"PROG_BAR", [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.PROG_BAR = l.Byte(i); }},
      {"PROG_HEIGHT", [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.PROG_HEIGHT = l.Twips(i); }},
      {"PROG_BAR_BACK_COLOR",
       [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.PROG_BAR_BACK_COLOR = l.Intero(i); }},
      {"PROG_BAR_FORE_COLOR",
       [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.PROG_BAR_FORE_COLOR = l.Intero(i); }},
      // The stop button's pictures are taken as written (only ever loaded
      // as pictures, never run).
      {"PROG_BAR_STOP_ICO", [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.PROG_BAR_STOP_ICO = l.Riga(i); }},
      {"PROG_BAR_PLAY_ICO", [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.PROG_BAR_PLAY_ICO = l.Riga(i); }},
      {"BOR_MUL", [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.BOR_MUL = l.Byte(i); }},
      {"LOG_VIS", [](const LettoreSuite& l, size_t i, DatiSuite& s) { s.LOG_VIS = l.NonZero(i); }},
      {"KEY_FRAMES",
       [](const LettoreSuite& l, size_t i, DatiSuite& s) {
         // A count past the frames there is room for ends the reading
         // before it is taken: the suite keeps only what was sound.
         const auto n = l.Byte(i);
         // 51 still fits the array; 52 throws with the former count untouched.
         if (n > kMaxFotogrammi) throw FineLettura{};
         // From here values are stored as they are read: if a later line ends the reading, the new
         // count stays and the frames not reached keep what they held.
         s.KEY_FRAMES_N = n;
         s.KEY_FRAMES_MS = l.Intero(i + 1);
         s.KEY_FRAMES_SIZE = l.Twips(i + 2);
         s.KEY_FRAMES_STOP = l.Byte(i + 3);
         for (size_t f = 0; f < s.KEY_FRAMES_N; ++f) s.KEY_FRAMES_FILE[f] = l.File(i + 4 + f);
       }},
  };
  return campi;
}

// Reads up to nine lines from i. The caller must look at valido before using the result, since a
// skipped entry comes back partly filled.
ComandoSuite LeggiComando(const LettoreSuite& l, size_t i, const std::string& cartella, bool& valido) {
  ComandoSuite c;
  c.FileImpostazioni = PercorsoInCartella(cartella, l.Riga(i));
  c.Programma = PercorsoInCartella(cartella, l.Riga(i + 1));
  // An empty path counts as a refusal and is sorted out before the disk is asked.
  valido = !c.FileImpostazioni.empty() && !c.Programma.empty() && ModGlobFunct::EsisteFile(c.FileImpostazioni) &&
           ModGlobFunct::EsisteFile(c.Programma);
  // An entry skipped for a missing file is not converted: its lines cannot
  // end the reading.
  if (!valido) return c;
  c.Nome = l.Riga(i + 2);
  c.TentativiCom = l.Intero(i + 3);
  c.Immagine = l.File(i + 4);
  c.Stretch = l.NonZero(i + 5);
  const std::string& argomenti = l.Riga(i + 6);
  // The leading blank lets the text be put straight behind the program: "  /x " becomes " /x".
  c.Argomenti = argomenti == kNessunFile ? std::string() : " " + ModGlobFunct::Trim(argomenti);
  c.Chiave = l.NonZero(i + 7);
  // This file need not exist yet, so it has no say in valido.
  c.FilePorta = PercorsoInCartella(cartella, l.Riga(i + 8));
  // The COM tries are counted in a byte: 0 or more than 255 has no sound
  // meaning, so such an entry is left out.
  if (c.TentativiCom < 1 || c.TentativiCom > 255) valido = false;
  return c;
}

}  // namespace

bool LeggiLauncherIni(const std::string& percorso, DatiSuite& suite, std::vector<ComandoSuite>& comandi) {
  const std::string cartella = std::filesystem::path(percorso).parent_path().string();
  // The reset comes before the existence test, so a missing file leaves defaults and an empty
  // list, not the previous contents.
  suite = DatiSuite{};
  suite.ICON = cartella + "/Velmora.ico";
  comandi.clear();
  if (!ModGlobFunct::EsisteFile(percorso)) return false;
  const std::vector<std::string> righe = ModBlck::LeggiFileTesto(percorso);
  LettoreSuite lettore(righe, cartella);
  const auto& campi = CampiSuite();
  bool risultato = false;
  try {
    size_t i = 0;
    while (i < righe.size()) {
      // The converted copy serves for matching keys; values are taken from the line as written.
      const std::string chiave = Maiuscolo(righe[i]);
      // The length test comes first because front() and back() need a line that is not empty.
      if (chiave.size() >= 2 && chiave.front() == '[' && chiave.back() == ']') {
        auto it = campi.find(chiave.substr(1, chiave.size() - 2));
        if (it != campi.end()) {
          it->second(lettore, i + 1, suite);
          // Steps over the key and its first value, so that value cannot be mistaken for a key.
          // Further values, as after KEY_FRAMES, are walked like ordinary lines.
          i += 2;
          continue;
        }
      }
      // Compares the ten leading characters; what follows is not read, so entries keep the order
      // of the file.
      if (chiave.compare(0, 10, "[CMD_DATA_") == 0) {
        bool valido = false;
        ComandoSuite c = LeggiComando(lettore, i + 1, cartella, valido);
        // Entries past the limit are still read, so a bad number in one of them ends the scan too.
        if (valido && comandi.size() < kMaxComandi) {
          comandi.push_back(std::move(c));
          risultato = true;
        }
        // A short step rather than the full entry length: a skipped entry with fewer lines does
        // not swallow the next heading.
        i += 2;
        continue;
      }
      ++i;
    }
  } catch (const FineLettura&) {
  }
  // Stays true when a later line broke off the scan after an accepted entry.
  return risultato;
}

std::string LeggiPrimaRiga(const std::string& percorso) {
  // The mark counts in the first column alone: a line with a blank before # is returned.
  for (const std::string& riga : ModBlck::LeggiFileTesto(percorso))
    if (riga.empty() || riga[0] != '#') return riga;
  return {};
}

}  // namespace launcher
