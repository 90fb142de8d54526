#include "gui/Colors.h"

#include <QGuiApplication>
#include <QPalette>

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
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

}  // namespace gui
