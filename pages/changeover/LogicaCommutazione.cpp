/*
 * Holds the changeover calculations as functions of their arguments, with no widget and no
 * changing shared state. Text from the INI goes through dividi and the strict number parser
 * ValoreVoce before it becomes list items. Rpm and signal period are converted both ways with
 * 65535 as the off state, and block values are changed on copies, except in SpostaTemperature,
 * which edits the caller's vector. The rest derives lamp colours and row geometry from small
 * tables and formulas.
 */
#include "pages/changeover/LogicaCommutazione.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace changeover {

namespace {

std::string senzaSpazi(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// Empty fields are kept, so positions stay meaningful: "a||b" gives three parts and an empty
// string gives one empty part.
std::vector<std::string> dividi(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t inizio = 0;
  for (;;) {
    const size_t p = s.find(sep, inizio);
    out.push_back(s.substr(inizio, p == std::string::npos ? std::string::npos : p - inizio));
    if (p == std::string::npos) break;
    inizio = p + 1;
  }
  return out;
}

int32_t limita16(double q) {
  // Written as a negation so that NaN, for which every comparison is false, also ends at 65535 and
  // never reaches the cast.
  if (!(q <= 65535.0)) return 65535;
  return static_cast<int32_t>(std::floor(q));
}

}  // namespace

// Accepts an optional sign, digits and at most one separator. "1,5" gives 1.5, while "1.234,5" has
// two separators and "1e3" has a letter, so both give nothing.
std::optional<double> ValoreVoce(const std::string& testo) {
  std::string t = senzaSpazi(testo);
  if (t.empty()) return std::nullopt;
  size_t separatori = 0;
  for (char& c : t) {
    if (c == ',') c = '.';
    if (c == '.') ++separatori;
  }
  if (separatori > 1) return std::nullopt;
  size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  bool cifre = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') cifre = true;
    else if (t[i] != '.') return std::nullopt;
  }
  if (!cifre) return std::nullopt;
  const double v = std::strtod(t.c_str(), nullptr);
  // The limit of 2.0e9 keeps the result inside int32_t, which InteroVoce relies on for its cast.
  if (!std::isfinite(v) || std::fabs(v) > 2.0e9) return std::nullopt;
  return v;
}

std::optional<int32_t> InteroVoce(const std::string& testo) {
  const auto v = ValoreVoce(testo);
  if (!v) return std::nullopt;
  return static_cast<int32_t>(std::nearbyint(*v));
}

// With a factor of 600000 and a period of 400 the quotient is 1500 and 1498 is shown. Results of 1
// and 2 are left as they are.
int32_t RpmMostrato(float fattore, int32_t periodo) {
  int32_t r = 0;
  if (periodo < 65535 && periodo != 0) {
    const double q = std::floor(static_cast<double>(fattore) / periodo);
    // The quotient is clamped before the cast, since converting a double outside the int32_t range
    // is undefined.
    r = q > 2.0e9 ? 2000000000 : (q < -2.0e9 ? -2000000000 : static_cast<int32_t>(q));
  }
  if (r > 2) r -= 2;
  return r;
}

int32_t PeriodoSenzaRiduzione(double fattore, int32_t rpm) {
  if (rpm == 0) return 65535;
  return limita16(std::floor(fattore / rpm));
}

// For a factor of 600000 and 1500 rpm it divides by 1498 and gives 400. The test against 2 keeps
// the subtraction from producing 0, which would mean off.
int32_t PeriodoPerRpm(double fattore, int32_t rpm) {
  return PeriodoSenzaRiduzione(fattore, rpm > 2 ? rpm - 2 : rpm);
}

std::vector<int32_t> ValoriCambioCilindri(std::vector<int32_t> v, int32_t n, int32_t rpmMostrato) {
  // Indexes up to 24 are written below, so a shorter record is padded with zeros first.
  if (v.size() < 25) v.resize(25, 0);
  v[1] = n;
  v[0] = n;
  for (int k = 0; k <= 7; ++k) {
    // Injector k is stored at 16 - k: with six cylinders, values 10 and 9 are cleared. The
    // corrections in values 17 to 24 are cleared for all eight.
    if (k >= n) v[static_cast<size_t>(16 - k)] = 0;
    v[static_cast<size_t>(24 - k)] = 0;
  }
  // The factor depends on values 0 and 1, so this has to come after they are set. The displayed
  // rpm is used as it is, with no further 2 taken off.
  v[3] = rpmMostrato == 0 ? 65535 : PeriodoSenzaRiduzione(ModBlck::CalcolaFattoreRpm(v[1], v[0]), rpmMostrato);
  return v;
}

