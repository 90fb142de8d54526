/*
 * Helpers for waits, file tests, hex and number text, error boxes, list parsing, grid text and
 * window placement. They keep no state of their own; the number formatters read the shared
 * ModMain::SeparatoreDecimale. Parsers that return false leave their output argument unchanged.
 * The longest path fills a combo box: Dividi splits the list, NumeroLista reads an entry with
 * either decimal mark, and VoceListaDivisa writes it back with the shared one.
 */
#include "core/ModGlobFunct.h"

#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QSysInfo>
#include <QVariant>
#include <QWidget>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/CodePage.h"
#include "core/MessageBoxSink.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "platform/Clock.h"
#include "platform/Process.h"
#include "platform/System.h"
#include "platform/Wait.h"

namespace ModGlobFunct {

namespace fs = std::filesystem;

double TempoMicrosecondi() { return platform::monotonicMicros(); }

void AttendiSecondi(double secondi) {
  // Written as a negation so that NaN, like zero and negative times, takes this branch: events are
  // handled once and nothing is waited for.
  if (!(secondi > 0)) {
    platform::pumpEvents();
    return;
  }
  platform::waitMicros(secondi * 1e6);
}

bool EsisteFile(const std::string& percorso) {
  if (percorso.empty()) return false;
  std::error_code ec;
  // Folders are ruled out first because on some systems opening one as a stream succeeds. After
  // that the file must really open, so one this process cannot read counts as absent.
  if (fs::is_directory(percorso, ec)) return false;
  std::ifstream f(percorso, std::ios::binary);
  return f.is_open();
}

bool EsisteCartella(const std::string& percorso) {
  if (percorso.empty()) return false;
  std::error_code ec;
  return fs::is_directory(percorso, ec);
}

bool CreaCartella(const std::string& percorso) {
  if (EsisteCartella(percorso)) return true;
  std::error_code ec;
  fs::create_directories(percorso, ec);
  // The folder is tested again rather than trusting create_directories, which also returns false
  // when there was nothing left to create.
  return EsisteCartella(percorso);
}

std::string CartellaSuperiore(const std::string& percorso) {
  size_t count = 0;
  for (char c : percorso) count += (c == '/');
  // At least two slashes are needed: "/a/b" gives "/a", while "a/b" gives an empty string. A
  // trailing slash counts too, so "/a/b/" gives "/a/b".
  if (count < 2) return {};
  return percorso.substr(0, percorso.rfind('/'));
}

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string HexInStringa(std::string& hex) {
  // The padding changes the caller's string as well: "ABC" becomes "0ABC" and yields the bytes 0A
  // and BC. One invalid digit discards the whole result, so an empty return means either bad or
  // empty input.
  if (hex.size() % 2 != 0) hex.insert(hex.begin(), '0');
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int hi = hexDigit(hex[i]);
    const int lo = hexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return {};
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

std::string StringaInHex(const std::string& testo) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  out.reserve(testo.size() * 2);
  // The bytes are read as unsigned because a signed char of 0x80 or more would give a negative
  // index into digits.
  for (unsigned char c : testo) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 0x0F]);
  }
  return out;
}

std::vector<uint8_t> StringaInArrayByte(const std::string& testo) {
  // Empty text gives a single zero byte, so the array always has an element. StringaInByte refuses
  // empty text instead.
  if (testo.empty()) return {0};
  return std::vector<uint8_t>(testo.begin(), testo.end());
}

bool StringaInByte(const std::string& testo, std::vector<uint8_t>& dati) {
  if (testo.empty()) return false;
  dati.assign(testo.begin(), testo.end());
  return true;
}

bool ArrayByteInStringa(const std::vector<uint8_t>& dati, std::string& testo) {
  testo.assign(dati.begin(), dati.end());
  return true;
}

