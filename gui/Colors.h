#pragma once
// Colours as the pages hold them: 0x00BBGGRR, red in the low byte. Values
// with the high bit set (0x8000000F button face and the like) are system
// colours, taken from the application palette.
#include <QColor>
#include <cstdint>

namespace gui {

using BgrColor = uint32_t;

// Marks "no colour given" in a control table line (keep the control's own).
inline constexpr BgrColor kNoColor = 0xFFFFFFFFu;

inline constexpr BgrColor RGB(int r, int g, int b) {
  return static_cast<BgrColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// System colour indices used by the pages (the low byte of 0x800000nn).
inline constexpr BgrColor vbButtonFace = 0x8000000Fu;
inline constexpr BgrColor vbButtonText = 0x80000012u;
inline constexpr BgrColor vbWindowBackground = 0x80000005u;
inline constexpr BgrColor vbWindowText = 0x80000008u;
inline constexpr BgrColor vbHighlight = 0x8000000Du;
inline constexpr BgrColor vbHighlightText = 0x8000000Eu;
inline constexpr BgrColor vbGrayText = 0x80000011u;

QColor fromBgr(BgrColor bgr);

// The relative luminance of a colour (sRGB), 0 for black to 1 for white,
// and the contrast ratio of two colours, from 1 (none) to 21 (black on
// white).
double relativeLuminance(const QColor& c);
double contrastRatio(const QColor& a, const QColor& b);

// The text colour to write on `ground`: `wanted` while it keeps a contrast
// of at least `minimum` to it, else black or white, whichever reads better.
QColor readableOn(const QColor& ground, const QColor& wanted, double minimum);

}  // namespace gui
