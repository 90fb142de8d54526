/*
 * Turns the line's integers into plot positions and readout texts, and applies button steps to
 * them within limits. Breakpoints count 0.128 ms of petrol time, ratios and alfa are in 128ths,
 * and offset and dead time are thousandths of a millisecond. InizVarMod must run first, since the
 * placing functions take its scale. Nothing is stored here: the caller's DatiRetta and
 * BarraRiferimento hold the state between calls.
 */
#include "maps/line/GraficoRetta.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "core/ModGlobFunct.h"
#include "gui/Rounding.h"

namespace maps::linea {

namespace {

double tondo(double x) { return gui::roundHalfEven(x); }

std::string numero2(double v) {
  int32_t d = 2, c = 1;
  return ModGlobFunct::FormattaNumero(v, d, c);
}

double intercetta(int32_t offset, int32_t tempoMorto) {
  return (static_cast<double>(offset) + static_cast<double>(tempoMorto)) / 1000.0;
}

}  // namespace

GeometriaGrafico InizVarMod(double larghezza, double altezza) {
  GeometriaGrafico g;
  g.ScalaBenzina = static_cast<float>(tondo(19968.0 / 1000.0));
  g.ScalaGas = 31.0f;
  g.OrigineX = 330;
  // Clamped because a value outside the int16_t range could not be converted safely.
  g.OrigineY = static_cast<int16_t>(std::clamp(tondo(altezza - g.OrigineX - 30), -32768.0, 32767.0));
  // For a height of 6725 this gives 6200 / 31 = 200 twips per ms, with the origin at 6365, so 31
  // ms lands 165 twips below the top.
  g.FattoreScalaY = static_cast<float>(gui::intDiv(tondo(altezza - 525), 31));
  g.FattoreScalaX = static_cast<float>(gui::intDiv(tondo(larghezza - 600), 20));
  return g;
}

double XDaTempo(const GeometriaGrafico& g, double ms) { return g.OrigineX + ms * g.FattoreScalaX; }
double YDaTempo(const GeometriaGrafico& g, double ms) { return g.OrigineY - ms * g.FattoreScalaY; }

Posizione PosizioneDot(const GeometriaGrafico& g, int i, double v, int32_t offset, int32_t tempoMorto,
                       double mezzaL, double mezzaA) {
  const double benzina = i * 0.128;
  // Entry 100 with ratio 128, offset 0 and dead time 1000 is 12.8 ms of petrol and 12.8 + 1.0 =
  // 13.8 ms of gas.
  const double gas = benzina * v / 128.0 + intercetta(offset, tempoMorto);
  return {tondo(benzina * g.FattoreScalaX + g.OrigineX - mezzaL), tondo(g.OrigineY - gas * g.FattoreScalaY - mezzaA)};
}

Posizione PosizioneEtichetta(const GeometriaGrafico& g, int32_t punto, int32_t rapporto, int32_t offset,
                             int32_t tempoMorto, double mezzaL, double mezzaA) {
  return PosizioneDot(g, punto, rapporto, offset, tempoMorto, mezzaL, mezzaA);
}

Segmento SegmentoTra(const Posizione& a, const Posizione& b, double larghezza, double altezza) {
  const double ml = larghezza / 2, ma = altezza / 2;
  return {tondo(a.Left + ml), tondo(a.Top + ma), tondo(b.Left + ml), tondo(b.Top + ma)};
}

Segmento RettaRiferimento(const GeometriaGrafico& g, int32_t alfa, int32_t offset, int32_t tempoMorto) {
  const double q = intercetta(offset, tempoMorto) * g.FattoreScalaY;
  return {static_cast<double>(g.OrigineX), g.OrigineY - q, 19.968 * g.FattoreScalaX + g.OrigineX,
          g.OrigineY - 19.968 * g.FattoreScalaY * alfa / 128.0 - q};
}

Letture CalcolaLetture(const DatiRetta& p, int32_t tempoMorto, int32_t minimaApertura, const std::string& sep) {
  Letture l;
  for (size_t r = 0; r < 8; ++r) {
    const size_t k = r + 1;
    const double benzina = p.Punto[k] * 0.128;
    l.Posizione[r] = numero2(gui::roundHalfEven(benzina, 2));
    // The gap from the straight line, without offset or dead time: breakpoint 38, ratio 138 and
    // alfa 128 give 4.864 * 10 / 128 = 0.38 ms.
    const double c = benzina * (p.Rapporto[k] - p.AlfaRetta) / 128.0;
    l.Correzione[r] = (c >= 0 ? "+" : "") + numero2(gui::roundHalfEven(c, 2));
  }
  l.Alfa = numero2(gui::roundHalfEven(p.AlfaRetta / 128.0, 3));
  l.Offset = numero2(gui::roundHalfEven(intercetta(p.OffsetRetta, tempoMorto), 3));
  l.MinimaApertura = numero2(gui::roundHalfEven(minimaApertura / 1000.0, 2));
  // QString::number writes a dot whatever the locale, so the separator is swapped in afterwards.
  QString morto = QString::number(tempoMorto / 1000.0, 'g', 15);
  morto.replace(QLatin1Char('.'), QString::fromStdString(sep));
  l.TempoMorto = morto.toStdString();
  return l;
}

bool PassoConsentito(Pulsante b, int k) {
  switch (b) {
    case Pulsante::Su:
    case Pulsante::Giu: return k >= 1 && k <= 8;
    // Point 8 cannot move sideways: its breakpoint stays at 156, which RettaPlausibile demands.
    case Pulsante::Sinistra:
    case Pulsante::Destra: return k >= 1 && k <= 7;
    default: return true;
  }
}

// Tests the gas time at the line's right end plus a fixed 1 ms against 31 ms, leaving dead time
// out. With offset 0, alfa 192 gives 30.95 and passes, while 193 gives 31.11 and is taken back by
// one. False tells Passo to leave the ratios alone.
bool LimitaAlfa(DatiRetta& p) {
  const float cima = static_cast<float>(p.AlfaRetta * 19.968 / 128.0 + 1.0 + p.OffsetRetta / 1000.0);
  if (cima <= 465.0f / 15.0f) return true;
  p.AlfaRetta -= 1;
  return false;
}

void LimitaOffset(DatiRetta& p) {
  const float cima = static_cast<float>(p.AlfaRetta * 19.968 / 128.0 + 1.0 + p.OffsetRetta / 1000.0);
  // With alfa 185, offset 1120 gives 30.98 and stays; a step to 1152 gives 31.01 and is undone.
  if (cima > 465.0f / 15.0f) p.OffsetRetta -= 32;
}

bool Passo(Pulsante b, DatiRetta& p, int k) {
  const size_t i = static_cast<size_t>(std::clamp(k, 0, 8));
  switch (b) {
    case Pulsante::Su: p.Rapporto[i] += 1; return true;
    case Pulsante::Giu: p.Rapporto[i] -= 1; return true;
    case Pulsante::Sinistra:
      // Neighbours keep a gap of at least 2: below a next breakpoint of 38, this one stops at 36.
      if (i < 8 && p.Punto[i] + 2 < p.Punto[i + 1]) p.Punto[i] += 1;
      return true;
    case Pulsante::Destra:
      if (i > 0 && p.Punto[i - 1] < p.Punto[i] - 2) p.Punto[i] -= 1;
      return true;
    case Pulsante::AlfaSu:
      if (p.AlfaRetta + 1 > 250) return false;
      p.AlfaRetta += 1;
      // The ratios move along with alfa so each point keeps its correction; one already at 250
      // stays there and its correction shrinks.
      if (LimitaAlfa(p))
        for (size_t j = 0; j <= 8; ++j)
          if (p.Rapporto[j] + 1 <= 250) p.Rapporto[j] += 1;
      return true;
    case Pulsante::AlfaGiu:
      if (p.AlfaRetta - 1 < 5) return false;
      p.AlfaRetta -= 1;
      if (LimitaAlfa(p))
        for (size_t j = 0; j <= 8; ++j)
          if (p.Rapporto[j] - 1 >= 5) p.Rapporto[j] -= 1;
      return true;
    case Pulsante::OffsetSu:
      if (p.OffsetRetta + 32 > 5120) return false;
      p.OffsetRetta += 32;
      LimitaOffset(p);
      return true;
    case Pulsante::OffsetGiu:
      if (p.OffsetRetta - 32 < 0) return false;
      p.OffsetRetta -= 32;
      LimitaOffset(p);
      return true;
  }
  return false;
}

void DisponiPuntiSuLineaMod(DatiRetta& p, int32_t offset) {
  p.OffsetRetta = offset;
  const int32_t punti[9] = {0, 19, 38, 57, 76, 95, 114, 133, 156};
  for (size_t k = 0; k < 9; ++k) {
    p.Punto[k] = punti[k];
    // Ratios equal to alfa make every correction zero.
    p.Rapporto[k] = p.AlfaRetta;
  }
}

double AttesaRipetizione(int passo) {
  double r = 0.2;
  // The wait settles after 16 divisions at about 0.0108 s, the first value not above 0.0125.
  for (int i = 0; i < passo; ++i)
    if (r > 1.0 / 80.0) r /= 1.2;
  return r;
}

std::string FileRettaDefault(const std::string& fileModello, const std::string& estensione) {
  // Cuts by length without comparing the text, so the dot survives only if the extension is passed
  // without one: "A-MAPPA.abc" with "abc" becomes "A-RETTA.xvx".
  std::string f = fileModello.substr(0, fileModello.size() >= estensione.size() ? fileModello.size() - estensione.size() : 0);
  f += "xvx";
  for (size_t at = f.find("-MAPPA"); at != std::string::npos; at = f.find("-MAPPA", at + 6)) f.replace(at, 6, "-RETTA");
  return f;
}

bool RettaPlausibile(const std::vector<int32_t>& v) {
  // The size test must precede the fixed indices: 165 is alfa, 166 to 174 the nine breakpoints.
  if (v.size() < ModRetta::kVociRetta) return false;
  if (v[165] < 5 || v[165] > 250 || v[166] != 0 || v[174] != 156) return false;
  for (size_t k = 167; k <= 174; ++k)
    if (v[k] <= v[k - 1]) return false;
  return true;
}

Posizione PosizioneMarcatore(const GeometriaGrafico& g, double benzina, double gas, double mezzaL, double mezzaA) {
  // Only the upper end is held; a negative time would fall left of the origin.
  const double x = benzina < g.ScalaBenzina ? benzina : g.ScalaBenzina;
  const double y = gas < g.ScalaGas ? gas : g.ScalaGas;
  return {g.FattoreScalaX * x + g.OrigineX - mezzaL, g.OrigineY - g.FattoreScalaY * y - mezzaA};
}

void BarraRiferimento::Aggiorna(bool chiave, int32_t stato0, int32_t stato1, double leftMarcatore, int32_t meta) {
  if (!chiave) {
    Visibile = false;
    return;
  }
  if (stato0 == 0 && stato1 == 0) {
    Storico[2] = Storico[1];
    Storico[1] = Storico[0];
    // Saves the position before it is overwritten. After lefts of 100, 110, 120 and 130 the
    // history is 120, 110, 100, so a nonzero state puts the bar back at 100, and repeated calls
    // keep it there because the history no longer shifts.
    Storico[0] = static_cast<int32_t>(gui::roundHalfEven(Left));
    Visibile = true;
    Left = meta + leftMarcatore;
    return;
  }
  Left = Storico[2];
}

}  // namespace maps::linea
