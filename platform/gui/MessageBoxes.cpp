/*
 * Splits a combined style number into a button set and an icon, and returns the answer
 * msgbox::show gives for them.
 */
#include "platform/gui/MessageBoxes.h"

namespace gui {

msgbox::Request messageRequest(const std::string& text, int style, const std::string& title) {
  msgbox::Request r;
  r.text = text;
  r.title = title;
  // Style 36 has 4 in its low three bits, Yes and No, and 32 under the mask 0x70, the question
  // icon.
  switch (style & 7) {
    case vbOKCancel: r.buttons = msgbox::Buttons::OkCancel; break;
    case vbYesNo: r.buttons = msgbox::Buttons::YesNo; break;
    default: r.buttons = msgbox::Buttons::Ok; break;
  }
  switch (style & 0x70) {
    case vbCritical: r.icon = msgbox::Icon::Critical; break;
    case vbQuestion: r.icon = msgbox::Icon::Question; break;
    case vbExclamation: r.icon = msgbox::Icon::Warning; break;
    case vbInformation: r.icon = msgbox::Icon::Information; break;
    default: r.icon = msgbox::Icon::None; break;
  }
  return r;
}

int MsgBox(const std::string& text, int style, const std::string& title) {
  return msgbox::show(messageRequest(text, style, title));
}

}  // namespace gui
