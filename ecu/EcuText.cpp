/*
 * Converts ECU text to numbers and bytes and back. Trimming, splitting and hex go through
 * ModGlobFunct, so they follow the program's shared rules; the number parsers trim first, then
 * accept a text only when the conversion consumes all of it. Rounding to 32 bits builds on the
 * header's roundHalfEven.
 */
#include "ecu/EcuText.h"

#include <charconv>
#include <cstdlib>
#include <limits>

#include "core/ModGlobFunct.h"

namespace ecutext {

std::string trim(std::string_view s) { return ModGlobFunct::Trim(std::string(s)); }

std::string upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::vector<std::string> split(std::string_view s, char sep)
{
    // The empty text has no fields here, where Dividi gives one empty field.
    if (s.empty())
        return {};
    return ModGlobFunct::Dividi(std::string(s), sep);
}

std::optional<int32_t> toInt32(std::string_view s)
{
    std::string t = trim(s);
    if (t.empty())
        return std::nullopt;
    const char* b = t.data();
    const char* e = t.data() + t.size();
    // from_chars takes a leading minus but no plus, so the plus is stepped over; a lone "+" then
    // leaves nothing to parse.
    if (*b == '+')
        ++b;
    if (b == e)
        return std::nullopt;
    // Parsed in 64 bits so that 2147483648 is still read and then fails the range check; longer
    // overflows show in ec, and "12a" stops before the end.
    int64_t v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || p != e)
        return std::nullopt;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(v);
}

std::optional<double> toDouble(std::string_view s)
{
    std::string t = trim(s);
    if (t.empty())
        return std::nullopt;
    // Only plain decimal forms: no hex floats, no "inf" or "nan".
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    const char* b = t.c_str();
    char* end = nullptr;
    // "1.5e" stops at the "e" and is refused; "1e999" overflows to infinity and is refused too.
    double v = std::strtod(b, &end);
    if (end != b + t.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::string hexToBytes(std::string_view hex)
{
    std::string h(hex);
    return ModGlobFunct::HexInStringa(h);
}

std::string bytesToHex(std::string_view bytes) { return ModGlobFunct::StringaInHex(std::string(bytes)); }

int32_t roundToInt32(double x)
{
    if (std::isnan(x))
        return 0;
    // 2.5 gives 2 and 3.5 gives 4. The limits are tested before the cast, which is undefined for a
    // double outside the int32_t range.
    double r = roundHalfEven(x);
    if (r >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (r <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

}  // namespace ecutext
