/*
 * Turns recorder logs into sample tables and draws them, or the recording in progress, as an
 * eight-channel trace on a Tela. Decoding fills two parallel flat tables with nine integers per
 * row, the time first, and indices into them count elements, not rows. StatoVista carries the view
 * between calls: paging needs the axis end left by the last drawing, and the cursor read-outs need
 * the points the drawing stored. So after a change of start or scale the traces must be drawn
 * again before a read-out is asked for. Channel settings, the variable list, recording start and
 * stop, and export are handled here as well.
 */
#include "logger/ModOscillo.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>

#include "core/ModGlobFunct.h"
#include "ecu/LiveData.h"
#include "platform/TextFile.h"

namespace ModOscillo {

namespace {

// A recording of a whole working day stays far below this.
constexpr size_t kMassimoLog = 1024u * 1024u * 1024u;

// Strips blanks and tabs only; a stray CR stays and makes the number parsers below refuse the
// text.
std::string_view senzaSpazi(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The whole text must be a number: "12 " gives 12, "12a" and "3.5" give nothing. Parsing in 64
// bits lets a value outside the 32-bit range be refused rather than cut. The plus sign is removed
// because from_chars does not accept one.
std::optional<int32_t> intero(std::string_view s) {
  s = senzaSpazi(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int64_t v = 0;
  auto [fine, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || fine != s.data() + s.size()) return std::nullopt;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(v);
}

// A number with either decimal mark (the list is written in the user's
// locale, which may be either).
std::optional<double> numero(std::string_view s) {
  std::string t(senzaSpazi(s));
  if (t.empty()) return std::nullopt;
  // "0,5" becomes 0.5. Thousands marks are not understood: "1.234,5" turns into "1.234.5", which
  // is not read to its end and is refused.
  std::replace(t.begin(), t.end(), ',', '.');
  if (t.front() == '+') t.erase(0, 1);
  double v = 0;
  auto [fine, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || fine != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Halves go to the even neighbour in the default rounding mode, so 2.5 gives 2 and 3.5 gives 4.
// Values beyond 32 bits stop at the limit, because casting them directly would be undefined.
int32_t arrotonda(double x) {
  if (!std::isfinite(x)) return 0;
  const double r = std::nearbyint(x);
  if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

// Integer division truncating towards zero, as the runtime's "\".
int64_t divInt(int64_t a, int64_t b) { return b == 0 ? 0 : a / b; }

// A number as the read-outs show it: up to `cifre` decimals, no trailing
// zeros, the user's decimal mark.
std::string testoNumero(double v, int cifre, const std::string& separatore) {
  const double f = std::pow(10.0, cifre);
  double r = std::nearbyint(v * f) / f;
  if (r == 0) r = 0;  // no "-0"
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", cifre, r);
  std::string s(buf);
  // Zeros are stripped only behind a decimal point: with two decimals 12.50 becomes "12.5" and
  // 3.00 becomes "3", while 100 with no decimals keeps its zeros.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  const size_t p = s.find('.');
  if (p != std::string::npos) s.replace(p, 1, separatore.empty() ? "." : separatore);
  return s;
}

// Splits at every CR LF as the runtime's Split does (a final CR LF leaves an
// empty last line).
std::vector<std::string_view> righeCrLf(std::string_view testo) {
  // The pieces are views into testo, which must outlive them. There is always at least one, even
  // for an empty text, so callers may take size() - 1.
  std::vector<std::string_view> r;
  r.reserve(testo.size() / 40 + 1);
  size_t inizio = 0;
  for (;;) {
    const size_t p = testo.find("\r\n", inizio);
    if (p == std::string_view::npos) {
      r.push_back(testo.substr(inizio));
      return r;
    }
    r.push_back(testo.substr(inizio, p - inizio));
    inizio = p + 2;
  }
}

// The answer of an R line: its frame bytes, or "" when the line is no sound
// answer of the kind with `prefisso`.
std::string rispostaSana(std::string_view riga, std::string_view prefisso, int32_t& tempo) {
  // The line has three fields parted by single blanks: time, a mark that is not checked, and the
  // hex bytes. An empty field makes the line unusable.
  const size_t a = riga.find(' ');
  if (a == std::string_view::npos || a == 0) return {};
  const size_t b = riga.find(' ', a + 1);
  if (b == std::string_view::npos || b == a + 1) return {};
  const std::string_view terzo = riga.substr(b + 1);
  if (terzo.empty() || terzo.substr(0, prefisso.size()) != prefisso) return {};
  std::string hex(terzo);
  const std::string byte = ModGlobFunct::HexInStringa(hex);
  // Bad hex, a wrong check byte or a frame cut short is no sample.
  if (byte.empty() || ModBlck::CalcolaXor(byte) != 0 || !ModBlck::RispostaBenFormata(byte)) return {};
  const std::string_view campo = riga.substr(0, a);
  // The time may be whole or have decimals, which are rounded. An unreadable time does not reject
  // the answer, it counts as 0.
  if (auto t = intero(campo)) {
    tempo = *t;
  } else if (auto d = numero(campo)) {
    tempo = arrotonda(*d);
  } else {
    tempo = 0;
  }
  return byte;
}

}  // namespace

// ---- Channels and variables ----

std::vector<CanaleLogger> CanaliPredefiniti() {
  // The position in this table is the channel; the number is the index of the value it shows in
  // block 1.
  static constexpr int32_t kVariabili[kCanali] = {15, 7, 33, 48, 35, 42, 43, 32};
  std::vector<CanaleLogger> c(kCanali);
  for (int k = 0; k < kCanali; ++k) {
    c[static_cast<size_t>(k)].Id = k;
    c[static_cast<size_t>(k)].IdVariabile = kVariabili[k];
  }
  return c;
}

void LeggiSettaggiCanaliDaTesto(const std::string& testo, std::vector<CanaleLogger>& canali) {
  const std::vector<std::string> righe = platform::splitLines(testo);
  size_t blocco = 0;
  for (size_t i = 0; i < righe.size(); ++i) {
    // The six lines after a mark are consumed in fixed order, whatever they hold, so
    // TestoSettaggiCanali must write the same six in the same order.
    if (senzaSpazi(righe[i]) != "[Var]") continue;
    if (blocco >= canali.size()) canali.emplace_back();
    // The nth block fills the nth channel; the Id read from the file does not choose the place.
    // Blocks beyond the present channels add new ones.
    CanaleLogger& c = canali[blocco++];
    // The null entry stands for Visibile, which is not taken as a plain number: "-1" means shown
    // and anything else becomes 0. An unreadable number in the other fields leaves the channel's
    // former value.
    int32_t* campi[] = {&c.Id, &c.IdVariabile, nullptr, &c.Colore, &c.OffsetPercento, &c.ZoomPercento};
    for (size_t f = 0; f < 6 && i + 1 < righe.size(); ++f) {
      const std::string& r = righe[++i];
      if (!campi[f]) {
        c.Visibile = senzaSpazi(r) == "-1" ? -1 : 0;
      } else if (auto v = intero(r)) {
        *campi[f] = *v;
      }
    }
  }
}

void LeggiSettaggiCanali(const std::string& percorso, std::vector<CanaleLogger>& canali) {
  // With no file, or one that cannot be read, the channels keep the values they came with, such as
  // the defaults.
  if (!ModGlobFunct::EsisteFile(percorso)) return;
  if (auto t = platform::readFileBytes(percorso)) LeggiSettaggiCanaliDaTesto(*t, canali);
}

std::string TestoSettaggiCanali(const std::vector<CanaleLogger>& canali) {
  // This block only describes the fields to a human reader; the parser passes over it because it
  // looks for [Var].
  std::string s =
      "[Desc]\r\nid\r\nid_grandezza_blocco1\r\nVisibile\r\nColore\r\noffset_%_altezza_video\r\nzoom_percentuale\r\n\r\n";
  for (const CanaleLogger& c : canali) {
    s += "[Var]\r\n";
    for (int32_t v : {c.Id, c.IdVariabile, c.Visibile == -1 ? -1 : 0, c.Colore, c.OffsetPercento, c.ZoomPercento})
      s += std::to_string(v) + "\r\n";
    s += "\r\n";
  }
  return s;
}

bool ScriviSettaggiCanali(const std::string& percorso, const std::vector<CanaleLogger>& canali) {
  return platform::writeFileBytes(percorso, TestoSettaggiCanali(canali));
}

void LeggiElencoVariabiliDaTesto(const std::string& testo, std::vector<VariabileLogger>& variabili) {
  const std::vector<std::string> righe = platform::splitLines(testo);
  variabili.clear();
  for (size_t i = 0; i < righe.size(); ++i) {
    // A record is the mark and four lines: names, id, divisor, unit. One cut short at the end of
    // the text is skipped, so the reads below stay in range. The mark must match exactly here,
    // without blanks around it.
    if (righe[i] != "[Var]" || i + 4 >= righe.size()) continue;
    const auto id = intero(righe[i + 2]);
    const auto divisore = numero(righe[i + 3]);
    // A list the page cannot use as it stands loses only that variable: a
    // divisor of 0, or one so large or small that its scale is no number.
    const float scala = divisore && *divisore != 0 ? static_cast<float>(1.0 / *divisore) : 0.0f;
    if (id && std::isfinite(scala) && scala != 0)
      variabili.push_back({righe[i + 1], *id, scala, righe[i + 4]});
    // Jumps over the record's own lines, so a name or unit that reads "[Var]" is not taken for a
    // new record.
    i += 4;
  }
}

void LeggiElencoVariabili(const std::string& percorso, std::vector<VariabileLogger>& variabili) {
  if (!ModGlobFunct::EsisteFile(percorso)) return;
  if (auto t = platform::readFileBytes(percorso)) LeggiElencoVariabiliDaTesto(*t, variabili);
}

// The names of all languages stand in one text parted by commas: with k = 1, "Giri,RPM" gives
// "RPM". A language beyond the last name gives an empty text.
std::string NomeInLingua(const std::string& nome, int k) {
  size_t inizio = 0;
  for (int i = 0; i < k; ++i) {
    const size_t p = nome.find(',', inizio);
    if (p == std::string::npos) return {};
    inizio = p + 1;
  }
  const size_t fine = nome.find(',', inizio);
  return nome.substr(inizio, fine == std::string::npos ? std::string::npos : fine - inizio);
}

// The channel takes copies of scale, unit and name, so drawing and read-outs need no variable
// list. Samples already decoded still hold the former variable; they change only with a new
// decoding.
void ScegliVariabile(CanaleLogger& canale, const VariabileLogger& variabile, int k) {
  canale.IdVariabile = variabile.Id;
  canale.Scala = variabile.Scala;
  canale.Unita = variabile.Unita;
  canale.Didascalia = NomeInLingua(variabile.Nome, k);
}

// A channel whose variable is not in the list keeps its old scale, unit and caption. If an id
// occurs twice, the last entry wins, as the search does not stop at the first.
void LegaCanali(std::vector<CanaleLogger>& canali, const std::vector<VariabileLogger>& variabili, int k) {
  for (CanaleLogger& c : canali)
    for (const VariabileLogger& v : variabili)
      if (v.Id == c.IdVariabile) {
        c.Scala = v.Scala;
        c.Unita = v.Unita;
        c.Didascalia = NomeInLingua(v.Nome, k);
      }
}

// ---- Recording file ----

std::string InizioFileLogger(double inizioMs, const std::string& dataOra, const std::string& rispostaBlocco1) {
  std::string s = "0 TimerApi_uSec " + std::to_string(std::llround(inizioMs)) + " Now " + dataOra + "\r\n";
  // The block 1 answer known at the start is written as a normal record of command, T line and R
  // line. DecodificaTestoLogger looks for the answer two lines after the command, so the T line
  // has to stay between them.
  s += std::string(kComandoBlocco1) + "\r\n0 T 4102032161\r\n0 R " + ModGlobFunct::StringaInHex(rispostaBlocco1) + "\r\n";
  return s;
}

bool AvviaRegistrazione(const std::string& percorso, double inizioMs, const std::string& dataOra) {
  using namespace ModLogger;
  if (FileLogger.is_open()) FileLogger.close();
  FileLogger.clear();
  FileLogger.open(percorso, std::ios::binary | std::ios::trunc);
  if (!FileLogger.is_open()) return false;
  FileLogger << InizioFileLogger(inizioMs, dataOra, ModBlck::Blocco1Precedente.RispostaGrezza);
  FileLogger.flush();
  // The start lines must have reached the file before the recording counts as started. A failure
  // returns with the ring buffers, their index and StatoLogger unchanged.
  if (!FileLogger.good()) {
    FileLogger.close();
    FileLogger.clear();
    return false;
  }
  InizioRegistrazione[0] = std::nearbyint(inizioMs);
  RunModeCompleto = 0;
  // Both rings get their full length at once, so slots can be written by index; a slot is shared
  // by the block 1 sample and the OBD sample that goes with it.
  CampioniRunMode.assign(kUltimoCampione + 1, BloccoEcu{});
  CampioniRunModeObd.assign(kUltimoCampione + 1, BloccoEcu{});
  IndiceRunMode = 0;
  StatoLogger = 1;
  return true;
}

void FermaRegistrazione() {
  using namespace ModLogger;
  // The rings and their index are left alone, so the last sweep can still be read after the stop.
  StatoLogger = 2;
  if (FileLogger.is_open()) {
    FileLogger.flush();
    FileLogger.close();
  }
  // Clears error flags left by a failed write or close, which would otherwise stay with the
  // stream.
  FileLogger.clear();
}

std::string PercorsoLogSalvato(const std::string& scelto) {
  // "prova" becomes "prova.vfl", while "prova.txt" stays. Whatever follows a dot in the name
  // counts as an extension, so "giro.2" stays too.
  if (scelto.empty() || std::filesystem::path(scelto).has_extension()) return scelto;
  return scelto + ".vfl";
}

bool TrascriviFileLogger(const std::string& sorgente, const std::string& destinazione) {
  // The source is read completely before the destination is opened, so both may be the same path.
  const auto testo = platform::readFileBytes(sorgente, kMassimoLog);
  if (!testo) return false;
  return platform::writeFileBytes(destinazione, *testo);
}

// ---- Decoding ----

int32_t TrimPercento(int32_t grezzo) { return arrotonda(static_cast<double>(grezzo) * 100.0 / 128.0 - 100.0); }

void DecodificaTestoLogger(Campioni& campioni, CampioniObd& obd, const std::string& testo,
                           const std::vector<CanaleLogger>& canali, const BloccoEcu& blocco1,
                           const BloccoEcu& blocco12, const Avanzamento& avanzamento) {
  // Decoding works on copies, so the caller's blocks, which may be the live ones, are not changed
  // by looking at a log.
  BloccoEcu b1 = blocco1;
  BloccoEcu b12 = blocco12;
  // A table with a single 0 means "no samples". It is too short for a row, so row counts, export
  // and drawing find nothing in it, yet campioni[0] can be read. The first sound answer clears it.
  campioni.assign(1, 0);
  obd.assign(1, 0);
  const std::vector<std::string_view> righe = righeCrLf(testo);
  const size_t ultima = righe.size() - 1;
  std::array<int32_t, 8> ultimiCanali{};
  std::array<int32_t, 8> ultimoObd{};
  bool primo = true;
  size_t registriBlocco1 = 0;
  // Written as a sum because ultima can be 0 and ultima - 2 would wrap around. A command without
  // its two following lines is not looked at.
  for (size_t a = 0; a + 2 <= ultima; ++a) {
    const std::string_view comando = righe[a];
    const bool blocco1 = comando == kComandoBlocco1;
    if (!blocco1 && comando != kComandoBlocco12) continue;
    int32_t tempo = 0;
    const std::string byte = rispostaSana(righe[a + 2], blocco1 ? kPrefissoBlocco1 : kPrefissoBlocco12, tempo);
    if (byte.empty()) continue;
    if (primo) {
      campioni.clear();
      obd.clear();
      primo = false;
    }
    if (blocco1) {
      b1.RispostaGrezza = byte;
      ModBlck::DecodificaBloccoDaFile(byte, b1);
      for (size_t j = 0; j < 8; ++j) {
        const int32_t id = j < canali.size() ? canali[j].IdVariabile : -1;
        // Only the eight chosen variables are kept, by channel place. Choosing another variable
        // for a channel therefore means decoding the text again.
        ultimiCanali[j] = id >= 0 ? ModBlck::ValoreOZero(b1, static_cast<size_t>(id)) : 0;
      }
      ++registriBlocco1;
      // Progress is told at the second block 1 record and then every 2001 records: 2, 2003, 4004.
      if (avanzamento && (registriBlocco1 == 2 || (registriBlocco1 > 2 && (registriBlocco1 - 2) % 2001 == 0)))
        avanzamento(a, ultima);
    } else {
      b12.RispostaGrezza = byte;
      ModBlck::DecodificaBloccoDaFile(byte, b12);
      const auto v = [&](size_t i) { return ModBlck::ValoreOZero(b12, i); };
      // This order is what TestoObd reads, with value 0 last as its switch. The trims become
      // percentages: raw 128 is 0, 0 is -100 and 255 is 99.
      ultimoObd = {v(26), v(27), TrimPercento(v(30)), TrimPercento(v(34)), TrimPercento(v(38)), TrimPercento(v(42)),
                   v(0), 0};
    }
    // Each sound answer of either kind adds one row to both tables, repeating the last values
    // known of the other kind. That keeps equal indices at equal times; until the first block 12
    // answer the OBD part is zeros.
    campioni.push_back(tempo);
    campioni.insert(campioni.end(), ultimiCanali.begin(), ultimiCanali.end());
    obd.push_back(tempo);
    obd.insert(obd.end(), ultimoObd.begin(), ultimoObd.end());
  }
}

void DecodificaFileLogger(Campioni& campioni, CampioniObd& obd, const std::string& percorso,
                          const std::vector<CanaleLogger>& canali, const Avanzamento& avanzamento) {
  const auto testo = platform::readFileBytes(percorso, kMassimoLog);
  const BloccoEcu vuoto;
  const auto& b = ModBlck::BlocchiEcu;
  // A file that cannot be read is decoded as an empty text and ends as the single-zero tables.
  // Blocks 1 and 12 in memory serve as the starting blocks for decoding.
  DecodificaTestoLogger(campioni, obd, testo ? *testo : std::string(), canali, b.size() > 1 ? b[1] : vuoto,
                        b.size() > 12 ? b[12] : vuoto, avanzamento);
}

// ---- Export ----

std::string IntestazioneEsportazione(const std::vector<CanaleLogger>& canali) {
  std::string s = "Tempo # ";
  // Always writes eight channel columns, with empty titles for missing channels, because the data
  // rows always have eight values.
  for (int k = 0; k < kCanali; ++k) {
    if (k > 0) s += " # ";
    if (static_cast<size_t>(k) < canali.size()) s += canali[static_cast<size_t>(k)].Didascalia;
  }
  return s + " # pid 03 # pid 06 # pid 07 # pid 11 # STAPOPEN ";
}

std::string TestoEsportazione(const Campioni& campioni, const CampioniObd& obd,
                              const std::vector<CanaleLogger>& canali) {
  std::string s = IntestazioneEsportazione(canali) + "\r\n";
  // Only rows complete in both tables are written, so a log without samples exports just the
  // heading.
  for (size_t e = 0; e + 8 < campioni.size() && e + 8 < obd.size(); e += 9) {
    for (size_t j = 0; j < 9; ++j) {
      if (j > 0) s += " # ";
      s += std::to_string(campioni[e + j]);
    }
    for (size_t j = 1; j <= 5; ++j) s += " # " + std::to_string(obd[e + j]);
    s += "\r\n";
  }
  return s;
}

// ---- View arithmetic ----

int32_t XDaTempo(double t, const StatoVista& v) {
  // At scale 100 a millisecond is one canvas unit, at scale 10 it is a tenth: 500 ms after the
  // view's start lie 500 or 50 units right of the margin.
  return arrotonda(v.MargineSinistro + v.ScalaTempo / 100.0 * (t - v.TempoInizioVista));
}

double TempoDaX(double x, const StatoVista& v) {
  // The inverse of XDaTempo, apart from its rounding; a scale of 0 gives the view's start instead
  // of dividing by it.
  return v.ScalaTempo == 0 ? v.TempoInizioVista : v.TempoInizioVista + (x - v.MargineSinistro) * 100.0 / v.ScalaTempo;
}

double Y0Canale(const CanaleLogger& c, double altezza) {
  return altezza / 100.0 * c.OffsetPercento - kAltezzaFreccia / 2 + 135;
}

double YDaValore(double y0, int32_t zoomPercento, int32_t valore) {
  // Canvas y grows downwards, so larger values are subtracted from the zero line. Zoom counts in
  // thousandths: at 100 a raw value of 500 lies 50 units above it.
  return y0 - arrotonda(zoomPercento / 1000.0 * valore);
}

int32_t ScalaZoomIn(int32_t scala) {
  // A smaller scale puts more time on the screen: 1000 units are 1 s at 100 and 10 s at 10. After
  // 10 the steps start over at 100, as does a scale outside the series.
  switch (scala) {
    case 100: return 50;
    case 50: return 20;
    case 20: return 10;
    default: return 100;
  }
}

int32_t ScalaZoomOut(int32_t scala) {
  // Goes back up the same series but does not start over: 50 leads to 100, and 100 stays.
  switch (scala) {
    case 10: return 20;
    case 20: return 50;
    default: return 100;
  }
}

namespace {

// One zoom step, the upper limit, the lower limit, and the value taken when a step would fall
// under the lower limit.
struct PassoZoom {
  int32_t passo, massimo, minimo, sotto;
};

PassoZoom passoZoom(int32_t idVariabile) {
  switch (idVariabile) {
    case 42: case 43: return {2000, 20000, 2000, 2000};
    // Here the last two numbers differ: 150 less 100 is 50 and is allowed, but 100 less 100 falls
    // under 50 and gives 100 again.
    case 34: case 35: case 36: case 38: case 39: return {100, 1000, 50, 100};
    default: return {10, 1000, 10, 10};
  }
}

}  // namespace

int32_t ZoomCanaleIn(int32_t zoom, int32_t idVariabile) {
  const PassoZoom p = passoZoom(idVariabile);
  // The sum is made in 64 bits because a zoom read from the settings file can be close to the
  // 32-bit limit. A zoom already above the maximum is brought down to it.
  return static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(zoom) + p.passo, p.massimo));
}

int32_t ZoomCanaleOut(int32_t zoom, int32_t idVariabile) {
  const PassoZoom p = passoZoom(idVariabile);
  const int64_t z = static_cast<int64_t>(zoom) - p.passo;
  return z < p.minimo ? p.sotto : static_cast<int32_t>(z);
}

void ReimpostaAltezze(std::vector<CanaleLogger>& canali) {
  int32_t mostrati = 0;
  for (const CanaleLogger& c : canali)
    if (c.Visibile == -1) ++mostrati;
  // The added 1 leaves room at the edge and avoids a division by 0 when no channel is shown. With
  // all eight shown the step is 11, so the offsets run from 11 to 88 percent.
  const int32_t passo = 100 / (mostrati + 1);
  for (size_t k = 0; k < canali.size(); ++k) canali[k].OffsetPercento = passo * static_cast<int32_t>(k + 1);
}

namespace {

double mezzaPagina(const StatoVista& v) {
  // Half the visible time in ms: an axis end of 10000 at scale 100 gives 5000. FineAsseTempi comes
  // from the last drawn axis, so paging relies on a drawing having been made.
  return v.ScalaTempo == 0 ? 0 : static_cast<double>(v.FineAsseTempi) / v.ScalaTempo * 50.0;
}

size_t campioniInteri(const Campioni& c) { return c.size() / 9; }

}  // namespace

void PaginaAvanti(StatoVista& v, const Campioni& campioni) {
  // Moves half a page and cuts to a whole second: from 1500 ms with a half page of 5000 the view
  // starts at 6000.
  const int64_t t = divInt(static_cast<int64_t>(std::nearbyint(v.TempoInizioVista + mezzaPagina(v))), 1000) * 1000;
  v.TempoInizioVista = static_cast<double>(t);
  size_t k = 0;
  const size_t n = campioniInteri(campioni);
  while (k < n && campioni[9 * k] <= t) ++k;
  // The index points at the first row later than the new start and is a multiple of nine. Past the
  // last row it equals the end of the data, and DisegnaTracce then reports the end without drawing
  // a trace.
  v.IndiceInizioVista = static_cast<int32_t>(std::min<size_t>(9 * k, std::numeric_limits<int32_t>::max()));
}

void PaginaIndietro(StatoVista& v, const Campioni& campioni) {
  int64_t t = divInt(static_cast<int64_t>(std::nearbyint(v.TempoInizioVista - mezzaPagina(v))), 1000) * 1000;
  // Paging back stops at the first sample: if that is at 2000 ms and the step would lead to 1000,
  // the view starts at 2000.
  if (!campioni.empty() && campioni[0] >= t) t = campioni[0];
  v.TempoInizioVista = static_cast<double>(t);
  size_t k = 0;
  const size_t n = campioniInteri(campioni);
  while (k < n && campioni[9 * k] < t) ++k;
  v.IndiceInizioVista = static_cast<int32_t>(std::min<size_t>(9 * k, std::numeric_limits<int32_t>::max()));
}

int32_t MassimoScorrimento(const Campioni& campioni) {
  if (campioni.empty()) return 0;
  // One scroll step covers 90 elements, which is ten rows: 1000 rows hold 9000 elements and give a
  // maximum of 100.
  return arrotonda(static_cast<double>(campioni.size() - 1) / 90.0);
}

std::string TestoScorrimento(const Campioni& campioni, int64_t indice) {
  if (indice < 0 || static_cast<size_t>(indice) >= campioni.size()) return {};
  // The index must be the start of a row, where the time stands. Hours and two-digit minutes are
  // shown: 3725000 ms are 3725 s and give "1'02".
  const int64_t s = divInt(campioni[static_cast<size_t>(indice)], 1000);
  const int64_t h = divInt(s, 3600);
  const int64_t m = divInt(s - 3600 * h, 60);
  const std::string mm = "00" + std::to_string(m);
  return std::to_string(h) + "'" + mm.substr(mm.size() - 2);
}

std::string TestoTempo(int64_t T) {
  // Splits milliseconds into minutes, seconds and rest: 83456 gives 1'23"456. The parts are not
  // padded with zeros.
  const int64_t m = divInt(T, 60000);
  const int64_t s = divInt(T, 1000) - 60 * m;
  const int64_t ms = T - 1000 * divInt(T, 1000);
  return "Time: " + std::to_string(m) + "'" + std::to_string(s) + "\"" + std::to_string(ms);
}

std::string TestoObd(const std::array<int32_t, 7>& v, const std::array<std::string, 4>& testi) {
  // v[6] is value 0 of block 12; unless it is above 0 the numbers are replaced by dashes. Each
  // sensor shows its state, where either bit of 0x12 selects the third text, and then its two
  // trims.
  if (v[6] > 0) {
    const auto stato = [&](int32_t x) { return (x & 0x12) != 0 ? testi[2] : testi[3]; };
    return testi[0] + "\r\n" + stato(v[0]) + " ; " + std::to_string(v[2]) + " ; " + std::to_string(v[3]) + "\r\n" +
           testi[1] + "\r\n" + stato(v[1]) + " ; " + std::to_string(v[4]) + " ; " + std::to_string(v[5]);
  }
  return testi[0] + "\r\n -- ; -- ; -- \r\n" + testi[1] + "\r\n -- ; -- ; -- ";
}

std::string TestoCanale(const CanaleLogger& c, int32_t grezzo, const std::string& separatore) {
  // Variable 34 has a fixed factor that overrides the one in the list: raw 1000 is shown as 32.81.
  const double scala = c.IdVariabile == 34 ? static_cast<double>(0.0328125f) : static_cast<double>(c.Scala);
  return c.Didascalia + " [x" + std::to_string(c.ZoomPercento) + "]\r\n" +
         testoNumero(static_cast<double>(grezzo) * scala, 2, separatore) + " " + c.Unita;
}

// ---- Drawing ----

std::vector<EtichettaAsse> DisegnaAsseTempi(Tela& tela, StatoVista& v, const Campioni& campioni, bool vistaFile,
                                            const std::string& separatore) {
  std::vector<EtichettaAsse> etichette;
  const double H = tela.Altezza();
  double x = v.MargineSinistro;
  if (vistaFile) tela.Linea(x, H - 450, x, H - 330, 0xFFFFFF);
  // The first label counts seconds from the first sample of the log, while the following ones
  // count from the left edge of the view.
  const double t0 = campioni.empty() ? 0 : campioni[0];
  etichette.push_back({x, testoNumero(std::nearbyint((v.TempoInizioVista - t0) / 1000.0), 0, separatore) + "s"});
  v.FineAsseTempi = v.MargineSinistro;
  for (;;) {
    x += 1000;
    if (x > tela.Larghezza()) break;
    if (vistaFile) tela.Linea(x, H - 450, x, H - 330, 0xFFFFFF);
    // A mark every 1000 units is worth 1 s at scale 100 and 2 s at scale 50.
    const double secondi = v.ScalaTempo == 0 ? 0 : (x - v.MargineSinistro) / (v.ScalaTempo * 10.0);
    etichette.push_back({x, "+" + testoNumero(secondi, 3, separatore) + "s"});
    // Ends on the last mark that fits: with a margin of 120 and a width of 10500 that is 10120.
    // Drawing, paging and the next zero lines go by this value.
    v.FineAsseTempi = static_cast<int32_t>(x);
  }
  if (vistaFile) tela.Linea(v.MargineSinistro, H - 330, v.FineAsseTempi, H - 330, 0xFFFFFF);
  return etichette;
}

EsitoDisegno DisegnaTracce(Tela& tela, StatoVista& v, const Campioni& campioni,
                           const std::vector<CanaleLogger>& canali, bool vistaFile, const std::string& separatore,
                           const std::function<void()>& pompa) {
  EsitoDisegno esito;
  tela.Pulisci();
  const double H = tela.Altezza();
  std::vector<double> y0(canali.size());
  for (size_t k = 0; k < canali.size(); ++k) y0[k] = Y0Canale(canali[k], H);
  const auto mostrato = [&](size_t k) { return canali[k].Visibile == -1; };
  const size_t n = std::min<size_t>(canali.size(), kCanali);

  // Dotted zero lines up to where the previous axis ended.
  const int32_t fineVecchia = v.FineAsseTempi;
  double x = v.MargineSinistro;
  do {
    for (size_t k = 0; k < n; ++k)
      if (mostrato(k)) tela.Punto(x, y0[k], canali[k].Colore);
    x += kPassoPuntini;
  } while (x < fineVecchia);

  esito.etichette = DisegnaAsseTempi(tela, v, campioni, vistaFile, separatore);

  const auto valore = [&](size_t e, size_t k) -> int32_t {
    return e + 1 + k < campioni.size() ? campioni[e + 1 + k] : 0;
  };
  // A negative start index is turned into the end of the data, so no sample is drawn for it.
  size_t corrente = v.IndiceInizioVista < 0 ? campioni.size() : static_cast<size_t>(v.IndiceInizioVista);
  double x1 = v.MargineSinistro;
  if (corrente < campioni.size()) {
    x1 = XDaTempo(campioni[corrente], v);
    for (size_t k = 0; k < n; ++k)
      if (mostrato(k)) {
        const double y = YDaValore(y0[k], canali[k].ZoomPercento, valore(corrente, k));
        // The first sample's value is drawn back to the margin, so the trace does not begin in
        // empty space.
        tela.Linea(v.MargineSinistro, y, x1, y, canali[k].Colore);
      }
  }
  // XPunti starts with the margin and then gets the left end of each step, so entry j is the right
  // end of the step for row j - 1 of the view. LetturaFile depends on exactly this shift.
  v.XPunti.assign(1, v.MargineSinistro);
  for (size_t passaggio = 0;; ++passaggio) {
    if (pompa && passaggio % 10 == 0) pompa();
    // The empty test has to come first, because size() - 1 would wrap around on an empty table.
    if (campioni.empty() || corrente + 18 > campioni.size() - 1) {
      esito.fineDati = true;
      break;
    }
    const size_t prossimo = corrente + 9;
    const double x0 = x1;
    x1 = XDaTempo(campioni[prossimo], v);
    v.XPunti.push_back(static_cast<int32_t>(x0));
    tela.Linea(x1, H - 50, x1, H - 75, 0xFFFFFF);
    for (size_t k = 0; k < n; ++k)
      if (mostrato(k)) {
        const double yNuovo = YDaValore(y0[k], canali[k].ZoomPercento, valore(prossimo, k));
        const double yVecchio = YDaValore(y0[k], canali[k].ZoomPercento, valore(corrente, k));
        // A stair step: the new value is drawn flat from the previous sample's time to its own,
        // with a vertical edge at the previous time joining the old value to it.
        tela.Linea(x0, yNuovo, x1, yNuovo, canali[k].Colore);
        tela.Linea(x0, yVecchio, x0, yNuovo, canali[k].Colore);
      }
    corrente = prossimo;
    // Tested after drawing, so the last step may run past the axis end and no gap is left before
    // it.
    if (!(x1 < v.FineAsseTempi)) break;
  }
  return esito;
}

std::array<int32_t, 2> SlotRecenti(int32_t indiceRunMode) {
  constexpr int32_t N = ModLogger::kUltimoCampione + 1;
  // indiceRunMode is the slot to be written next, so the newest sample lies one behind it and the
  // one before it two behind. Both wrap: index 0 gives the last two slots, index 1 gives slot 0
  // and the last one.
  int32_t s = indiceRunMode - 1, p = indiceRunMode - 2;
  if (s < 0) s += N;
  if (p < 0) p += N;
  return {s, p};
}

void PlottaPuntiniRunTime(Tela& tela, StatoVista& v, const std::vector<CanaleLogger>& canali) {
  const double m = v.XMarcatoreRunMode;
  const double H = tela.Altezza();
  // The band ahead of the new trace is cleared whole, so no piece of the old
  // sweep is left between the new trace's steps.
  tela.Riquadro(m, 0, m + kPassoPuntini, H, 0);
  for (size_t k = 0; k < canali.size() && k < kCanali; ++k)
    if (canali[k].Visibile == -1) tela.Punto(m, Y0Canale(canali[k], H), canali[k].Colore);
  v.XMarcatoreRunMode += kPassoPuntini;
}

void DrawLineeRunMode(Tela& tela, StatoVista& v, const std::vector<CanaleLogger>& canali,
                      const std::vector<BloccoEcu>& anello, int32_t indiceRunMode, int16_t runModeCompleto) {
  if (runModeCompleto == 0) return;
  const auto [s, p] = SlotRecenti(indiceRunMode);
  if (static_cast<size_t>(s) >= anello.size() || static_cast<size_t>(p) >= anello.size()) return;
  // The sweep has left the canvas and starts again at the margin. The point lists are cut to the
  // sweep just ended but not emptied: its trace stays visible right of the new one, and its points
  // remain readable until they are overwritten.
  if (v.XRunMode > tela.Larghezza()) {
    v.XRunMode = v.XMarcatoreRunMode = v.MargineSinistro;
    const size_t tieni = static_cast<size_t>(std::max(0, v.NumeroPunti));
    if (v.XPunti.size() > tieni) v.XPunti.resize(tieni);
    if (v.SlotPunti.size() > tieni) v.SlotPunti.resize(tieni);
    v.NumeroPunti = 0;
  }
  const BloccoEcu& nuovo = anello[static_cast<size_t>(s)];
  const BloccoEcu& vecchio = anello[static_cast<size_t>(p)];
  // In run mode a millisecond is always one canvas unit; ScalaTempo has no part in it.
  const double x = static_cast<double>(v.XRunMode) + (static_cast<double>(nuovo.TempoMs) - vecchio.TempoMs);
  const double H = tela.Altezza();
  // The band is cleared before the new step is drawn, otherwise it would wipe out part of that
  // step.
  if (x > v.XMarcatoreRunMode) PlottaPuntiniRunTime(tela, v, canali);
  tela.Linea(x, H - 50, x, H - 75, 0xFFFFFF);
  const size_t np = static_cast<size_t>(std::max(0, v.NumeroPunti));
  if (np >= v.XPunti.size()) v.XPunti.resize(np + 1);
  if (np >= v.SlotPunti.size()) v.SlotPunti.resize(np + 1);
  v.XPunti[np] = arrotonda(x);
  // Each point remembers its ring slot, so a read-out finds the sample again without calculating
  // back from x.
  v.SlotPunti[np] = s;
  v.NumeroPunti = static_cast<int32_t>(np + 1);
  for (size_t k = 0; k < canali.size() && k < kCanali; ++k) {
    const CanaleLogger& c = canali[k];
    if (c.Visibile != -1) continue;
    const double y0 = Y0Canale(c, H);
    // A negative variable becomes an index beyond the end of the block's values, where a plain
    // cast would have to be trusted to do so.
    const size_t id = c.IdVariabile < 0 ? SIZE_MAX : static_cast<size_t>(c.IdVariabile);
    const double yNuovo = YDaValore(y0, c.ZoomPercento, ModBlck::ValoreOZero(nuovo, id));
    const double yVecchio = YDaValore(y0, c.ZoomPercento, ModBlck::ValoreOZero(vecchio, id));
    tela.Linea(x, yNuovo, v.XRunMode, yNuovo, c.Colore);
    tela.Linea(v.XRunMode, yNuovo, v.XRunMode, yVecchio, c.Colore);
  }
  // The rounded position is kept as the starting point of the next sample's step.
  v.XRunMode = arrotonda(x);
}

Lettura LetturaFile(double x, const StatoVista& v, const Campioni& campioni, const CampioniObd& obd,
                    const std::vector<CanaleLogger>& canali) {
  Lettura l;
  size_t j = 0;
  while (j < v.XPunti.size() && !(v.XPunti[j] > x)) ++j;
  // Left of the margin, right of the last stored point or with no valid start, nothing is found
  // and l.trovata keeps its initial value.
  if (j == v.XPunti.size() || j == 0 || v.IndiceInizioVista < 0) return l;
  // Follows the shift in XPunti: between the first two points j is 1 and the view's first row is
  // read, between the next two it is the second row. The values thus match the step drawn under
  // the cursor.
  const size_t e = static_cast<size_t>(v.IndiceInizioVista) + 9 * (j - 1);
  if (e + 8 >= campioni.size()) return l;
  l.trovata = true;
  for (size_t k = 0; k < 8; ++k) l.grezzi[k] = campioni[e + 1 + k];
  (void)canali;
  const double t0 = campioni[0];
  // The time is that of the cursor itself, counted from the first sample, not the time of the
  // sample whose values are shown.
  l.T = static_cast<int64_t>(std::nearbyint(TempoDaX(x, v) - t0));
  for (size_t k = 0; k < 7; ++k) l.obd[k] = e + 1 + k < obd.size() ? obd[e + 1 + k] : 0;
  return l;
}

Lettura LetturaLive(double x, const StatoVista& v, const std::vector<BloccoEcu>& anello,
                    const std::vector<BloccoEcu>& anelloObd, const std::vector<CanaleLogger>& canali,
                    double inizioMs) {
  Lettura l;
  const size_t n = std::min(v.XPunti.size(), v.SlotPunti.size());
  if (n == 0) return l;
  // The first point right of the cursor is taken, since a step is stored with its right end.
  // Beyond all points the last one serves, so unlike LetturaFile a cursor at the far right still
  // finds a sample.
  size_t j = 0;
  while (j + 1 < n && !(v.XPunti[j] > x)) ++j;
  const int32_t slot = v.SlotPunti[j];
  if (slot < 0 || static_cast<size_t>(slot) >= anello.size()) return l;
  const BloccoEcu& b = anello[static_cast<size_t>(slot)];
  l.trovata = true;
  for (size_t k = 0; k < 8 && k < canali.size(); ++k) {
    const int32_t id = canali[k].IdVariabile;
    l.grezzi[k] = id >= 0 ? ModBlck::ValoreOZero(b, static_cast<size_t>(id)) : 0;
  }
  // Here the time is that of the sample found, counted from the start of the recording.
  l.T = static_cast<int64_t>(std::nearbyint(b.TempoMs - inizioMs));
  if (static_cast<size_t>(slot) < anelloObd.size()) {
    const BloccoEcu& o = anelloObd[static_cast<size_t>(slot)];
    // The places follow the order TestoObd expects, with value 0 last to switch the display
    // between numbers and dashes.
    const size_t idx[7] = {26, 27, 30, 34, 38, 42, 0};
    for (size_t k = 0; k < 7; ++k) l.obd[k] = ModBlck::ValoreOZero(o, idx[k]);
  }
  return l;
}

}  // namespace ModOscillo
