// A PID's answer bytes to the text the scan tool shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ModMain.h"
#include "diagnosis/ModTesterValori.h"

namespace {

namespace T = diagnosis::ModTester;
using diagnosis::DefinizionePid;
using diagnosis::StatoPid;

DefinizionePid definizione(const std::string& maschera, int32_t tipo, float offset, float fattore,
                           const std::string& formato = "5_rpm") {
  DefinizionePid d;
  d.Maschera = maschera;
  d.Rappresentazione = tipo;
  d.Offset = offset;
  d.Fattore = fattore;
  d.Formato = formato;
  return d;
}

std::string valore(const DefinizionePid& d, int a, int b = 0, int c = 0, int dd = 0, int32_t colonna = 0) {
  return T::CalcolaValorePid(T::RispostaDaDati(a, b, c, dd), 0, {d}, colonna);
}

TEST(ModTesterEvaluator, ScaledNumbers) {
  ModMain::SeparatoreDecimale = ",";
  struct Caso {
    DefinizionePid d;
    int a, b, c, dd;
    const char* testo;
  };
  const Caso casi[] = {
      {definizione("&HFFFF0000", 2, 0, 0.25f), 0x1A, 0xF8, 0, 0, "1726"},         // engine speed
      {definizione("&HFF000000", 2, -40, 1), 0x7B, 0, 0, 0, "83"},                // temperature
      {definizione("&HF0000000", 2, 0, 1), 0xA5, 0, 0, 0, "10"},                  // high nibble
      {definizione("&H0FFF0000", 2, 0, 1), 0xA5, 0x3C, 0, 0, "1340"},             // (A & 0x0F) * 256 + B
      {definizione("&H00FF00FF", 2, 0, 1), 0x11, 0x01, 0x55, 0x02, "258"},        // B then D
      {definizione("&HFF000000", 3, 0, 1, "3,00_V"), 0x0C, 0, 0, 0, "12"},       // 12.00 shows 12
      {definizione("&HFF000000", 3, 0, 0.5f, "3,0_%"), 25, 0, 0, 0, "12,5"},
      {definizione("&HFF000000", 3, 0.25f, 0.5f, "3,0_%"), 24, 0, 0, 0, "12,2"},  // 12.25: halves to even
      {definizione("&HFF000000", 3, 0.75f, 0.5f, "3,0_%"), 24, 0, 0, 0, "12,8"},  // 12.75
      {definizione("&HFF000000", 2, 0, 10, "5_,x"), 0x7B, 0, 0, 0, "1200"},       // "," after "_": d = -2, to hundreds
      {definizione("&HFF000000", 2, 0, 1, "5_,x"), 0x96, 0, 0, 0, "200"},         // 150 to hundreds, to even
      {definizione("&HFF000000", 2, -1, 0, "3_"), 9, 0, 0, 0, "-1"},
      {definizione("&HFFFFFFFF", 2, 0, 1), 0xFF, 0xFF, 0xFF, 0x7F, "-"},         // beyond 32 bits
      {definizione("", 2, 5, 1), 0xFF, 0, 0, 0, "5"},                              // no mask: X = 0
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.testo);
    const std::string atteso = std::string(c.testo) == "-" ? "" : c.testo;
    EXPECT_EQ(valore(c.d, c.a, c.b, c.c, c.dd), atteso);
  }
  ModMain::SeparatoreDecimale = ".";
}

TEST(ModTesterEvaluator, TroubleCodeAndOtherKinds) {
  EXPECT_EQ(valore(definizione("&HFFFF0000", 1, 0, 1), 0x01, 0x71), "P0171");
  EXPECT_EQ(T::CalcolaValorePid(std::string(3, '\x01'), 0, {definizione("", 1, 0, 1)}, 0), "");
  EXPECT_EQ(valore(definizione("&HFF000000", 7, 0, 1), 1), "ERROR: CASE PER LA FORMATTAZIONE");
}

TEST(ModTesterEvaluator, ShortAnswersReadAsFarAsTheyGo) {
  const auto d = definizione("&HFFFF0000", 2, 0, 1);
  // Only C and D present: A and B count as 0, and only two bytes are used.
  EXPECT_EQ(T::CalcolaValorePid(std::string("\x05\x06", 2), 0, {d}, 0), "0");
  EXPECT_EQ(T::CalcolaValorePid("", 0, {d}, 0), "0");
}