std::string TestoErrore(const std::string& etichetta, const std::string& categoria, bool erroreSistema,
                        long numero, const std::string& descrizione) {
  std::string text = categoria + "Error" + etichetta + ":\r";
  const std::string desc = erroreSistema ? std::string() : descrizione;
  // A zero number adds no detail line, and 3146 adds one only for a system error. A system error
  // shows its number with the description left blank.
  if (numero != 0 && (numero != 3146 || erroreSistema)) {
    std::string n;
    if (numero >= 0 && numero <= 99999) {
      n = std::to_string(numero);
    } else {
      char buf[16];
      // Numbers outside 0 to 99999 appear as eight hex digits. The mask drops the upper half where
      // long has 64 bits, so -1 gives FFFFFFFF on every platform.
      std::snprintf(buf, sizeof buf, "%08lX", static_cast<unsigned long>(numero) & 0xFFFFFFFFul);
      n = std::string(" = &H") + buf;
    }
    text += "\r" + n + " - " + desc;
  }
  return text;
}

void MostraErrore(const std::string& etichetta, const std::string& categoria, bool erroreSistema,
                  long numero, const std::string& descrizione) {
  msgbox::show(msgbox::Icon::Warning, ModMain::TitoloProgramma + ": Error",
               TestoErrore(etichetta, categoria, erroreSistema, numero, descrizione));
}

// Scales the value to a whole number, cuts it with floor and inserts the separator into its
// digits. Cutting goes downwards, not to the nearest: -1.25 with one decimal becomes -12.5, then
// -13, and prints as -1.3. The corrected decimali and cifreIntere are written back to the caller.
std::string FormattaNumero(double valore, int32_t& decimali, int32_t& cifreIntere) {
  if (cifreIntere < 1) cifreIntere = 1;
  if (decimali < 0) decimali = 0;
  // More decimals than a double carries would only print noise.
  const int d = decimali > 15 ? 15 : decimali;
  double scaled = valore * std::pow(10.0, d);
  // NaN, infinity and a product that overflows all print as zero.
  if (!std::isfinite(scaled)) scaled = 0;
  // The tiny relative margin keeps values such as 2.30, whose binary form lies
  // just below the decimal one, from losing their last digit.
  double n = std::floor(scaled + std::fabs(scaled) * 1e-12);
  // A 64-bit integer ends near 9.22e18, and casting a larger double to it is undefined, so the
  // value is clamped first.
  if (n > 9.0e18) n = 9.0e18;
  if (n < -9.0e18) n = -9.0e18;
  const long long whole = static_cast<long long>(n);
  std::string digits = std::to_string(whole < 0 ? -(whole + 1) + 1ull : static_cast<unsigned long long>(whole));
  const size_t want = static_cast<size_t>(decimali) + static_cast<size_t>(cifreIntere > 400 ? 400 : cifreIntere);
  // Zeros guarantee a digit before the separator: 0.05 with two decimals and one integer digit is
  // "5", padded to "005" and split into 0 and 05. The sign is added last so that it stays ahead of
  // these zeros.
  if (digits.size() < want) digits.insert(0, want - digits.size(), '0');
  if (decimali > 0) {
    const size_t cut = digits.size() - static_cast<size_t>(decimali);
    digits = digits.substr(0, cut) + ModMain::SeparatoreDecimale + digits.substr(cut);
  }
  if (whole < 0) digits.insert(0, "-");
  return digits;
}

// The value counts thousandths: 12345 with two decimals gives 12 and 34. Surplus digits are
// dropped towards zero, unlike in FormattaNumero, and decimali is clamped to 0..3 in the caller's
// variable.
std::string FormattaMillesimi(int32_t valore, int32_t& decimali) {
  if (decimali > 3) decimali = 3;
  if (decimali < 0) decimali = 0;
  // Widened before negation, because the lowest int32_t has no positive counterpart in 32 bits.
  const long long v = valore;
  std::string digits = std::to_string(v < 0 ? -v : v);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  std::string out = digits.substr(0, digits.size() - 3);
  if (decimali > 0) out += ModMain::SeparatoreDecimale + digits.substr(digits.size() - 3, static_cast<size_t>(decimali));
  if (v < 0) out.insert(0, "-");
  return out;
}

std::string LeggiImpostazioneLocale(int32_t /*idLocale*/, int32_t idVoce) {
  if (idVoce == 14) return platform::decimalSeparator();
  return {};
}