const std::vector<std::string>& SezioniOpzioni() {
  static const std::vector<std::string> s = {
      "[Rpm di commutazione]",     "[Piedistallo Tempo Inj minimo us]",
      "[Temperatura di commutazione]", "[Partenza a caldo]",
      "[Ritardo commutazione s]",  "[Forza commutazione s]",
      "[Tempo di sovrapposizione ms]", "[Ritardo commutazione singoli inj ms]",
      "[Num Bobine]",              "[Riscaldamento iniettori]",
      "[Tempo AutoCalda s]",       "[cmbRiscaldatoreIn]",
      "[cmbRiscaldatoreOut]",
  };
  return s;
}

ListeOpzioni LeggiListeOpzioni(const std::vector<std::string>& righe) {
  ListeOpzioni out;
  const auto& sezioni = SezioniOpzioni();
  for (size_t i = 0; i < righe.size(); ++i) {
    std::string riga = righe[i];
    if (!riga.empty() && riga.back() == '\r') riga.pop_back();
    bool nota = false;
    // The match is exact: a header with blanks around it or different capitals is passed over.
    for (const auto& s : sezioni) nota = nota || riga == s;
    if (!nota) continue;
    if (i + 1 >= righe.size()) {
      ++out.errori;
      continue;
    }
    // The line right after the header is taken as the items whatever it holds. An empty one gives
    // a single empty item and does not count as an error.
    std::string valori = righe[i + 1];
    if (!valori.empty() && valori.back() == '\r') valori.pop_back();
    out.voci[riga] = dividi(valori, '|');
  }
  return out;
}

Sensibilita LeggiSensibilita(const std::vector<std::string>& righe, const std::string& separatore) {
  Sensibilita s;
  std::vector<std::string> passi = dividi(
      "0|7|14|20|27|34|41|47|54|61|68|74|81|88|95|101|108|115|122|128|135|142|149|155|162|169|176|182|189|196|203|"
      "209|216|223|230",
      '|');
  for (size_t i = 0; i < righe.size(); ++i) {
    std::string riga = righe[i];
    if (!riga.empty() && riga.back() == '\r') riga.pop_back();
    if (riga != "[Sensibilita RPM]") continue;
    // The three lines after the header are the step in thousandths, the rounding in tenths and the
    // raw steps: "74" gives 0.074 and "5" gives 0.5. Each is read only if the line exists.
    if (i + 1 < righe.size())
      if (auto v = ValoreVoce(righe[i + 1]); v && *v != 0) s.passo = static_cast<float>(*v / 1000.0);
    if (i + 2 < righe.size())
      if (auto v = ValoreVoce(righe[i + 2]); v && *v != 0) s.arrotondamento = static_cast<float>(*v / 10.0);
    if (i + 3 < righe.size()) {
      std::string l = righe[i + 3];
      if (!l.empty() && l.back() == '\r') l.pop_back();
      passi = dividi(l, '|');
    }
  }
  for (const auto& p : passi) {
    const auto v = InteroVoce(p);
    // Skipped before either list grows, so valori and testi stay paired by index.
    if (!v) continue;
    s.valori.push_back(*v);
    // Rounds to the nearest multiple of arrotondamento. With the defaults, raw step 14 gives
    // 1.036, which is 2.072 halves, so 2 halves and the text "1".
    const float q = static_cast<float>(*v) * s.passo / s.arrotondamento;
    const float t = std::nearbyint(q) * s.arrotondamento;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(t));
    std::string testo = buf;
    // A small negative step rounds to negative zero, which would print with a sign.
    if (testo == "-0") testo = "0";
    // The search resumes after the inserted separator; otherwise a separator containing a dot
    // would be replaced for ever.
    for (size_t k = testo.find('.'); k != std::string::npos; k = testo.find('.', k + separatore.size()))
      testo.replace(k, 1, separatore);
    s.testi.push_back(testo);
  }
  return s;
}

int32_t SecondiRitardo(int32_t ms) { return static_cast<int32_t>(std::nearbyint(ms / 1000.0)); }

// Delays are compared as rounded seconds, so 1000 ms and 1400 ms count as equal. Fewer than eight
// give nothing, and entries past the eighth are ignored.
std::optional<int32_t> RitardoComune(const std::vector<int32_t>& ritardiMs) {
  if (ritardiMs.size() < 8) return std::nullopt;
  const int32_t primo = SecondiRitardo(ritardiMs[0]);
  for (size_t k = 1; k < 8; ++k)
    if (SecondiRitardo(ritardiMs[k]) != primo) return std::nullopt;
  return primo;
}

// Searches from the end and skips items that are not numbers. For items 0, 5, 10 and a delay of 7
// s the result is index 1.
int IndiceRitardoComune(const std::vector<std::string>& voci, int32_t secondi) {
  for (int i = static_cast<int>(voci.size()) - 1; i >= 0; --i) {
    const auto v = InteroVoce(voci[static_cast<size_t>(i)]);
    if (v && *v <= secondi) return i;
  }
  return -1;
}

