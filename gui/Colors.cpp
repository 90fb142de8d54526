/*
 * Turns stored colour numbers into QColor and chooses text that stands out from its ground. System
 * colours are read from the application palette on each call, so a later palette change shows only
 * in colours converted after it.
 */
#include "gui/Colors.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace gui {

namespace {

QColor systemColor(uint32_t index) {
  const QPalette pal = QGuiApplication::palette();
  switch (index) {
    case 0x05: return pal.color(QPalette::Base);
    case 0x08: return pal.color(QPalette::Text);
    case 0x0D: return pal.color(QPalette::Highlight);
    case 0x0E: return pal.color(QPalette::HighlightedText);
    case 0x11: return pal.color(QPalette::Disabled, QPalette::Text);
    case 0x12: return pal.color(QPalette::ButtonText);
    case 0x0F:
    default: return pal.color(QPalette::Button);
  }
}

}  // namespace

QColor fromBgr(BgrColor bgr) {
  if (bgr & 0x80000000u) return systemColor(bgr & 0xFFu);
  // 0x00FF8000 gives red 0, green 128 and blue 255.
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

double relativeLuminance(const QColor& c) {
  auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = relativeLuminance(a), lb = relativeLuminance(b);
  // The 0.05 keeps the divisor above zero: white against black gives 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& ground, const QColor& wanted, double minimum) {
  if (contrastRatio(wanted, ground) >= minimum) return wanted;
  const QColor black(0, 0, 0), white(255, 255, 255);
  // On equal contrast black wins.
  return contrastRatio(black, ground) >= contrastRatio(white, ground) ? black : white;
}

}  // namespace gui