TEST(ModTesterEvaluator, StatesInOrder) {
  DefinizionePid d = definizione("&H80000000", 0, 0, 1);
  d.Stati = {StatoPid{"X & &H01 V == 1", {"On", "Acceso"}}, StatoPid{"X", {"Off", "Spento"}}};
  EXPECT_EQ(valore(d, 0x80, 0, 0, 0, 0), "On");
  EXPECT_EQ(valore(d, 0x80, 0, 0, 0, 1), "Acceso");
  EXPECT_EQ(valore(d, 0x00, 0, 0, 0, 1), "Spento");
  EXPECT_EQ(valore(d, 0x80, 0, 0, 0, 2), "");  // no text in that column

  struct Caso {
    const char* condizione;
    int x;
    bool soddisfatta;
  };
  const Caso casi[] = {
      {"X & &H80 V == 128", 0x80, true},
      {"X & &H80 V <> 0", 0x80, true},
      {"X & &H80 V <> 0", 0x00, false},
      {"X & 12 V == 4", 0x06, true},
      {"X & &H80 V >= 1", 0xFF, false},   // an unknown comparison
      {"X | &H80 V == 128", 0x80, false},  // second token not "&"
      {"X & &H80 V ==", 0x00, true},      // no value to compare: met
      {"X & &H80 V == abc", 0x00, true},
      {"X & &H80", 0x00, true},           // no comparison: met
      {"Default", 0x00, true},
      {"", 0x00, true},
      {"X  & &H80 V == 0", 0x80, false},  // two blanks: an empty second token
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.condizione);
    DefinizionePid e = definizione("&HFF000000", 0, 0, 1);
    e.Stati = {StatoPid{c.condizione, {"yes"}}};
    EXPECT_EQ(valore(e, c.x), c.soddisfatta ? "yes" : "");
  }
}

TEST(ModTesterEvaluator, ATestThatCannotComputeKeepsThePreviousValue) {
  // The first state computes v = 4 and fails; the second has no mask and
  // compares the same v.
  DefinizionePid d = definizione("&HFF000000", 0, 0, 1);
  d.Stati = {StatoPid{"X & 4 V == 0", {"zero"}}, StatoPid{"X & junk V == 4", {"four"}}, StatoPid{"X", {"none"}}};
  EXPECT_EQ(valore(d, 0x04), "four");
  // A value beyond 16 bits is never tested: v keeps 0 from the start.
  DefinizionePid e = definizione("&HFFFF0000", 0, 0, 1);
  e.Stati = {StatoPid{"X & &HFFFF V == 0", {"kept"}}, StatoPid{"X", {"other"}}};
  EXPECT_EQ(valore(e, 0x80, 0x00), "kept");
  // No state at all, or its single empty one.
  DefinizionePid f = definizione("&HFF000000", 0, 0, 1);
  EXPECT_EQ(valore(f, 1), "");
  f.Stati = {StatoPid{}};
  EXPECT_EQ(valore(f, 1), "");
}

TEST(ModTesterEvaluator, IndexOutsideTheTableAndUnits) {
  const std::vector<DefinizionePid> t = {definizione("&HFF000000", 2, 0, 1, "3_°C_x"), definizione("", 2, 0, 1, "3"),
                                         definizione("", 2, 0, 1, "3_#")};
  EXPECT_EQ(T::CalcolaValorePid("\0\0\0\0", -1, t, 0), "");
  EXPECT_EQ(T::CalcolaValorePid("\0\0\0\0", 3, t, 0), "");
  EXPECT_EQ(T::UnitaPid(0, t), "°C");
  EXPECT_EQ(T::UnitaPid(1, t), "");
  EXPECT_EQ(T::UnitaPid(2, t), "#");
  EXPECT_EQ(T::UnitaPid(-1, t), "");
  EXPECT_EQ(T::UnitaPid(3, t), "");
}

TEST(ModTesterEvaluator, LowestSetBit) {
  EXPECT_EQ(T::PrimoBitAttivo(0), 8);
  EXPECT_EQ(T::PrimoBitAttivo(1), 0);
  EXPECT_EQ(T::PrimoBitAttivo(0xF0), 4);
  EXPECT_EQ(T::PrimoBitAttivo(0x80), 7);
}

}  // namespace
