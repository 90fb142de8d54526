#pragma once
// The product's texts (dictionary entries, list items, file texts) are 8-bit
// bytes in the Windows code page that the interface font's character set
// names. They stay bytes everywhere in the program and become QString only
// at the widget, through these tables of our own (no ICU, no system locale),
// so a text shows the same on every machine. Byte texts (frames,
// identifications, hex) are never passed through here.
#include <QString>
#include <string>

namespace codepage {

// The Windows code page of a font character set: 0 (ANSI) and 1 (default)
// give 1252, 238 gives 1250, 204 gives 1251, 161 gives 1253, 162 gives 1254,
// 177 gives 1255, 178 gives 1256, 186 gives 1257, 163 gives 1258, 222 gives
// 874. Character sets of multi-byte or symbol code pages, and unknown ones,
// fall back to 1252.
int codePageOfCharset(int charset);

// Bytes to text in the code page of `charset`. Every byte maps to exactly one
// character; bytes a code page leaves undefined map to the control character
// of the same value, as the system's own conversion does.
QString toUnicode(const std::string& bytes, int charset);

// Text to bytes in the code page of `charset`; a character the code page has
// no byte for becomes "?".
std::string fromUnicode(const QString& text, int charset);

}  // namespace codepage