std::string VersioneWindows(TipoInfoSistema& info) {
  info.IdPiattaforma = 2;
  info.Nome = "Windows NT";
  const QString kernel = QSysInfo::kernelVersion();
  const QStringList parts = kernel.split('.');
  info.Versione = parts.size() >= 2 ? (parts[0] + "." + parts[1]).toStdString() : kernel.toStdString();
  info.Build.clear();
  if (parts.size() >= 3) {
    bool ok = false;
    // Any suffix after a hyphen is cut before conversion: "6.8.0-45-generic" gives version 6.8 and
    // build 0. A part that is still not a number leaves Build empty.
    const int build = parts[2].section('-', 0, 0).toInt(&ok);
    if (ok) info.Build = std::to_string(build & 0xFFFF);
  }
  info.ServicePack = QSysInfo::prettyProductName().toStdString();
  return {};
}

bool TestNT(const TipoInfoSistema& info) {
  // Only the four listed names give false; any other name, even an empty one, counts as NT.
  return info.Nome != "Windows 95" && info.Nome != "Windows 3.x" && info.Nome != "Windows 98" &&
         info.Nome != "Win32s on Windows 3.1";
}

std::vector<std::string> ElencaProcessi() {
  std::vector<std::string> names;
  for (const auto& p : platform::listProcesses()) names.push_back(p.name);
  // A non-empty list ends with one extra empty name, so the number of processes is the size minus
  // one.
  if (!names.empty()) names.emplace_back();
  return names;
}

std::string Trim(const std::string& testo) {
  size_t a = 0, b = testo.size();
  while (a < b && (testo[a] == ' ' || testo[a] == '\t')) ++a;
  while (b > a && (testo[b - 1] == ' ' || testo[b - 1] == '\t')) --b;
  return testo.substr(a, b - a);
}

// The result has at least one element: "" gives one empty string, and "a||b" gives three with an
// empty middle one.
std::vector<std::string> Dividi(const std::string& testo, char separatore) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t pos = testo.find(separatore, start);
    if (pos == std::string::npos) {
      out.push_back(testo.substr(start));
      return out;
    }
    out.push_back(testo.substr(start, pos - start));
    start = pos + 1;
  }
}

bool InteroDecimale(const std::string& testo, int32_t& valore) {
  const std::string t = Trim(testo);
  size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  if (i >= t.size()) return false;
  long long v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');
    // Checking at each digit stops long input before v can overflow. 2147483648 must pass here for
    // the sake of -2147483648; without the minus sign the range test below refuses it.
    if (v > 2147483648LL) return false;
  }
  if (neg) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  valore = static_cast<int32_t>(v);
  return true;
}

bool InteroEsadecimale(const std::string& testo, int64_t& valore) {
  const std::string t = Trim(testo);
  // Fifteen hex digits fill 60 bits, so the result can neither overflow nor turn negative.
  if (t.empty() || t.size() > 15) return false;
  int64_t v = 0;
  for (char c : t) {
    const int d = hexDigit(c);
    if (d < 0) return false;
    v = v * 16 + d;
  }
  valore = v;
  return true;
}

bool NumeroLista(const std::string& testo, double& valore) {
  std::string t = Trim(testo);
  size_t i = 0;
  std::string norm;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) norm.push_back(t[i++]);
  bool digits = false, mark = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      norm.push_back(c);
    } else if ((c == '.' || c == ',') && !mark) {
      mark = true;
      norm.push_back('.');
    } else {
      return false;
    }
  }
  // At least one digit is required, so "-" and "." fail while ".5" and "5." pass. A second mark
  // fails above, so "1.234,5" is refused rather than read as a grouped number.
  if (!digits || norm.size() > 64) return false;
  valore = std::strtod(norm.c_str(), nullptr);
  return std::isfinite(valore);
}

