#pragma once
// Names of the cases of parameterised tests. ctest lists each case by its
// name and by gtest's print of its parameter: a case without a name is a
// bare number, and a parameter gtest cannot print shows up as raw bytes
// holding addresses that change from run to run. So every suite names its
// cases from their fields (a name generator), and a case type that is no
// plain number or text prints as that same name:
//
//   std::string CaseName(const Caso& c) { return "raw" + std::to_string(c.raw); }
//   void PrintTo(const Caso& c, std::ostream* os) { *os << CaseName(c); }
//   INSTANTIATE_TEST_SUITE_P(Group, Suite, values, casenames::ByCaseName());
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace casenames {

// A valid gtest name from any text: letters, digits and '_' kept, every
// other character '_' (so "bin/SetObd.ini" gives "bin_SetObd_ini").
inline std::string Identifier(std::string_view text) {
  std::string name;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    const bool keep = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
    name += keep ? c : '_';
  }
  return name.empty() ? std::string("empty") : name;
}

// A number as a name part: "minus" for the sign, "_" for the decimal point,
// "nan" and "inf" for the others (2.5 gives "2_5", -1 gives "minus1").
inline std::string Number(double v) {
  if (std::isnan(v)) return "nan";
  std::string sign = std::signbit(v) && v != 0 ? "minus" : "";
  if (std::isinf(v)) return sign + "inf";
  char text[64];
  std::snprintf(text, sizeof text, "%g", std::fabs(v));
  return sign + Identifier(text);
}

// The name generator of a suite whose case type has a CaseName beside it.
struct ByCaseName {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& info) const {
    return Identifier(CaseName(info.param));
  }
};

// The name generator of a suite of texts (file names and the like).
struct ByText {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& info) const {
    return Identifier(info.param);
  }
};

}  // namespace casenames
