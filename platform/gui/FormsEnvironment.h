#pragma once
// What every form needs from the program around it: the dictionary, the
// message-box sink and the interface font. The program owns one and hands
// it to each form; tests build their own, so no form reaches for a global.
#include "platform/gui/Fonts.h"

namespace gui {

class TextSource;
class MessageSink;

struct FormsEnvironment {
  const TextSource* dictionary = nullptr;
  MessageSink* messages = nullptr;
  InterfaceFont font;
  // Title of the program's boxes (dictionary entry 0 once loaded).
  QString programTitle;
};

}  // namespace gui
