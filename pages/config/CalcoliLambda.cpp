/*
 * Converts lambda values between byte counts, millivolts and the volt text of the cells, and
 * computes what a key step or a bulk change does to a cell. Editing functions take the cell's text
 * and return new text, so the text is the working value between calls. Voltages are brought to a
 * whole count before they are shown, while offset cells are plain integers centred on byte 127.
 * The last functions step an axis point and look up positions in lists.
 */
#include "pages/config/CalcoliLambda.h"

#include <algorithm>
#include <cmath>

#include "gui/NumberText.h"
#include "gui/Rounding.h"

namespace config {

namespace {

// The clamp keeps infinities and huge input finite for the arithmetic and casts that follow; NaN
// counts as 0.
double tondo(double x) { return std::isnan(x) ? 0 : gui::roundHalfEven(std::clamp(x, -1e12, 1e12)); }

int32_t entroByte(double x) { return static_cast<int32_t>(std::clamp(tondo(x), 0.0, 255.0)); }

// Millivolts to the shown volts: a whole count's voltage cut to 10 mV.
QString testoDaConteggio(double n, const QString& sep) {
  // Rounded to a whole millivolt first, then cut rather than rounded: 1237 mV shows as 1.23.
  const double mv = tondo(n * kMvConteggio);
  return gui::numberToText(std::trunc(mv / 10) / 100, sep);
}

}  // namespace

QString TestoConteggio(int32_t conteggio, const QString& sep) { return testoDaConteggio(conteggio, sep); }

// The nearest count to the voltage, held within 0..255.
int32_t ConteggioDaVolt(double volt) { return entroByte(tondo(volt * 1000) / kMvConteggio); }

// Equals mV / kMvConteggio - 1, so the result lies one count below the threshold; a threshold of
// one count or less gives 0.
int32_t ConteggioDaSoglia(double mV) { return entroByte((mV - kMvConteggio) / kMvConteggio); }

int32_t LimiteMvLivello(int posizione) {
  if (posizione == 1) return 1000;
  if (posizione == 4) return 1600;
  return 5000;
}

QString NormalizzaSeparatore(QString testo, const QString& sep) {
  if (sep == QLatin1String(".")) testo.replace(QLatin1Char(','), QLatin1Char('.'));
  // With any other separator the text is left as typed.
  if (sep == QLatin1String(",")) testo.replace(QLatin1Char('.'), QLatin1Char(','));
  return testo;
}

std::optional<QString> VerificaLivello(const QString& testo, int posizione, const QString& sep) {
  const std::optional<double> n = gui::parseUserNumber(NormalizzaSeparatore(testo, sep).trimmed(), sep);
  if (!n) return std::nullopt;
  // Out-of-range levels are pulled to the limit instead of refused: 1.5 V at position 1 becomes 1.
  // The result is rounded to 10 mV, so 1.237 gives 1.24 where testoDaConteggio would show 1.23.
  const double mv = std::clamp(tondo(*n * 1000), 0.0, static_cast<double>(LimiteMvLivello(posizione)));
  return gui::numberToText(tondo(mv / 10) / 100, sep);
}

int32_t CellaDaModello(int posizione, int32_t alto, int32_t basso) {
  // 127 is the byte an offset cell shows as 0.
  if (posizione == 0 || posizione == 5) return 127;
  // The midpoint of the two levels, halves to even: 101 and 50 give 75.5, stored as 76.
  return entroByte((alto - basso) / 2.0 + basso);
}

QString TestoCella(int32_t valore, bool offset, const QString& sep) {
  if (offset) return QString::number(valore - 127);
  return TestoConteggio(valore, sep);
}

std::optional<int32_t> ValoreCella(const QString& testo, bool offset, const QString& sep) {
  const std::optional<double> n = gui::parseUserNumber(testo.trimmed(), sep);
  if (!n) return std::nullopt;
  // Reverses TestoCella: offsets -127..128 cover bytes 0..255, and anything beyond is clamped.
  return offset ? entroByte(*n + 127) : entroByte(*n * 1000 / kMvConteggio);
}

LimitiVolt LimitiModello(int posizione) {
  if (posizione == 1) return {0, 1};
  if (posizione == 4) return {0.8, 1.6};
  // Cells stop at 4.99 V although LimiteMvLivello lets a level reach 5 V; position 4 also has a
  // lower bound here.
  return {0, 4.99};
}

QString PassoCella(const QString& testo, bool su, bool grande, bool offset, int posizione, const QString& sep) {
  // Text that is no number steps from 0.
  const double cella = gui::parseUserNumber(testo.trimmed(), sep).value_or(0);
  if (offset) {
    const double v = std::clamp(cella + (su ? 1 : -1) * (grande ? 10 : 1), -127.0, 128.0);
    return QString::number(static_cast<int>(v));
  }
  double v = tondo(cella * 1000);
  const double passo = grande ? 98 : kMvConteggio;
  v = tondo(su ? v + passo : v - passo);
  // The stepped voltage is brought to the nearest count before it is shown. The limits come last,
  // so at a limit the text is the limit itself even if no count has that voltage.
  const double n = tondo(v / kMvConteggio);
  const LimitiVolt l = LimitiModello(posizione);
  const double volt = std::trunc(tondo(n * kMvConteggio) / 10) / 100;
  return gui::numberToText(std::clamp(volt, l.minimo, l.massimo), sep);
}

QString ApplicaValoreCella(const QString& testo, double x, int32_t tipo, bool offset, int posizione,
                           const QString& sep) {
  double v = tondo(gui::parseUserNumber(testo.trimmed(), sep).value_or(0) * 1000);
  // Type 1 adds x, type 2 changes by x percent and type 3 sets x; any other type keeps the value.
  // With x = 10, type 2 turns 0.50 into 550 mV. Offset cells go through the same thousandths and
  // are divided back below.
  if (tipo == 1) v = tondo(v + x * 1000);
  else if (tipo == 2) v = tondo((x / 100 + 1) * v);
  else if (tipo == 3) v = tondo(x * 1000);
  if (offset) return QString::number(static_cast<int>(tondo(std::clamp(v, -127000.0, 127000.0) / 1000)));
  const LimitiVolt l = LimitiModello(posizione);
  // Limits are applied before rounding to a count, the reverse of PassoCella, so the text shows a
  // count's voltage and may differ slightly from the limit.
  v = std::max(std::min(v, tondo(l.massimo * 1000)), tondo(l.minimo * 1000));
  return testoDaConteggio(tondo(v / kMvConteggio), sep);
}

int32_t PassoAsse(int32_t valore, bool su, bool grande, bool pressione, std::optional<int32_t> precedente,
                  std::optional<int32_t> successivo) {
  const int32_t passo = pressione ? (grande ? 100 : 10) : (grande ? 1000 : 100);
  const int32_t alto = successivo.value_or(pressione ? 5000 : 6000);
  const int32_t basso = precedente.value_or(0);
  int64_t a = static_cast<int64_t>(valore) + (su ? passo : -passo);
  // A point may reach its neighbour but not pass it: 1950 rpm stepped up by 100 with a successor
  // at 2000 gives 2000. Without a neighbour the bounds are 0 and 5000 or 6000.
  if (a > alto) a = alto;
  if (a < basso) a = basso;
  return static_cast<int32_t>(a);
}

int IndiceMarcatoreEmulazione(const std::vector<double>& punti, double valore) {
  int i = static_cast<int>(punti.size());
  for (size_t k = 0; k < punti.size(); ++k)
    if (punti[k] > valore) {
      i = static_cast<int>(k);
      break;
    }
  // Position 0 is never returned. For points 10, 20, 30 the value 25 gives 2, 5 gives 1 and 40
  // gives 3; an empty list gives 1.
  return i == 0 ? 1 : i;
}

int IndiceRitardo(const std::vector<double>& secondi, int32_t ms) {
  // Picks the first delay that is long enough, given ascending seconds: 800 ms in 0.5, 1, 2 gives
  // index 1. The answer is -1 when none reaches it.
  for (size_t k = 0; k < secondi.size(); ++k)
    if (secondi[k] * 1000 >= ms) return static_cast<int>(k);
  return -1;
}

}  // namespace config
