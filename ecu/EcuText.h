#pragma once
// Small text and number helpers of the ECU image code. They follow the
// program's conventions (blanks trimmed, decimal integers, hex text of two
// digits a byte) and never throw: a text that is no number gives nullopt.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ecutext {

// Blanks (spaces and tabs) cut at both ends.
std::string trim(std::string_view s);

// ASCII upper case; other bytes as they are.
std::string upper(std::string_view s);

// Splits at every separator; an empty text gives no fields at all (as the
// program's Split of "" does), "a;" gives "a" and "".
std::vector<std::string> split(std::string_view s, char sep);

// A decimal integer with optional blanks around it and an optional sign;
// nullopt when it is no number or does not fit 32 bits.
std::optional<int32_t> toInt32(std::string_view s);

// A decimal number with optional blanks, sign, "." fraction and exponent;
// nullopt when it is no number.
std::optional<double> toDouble(std::string_view s);

// Hex text to bytes: an odd length gets a leading "0"; any pair that is not
// two hex digits makes the whole result empty.
std::string hexToBytes(std::string_view hex);

// Bytes to hex text, two upper-case digits a byte.
std::string bytesToHex(std::string_view bytes);

// Rounds to the nearest integer, halves to even.
inline double roundHalfEven(double x)
{
    double f = std::floor(x);
    double d = x - f;
    if (d > 0.5)
        return f + 1.0;
    if (d < 0.5)
        return f;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

// Rounds halves to even and saturates to the 32-bit range (NaN gives 0).
int32_t roundToInt32(double x);

}  // namespace ecutext
