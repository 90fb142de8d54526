#pragma once
// The plain message boxes of the pages, in the runtime's terms (MsgBox with
// button and icon flags, answers vbOK..vbNo), carried by the core's
// replaceable message-box sink: the program shows real modal boxes, plain
// text, over the active window (so also inside timer ticks and above
// stay-on-top windows); tests and headless runs answer them at once.
#include <string>

#include "core/MessageBoxSink.h"

namespace gui {

inline constexpr int vbOKOnly = 0, vbOKCancel = 1, vbYesNoCancel = 3, vbYesNo = 4;
inline constexpr int vbDefaultButton1 = 0, vbDefaultButton2 = 256, vbDefaultButton3 = 512;
inline constexpr int vbNoIcon = 0, vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64;
inline constexpr int vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7;

// The sink's request for MsgBox(text, style, title); texts are product bytes.
msgbox::Request messageRequest(const std::string& text, int style, const std::string& title);

// MsgBox(text, buttons + icon, title) through the sink; the runtime's answer.
int MsgBox(const std::string& text, int style = vbOKOnly, const std::string& title = {});

// The program's sink: the core's boxes, with the default pointer while a box
// is open even when a busy hourglass is up (restored after), as the common
// error box always did.
msgbox::Answer widgetSink(const msgbox::Request& request);
// The pointer rule around any sink.
msgbox::Answer withDefaultPointer(const msgbox::Request& request, const msgbox::Sink& inner);
inline void installWidgetSink() { msgbox::setSink(widgetSink); }

}  // namespace gui
