/*
 * Converts trouble codes between a 16-bit value and five characters by splitting it into fields of
 * 2, 2, 4, 4 and 4 bits from the top. Reading from a response only picks two neighbouring bytes
 * and hands them to the formatter, while the parser rebuilds the same layout through the same
 * letter table.
 */
#include "diagnosis/ModTesterDtc.h"

namespace diagnosis::ModTester {

namespace {

// The position is the two-bit field value, so reordering the letters changes every code in both
// directions.
constexpr char kLettereSistema[4] = {'P', 'C', 'B', 'U'};
constexpr char kCifreEsadecimali[] = "0123456789ABCDEF";

// Value of one upper-case hex digit, -1 for anything else.
int valoreCifraEsadecimale(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char maiuscola(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string TestoDtc(int32_t alto, int32_t basso) {
  const unsigned a = static_cast<unsigned>(alto) & 0xFFu;
  const unsigned b = static_cast<unsigned>(basso) & 0xFFu;
  std::string t(5, ' ');
  // 0x52, 0x3A: 0x52 >> 6 is 1, "C"; the next two bits are 1; the nibbles 2, 3 and A complete
  // C123A.
  t[0] = kLettereSistema[a >> 6];
  t[1] = static_cast<char>('0' + ((a >> 4) & 0x3u));
  t[2] = kCifreEsadecimali[a & 0xFu];
  t[3] = kCifreEsadecimali[b >> 4];
  t[4] = kCifreEsadecimali[b & 0xFu];
  return t;
}

std::string TestoDtcDaRisposta(const std::string& risposta, int32_t inizio) {
  // Widened to 64 bits so that the largest `inizio` plus one cannot overflow.
  if (inizio < 1 || static_cast<int64_t>(risposta.size()) < static_cast<int64_t>(inizio) + 1) return "";
  const auto byte = [&](int32_t pos) { return static_cast<int32_t>(static_cast<uint8_t>(risposta[pos - 1])); };
  return TestoDtc(byte(inizio), byte(inizio + 1));
}

bool CodiceDtcDaTesto(const std::string& testo, int32_t& codice) {
  codice = 0;
  if (testo.size() != 5) return false;
  int32_t valore = 0;
  const char lettera = maiuscola(testo[0]);
  int sistema = -1;
  for (int i = 0; i < 4; ++i)
    if (kLettereSistema[i] == lettera) sistema = i;
  if (sistema < 0) return false;
  valore = sistema << 14;
  const char prima = testo[1];
  if (prima < '0' || prima > '3') return false;
  valore |= (prima - '0') << 12;
  for (int i = 2; i < 5; ++i) {
    const int cifra = valoreCifraEsadecimale(maiuscola(testo[i]));
    if (cifra < 0) return false;
    // Shifts are 8, 4 and 0: "b1a2f" gives 0x8000 + 0x1000 + 0xA00 + 0x20 + 0xF = 0x9A2F.
    valore |= cifra << (4 * (4 - i));
  }
  codice = valore;
  return true;
}

}  // namespace diagnosis::ModTester
