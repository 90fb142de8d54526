#pragma once
// The adaptive correction map without its page: the proposal of a new result
// map from the petrol and gas samples, the 240 lock flags and the ECU's
// 30-byte mask, the grid's selection rectangle, steps within limits, the
// grid copied into the 240-byte result table, the two colourings and the
// fill bar, the gauges, cursors and flag lamps as figures, the option lists
// and jump limits read from the configuration INI, the mode table and the
// sound-cue decision. The page (FRM_KVRMap) turns these figures into its
// controls; everything here works on plain values so it is tested, fuzzed
// and timed without a window.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/Colors.h"

namespace adaptive::ModMappette {

inline constexpr int kRighe = 15;
inline constexpr int kColonne = 16;
inline constexpr int kCelle = kRighe * kColonne;  // 240
inline constexpr int kByteMaschera = 30;
// A cell of the working matrix that holds no value yet.
inline constexpr int32_t kIndefinito = 65535;

// ---- Tables ----

// A table as exactly 240 bytes: a shorter string padded with zero bytes, a
// longer one cut.
std::array<uint8_t, kCelle> Leggi240(const std::string& tabella);
// A result byte as the signed correction it stands for (above 127 minus 256).
inline int32_t ByteConSegno(uint8_t b) { return b > 127 ? b - 256 : b; }

// ---- Recompute ----

using Matrice = std::array<std::array<int32_t, kColonne>, kRighe>;
// The working matrix of the last recompute (kIndefinito: no value).
inline Matrice MatricePivot{};

// Pivots from the cells sampled on both fuels: the percent difference of gas
// against petrol, the target and the tolerance move the current result.
// Clears the matrix first. 0.
int32_t DeterminaPivot(const std::string& benz, const std::string& gas, const std::string& risult, Matrice& m,
                       int32_t tolleranza, int32_t target);
// Rows from primaRiga to ultimaRiga: the first and last row without any
// value take the current result; a row with a value gets its two end
// columns from the current result where they have none.
void AncoraBordi(Matrice& m, int primaRiga, int ultimaRiga, const std::string& risult);
// The steepest pair of defined cells of the row (column) is moved toward
// each other until no pair is steeper than maxDelta: 1 when a cell moved.
int32_t RegolaDeltaRiga(Matrice& m, int riga, int32_t maxDelta);
int32_t RegolaDeltaColonna(Matrice& m, int colonna, int32_t maxDelta);
// The undefined cells between two defined ones take the straight line. A
// row whose only values are its two ends is left alone; a column is not.
int32_t InterpolaPivotRiga(Matrice& m, int riga);
int32_t InterpolaPivotColonna(Matrice& m, int colonna);

struct Ricalcolo {
  // The proposal, cell index row x 16 + column, each limited to -128..127
  // (what a result byte can hold and what the grid then shows).
  std::array<int32_t, kCelle> Valori{};
  // Passes run; false when the pass limit stopped the smoothing before it
  // settled (never seen with real samples; the proposal is then still a
  // complete map).
  int32_t Passate = 0;
  bool Stabile = true;
};
// The whole recompute: pivots, anchored edges, slope limiting and
// interpolation along rows then columns until a pass limits nothing; cells
// left undefined keep the current result. maxDelta below 1 counts as 1;
// target is limited to -128..127 and the tolerance to 0..255, the ranges
// the ECU's values can have.
Ricalcolo RicalcolaMappaAdattativa(const std::string& benz, const std::string& gas, const std::string& risult,
                                   int32_t maxDelta, int32_t tolleranza, int32_t target);

// ---- Lock mask ----

using FlagCelle = std::array<int16_t, kCelle>;  // -1 locked, 0 free
// direzione -1: mask to flags (flags past the mask's bytes keep their
// values); otherwise flags to mask (30 bytes, then the mask's characters from
// the 31st on; a flag other than -1 is free).
void ConvertiMascheraBlocchi(std::string& maschera, FlagCelle& celle, int direzione);

// ---- Selection ----

// Grid coordinates, first <= last.
struct Rettangolo {
  int32_t PrimaRiga = -1, UltimaRiga = -1, PrimaColonna = -1, UltimaColonna = -1;
  bool Valido() const { return PrimaRiga > -1 && UltimaRiga > -1 && PrimaColonna > -1 && UltimaColonna > -1; }
};
// The grid's selection kept while the edit mode is off; none at start.
inline Rettangolo SelezioneSalvata{};
// The rectangle of an anchor (row, col) and a moving end (rowSel, colSel)
// dragged in any direction.
Rettangolo LeggiSelezione(int32_t row, int32_t col, int32_t rowSel, int32_t colSel);
// Where the grid's Row, Col, RowSel, ColSel go on restore: outside the edit
// mode (focus rectangle 1) the end stays on the anchor.
struct PosizioneGriglia {
  int32_t Row = 0, Col = 0, RowSel = 0, ColSel = 0;
};
PosizioneGriglia RipristinoSelezione(const Rettangolo& r, int focusRect);
// The flags of the map cells inside the rectangle take valore (-1 lock,
// anything else free); the rectangle becomes SelezioneSalvata.
void MarcaSelezioneBloccata(const Rettangolo& r, int16_t valore, FlagCelle& celle);

// ---- Cell edits and the copy for the write ----

// A cell text stepped and kept within minimo..massimo; nullopt when the text
// is no whole number (the cell is left alone).
std::optional<QString> PassoCella(const QString& testo, int32_t passo, int32_t minimo, int32_t massimo);
// A data cell's text by grid row 1..15 and grid column 1..16.
using TestoCella = std::function<QString(int riga, int colonna)>;
// The grid as the result table: always 240 bytes, a value limited to
// -128..127 and stored as its byte, a text that is no number as 0.
std::string CopiaMappaInStringa(const TestoCella& testo);
// A cell's text as a whole number; nullopt when it is none.
std::optional<int32_t> InteroCella(const QString& testo);

// ---- Configuration bytes ----

// ByteConfigurazioneScrittura := ByteConfigurazione, then byte indice :=
// valore. False (and nothing copied) for an index outside 0..15 or a value
// outside 0..255.
bool ImpostaByteConfigurazione(int32_t indice, int32_t valore);
// The target's and the stability time's step: the new byte value, the step
// kept within the limits (target signed, the result as its byte).
int32_t PassoTarget(uint8_t byte13, int32_t passo, int32_t minimo, int32_t massimo);
int32_t PassoTempoStabilita(uint8_t byte12, int32_t passo, int32_t minimo, int32_t massimo);

// ---- Colours and the fill bar ----

// By value: white for the smallest, (180, 180, 255) for the largest; the
// range reaches at least up to -1. A text that is no number is white.
std::array<gui::BgrColor, kCelle> ColoriGradiente(const TestoCella& testo);
// By sampled fuels: green both, yellow petrol only, cyan gas only, white none.
std::array<gui::BgrColor, kCelle> ColoriCampioni(const std::string& benz, const std::string& gas);

struct Riempimento {
  int32_t Campionate = 0;  // non-zero bytes
  int32_t RigheRiempite = 0;
  float Percento = 0;      // 0..100, one decimal
  QString Didascalia;      // "42.9 % (37/240)" with the user's decimal mark
  int32_t Larghezza = 0;   // bar width for the frame's width
  gui::BgrColor Colore = 0;
};
Riempimento CalcolaRiempimento(const std::string& tabella, int32_t samplePerRiga, int32_t quanteRighe,
                               double larghezzaContenitore, float soglia1, float soglia2);

// ---- The current cell ----

// Cell index of the engine's working point (row x 16 + column) from the
// image.
int32_t CellaCorrente();
// The current cell's signed result byte; 0 when the table has no such byte.
int32_t LeggiCorrezioneCorrente();

// ---- Grid headers ----

// Row 0, columns 0..16: "", "0", "768", ..., "6144"; column 0, rows 0..15:
// "", "0", then 2 .. 15 times the pressure scale.
std::array<QString, kColonne + 1> IntestazioniColonne();
std::array<QString, kRighe + 1> IntestazioniRighe(int32_t scalaPressione);

// ---- Adaptation mode ----

// Item of the mode list and the adaptation button from block 2 value 2 (bit
// 0x20) and value 5 (bits 0x04, 0x10); -1 when no item fits.
struct ModoAdattivo {
  int32_t Voce = -1;
  bool Attivo = false;
};
ModoAdattivo ModoDaImmagine(int32_t valore2, int32_t valore5);
// The three bits a list item writes: block 2 value 2 0x20, value 5 0x04 and
// 0x10 (0 or 1 each); any other item clears all three.
struct BitModo {
  int32_t T = 0, A = 0, M = 0;
};
BitModo BitDaVoce(int32_t listIndex);

// ---- Option lists and limits ----

// The smallest and largest numeric item of a "|" list (numbers with "." or
// ",", rounded half to even); 268435455 and -268435455 without any.
void TrovailMinMax(const std::string& lista, int32_t& minV, int32_t& maxV);
// A list item or typed text as a number (".", "," or the user's mark).
std::optional<double> NumeroVoce(const std::string& testo);
// The index AssegnaValoreAllaCombo selects: item 0 for the special value when
// it is enabled, else the first item (from 1 when it is enabled) whose number
// times the factor, rounded, equals the value; -1 for none.
int32_t IndiceVoce(const std::vector<std::optional<double>>& numeri, int32_t fattore, int32_t valoreNdxZero,
                   bool abilitaNdxZero, int32_t valore);
// A chosen item or typed text as the whole number to write: the number
// times the factor, rounded; nullopt when it is no number or the whole
// number falls outside minimo..massimo (nothing must be written then).
std::optional<int32_t> ValoreDaScrivere(const std::string& testo, double fattore, int32_t minimo,
                                        int32_t massimo);

// The ranges of what the lists and boxes write: the maximum correction and
// the tolerance (block 3 values 49, 51), the jump limits (block 14 values 30
// to 44) and the agent timing are bytes; the open-loop delay in ms, the
// adaptation hours (block 14 values 2, 3) and the temperature (block 9's
// last value) are 16-bit words.
inline constexpr int32_t kMassimoByte = 255;
inline constexpr int32_t kMassimoParola = 65535;
// A typed jump limit as the byte to write; nullopt when it is none.
inline std::optional<int32_t> LimiteSalto(const std::string& testo) {
  return ValoreDaScrivere(testo, 1, 0, kMassimoByte);
}

// What the page's lists and limits take from the configuration INI.
struct ListeMappa {
  std::optional<std::string> MaxValCorr, MiDiff, ClosedLoopDelay, OreAdat, TempAdat;
  // Load defaults, kept when a list has no number; else limited to what the
  // configuration byte can hold (target -128..127, stability 0..255).
  int32_t TargetMin = -100, TargetMax = 100;
  int32_t TempoStabilitaMin = 0, TempoStabilitaMax = 5;
};
// Walks all lines; a marker on the last line has no value (an empty list).
ListeMappa LeggiListeMappa(const std::vector<std::string>& righe);

// ---- Gauges, cursors and lamps (positions in twips) ----

// Target gauge: the pointer's left and the tolerance band; false (nothing
// to move) when maxV is 0.
struct Barretta {
  int32_t PuntaLeft = 0;
  int32_t GrataLeft = 0, GrataWidth = 0;
};
bool ImpostaBarretta(double barraLeft, double barraWidth, double puntaWidth, int32_t targ, int32_t toll, int32_t maxV,
                     Barretta& esito);
// Stability gauge: the pointer's left; false when maxV equals minV.
bool ImpostaLepreELumaca(double barraLeft, double barraWidth, double puntaWidth, int32_t targ, int32_t minV,
                         int32_t maxV, int32_t& puntaLeft);

// The grid cursor's top-left over map cell (r, c) from the header sizes.
struct Punto {
  int32_t X = 0, Y = 0;
};
Punto PosizioneCursoreGriglia(double grigliaLeft, double grigliaTop, double w, double h, int32_t riga, int32_t colonna);
// The blinking colours of the grid cursor.
inline constexpr gui::BgrColor kCursoreChiaro = 12632319;
inline constexpr gui::BgrColor kCursoreScuro = 8421631;
inline gui::BgrColor ColoreCursoreSeguente(gui::BgrColor attuale) {
  return attuale == kCursoreChiaro ? kCursoreScuro : kCursoreChiaro;
}

// The small line plot's nine points (twips, origin bottom-left flipped to
// the picture's top-left): X(i), picture height - Y(i).
std::array<Punto, 9> PuntiRettaSmall(double larghezza, double altezza, const std::array<float, 2>& scala,
                                     const std::array<int32_t, 9>& punti, const std::array<int32_t, 9>& rapporti,
                                     int32_t offsetBlocco15, int32_t offsetRetta);
// The line cursor's left and top; py only counts on gas with the key flag.
Punto CursoreRettaSmall(double larghezza, double altezza, const std::array<float, 2>& scala, double cursoreW,
                        double cursoreH, int32_t tempoBenzUs, int32_t tempoGasUs, bool gasAttivo);
// The small gas map's cell (row, column of the 12 x 12 grid) and the gas-map
// cell shown: tabY (block 1 value 51) and tabX (value 50) limited to the map.
struct CellaMappaSmall {
  int32_t Riga = 0, Colonna = 0;        // 0..22, 0..23
  int32_t RigaSmall = 0, ColonnaSmall = 0;  // 0..11
};
CellaMappaSmall CursoreMappaSmall(int32_t tabY, int32_t tabX);

// Flag lamps from block 1 value 52: shpflagmon(0..3) white or black, and the
// stability lamp red, yellow or green.
struct Lampade {
  std::array<gui::BgrColor, 4> Flag{};
  gui::BgrColor Stabilita = 0;
};
Lampade LampadeFlag(int32_t flagMappa);

// ---- Sound cue ----

enum class Suono { Nessuno, Campionamento, Ok };
struct StatoSuono {
  double ProssimoSuono = 0;
  std::string UltimiCampioniAudio;
  std::string UltimaCellaAudio = "0";
  std::string UltimoCampioneAudio = "-1";
};
// What the cue reads of the image on one tick.
struct IngressiSuono {
  bool Chiave = false;       // block 1 value 37 bit 0x01
  int32_t FlagMappa = 0;     // block 1 value 52
  int32_t Carburante = 0;    // block 2 value 1 (0 petrol)
  int32_t Valore5 = 0;       // block 2 value 5
  int32_t Cella = 0;         // 0..239
  std::string Benz, Gas;     // TabellaTBenzExt, TabellaTGasExt
};
// One tick at time `ora` (microseconds): at most one sound to start.
Suono DecidiSuono(StatoSuono& s, double ora, bool audioAcceso, const IngressiSuono& in);
// The inputs from the image and the current cell.
IngressiSuono IngressiDaImmagine();
// The table the cue follows on the fuel in use (audio switched on).
std::string CampioniAudio(int32_t carburante, const std::string& benz, const std::string& gas);

}  // namespace adaptive::ModMappette
