#pragma once
// What the OBD adaptation page, its floating window and the mini-map compute
// from the ECU image, without a widget: the adaptation mode both ways, the
// erase type, the status lamps, the trouble-code slots, the suggestions, the
// bar stacks, the link text and trims, the mini-map grid and its load bars,
// and the readers of the configuration INI's lists. The forms only draw what
// these return.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ecu/ModBlck.h"

namespace obd {

// ---- Adaptation mode (CmbAbilObd) ----

// The list index the image shows: block 2 value 2 and block 3 value 50; -1
// for bit 0x04 alone.
int IndiceModoAdattamento(int32_t blocco2Valore2, int32_t blocco3Valore50);

// The edits a Stop (modificato false) or a mode choice writes: block 3
// (values 51 and 49 rewritten as they are, bit 0x01 of value 50) and block 2
// (bits 0x04, 0x20 and 0x08 of value 2), in the order they are sent.
struct ModificheModo {
  std::vector<ParametroScrittura> blocco3;
  std::vector<ParametroScrittura> blocco2;
};
ModificheModo ModificheAdattamento(bool modificato, int indice, int32_t valore51, int32_t valore49);

// ---- Selective erase and lamps ----

// The erase-type index and whether the list is enabled (AggiornaStatoObd).
struct TipoCancellazione {
  int indice = 0;
  bool abilitato = false;
};
TipoCancellazione StatoCancellazione(bool cancErrSel, int32_t b12v25, int32_t b12v84, int32_t b20v0);

// Block 20 value 0 for an erase-type index (0, 8 or 1).
int32_t ValoreTipoCancellazione(int indice);

// The OBD-info button's colour and what its text is made of: the
// "[Frm_Tuning]" entry (0 for no text) and the trouble codes to list.
struct StatoMil {
  uint32_t colore = 0xA0A0A0;
  int voce = 0;
  bool conCodici = false;
  std::vector<uint16_t> codici;
};
struct ImmagineMil {
  bool cancErrSel = false;
  int32_t b2v1 = 0, b2v2 = 0, b12v0 = 0, b20v0 = 0;
  std::vector<int32_t> blocco21;  // values 0.. of block 21 (missing read as 0)
};
StatoMil CalcolaStatoMil(const ImmagineMil& m);
// The key-on lamp's colour.
uint32_t ColoreSpiaChiave(const ImmagineMil& m);

inline constexpr uint32_t kGrigio = 0xA0A0A0;

// ---- Trouble-code slots of block 20 (values 2..26) ----

// What adding or removing a code comes to: the slot to write (-1: none) and
// the "[Frm_Tuning]" entry of the message (0: none).
struct EsitoSlot {
  int slot = -1;
  int voceMessaggio = 0;
};
// valido: the text converted; codice its 16-bit code.
EsitoSlot AggiungiCodice(const std::vector<int32_t>& blocco20, bool valido, int32_t codice);
// selezione: an item is selected in the list.
EsitoSlot TogliCodice(const std::vector<int32_t>& blocco20, bool selezione, bool valido, int32_t codice);
// The codes the list shows, in slot order (value above 0, low 16 bits).
std::vector<uint16_t> CodiciElencati(const std::vector<int32_t>& blocco20);

// ---- Suggestions from the petrol samples ----

struct StatisticheCampioni {
  int massimo = -127, minimo = 127, conteggio = 0;
};
StatisticheCampioni Statistiche(const std::string& tabella);
int32_t SuggerimentoDifferenza(const StatisticheCampioni& s);
int32_t SuggerimentoTarget(const StatisticheCampioni& s);
inline constexpr int kCampioniMinimi = 11;

// ---- Tables of 15 load rows by 8 rpm columns ----

// Cell (r, c) of an answer frame, signed; 0 past the end.
int CellaTabella(const std::string& tabella, int riga, int colonna);
// The 120 cells, row by row.
std::array<int, 120> CelleTabella(const std::string& tabella);

// ---- Bar stacks ----

// The mean of a row over columns [primo, fine), one decimal, half to even.
float MediaRiga(const std::array<int, 120>& celle, int riga, int primo, int fine);
// "+0", "+1.5", "-2.3" with the given separator.
std::string EtichettaMedia(float media, const std::string& separatore);
struct Barra {
  double left = 0, width = 0;
  uint32_t colore = 0xFFFF;
};
// The bar of a mean within the reference span [left, left + width].
Barra GeometriaBarra(float media, int32_t limite, double riferimentoLeft, double riferimentoWidth);

// The rpm bands: low band [0, L), central [L, H), high [H, 8).
inline constexpr int kSogliaRpmL = 3;
inline constexpr int kSogliaRpmH = 5;
// "2000 (RPM)" / "3100 (RPM)" for the first column of a band.
std::string EtichettaRpm(int colonna);
// The band holds the current column (the high band tests only its start).
bool BandaCorrente(int primo, int fine, int colonna);

// ---- Link data and trims ----

struct ImmagineObd {
  int32_t b2v2 = 0;
  std::vector<int32_t> blocco12;
};
// "NUM ECU: n\r\nINIT: name\r\nADR: hhhhhhhh".
std::string TestoCollegamento(const std::vector<int32_t>& blocco12);
// 1..6: the lowest status bit of PID 03 (6 for none).
int StatoPid03(int32_t stato);
// b / 128 x 100 - 100 to one decimal, half to even, with the separator.
std::string TestoTrim(int32_t grezzo, const std::string& separatore);
// The mean correction of block 12 value 32 as a signed number.
int MediaObd(int32_t v);

// ---- The mean scale of the page ----

// Top of the mean marker within the scale, limited to it.
int32_t TopPuntoMedia(double scalaTop, double scalaHeight, double puntoHeight, int32_t limite, int media);
struct FinestraTarget {
  int32_t top = 0, height = 0;
  int target = 0, basso = 0, alto = 0;
};
FinestraTarget CalcolaFinestraTarget(double scalaTop, double scalaHeight, uint8_t byte13, int32_t limite,
                                     int32_t minDiff);

// ---- Mini-map ----

// The three load bars: tops and heights in the grid's twips. L and M rows
// of the 23-row map scaled to the 16 grid rows; a band of no rows or a
// negative one keeps a height of 0 (never below).
struct RegioneCarico {
  double top = 0, height = 0;
};
std::array<RegioneCarico, 3> RegioniCarico(uint8_t byte2, uint8_t byte3, double grigliaTop, double grigliaHeight,
                                           double riga0Height, double riga1Height);
// The font size the mini-map's width in twips gives.
int DimensioneFontMappetta(double larghezza);

// ---- Configuration INI lists ----

struct ProtocolloObd {
  std::string Descrizione;
  int32_t Codice = 0;
};
// The "[init obd]" pairs. Only whole pairs are kept (a text without its code,
// or a code that is no whole number, ends the list); without the key or
// without a single pair the list holds "GENERIC" with code 1.
std::vector<ProtocolloObd> LeggiProtocolli(const std::vector<std::string>& righe);

// The list after a key, split at "|": the last occurrence wins; a key on the
// last line gives an empty list; nullopt when the key is absent.
std::optional<std::vector<std::string>> ListaChiave(const std::vector<std::string>& righe, const std::string& chiave);

// A list item read as a number ("." or "," as the separator); nullopt when
// it is none.
std::optional<double> NumeroVoce(const std::string& testo);

// The first item whose number is at least the value; -1 when none.
int PrimaVoceAlmeno(const std::vector<double>& numeri, double valore, int da = 0);

}  // namespace obd
