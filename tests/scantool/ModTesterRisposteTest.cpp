// The car's answers: classes, trouble-code lists and vehicle information.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnosis/ModTesterRisposte.h"

namespace {

namespace T = diagnosis::ModTester;
using C = diagnosis::ModTester::ClasseRisposta;

// Takes ints rather than a string literal because answers carry zero bytes and values above 0x7F;
// each one is cast to a char, so an embedded zero does not end the string.
std::string rb(std::initializer_list<int> v) {
  std::string s;
  for (int x : v) s.push_back(static_cast<char>(x));
  return s;
}

// An answer frame of the gas ECU around the OBD data (the XOR is not
// checked here, any last byte will do).
std::string frameGas(const std::string& obd) { return rb({0x42, 0x01, static_cast<int>(obd.size() + 4), 0x0B, 0x00}) + obd + rb({0x5A}); }

TEST(ModTesterAnswers, Classes) {
  struct Caso {
    std::string risposta;
    int servizio, parametro;
    C classe;
  };
  // A positive answer repeats the service plus 0x40, so service 0x02 expects 0x42 and 0x03 expects
  // 0x43. A parametro of -1 stands for a service whose answer has no PID or type to compare, as
  // with the code lists.
  const Caso casi[] = {
      {frameGas(rb({0x42, 0x0C, 0x00, 0x1A, 0xF8})), 0x02, 0x0C, C::Presa},
      {frameGas(rb({0x43, 0x0C, 0x00, 0x1A, 0xF8})), 0x02, 0x0C, C::Inattesa},  // another service, same PID
      {frameGas(rb({0x00, 0x0C})), 0x02, 0x0C, C::Inattesa},
      {frameGas(rb({0x42, 0x0D})), 0x02, 0x0C, C::Inattesa},  // another PID
      {frameGas(rb({0x00, 0xFF, 0xFF})), 0x02, 0x0C, C::NessunDato},
      {frameGas(rb({0x7F, 0xFF, 0xFF})), 0x03, -1, C::NessunDato},  // no data first
      {frameGas(rb({0x7F, 0x03, 0x11})), 0x03, -1, C::Negativa},
      {frameGas(rb({0x43, 0x01, 0x23})), 0x03, -1, C::Presa},
      {frameGas(rb({0x47, 0x01, 0x23})), 0x03, -1, C::Inattesa},
      {frameGas(rb({0x43, 0x01, 0x23})), 0x07, -1, C::Inattesa},
      {frameGas(rb({0x49, 0x02, 0x01})), 0x09, 0x02, C::Presa},
      {frameGas(rb({0x4A, 0x04})), 0x09, 0x04, C::Inattesa},
      {frameGas(rb({0x49, 0x06, 0x01})), 0x09, 0x04, C::Inattesa},
      {"", 0x03, -1, C::Inattesa},                      // an empty answer is all zeros
      {rb({0x42, 0x01}), 0x03, -1, C::Inattesa},
  };
  for (size_t i = 0; i < std::size(casi); ++i) {
    // Several rows expect the same class, so the row index is what tells a failure apart.
    SCOPED_TRACE(i);
    EXPECT_EQ(T::ClassificaRisposta(casi[i].risposta, casi[i].servizio, casi[i].parametro), casi[i].classe);
  }
}

TEST(ModTesterAnswers, TroubleCodesAreWholePairsOfTheData) {
  // Each pair is high byte first, 01 23 giving 0x0123. Zero pairs stay in the list here; LeggiDtc
  // is what leaves them out of the grid.
  EXPECT_EQ(T::CodiciDaRisposta(frameGas(rb({0x43, 0x01, 0x23, 0x00, 0x00, 0x00, 0x00}))),
            (std::vector<int32_t>{0x0123, 0, 0}));
  // An odd count never makes the XOR half a code.
  EXPECT_EQ(T::CodiciDaRisposta(frameGas(rb({0x43, 0x01, 0x23, 0xC1}))), (std::vector<int32_t>{0x0123}));
  // Only the service byte is present, and the trailing 0x5A must not be taken as the start of a
  // code.
  EXPECT_TRUE(T::CodiciDaRisposta(frameGas(rb({0x43}))).empty());
  EXPECT_TRUE(T::CodiciDaRisposta("").empty());
}

// Type 1 is the top bit of the first bitmap byte: 0x54 is 0101 0100, so types 2, 4 and 6. With 6
// as last argument the bitmap starts at byte 2; with 3 a message number stands there and the
// bitmap starts at byte 3.
TEST(ModTesterAnswers, InfoTypeBitmap) {
  const std::string can = rb({0x49, 0x00, 0x54, 0x00});          // types 2, 4, 6
  const std::string kline = rb({0x49, 0x00, 0x01, 0xA8, 0x00});  // types 1, 3, 5
  std::vector<int> suCan, suK;
  // Starts at 0 because type 0, the bitmap request itself, has no bit and must come out as
  // unsupported.
  for (int n = 0; n <= 7; ++n) {
    if (T::InfoSupportata(can, n, 6)) suCan.push_back(n);
    if (T::InfoSupportata(kline, n, 3)) suK.push_back(n);
  }
  EXPECT_EQ(suCan, (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(suK, (std::vector<int>{1, 3, 5}));
  EXPECT_FALSE(T::InfoSupportata("", 2, 6));
}

TEST(ModTesterAnswers, VinOfACanCarInBothForms) {
  const std::string vin = "WVWZZZ1JZXW000001";
  // Plain: count byte, then the 17 characters; the XOR follows in the frame.
  const std::string piana = frameGas(rb({0x49, 0x02, 0x01}) + vin);
  EXPECT_EQ(T::TestoInfoVeicolo(T::DatiInfoVeicolo(piana), 6), vin);
  // Padded to 20 with three leading zeros.
  const std::string riempita = frameGas(rb({0x49, 0x02, 0x01, 0, 0, 0}) + vin);
  EXPECT_EQ(T::TestoInfoVeicolo(T::DatiInfoVeicolo(riempita), 6), vin);
  // Never more than 17 characters, whatever the car sends.
  EXPECT_EQ(T::TestoVin(rb({0x49, 0x02, 0x01}) + std::string(40, 'A'), 6), std::string(17, 'A'));
}

TEST(ModTesterAnswers, VinAndCalibrationOfAKLineCar) {
  const std::string vin = std::string(3, '\0') + "KVRSIM0ECU0000001";
  std::string dati;
  // Three zeros and 17 characters make 20, sent as five messages of four. Each message repeats 49
  // 02 and its number, so three bytes have to be dropped from every group of seven.
  for (int m = 0; m < 5; ++m) dati += rb({0x49, 0x02, m + 1}) + vin.substr(static_cast<size_t>(4 * m), 4);
  EXPECT_EQ(T::TestoInfoVeicolo(dati, 3), "KVRSIM0ECU0000001");
  const std::string cal = "SIMCAL000001";
  std::string d2;
  // Twelve characters and four zeros fill four messages; the padding must not reach the text.
  for (int m = 0; m < 4; ++m) d2 += rb({0x49, 0x04, m + 1}) + (cal + std::string(4, '\0')).substr(static_cast<size_t>(4 * m), 4);
  EXPECT_EQ(T::TestoInfoVeicolo(d2, 3), cal);
  // A calibration is cut at 16 characters, so the 19 letters end at P.
  EXPECT_EQ(T::TestoCalibrazione(rb({0x49, 0x04, 0x01}) + "ABCDEFGHIJKLMNOPQRS", 6), "ABCDEFGHIJKLMNOP");
}

TEST(ModTesterAnswers, CountsCvnAndUnknownTypes) {
  EXPECT_EQ(T::TestoInfoVeicolo(rb({0x49, 0x01, 5}), 3), "5");
  // A missing count byte reads as 0.
  EXPECT_EQ(T::TestoInfoVeicolo(rb({0x49, 0x05}), 3), "0");
  EXPECT_EQ(T::TestoInfoVeicolo(rb({0x49, 0x06, 0x01, 0x0A, 0xB0, 0x00, 0xFF}), 6), "0AB000FF");
  // Missing CVN bytes count as zero, so the text keeps its eight hex digits.
  EXPECT_EQ(T::TestoCvn(rb({0x49, 0x06, 0x01, 0x0A})), "0A000000");
  // A type with no text form of its own gives an empty text, not an error.
  EXPECT_EQ(T::TestoInfoVeicolo(rb({0x49, 0x08, 0x01}), 6), "");
  EXPECT_EQ(T::TestoInfoVeicolo("", 6), "");
  EXPECT_EQ(T::DatiInfoVeicolo(rb({1, 2, 3})), "");
}

}  // namespace
