#pragma once
// Small services every part of the program uses: the microsecond clock and
// waits, hex text and byte conversions, file and folder tests, the common
// error box, numbers in the user's decimal form, the system record, the
// process list and a few widget helpers. The bridge uses the clock, the file
// test, the hex and byte conversions and the process list as well.
//
// Byte texts (frames, identifications, hex) are std::string holding one raw
// byte per char; 8-bit product texts become QString only inside the widget
// helpers.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QWidget;

namespace ModGlobFunct {

// The system record filled once at start. On Linux the record describes an
// NT-family system (platform id 2, name "Windows NT", the kernel's version),
// so every NT test holds: the programs only ever distinguish the long gone
// Windows 9x family, whose workarounds must never run here.
struct TipoInfoSistema {
  int32_t IdPiattaforma = 0;
  std::string Nome;
  std::string Versione;
  std::string ServicePack;
  std::string Build;
};

// ---- Clock and waits ----

// Microseconds since an arbitrary origin, from the monotonic clock.
double TempoMicrosecondi();

// Waits the given seconds while GUI events are served. Measured on the
// monotonic clock, so a wait across midnight ends like any other.
void AttendiSecondi(double secondi);

// ---- Files and folders ----

// True when the file can be opened for reading; false for a folder.
bool EsisteFile(const std::string& percorso);
bool EsisteCartella(const std::string& percorso);
// Creates the folder (and its parents) when missing; false when it could not
// be made.
bool CreaCartella(const std::string& percorso);
// The text before the last "/" when the path holds at least two "/", else "".
std::string CartellaSuperiore(const std::string& percorso);

// ---- Hex text and bytes ----

// One byte per pair of hex digits; an odd text gets a "0" in front (in the
// caller's variable too). "" when a pair is not hex.
std::string HexInStringa(std::string& hex);
// Two upper-case hex digits per byte.
std::string StringaInHex(const std::string& testo);
// The bytes of the text from index 0; one byte 0 for the empty text.
std::vector<uint8_t> StringaInArrayByte(const std::string& testo);
// False, array untouched, for the empty text; else the bytes and true.
bool StringaInByte(const std::string& testo, std::vector<uint8_t>& dati);
// The bytes as a text; always true (every byte converts).
bool ArrayByteInStringa(const std::vector<uint8_t>& dati, std::string& testo);

// ---- Common error box ----

// Shows: categoria & "Error" & etichetta & ":" & CR, then, when numero is not
// 0 (and not 3146 unless erroreSistema), CR, the number and " - " and the
// description (dropped for a system error). Title: the program's title &
// ": Error"; warning icon. `numero`/`descrizione` stand for the failure the
// caller caught (the original read them from the runtime's error object).
void MostraErrore(const std::string& etichetta, const std::string& categoria, bool erroreSistema,
                  long numero = 0, const std::string& descrizione = {});
// The text of that box (for tests and logs).
std::string TestoErrore(const std::string& etichetta, const std::string& categoria, bool erroreSistema,
                        long numero, const std::string& descrizione);

// ---- Numbers in the user's decimal form ----

// value x 10^decimali rounded down, padded to decimali + cifreIntere digits,
// SeparatoreDecimale before the last decimali digits, "-" for negatives. The
// two counts are corrected in place (decimali >= 0, cifreIntere >= 1). The
// rounding down allows a tiny relative error, so 2.30 with 2 decimals reads
// "2,30" and not "2,29" from the binary form of 2.30.
std::string FormattaNumero(double valore, int32_t& decimali, int32_t& cifreIntere);
// A value in thousandths with 0 to 3 decimals (cut, never rounded).
std::string FormattaMillesimi(int32_t valore, int32_t& decimali);

// ---- System facts ----

// The locale's text for an item; item 14 is the decimal separator. "" for an
// item the platform does not know.
std::string LeggiImpostazioneLocale(int32_t idLocale, int32_t idVoce);
// Fills the record; "" on success.
std::string VersioneWindows(TipoInfoSistema& info);
// True unless the record names a Windows 9x-family or older system.
bool TestNT(const TipoInfoSistema& info);
// File names of the running processes, then one empty element; no element
// at all when no process can be listed.
std::vector<std::string> ElencaProcessi();

// ---- Widget helpers ----

// Clears the combo box and adds one item per "|" element: a numeric element
// is shown divided by `divisore` (when not 0) in the user's decimal form.
// Items are 8-bit texts shown through the interface font's code page; the
// numeric value of each item is kept as its user data.
void RiempiComboDaLista(const std::string& lista, QComboBox* combo, int32_t divisore);
// The number shown for a list element: the element divided by `divisore`, in
// the user's decimal form; the element unchanged when it is not numeric or
// the divisor is 0.
std::string VoceListaDivisa(const std::string& elemento, int32_t divisore);

// The selected block of a grid, as accessors so any grid can be passed.
struct SelezioneGriglia {
  int32_t Row = 0, Col = 0, RowSel = 0, ColSel = 0;
  std::function<std::string(int32_t riga, int32_t colonna)> TextMatrix;
};
// The block with its headers, tab- and CR LF-separated (the clipboard text
// of the map pages).
std::string GrigliaInTesto(const SelezioneGriglia& griglia);

// Left and top, in twips, of a form of the given size centred on a
// reference of the given size, 450 twips higher, never below 0.
void PosizioneCentrata(double larghezza, double altezza, double larghezzaRif, double altezzaRif,
                       double& sinistra, double& alto);
// Moves the form accordingly (a child of the reference in the reference's
// coordinates, a top-level window on the screen over the reference).
void CentraForm(QWidget* form, QWidget* riferimento);

// ---- Small parsing helpers shared by the readers ----

// Optional blanks, optional sign, decimal digits, optional blanks; the value
// must fit 32 bits. False otherwise (the value is left untouched).
bool InteroDecimale(const std::string& testo, int32_t& valore);
// The same for hexadecimal digits without prefix.
bool InteroEsadecimale(const std::string& testo, int64_t& valore);
// A number as the user's lists hold it: optional blanks and sign, digits
// with "." or "," as decimal mark. False when it is not one.
bool NumeroLista(const std::string& testo, double& valore);
// Blanks (space, tab) removed at both ends.
std::string Trim(const std::string& testo);
// Splits at every occurrence of the separator (an empty text gives one
// empty element).
std::vector<std::string> Dividi(const std::string& testo, char separatore);

}  // namespace ModGlobFunct
