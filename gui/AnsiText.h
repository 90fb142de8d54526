#pragma once
// The bridge between the product's 8-bit texts and the widgets. Texts stay
// bytes everywhere else; they become QString only here, through the core's
// one conversion (the code page of the interface font's character set), and
// they are always shown as plain text: a dictionary, file or ECU text must
// never turn into markup, a link or a mnemonic.
#include <QString>
#include <string>

namespace gui {

// Product bytes to the widget's text; CR LF (and a lone CR) become "\n".
QString fromAnsi(const std::string& bytes);

// Typed text back to product bytes ("\n" becomes CR LF; characters outside
// the code page become "?").
std::string toAnsi(const QString& text);

// A tooltip text: Qt guesses markup in tooltips, so escape it.
QString plainToolTip(const QString& text);

// A caption for a Qt button or check box, where "&" marks a mnemonic: the
// runtime showed "&" as written, so double it.
QString withoutMnemonic(const QString& text);

}  // namespace gui
