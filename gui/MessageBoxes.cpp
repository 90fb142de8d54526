#include "gui/MessageBoxes.h"

#include <QApplication>

namespace gui {

msgbox::Request messageRequest(const std::string& text, int style, const std::string& title) {
  msgbox::Request r;
  r.text = text;
  r.title = title;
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

msgbox::Answer withDefaultPointer(const msgbox::Request& request, const msgbox::Sink& inner) {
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
