#pragma once
// The interface font (face name and character set, kept in font.con), the
// language icons, the wait that keeps the interface alive, and the one
// conversion of the product's 8-bit texts into what the widgets show.
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace ModLingue {

// The interface font: face name (8-bit text, "" until loaded) and character
// set (0 until loaded).
inline std::string NomeFont;
inline uint8_t CharsetFont = 0;

// Waits the given microseconds while GUI events are served (at least once);
// sleeps rather than spins.
void AttendiMicrosecondi(double microsecondi);

// Sets NomeFont and CharsetFont from the font file; without a file (and no
// face name yet) takes the system font and writes the file with it.
void CaricaFont(const std::string& percorso);
// The same from the file's bytes (what CaricaFont does with an existing file).
void CaricaFontDaByte(const std::string& bytes);
// Writes the font file anew: face name, then the character set in decimal.
// Nothing when the face name is empty.
void SalvaFont(const std::string& nome, int32_t charset);
// The system's message font. False when there is none to ask (no GUI).
bool LeggiFontDiSistema(std::string& nome, uint8_t& charset);
// The bytes from element 1 up to the first 0 byte (element 0 is not used).
std::string ByteInStringaZ(const std::vector<uint8_t>& dati);

// Path of the icon of a language: CartellaIcone & the file named after the
// language's "[START_ICONA]" entry, when that file exists; "" otherwise.
std::string IconaLingua(int32_t idLingua);

// An 8-bit product text (dictionary entry, list item, file text) as the
// widgets show it: decoded with the code page of CharsetFont, CR LF and lone
// CR turned into line feeds.
QString TestoInterfaccia(const std::string& testo);
// The reverse, for text the user typed that goes back into an 8-bit file.
std::string TestoProdotto(const QString& testo);

}  // namespace ModLingue

namespace ModMain {

// Sets the family of every control of the form, in creation order, to the
// face name, keeping size and weight. Nothing when the name is empty or the
// character set lies outside 0..255. A control with the property
// "kvrOwnFont" set keeps its own font (gauges and bars draw their own).
void ApplicaFont(QWidget* form, int32_t charset, const std::string& nome);

}  // namespace ModMain
