/*
 * Turns numbers into display text and typed text back into numbers, without exponents or group
 * separators. Output goes through plainDecimal(), which works with "." until the chosen separator
 * replaces it; input goes through parseWith(), whose callers differ only in the separators they
 * admit. The overloads without a separator read ModMain's at each call.
 */
#include "gui/NumberText.h"

#include "core/ModMain.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <string>

namespace gui {

namespace {

// Plain decimal form of `value` with `sig` significant digits, trimmed.
std::string plainDecimal(double value, int sig) {
  // Infinity and NaN have no plain decimal form and show as "0".
  if (!std::isfinite(value)) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", sig - 1, value);
  // Re-read the rounded value and print it without exponent.
  const double rounded = std::strtod(buf, nullptr);
  if (rounded == 0) return "0";
  // The exponent is taken after rounding, which can add a digit: 9.99999999 at 7 digits becomes
  // 10, so 5 decimals are printed and trimmed to "10".
  const int exp10 = static_cast<int>(std::floor(std::log10(std::fabs(rounded))));
  const int decimals = std::max(0, sig - 1 - exp10);
  std::string s(400, '\0');
  const int n = std::snprintf(s.data(), s.size(), "%.*f", std::min(decimals, 340), rounded);
  s.resize(static_cast<size_t>(std::max(0, n)));
  // Zeros are trimmed only behind a point; otherwise "100" would shrink to "1".
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

std::optional<double> parseWith(const QString& text, const QString& seps) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  std::string plain;
  int i = 0;
  if (t[0] == '-' || t[0] == '+') {
    plain += t[0] == '-' ? '-' : '+';
    i = 1;
  }
  bool digits = false;
  bool sep = false;
  for (; i < t.size(); ++i) {
    const QChar c = t[i];
    // isDigit() also accepts digits of other scripts, which the cast to char could not carry.
    if (c.isDigit() && c.unicode() < 128) {
      plain += static_cast<char>(c.unicode());
      digits = true;
    } else if (seps.contains(c) && !sep) {
      plain += '.';
      sep = true;
    } else {
      return std::nullopt;
    }
  }
  // Digits on one side of the separator are enough, so ".5" and "5." pass, while a lone sign or
  // separator is refused.
  if (!digits) return std::nullopt;
  return std::strtod(plain.c_str(), nullptr);
}

}  // namespace

QString numberToText(double value, const QString& separator, Precision p) {
  QString s = QString::fromStdString(plainDecimal(value, p == Precision::Single ? 7 : 15));
  s.replace('.', separator);
  return s;
}

std::optional<double> parseUserNumber(const QString& text, const QString& separator) {
  // Only the first character of the separator counts, and an empty one means ".".
  return parseWith(text, separator.isEmpty() ? QString(".") : separator.left(1));
}

QString numberToText(double value, Precision p) {
  return numberToText(value, QString::fromStdString(ModMain::SeparatoreDecimale), p);
}

QString designCaption(const QString& text) {
  // A decimal number stands alone: digits, one separator of either kind,
  // digits, with no other separator or digit on either side (a version such
  // as "5.71.04" is no number).
  static const QRegularExpression numero(QStringLiteral("(?<![\\d.,])(\\d+)[.,](\\d+)(?![\\d]|[.,]\\d)"));
  const QString sep = QString::fromStdString(ModMain::SeparatoreDecimale.empty() ? std::string(".")
                                                                                 : ModMain::SeparatoreDecimale);
  QString out = text;
  out.replace(numero, QStringLiteral("\\1") + sep + QStringLiteral("\\2"));
  return out;
}

std::optional<double> parseUserNumber(const QString& text) {
  return parseUserNumber(text, QString::fromStdString(ModMain::SeparatoreDecimale));
}

// A comma is a decimal separator here, not a group mark: "1,234" gives 1.234, and "1.234,5" is
// refused for its second separator.
std::optional<double> parseListNumber(const QString& text) { return parseWith(text, ".,"); }

}  // namespace gui