std::string TramaRitardi(BloccoEcu copia, const std::vector<int32_t>& temperature, const std::vector<int32_t>& secondi) {
  if (temperature.size() < 8 || secondi.size() < 8 || copia.Valori.size() < 16) return {};
  for (size_t k = 0; k < 8; ++k) {
    // Temperatures and delays alternate, with delays stored in milliseconds: 3 s in row 1 puts
    // 3000 in value 3. The record is a copy, so the caller's block keeps its values.
    copia.Valori[2 * k] = temperature[k];
    copia.Valori[2 * k + 1] = secondi[k] * 1000;
  }
  std::string dati;
  ModBlck::CodificaBlocco(dati, copia);
  return ModBlck::ComponiPacchetto(ModBlck::kStartRichiesta, ModBlck::kIndirizzoEcu, 0x3D, dati);
}

// The reference temperature lands exactly on T and the gaps between temperatures stay the same.
// With 30 at index 4 and T = 35, each even index gains 5 while the delays at odd indexes are
// untouched. A reference out of range changes nothing.
void SpostaTemperature(std::vector<int32_t>& valori, int32_t T, int riferimento) {
  const size_t r = static_cast<size_t>(2 * riferimento);
  if (riferimento < 0 || r >= valori.size()) return;
  // Taken before the loop, which overwrites valori[r] as well.
  const int32_t d = T - valori[r];
  for (size_t i = 0; i < valori.size(); i += 2) valori[i] += d;
}

int32_t LimitaCella(int riga, double v) {
  const double basso = riga == 0 ? -20 : 0, alto = riga == 0 ? 120 : 180;
  // NaN fails the comparison and becomes the lower limit.
  if (!(v >= basso)) v = basso;
  if (v > alto) v = alto;
  return static_cast<int32_t>(std::nearbyint(v));
}

bool SequenzaAnticipata(int32_t n, const std::vector<int32_t>& b15) {
  // Positions past the end of the record read as 0.
  auto val = [&](size_t i) { return i < b15.size() ? b15[i] : 0; };
  bool identita = true;
  for (int32_t k = 0; k < n && k < 8; ++k)
    if (val(static_cast<size_t>(6 + k)) != k) identita = false;
  const int32_t stato = val(77);
  return !identita && stato != 1 && stato != 2;
}

// Each lamp has two bits in the word. Both set mean steady light; the high bit alone lights phases
// 2 and 3, the low bit alone phases 1 and 3, which blinks twice as fast. The last two lamps stay
// dark without the key.
uint32_t ColoreLampada(int lampada, int32_t parola, bool chiaveOn, int fase) {
  struct L {
    int32_t basso, alto;
    uint32_t colore;
    bool chiave;
  };
  static const L t[kLampade] = {{0x0100, 0x0200, 65280, false}, {0x0040, 0x0080, 65280, false},
                                {0x0010, 0x0020, 65280, false}, {0x0004, 0x0008, 65280, false},
                                {0x0001, 0x0002, 255, false},   {0x1000, 0x2000, 255, true},
                                {0x0400, 0x0800, 33023, true}};
  if (lampada < 0 || lampada >= kLampade) return 0;
  const L& l = t[lampada];
  if (l.chiave && !chiaveOn) return 0;
  const int codice = ((parola & l.basso) ? 1 : 0) | ((parola & l.alto) ? 2 : 0);
  switch (codice) {
    case 3: return l.colore;
    case 2: return (fase & 2) ? l.colore : 0;
    case 1: return (fase & 1) ? l.colore : 0;
    default: return 0;
  }
}

// Four rows put the last top at 855 + 3 x 675 = 2880, which gives a height of 4530. Counts above 8
// are treated as 8.
double AltezzaPopUpIniettori(int32_t n) {
  if (n <= 0) return 6000;
  if (n > 8) n = 8;
  return AltoRigaIniettore(n - 1) + 600 + 300 + 750;
}

// The picture starts 60 twips above its first row and ends one row pitch below the top of the
// last. For six rows it runs from 2820 over 2085 to 4905, which is T(5) + 675.
std::optional<Bandiera> BandieraIniettori(int32_t n) {
  auto T = [](int k) { return AltoRigaIniettore(k); };
  switch (n) {
    case 6: return Bandiera{T(3) - 60, T(5) - T(2) + 60};
    case 7: return Bandiera{T(4) - 60, T(6) - T(3) + 60};
    case 8: return Bandiera{T(4) - 60, T(7) - T(3) + 60};
    default: return std::nullopt;
  }
}

// The colours normally repeat every four rows. Five cylinders out of a maximum of six repeat every
// three instead, so row 3 is blue again.
std::vector<uint32_t> ColoriNumeriIniettori(int32_t cilindri, int32_t massimo) {
  constexpr uint32_t blu = 0xFF0000, rosso = 0x0000FF, verde = 0x00FF00, giallo = 0x00FFFF;
  if (cilindri == 5 && massimo == 6) return {blu, rosso, verde, blu, rosso, verde, verde, giallo};  // rows 6, 7 keep the load colours
  return {blu, rosso, verde, giallo, blu, rosso, verde, giallo};
}

}  // namespace changeover
