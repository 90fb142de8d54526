#pragma once
// What every form needs from the program around it. The dictionary defaults
// to the program's own (the core's Dizionario); tests hand in a table. The
// interface font, the decimal separator and the message boxes are the
// core's (ModLingue::NomeFont and CharsetFont, ModMain::SeparatoreDecimale,
// the replaceable msgbox sink).
namespace gui {

class TextSource;
class PictureStore;

struct FormsEnvironment {
  // nullptr: the program's dictionary.
  const TextSource* dictionary = nullptr;
  // The shared pictures (nullptr until the program loads them).
  const PictureStore* pictures = nullptr;
};

}  // namespace gui
