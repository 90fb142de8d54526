#include "core/FileCodificati.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/MessageBoxSink.h"
#include "core/ModGlobFunct.h"
#include "platform/TextFile.h"
#include "platform/Wait.h"

namespace ModCript {
namespace {

// A group is a number when, blanks aside, it is an optional sign and digits.
bool gruppoNumerico(const std::string& gruppo, int& valore) {
  const std::string t = ModGlobFunct::Trim(gruppo);
  size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  if (i >= t.size()) return false;
  int v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');  // at most 4 characters: no overflow
  }
  valore = neg ? -v : v;
  return true;
}

}  // namespace

bool DecriptaRiga(const std::string& riga, std::string& testo) {
  testo.clear();
  const std::string rev(riga.rbegin(), riga.rend());
  std::string out;
  out.reserve(rev.size() / 4 + 1);
  for (size_t i = 0; i < rev.size(); i += 4) {
    int v = 0;
    if (!gruppoNumerico(rev.substr(i, 4), v) || v < 0 || v / 2 > 255) return false;
    out.push_back(static_cast<char>(v / 2));
  }
  testo = std::move(out);
  return true;
}

std::string CriptaRiga(const std::string& testo) {
  std::string forward;
  forward.reserve(testo.size() * 4);
  for (unsigned char c : testo) {
    const int v = c * 2;
    char buf[5] = {static_cast<char>('0' + v / 1000), static_cast<char>('0' + v / 100 % 10),
                   static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10), 0};
    forward += buf;
  }
  return std::string(forward.rbegin(), forward.rend());
}

}  // namespace ModCript

namespace ModBlck {

namespace {

// Splits at every CR LF, and at a LF alone too when `ancheLf`; the CR of a
// CR LF never stays in its line. A final line end gives a last empty line;
// no bytes give no line.
std::vector<std::string> dividi(const std::string& bytes, bool ancheLf) {
  std::vector<std::string> lines;
  if (bytes.empty()) return lines;
  size_t start = 0;
  for (size_t da = 0;;) {
    const size_t lf = bytes.find('\n', da);
    if (lf == std::string::npos) {
      lines.push_back(bytes.substr(start));
      return lines;
    }
    const bool crlf = lf > start && bytes[lf - 1] == '\r';
    da = lf + 1;
    if (!crlf && !ancheLf) continue;
    lines.push_back(bytes.substr(start, (crlf ? lf - 1 : lf) - start));
    start = da;
  }
}

std::string primaRiga(const std::string& bytes) {
  const size_t pos = bytes.find("\r\n");
  return pos == std::string::npos ? bytes : bytes.substr(0, pos);
}

bool intestazioneValida(const std::string& riga) {
  std::string testo;
  return ModCript::DecriptaRiga(riga, testo) && testo == ModCript::kParolaChiave;
}

}  // namespace

std::vector<std::string> DividiCrLf(const std::string& bytes) { return dividi(bytes, false); }

bool ByteCodificati(const std::string& bytes) { return intestazioneValida(primaRiga(bytes)); }

namespace {

// Lines 2 to the last decoded; with `dividiLf` a decoded line that holds LFs
// is split the same way.
std::vector<std::string> decodifica(const std::vector<std::string>& lines, bool dividiLf) {
  std::vector<std::string> out;
  out.reserve(lines.size() - 1);
  std::string testo;
  for (size_t k = 1; k < lines.size(); ++k) {
    // A data line that does not decode is kept as an empty line, so the
    // lines after it keep their places.
    ModCript::DecriptaRiga(lines[k], testo);
    if (!dividiLf || testo.find('\n') == std::string::npos) {
      out.push_back(std::move(testo));
      continue;
    }
    for (std::string& r : dividi(testo, true)) out.push_back(std::move(r));
  }
  return out;
}

}  // namespace

std::vector<std::string> DecodificaByte(const std::string& bytes) {
  std::vector<std::string> lines = DividiCrLf(bytes);
  if (lines.empty() || !intestazioneValida(lines[0])) {
    msgbox::show(msgbox::Icon::Information, "FileExist", "HEADER WRONG ");
    return {};
  }
  return decodifica(lines, false);
}

std::vector<std::string> RigheTesto(const std::string& bytes) {
  return ByteCodificati(bytes) ? DecodificaByte(bytes) : DividiCrLf(bytes);
}

bool FileCodificato(const std::string& percorso) {
  if (!ModGlobFunct::EsisteFile(percorso)) return false;
  const auto bytes = platform::readFileBytes(percorso);
  if (!bytes) return false;
  platform::pumpEvents();
  return ByteCodificati(*bytes);
}

std::vector<std::string> LeggiFileCodificato(const std::string& percorso) {
  if (!ModGlobFunct::EsisteFile(percorso)) return {};
  const auto bytes = platform::readFileBytes(percorso);
  if (!bytes) return {};
  platform::pumpEvents();
  return DecodificaByte(*bytes);
}

std::vector<std::string> LeggiFileRighe(const std::string& percorso) {
  if (!ModGlobFunct::EsisteFile(percorso)) return {};
  const auto bytes = platform::readFileBytes(percorso);
  if (!bytes) return {};
  return DividiCrLf(*bytes);
}

std::vector<std::string> LeggiFileTesto(const std::string& percorso) {
  // One read serves both the test and the reading, so a file replaced in
  // between cannot be half of each.
  if (!ModGlobFunct::EsisteFile(percorso)) return {};
  const auto bytes = platform::readFileBytes(percorso);
  if (!bytes) return {};
  platform::pumpEvents();
  return RigheTesto(*bytes);
}

std::vector<std::string> DividiRighe(const std::string& bytes) { return dividi(bytes, true); }

std::vector<std::string> RigheDaByte(const std::string& bytes, bool* codificato) {
  std::vector<std::string> lines = DividiRighe(bytes);
  const bool enc = !lines.empty() && intestazioneValida(lines[0]);
  if (codificato) *codificato = enc;
  return enc ? decodifica(lines, true) : lines;
}

FileTesto LeggiFileTesto(const std::string& percorso, size_t massimo) {
  FileTesto f;
  if (!ModGlobFunct::EsisteFile(percorso)) return f;
  std::error_code ec;
  const auto dimensione = std::filesystem::file_size(percorso, ec);
  if (ec) {
    f.esito = FileTesto::Esito::Illeggibile;
    return f;
  }
  f.dimensione = dimensione;
  if (dimensione > massimo) {
    f.esito = FileTesto::Esito::TroppoGrande;
    return f;
  }
  const auto bytes = platform::readFileBytes(percorso, massimo);
  if (!bytes) {
    // It may have grown past the limit since its size was taken.
    f.esito = FileTesto::Esito::Illeggibile;
    return f;
  }
  platform::pumpEvents();
  f.esito = FileTesto::Esito::Letto;
  f.righe = RigheDaByte(*bytes, &f.codificato);
  return f;
}

}  // namespace ModBlck
