/*
 * Turns the lines of a settings file into link settings and a list of cyclic messages. The loader
 * reads the lines, or takes none when the file does not exist, and hands them to the line parser.
 * The parser resets both outputs, then matches lines against known keys and consumes the lines
 * after a match as its values. Numbers pass through one strict converter and a range check, so a
 * bad value leaves the field as it was.
 */
#include <algorithm>
#include "bridge/LinkSettings.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "bridge/Hex.h"
#include "core/FileCodificati.h"
#include "core/ModGlobFunct.h"

namespace bridge {

// Writes valore only on success. The scan admits digits, one dot and a leading sign, so strtod
// never sees an exponent, a hex prefix or "inf".
bool NumeroIntero(const std::string& testo, long long& valore) {
  std::string t = Trim(testo);
  if (t.empty() || t.size() > 40) return false;
  size_t i = 0;
  if (t[i] == '+' || t[i] == '-') ++i;
  bool digits = false, dot = false;
  for (size_t k = i; k < t.size(); ++k) {
    if (std::isdigit(static_cast<unsigned char>(t[k]))) digits = true;
    else if (t[k] == '.' && !dot) dot = true;
    else return false;
  }
  // A sign or a dot alone gets this far and is refused here.
  if (!digits) return false;
  double v = std::strtod(t.c_str(), nullptr);
  // The limit lies below 2^53, where a double still holds every whole number exactly, so the cast
  // below cannot overflow.
  if (!std::isfinite(v) || std::fabs(v) > 9.0e15) return false;
  // In the default rounding mode a half goes to the even neighbour: "2.5" gives 2 and "3.5" gives
  // 4.
  valore = static_cast<long long>(std::nearbyint(v));
  return true;
}

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The range passed in must fit T, since the cast does not check. A Bit of "300" fails the 0 to 255
// test and the field stays 8.
template <typename T>
void Numero(const std::string& riga, T& campo, long long minimo, long long massimo) {
  long long v;
  if (NumeroIntero(riga, v) && v >= minimo && v <= massimo) campo = static_cast<T>(v);
}

void Attesa(const std::string& riga, double& campo) {
  // Waits are held as doubles; a negative one would make no sense, and a
  // wait beyond a day is surely a typing error.
  Numero(riga, campo, 0, 86400LL * 1000000);
}

}  // namespace

void LeggiConfigurazioneDaRighe(const std::vector<std::string>& righe, ImpostazioniLinea& imp,
                                std::vector<MessaggioCiclico>& messaggi) {
  imp = ImpostazioniLinea{};
  messaggi.assign(1, MessaggioCiclico{});
  bool primoMsg = true;
  // Past the last line this gives an empty string, so a key that ends the file keeps its default.
  auto riga = [&](size_t i) -> std::string { return i < righe.size() ? Trim(righe[i]) : std::string(); };
  for (size_t i = 0; i < righe.size(); ++i) {
    const std::string chiave = Upper(righe[i]);
    if (chiave == "[SETPORT,BAUDRATE,BIT,STOPBIT,PARITY]") {
      // Advancing i here consumes the value line, so it is not tested as a key on the next pass.
      std::string v = riga(++i);
      std::vector<std::string> campi;
      size_t start = 0;
      // Empty fields are kept to hold the positions: "9600,,1" leaves Bit at its default and still
      // sets StopBit to 1.
      while (true) {
        size_t c = v.find(',', start);
        campi.push_back(v.substr(start, c == std::string::npos ? std::string::npos : c - start));
        if (c == std::string::npos) break;
        start = c + 1;
      }
      if (campi.size() > 0) Numero(campi[0], imp.BaudRate, 0, 100000000);
      if (campi.size() > 1) Numero(campi[1], imp.Bit, 0, 255);
      if (campi.size() > 2) Numero(campi[2], imp.StopBit, 0, 255);
      if (campi.size() > 3) Numero(campi[3], imp.Parity, 0, 255);
    } else if (chiave == "[ATTESABYTETX_USEC]") {
      Attesa(riga(++i), imp.AttesaByteTxUsec);
    } else if (chiave == "[ATTESAGLOBALE_USEC]") {
      Attesa(riga(++i), imp.AttesaGlobaleUsec);
    } else if (chiave == "[MOLATTESAGLOBALE]") {
      Numero(riga(++i), imp.MolAttesaGlobale, -1000000000, 1000000000);
    } else if (chiave == "[IDLE_USEC]") {
      Attesa(riga(++i), imp.IdleUsec);
    } else if (chiave == "[NUMRESEND]") {
      Numero(riga(++i), imp.NumResend, -32768, 32767);
    } else if (chiave == "[DCB_FBITFIELDS]") {
      Numero(riga(++i), imp.DcbFlags, -2147483648LL, 2147483647LL);
    } else if (chiave == "[LOG]") {
      imp.Log = riga(++i) == "1";
    } else if (chiave == "[ATTESAPIPE_USEC]") {
      Numero(riga(++i), imp.AttesaPipeUsec, 0, 2147483647LL);
    } else if (chiave == "[APPEND LOG]") {
      imp.AppendLog = riga(++i) == "1";
    } else if (chiave == "[FIRMWARE]") {
      ++i;
    } else if (chiave == "[CRIPT PROTO]") {
      std::string v = riga(++i);
      imp.CriptProto = v == "1" ? 1 : (v == "2" ? 2 : 0);
    } else if (chiave == "[AUTOSPEGNIMENTO_USEC]") {
      Attesa(riga(++i), imp.AutoSpegnimentoUsec);
      // A watchdog period near zero would have the loop scan the process
      // list on every pass: a tenth of a second is the shortest kept.
      imp.AutoSpegnimentoUsec = std::max(imp.AutoSpegnimentoUsec, 1e5);
    } else if (chiave == "[MSG]") {
      // The client names an entry by a one-byte index: more entries than
      // that could never be used, and a wrong file must not fill memory.
      if (!primoMsg && messaggi.size() >= kMaxMessaggiCiclici) break;
      if (!primoMsg) messaggi.emplace_back();
      // The list already holds one default entry, which the first [MSG] fills; later ones append.
      primoMsg = false;
      MessaggioCiclico& m = messaggi.back();
      Numero(riga(i + 1), m.Id, -2147483648LL, 2147483647LL);
      m.Nome = i + 2 < righe.size() ? righe[i + 2] : std::string();
      m.Trama = HexInStringa(riga(i + 3));
      m.Abilitato = riga(i + 4) == "1";
      Numero(riga(i + 5), m.PeriodoMs, 0, 86400000);
      // Capacity is bounded so a wrong file cannot make a buffer grow without end.
      Numero(riga(i + 6), m.Numero, 0, 100000);
      // The value at offset 7 is not read, though it still counts among the eight lines of an
      // entry.
      m.Bufferizzato = riga(i + 8) == "1";
      m.Residui = m.Numero;
      // Skips the whole entry, so a message name that looks like a key is not parsed as one.
      i += 8;
    }
  }
}

bool LeggiConfigurazione(const std::string& percorso, ImpostazioniLinea& imp, std::vector<MessaggioCiclico>& messaggi) {
  bool trovato = ModGlobFunct::EsisteFile(percorso);
  std::vector<std::string> righe;
  if (trovato) righe = ModBlck::LeggiFileTesto(percorso);
  LeggiConfigurazioneDaRighe(righe, imp, messaggi);
  return trovato;
}

}  // namespace bridge
