#include "platform/gui/AnsiText.h"

namespace gui {

namespace {

// Windows-1252 0x80..0x9F; 0 where the code page leaves the byte undefined
// (those map to the C1 control of the same value, as Windows does).
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t decode(unsigned char b) {
  if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0) return kHigh[b - 0x80];
  return b;
}

}  // namespace

QString fromAnsi(const std::string& bytes) {
  QString out;
  out.reserve(static_cast<qsizetype>(bytes.size()));
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == '\r') {
      out += QChar('\n');
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      continue;
    }
    out += QChar(decode(b));
  }
  return out;
}

std::string toAnsi(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (QChar qc : text) {
    const char16_t c = qc.unicode();
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out += static_cast<char>(c);
      continue;
    }
    char found = '?';
    for (int i = 0; i < 32; ++i) {
      if (kHigh[i] == c && c != 0) found = static_cast<char>(0x80 + i);
    }
    if (c >= 0x80 && c <= 0x9F) {
      const int i = c - 0x80;
      if (kHigh[i] == 0) found = static_cast<char>(c);
    }
    out += found;
  }
  return out;
}

QString plainToolTip(const QString& text) {
  if (text.isEmpty()) return text;
  // "<qt>" would force rich text; escaped text inside it shows as written.
  QString html = text.toHtmlEscaped();
  html.replace('\n', "<br>");
  return "<qt>" + html + "</qt>";
}

QString withoutMnemonic(const QString& text) {
  QString out = text;
  out.replace('&', "&&");
  return out;
}

}  // namespace gui
