#pragma once
// One control-table line, as the firmware library's forms write them.
#include <string>

#include "gui/Control.h"

namespace firmware {

inline gui::ControlSpec RigaControllo(gui::ControlKind kind, const std::string& nome, int indice, gui::TwipsRect box,
                                      gui::CaptionSource caption = {}, gui::FontSpec font = {"Arial", 9, true}) {
  gui::ControlSpec d;
  d.kind = kind;
  d.name = nome;
  d.index = indice;
  d.box = box;
  d.caption = std::move(caption);
  d.font = std::move(font);
  return d;
}

// Page background and border of the two pages.
inline constexpr gui::BgrColor kSfondoPagina = 0x00DDDDDD;
inline constexpr gui::BgrColor kBordoPagina = 0x00999999;

}  // namespace firmware
