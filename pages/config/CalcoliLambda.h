#pragma once
// What the lambda page computes, without a window: the emulation levels and
// cells between ECU counts of 19.6 mV and volts, the limits of each sensor
// model, the cells a model choice writes, the +/- steps of the table and of
// its axes, and where the live-cell marker stands.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace config {

inline constexpr double kMvConteggio = 19.6;

// A count shown in volts, cut to ten millivolts (50 shows 0.98, 51 shows 1).
QString TestoConteggio(int32_t conteggio, const QString& separatore);
// Volts typed and confirmed to a count, held within 0..255.
int32_t ConteggioDaVolt(double volt);
// A model's millivolt threshold to a count, held within 0..255 (a threshold
// below 19.6 mV gives 0, never a count the codec would send as 255).
int32_t ConteggioDaSoglia(double mV);

// The highest level the user may type for the model at list position p.
int32_t LimiteMvLivello(int posizione);

// The typed level checked: the text the box shows after the check (the
// millivolts held within 0..limit, cut to ten millivolts); none when the
// text is empty or no number.
std::optional<QString> VerificaLivello(const QString& testo, int posizione, const QString& separatore);

// The other separator in a typed text turned into the user's one.
QString NormalizzaSeparatore(QString testo, const QString& separatore);

// The value of the 48 cells a model choice writes: 127 for positions 0 and
// 5, else the midpoint of the two front counts.
int32_t CellaDaModello(int posizione, int32_t conteggioAlto, int32_t conteggioBasso);

// ---- The emulation table ----

// Offset display ("1": value - 127) or voltage display ("0").
QString TestoCella(int32_t valore, bool offset, const QString& separatore);
// A cell's text back to its count, held within 0..255; none for no number.
std::optional<int32_t> ValoreCella(const QString& testo, bool offset, const QString& separatore);

struct LimitiVolt {
  double minimo = 0, massimo = 4.99;
};
LimitiVolt LimitiModello(int posizione);

// One +/- step of a cell (grande: Shift alone).
QString PassoCella(const QString& testo, bool su, bool grande, bool offset, int posizione, const QString& separatore);

// The value-entry dialog's result applied to a cell.
QString ApplicaValoreCella(const QString& testo, double valore, int32_t tipo, bool offset, int posizione,
                           const QString& separatore);

// One +/- step of an axis breakpoint between its neighbours (none: the ends
// 0 and `fine`).
int32_t PassoAsse(int32_t valore, bool su, bool grande, bool pressione, std::optional<int32_t> precedente,
                  std::optional<int32_t> successivo);

// The marker's column (or row): the first breakpoint above the live value
// (`n` when none), 0 taken as 1; the marker sits on that index - 1.
int IndiceMarcatoreEmulazione(const std::vector<double>& punti, double valore);

// The delay list: the first item whose seconds x 1000 reach the stored ms.
int IndiceRitardo(const std::vector<double>& secondi, int32_t ms);

}  // namespace config
