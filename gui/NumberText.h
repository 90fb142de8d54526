#pragma once
// Numbers shown to the user and typed by the user: the locale's decimal
// separator, no group separators, no exponent, no trailing zeros. Files use
// their own forms and never go through here.
#include <QString>
#include <optional>

namespace gui {

enum class Precision { Single, Double };  // 7 or 15 significant digits

// The runtime's Str/CStr of a number with the separator put in place of ".".
QString numberToText(double value, const QString& separator, Precision p = Precision::Double);
// The same with the user's separator (ModMain::SeparatoreDecimale).
QString numberToText(double value, Precision p = Precision::Double);

// A fixed design caption as the user sees it: the numbers in it ("0,000",
// the placeholder a page shows until its first value; the "0,5" of a step
// box) take the user's separator, as every value written over them later
// does; the rest is kept as written.
QString designCaption(const QString& text);

// A number typed by the user: an optional sign, digits and at most one
// separator (the locale's one). Group separators, blanks inside, exponents
// and anything else are refused.
std::optional<double> parseUserNumber(const QString& text, const QString& separator);
std::optional<double> parseUserNumber(const QString& text);

// A number read from a list file: "." and also "," taken as the separator.
std::optional<double> parseListNumber(const QString& text);

}  // namespace gui