// Text that is no number, or a zero divisor, returns the entry untouched. "25" divided by 10 gives
// 2.5, written with the program's separator.
std::string VoceListaDivisa(const std::string& elemento, int32_t divisore) {
  double v = 0;
  if (divisore == 0 || !NumeroLista(elemento, v)) return elemento;
  v /= divisore;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  std::string out = buf;
  // Small quotients take this path: 1 divided by 100000 prints as 1e-05, is reprinted as
  // 0.000010000000000 and loses its trailing zeros to become 0.00001.
  if (out.find('e') != std::string::npos) {  // no exponent in what the user reads
    std::snprintf(buf, sizeof buf, "%.15f", v);
    out = buf;
    while (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
  }
  // Zero divided by a negative divisor is negative zero, which printf writes with its sign.
  if (out == "-0") out = "0";
  const size_t dot = out.find('.');
  if (dot != std::string::npos) out.replace(dot, 1, ModMain::SeparatoreDecimale);
  return out;
}

void RiempiComboDaLista(const std::string& lista, QComboBox* combo, int32_t divisore) {
  if (combo == nullptr) return;
  // Blocked so that clearing and adding items does not run the combo's change handlers. The
  // earlier state is restored at the end, so a caller that had already blocked signals keeps them
  // blocked.
  const bool blocked = combo->blockSignals(true);
  combo->clear();
  for (const std::string& elemento : Dividi(lista, '|')) {
    const std::string testo = VoceListaDivisa(elemento, divisore);
    double v = 0;
    QVariant data;
    // The item data holds the divided number, sparing readers from parsing the displayed text; an
    // entry that is no number gets an invalid QVariant.
    if (NumeroLista(elemento, v)) data = divisore != 0 ? v / divisore : v;
    combo->addItem(ModLingue::TestoInterfaccia(testo), data);
  }
  combo->blockSignals(blocked);
}

std::string GrigliaInTesto(const SelezioneGriglia& g) {
  auto cell = [&](int32_t r, int32_t c) { return g.TextMatrix ? g.TextMatrix(r, c) : std::string(); };
  // The selection may have been dragged either way, so the ends are sorted first.
  const int32_t r0 = std::min(g.Row, g.RowSel), r1 = std::max(g.Row, g.RowSel);
  const int32_t c0 = std::min(g.Col, g.ColSel), c1 = std::max(g.Col, g.ColSel);
  std::string text = "\t";
  for (int32_t c = c0; c <= c1; ++c) text += cell(0, c) + (c == c1 ? "\r\n" : "\t");
  for (int32_t r = r0; r <= r1; ++r) {
    text += cell(r, 0) + "\t";
    for (int32_t c = c0; c <= c1; ++c) {
      text += cell(r, c);
      // Row 0 and column 0 serve as headings around the selected cells. Lines end with CR LF
      // except the last, which ends with a tab.
      text += (c == c1 && r != r1) ? "\r\n" : "\t";
    }
  }
  return text;
}

void PosizioneCentrata(double larghezza, double altezza, double larghezzaRif, double altezzaRif,
                       double& sinistra, double& alto) {
  sinistra = (larghezzaRif - larghezza) / 2;
  // Sizes are in twips, and the form sits 450 above the exact middle: a height of 3000 within 9000
  // gives 2550. A form larger than its reference is held at 0.
  alto = (altezzaRif - altezza) / 2 - 450;
  if (sinistra < 0) sinistra = 0;
  if (alto < 0) alto = 0;
}

void CentraForm(QWidget* form, QWidget* riferimento) {
  if (form == nullptr || riferimento == nullptr) return;
  const double dpi = form->logicalDpiX() > 0 ? form->logicalDpiX() : 96;
  // At 96 dpi this is 15 twips per pixel, which makes the upward shift 30 pixels.
  const double perPixel = 1440.0 / dpi;  // twips per pixel
  double left = 0, top = 0;
  PosizioneCentrata(form->width() * perPixel, form->height() * perPixel, riferimento->width() * perPixel,
                    riferimento->height() * perPixel, left, top);
  QPoint place(static_cast<int>(std::lround(left / perPixel)), static_cast<int>(std::lround(top / perPixel)));
  // The place is relative to the reference so far. A window needs screen coordinates, and a child
  // needs those of its own parent, reached through the screen when that parent is not the
  // reference.
  if (form->isWindow()) {
    place = riferimento->mapToGlobal(place);
  } else if (form->parentWidget() != riferimento) {
    place = form->parentWidget()->mapFromGlobal(riferimento->mapToGlobal(place));
  }
  form->move(place);
}

}  // namespace ModGlobFunct
