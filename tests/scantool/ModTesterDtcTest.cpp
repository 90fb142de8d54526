// Trouble codes between their two bytes and their five-character text.
#include <gtest/gtest.h>

#include <string>

#include "diagnosis/ModTesterDtc.h"

namespace {

namespace T = diagnosis::ModTester;

// Takes int values so that bytes above 0x7F can be listed without a narrowing error; the cast
// keeps the low 8 bits.
std::string byteDtc(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

// The top two bits of the high byte choose P, C, B or U, the next two give the first digit, and
// the other twelve are three hex digits. For 0x9A 0xBC that is 10, 01, then A, B, C: B1ABC.
TEST(ModTesterDtc, TextOfTwoBytes) {
  struct Caso {
    int alto, basso;
    const char* testo;
  };
  const Caso casi[] = {
      {0x01, 0x71, "P0171"}, {0xC1, 0x00, "U0100"}, {0x0A, 0x1F, "P0A1F"}, {0x01, 0x23, "P0123"},
      {0x41, 0x00, "C0100"}, {0x9A, 0xBC, "B1ABC"}, {0xC0, 0x01, "U0001"}, {0xFF, 0xFF, "U3FFF"},
      {0x00, 0x00, "P0000"}, {0x3E, 0xDF, "P3EDF"},
      {0x1FF, -1, "U3FFF"},  // only the low 8 bits of each argument count
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.testo);
    EXPECT_EQ(T::TestoDtc(c.alto, c.basso), c.testo);
  }
}

// Positions count from 1, so 2 reads 0x01 0x71. Position 1 reads 0x43 0x01, which is C0301.
// INT32_MAX is included because adding one to it would overflow.
TEST(ModTesterDtc, TextFromAnAnswerAtAPosition) {
  const std::string r = byteDtc({0x43, 0x01, 0x71, 0xC1, 0x00, 0x0A});
  EXPECT_EQ(T::TestoDtcDaRisposta(r, 2), "P0171");
  EXPECT_EQ(T::TestoDtcDaRisposta(r, 4), "U0100");
  EXPECT_EQ(T::TestoDtcDaRisposta(r, 1), "C0301");
  // Never half a code: the last byte alone, past the end, before the start.
  for (int32_t pos : {6, 7, 0, -1, INT32_MAX}) {
    SCOPED_TRACE(pos);
    EXPECT_EQ(T::TestoDtcDaRisposta(r, pos), "");
  }
  EXPECT_EQ(T::TestoDtcDaRisposta("", 1), "");
}

// The text must be exactly five characters, in either case. C1234 is 0x4000 + 0x1234 = 0x5234.
// P4000 fails because the first digit has just two bits, 0 to 3.
TEST(ModTesterDtc, CodeOfText) {
  struct Caso {
    const char* testo;
    bool valido;
    int32_t codice;
  };
  const Caso casi[] = {
      {"P0171", true, 0x0171}, {"C1234", true, 0x5234}, {"U0100", true, 0xC100}, {"B3FFF", true, 0xBFFF},
      {"P0000", true, 0},      {"u0a1b", true, 0xCA1B}, {"p0A1f", true, 0x0A1F},
      {"P4000", false, 0},     {"X0123", false, 0},     {"P012", false, 0},     {"P01G3", false, 0},
      {" P0123", false, 0},    {"P0123 ", false, 0},    {"", false, 0},         {"P01234", false, 0},
      {"PA123", false, 0},     {"P-123", false, 0},     {"P0 12", false, 0},    {"\xff" "0123", false, 0},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.testo);
    // A nonzero start shows that a rejected text sets the code to 0.
    int32_t codice = 12345;  // whatever the caller held before
    EXPECT_EQ(T::CodiceDtcDaTesto(c.testo, codice), c.valido);
    EXPECT_EQ(codice, c.codice);
  }
}

// Covers all 65536 codes. ASSERT stops at the first mismatch instead of printing thousands.
TEST(ModTesterDtc, EveryCodeRoundTripsThroughItsText) {
  for (int32_t codice = 0; codice <= 0xFFFF; ++codice) {
    const std::string t = T::TestoDtc(codice / 256, codice % 256);
    int32_t riletto = -1;
    ASSERT_TRUE(T::CodiceDtcDaTesto(t, riletto)) << t;
    ASSERT_EQ(riletto, codice) << t;
    ASSERT_EQ(T::TestoDtcDaRisposta(byteDtc({codice / 256, codice % 256}), 1), t);
  }
}

}  // namespace
