#pragma once
// Qt's own texts (the standard buttons of the message boxes, the open, save
// and font dialogs) in the language the program runs in, so that a page in
// Italian never shows a box with "Yes" and "No". They come from the system's
// Qt translations, chosen by the short code of the dictionary's current
// language; a language Qt has no translation for keeps Qt's English.
class ClsLingue;

namespace gui {

// Installs Qt's translation for the dictionary's current language in place
// of the one installed before (none for a language Qt does not know, or
// when no language is chosen yet). Returns true when one is installed.
bool applyQtTranslations(const ClsLingue& dizionario);

}  // namespace gui
