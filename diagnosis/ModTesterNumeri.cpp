/*
 * Parses number texts strictly: a single unexpected character rejects the whole text, and the
 * output is written only on success. The local form tries the whole-number form first and scans
 * for a decimal separator only when that fails.
 */
#include "diagnosis/ModTesterNumeri.h"

#include <cstdlib>

#include "core/ModGlobFunct.h"
#include "core/ModMain.h"

namespace diagnosis::ModTester {

namespace {

int cifraHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool InteroVb(const std::string& testo, int64_t& valore) {
  const std::string t = ModGlobFunct::Trim(testo);
  if (t.size() > 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h')) {
    // At most eight hex digits after the prefix, so the 32-bit accumulator cannot lose high bits.
    if (t.size() > 2 + 8) return false;
    uint32_t v = 0;
    for (size_t i = 2; i < t.size(); ++i) {
      const int c = cifraHex(t[i]);
      if (c < 0) return false;
      v = v * 16u + static_cast<uint32_t>(c);
    }
    valore = static_cast<int32_t>(v);  // eight digits wrap to a negative 32-bit value
    return true;
  }
  size_t i = 0;
  bool negativo = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negativo = t[i++] == '-';
  if (i >= t.size()) return false;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');
    // Tested at each digit, so long input cannot overflow. The limit is one above INT32_MAX to let
    // -2147483648 through; the same digits without a minus fail below.
    if (v > 0x80000000LL) return false;
  }
  v = negativo ? -v : v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  valore = v;
  return true;
}

bool NumeroLocale(const std::string& testo, double& valore) {
  int64_t intero = 0;
  // Decimal whole numbers beyond 32 bits fail here but still pass the scan below: "3000000000"
  // becomes a double.
  if (InteroVb(testo, intero)) {
    valore = static_cast<double>(intero);
    return true;
  }
  const std::string t = ModGlobFunct::Trim(testo);
  const std::string& sep = ModMain::SeparatoreDecimale.empty() ? std::string(".") : ModMain::SeparatoreDecimale;
  std::string normale;
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) normale.push_back(t[i++]);
  bool cifre = false, separatore = false;
  while (i < t.size()) {
    if (t[i] >= '0' && t[i] <= '9') {
      normale.push_back(t[i++]);
      cifre = true;
    } else if (!separatore && t.compare(i, sep.size(), sep) == 0) {
      // With "," as separator, "-1,5" is collected as "-1.5"; a second separator falls through to
      // the rejection.
      normale.push_back('.');
      i += sep.size();
      separatore = true;
    } else {
      return false;
    }
    if (normale.size() > 64) return false;
  }
  // Refuses empty text, a lone sign and a lone separator.
  if (!cifre) return false;
  valore = std::strtod(normale.c_str(), nullptr);
  return true;
}

}  // namespace diagnosis::ModTester
