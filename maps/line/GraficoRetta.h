#pragma once
// The line editor's arithmetic, apart from its widgets: where the plot puts
// a petrol and a gas time, the dots, point labels, segments and the green
// reference line; the texts of the readouts; the steps of the eight buttons
// with their limits; the repeat cadence of a held button; the default line
// file beside a template; the live markers and the petrol-time reference
// bar. Everything works on the values it is given, so the page and its
// tests share one set of rules.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "maps/ModRetta.h"

namespace maps::linea {

// The plot's scale: twips per millisecond and the origin, from the plot
// frame's size in twips.
struct GeometriaGrafico {
  float ScalaGas = 31.0f;      // gas-axis maximum, ms
  float ScalaBenzina = 20.0f;  // petrol-axis maximum, ms
  int16_t OrigineX = 330;
  int16_t OrigineY = 0;
  float FattoreScalaX = 0;
  float FattoreScalaY = 0;
};
GeometriaGrafico InizVarMod(double larghezza, double altezza);

// Screen place of a petrol time (x) and of a gas time (y), unrounded.
double XDaTempo(const GeometriaGrafico& g, double ms);
double YDaTempo(const GeometriaGrafico& g, double ms);

struct Posizione {
  double Left = 0, Top = 0;
  bool operator==(const Posizione& o) const { return Left == o.Left && Top == o.Top; }
};
struct Segmento {
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  bool operator==(const Segmento& o) const { return X1 == o.X1 && Y1 == o.Y1 && X2 == o.X2 && Y2 == o.Y2; }
};

// Top-left of the dot of vector entry i (ratio v), whole twips.
Posizione PosizioneDot(const GeometriaGrafico& g, int i, double v, int32_t offset, int32_t tempoMorto,
                       double mezzaL, double mezzaA);
// Top-left of point label k from its own breakpoint and ratio, whole twips.
Posizione PosizioneEtichetta(const GeometriaGrafico& g, int32_t punto, int32_t rapporto, int32_t offset,
                             int32_t tempoMorto, double mezzaL, double mezzaA);
// The centre of a label placed at `p` (its size halved and rounded).
Segmento SegmentoTra(const Posizione& a, const Posizione& b, double larghezza, double altezza);
// The green line of slope alfa through offset plus dead time.
Segmento RettaRiferimento(const GeometriaGrafico& g, int32_t alfa, int32_t offset, int32_t tempoMorto);

// ---- Readouts ----
struct Letture {
  std::array<std::string, 8> Posizione;   // TxtXPos(0..7): points 1 to 8, ms
  std::array<std::string, 8> Correzione;  // TxtYPos(0..7): "+" for 0 or more
  std::string Alfa, Offset, MinimaApertura, TempoMorto;
};
// `sep` is the locale's decimal separator of the plain dead-time number.
Letture CalcolaLetture(const DatiRetta& p, int32_t tempoMorto, int32_t minimaApertura, const std::string& sep);

// ---- Steps ----
enum class Pulsante { Su, Giu, Sinistra, Destra, AlfaSu, AlfaGiu, OffsetSu, OffsetGiu };
// Whether a press of the button with point k selected (GetSelPunto) starts
// its loop at all.
bool PassoConsentito(Pulsante b, int k);
// One step of the button's loop; false when the loop ends here (alfa or
// offset at its bound). A point step that does not fit changes nothing but
// the loop goes on.
bool Passo(Pulsante b, DatiRetta& p, int k);
bool LimitaAlfa(DatiRetta& p);
void LimitaOffset(DatiRetta& p);
// Every point on the straight line of slope alfa, default breakpoints.
void DisponiPuntiSuLineaMod(DatiRetta& p, int32_t offset);

// The wait after the n-th step of a held button, seconds (0.2, then / 1.2
// while above 1/80 s).
double AttesaRipetizione(int passo);

// The default line's file: the template's path without its extension,
// "xvx" after it, every "-MAPPA" read as "-RETTA".
std::string FileRettaDefault(const std::string& fileModello, const std::string& estensione);

// Whether a vector unpacked from a file holds a line: alfa within 5..250,
// breakpoints 0 and 156 at the ends and rising in between (a map read in
// its place fails this).
bool RettaPlausibile(const std::vector<int32_t>& vettore);

// ---- Live markers ----
// A marker's top-left for a petrol and a gas time, both held at the plot's
// top and right borders.
Posizione PosizioneMarcatore(const GeometriaGrafico& g, double benzina, double gas, double mezzaL,
                             double mezzaA);

// The petrol-time reference bar: hidden with the key off, following the
// marker while both state words are 0, standing where it was three
// refreshes before while either is not.
struct BarraRiferimento {
  std::array<int32_t, 3> Storico{};
  bool Visibile = false;
  double Left = 0;
  // One refresh; `leftMarcatore` is marker 0's left, `meta` the bar's tag.
  void Aggiorna(bool chiave, int32_t stato0, int32_t stato1, double leftMarcatore, int32_t meta);
};

}  // namespace maps::linea
