/*
 * Translates the runtime's message-box flags into a request for the core's sink and returns the
 * answer as a number. MsgBox() builds the request with messageRequest() and shows it; once
 * installed as the sink, widgetSink() wraps the core's box in withDefaultPointer().
 */
#include "gui/MessageBoxes.h"

#include <QApplication>

namespace gui {

msgbox::Request messageRequest(const std::string& text, int style, const std::string& title) {
  msgbox::Request r;
  r.text = text;
  r.title = title;
  // Buttons, icon and default button sit in separate bits: 292 is 256 + 32 + 4, so Yes and No, a
  // question icon and No preselected. Unlisted button values give a plain OK box.
  switch (style & 7) {
    case vbOKCancel: r.buttons = msgbox::Buttons::OkCancel; break;
    case vbYesNoCancel: r.buttons = msgbox::Buttons::YesNoCancel; break;
    case vbYesNo: r.buttons = msgbox::Buttons::YesNo; break;
    default: r.buttons = msgbox::Buttons::Ok; break;
  }
  // The second or third button preselected, in the order the box shows them.
  const bool seconda = (style & 0xF00) == vbDefaultButton2, terza = (style & 0xF00) == vbDefaultButton3;
  // A default button the box does not have, such as the third of Yes and No, leaves the empty
  // Answer.
  switch (r.buttons) {
    case msgbox::Buttons::OkCancel: r.preselected = seconda ? msgbox::Cancel : msgbox::Answer{}; break;
    case msgbox::Buttons::YesNo: r.preselected = seconda ? msgbox::No : msgbox::Answer{}; break;
    case msgbox::Buttons::YesNoCancel:
      r.preselected = seconda ? msgbox::No : terza ? msgbox::Cancel : msgbox::Answer{};
      break;
    default: break;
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

msgbox::Answer withDefaultPointer(const msgbox::Request& request, const msgbox::Sink& inner) {
  // Override cursors form a stack, so the arrow is pushed over the busy pointer and popped
  // afterwards, only if one was there.
  const bool busy = QApplication::overrideCursor() != nullptr;
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const msgbox::Answer answer = inner ? inner(request) : msgbox::defaultSink(request);
  if (busy) QApplication::restoreOverrideCursor();
  return answer;
}

msgbox::Answer widgetSink(const msgbox::Request& request) {
  return withDefaultPointer(request, msgbox::defaultSink);
}

}  // namespace gui
