#include "diagnosis/ModTesterValori.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "diagnosis/ModTesterDtc.h"
#include "diagnosis/ModTesterNumeri.h"
#include "gui/Rounding.h"

namespace diagnosis::ModTester {

namespace {

// Mask of data byte A, B, C, D: the hex pairs after the mask's two-character
// prefix; a missing or unreadable pair is 0.
std::array<uint8_t, 4> maschereByte(const std::string& maschera) {
  std::array<uint8_t, 4> m{};
  for (size_t i = 0; i < 4; ++i) {
    const size_t pos = 2 + 2 * i;
    if (pos + 2 > maschera.size()) break;
    int64_t v = 0;
    if (ModGlobFunct::InteroEsadecimale(maschera.substr(pos, 2), v) && v >= 0 && v <= 255)
      m[i] = static_cast<uint8_t>(v);
  }
  return m;
}

// Decimals of a format: from its first "," to its first "_" (may be
// negative: the value is then rounded to tens, hundreds, ...).
int decimaliFormato(const std::string& formato) {
  const size_t virgola = formato.find(',');
  const size_t sotto = formato.find('_');
  if (virgola == std::string::npos || sotto == std::string::npos) return 0;
  return static_cast<int>(sotto) - static_cast<int>(virgola) - 1;
}

// A number as the user reads it: no thousands separator, no trailing zeros.
std::string testoNumero(double intero, int decimali, double divisore) {
  const double valore = intero / divisore;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimali > 0 ? decimali : 0, valore);
  std::string t(buf);
  if (t.find('.') != std::string::npos) {
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
  }
  if (t == "-0") t = "0";
  const size_t punto = t.find('.');
  if (punto != std::string::npos) t.replace(punto, 1, ModMain::SeparatoreDecimale.empty() ? "." : ModMain::SeparatoreDecimale);
  return t;
}

// One state test on the raw value; `v` carries the tested value from one
// test to the next within a call, as a test that cannot compute its own
// keeps the one before.
bool condizioneSoddisfatta(const std::string& condizione, int64_t x, int32_t& v) {
  const auto t = ModGlobFunct::Dividi(condizione, ' ');
  if (t.size() > 1 && t[1] != "&") return false;
  int64_t maschera = 0;
  if (t.size() > 2 && x >= INT32_MIN && x <= INT32_MAX && InteroVb(t[2], maschera)) {
    const int64_t prova = static_cast<int64_t>(static_cast<int32_t>(x) & static_cast<int32_t>(maschera));
    if (prova >= INT16_MIN && prova <= INT16_MAX) v = static_cast<int32_t>(prova);
  }
  if (t.size() < 5) return true;
  double confronto = 0;
  const bool numero = t.size() > 5 && NumeroLocale(t[5], confronto);
  if (t[4] == "==") return !numero || confronto == v;
  if (t[4] == "<>") return !numero || confronto != v;
  return false;
}

}  // namespace

int32_t PrimoBitAttivo(uint8_t valore) {
  for (int32_t b = 0; b < 8; ++b)
    if (valore & (1u << b)) return b;
  return 8;
}

std::string RispostaDaDati(int32_t a, int32_t b, int32_t c, int32_t d) {
  std::string r(4, '\0');
  r[0] = static_cast<char>(static_cast<uint8_t>(c & 0xFF));
  r[1] = static_cast<char>(static_cast<uint8_t>(d & 0xFF));
  r[2] = static_cast<char>(static_cast<uint8_t>(a & 0xFF));
  r[3] = static_cast<char>(static_cast<uint8_t>(b & 0xFF));
  return r;
}

std::string CalcolaValorePid(const std::string& risposta, int32_t indice, const std::vector<DefinizionePid>& tabella,
                             int32_t colonna) {
  if (indice < 0 || static_cast<size_t>(indice) >= tabella.size()) return "";
  const DefinizionePid& def = tabella[static_cast<size_t>(indice)];
  const int decimali = decimaliFormato(def.Formato);
  const double divisore = std::pow(10.0, decimali);
  if (def.Rappresentazione == 1) return TestoDtcDaRisposta(risposta, 3);

  // A, B, C, D stand at positions 3, 4, 1, 2 of the answer text.
  static constexpr size_t kPosizione[4] = {2, 3, 0, 1};
  const auto maschere = maschereByte(def.Maschera);
  int64_t x = 0;
  const size_t usati = std::min<size_t>(4, risposta.size());
  for (size_t i = 0; i < usati; ++i) {
    const size_t pos = kPosizione[i];
    const uint8_t dato = pos < risposta.size() ? static_cast<uint8_t>(risposta[pos]) : 0;
    if (maschere[i] == 0) continue;
    const int64_t m = (dato & maschere[i]) >> PrimoBitAttivo(maschere[i]);
    x = x * 256 + m;
  }

  switch (def.Rappresentazione) {
    case 2:
    case 3: {
      const double scalato = gui::roundHalfEven((static_cast<double>(def.Fattore) * static_cast<double>(x) +
                                                 static_cast<double>(def.Offset)) * divisore);
      if (!std::isfinite(scalato) || scalato > INT32_MAX || scalato < INT32_MIN) return "";
      return testoNumero(scalato, decimali, divisore);
    }
    case 0: {
      int32_t v = 0;
      for (const auto& stato : def.Stati)
        if (condizioneSoddisfatta(stato.Condizione, x, v)) return TestoColonna(stato.Testi, colonna);
      return "";
    }
    default:
      return "ERROR: CASE PER LA FORMATTAZIONE";
  }
}

std::string UnitaPid(int32_t indice, const std::vector<DefinizionePid>& tabella) {
  if (indice < 0 || static_cast<size_t>(indice) >= tabella.size()) return "";
  const auto pezzi = ModGlobFunct::Dividi(tabella[static_cast<size_t>(indice)].Formato, '_');
  return pezzi.size() > 1 ? pezzi[1] : "";
}

}  // namespace diagnosis::ModTester
