#pragma once
// The gas map's edits on the grid's cell texts, as the map page makes them:
// the free rectangle (add, percent, absolute), the load bands with their
// transition rows, the band-limit moves, the paste, and the copies between
// cells and map. The cells are reached through CelleGriglia so the page's
// grid and a plain table in memory are edited alike. Row 0 and column 0
// are the axis headers; rows 1-23 are the injection-time rows and columns
// 1-24 the rpm columns of the map.
#include <QString>
#include <array>
#include <cstdint>

#include "ecu/ModBlckProcedure.h"

namespace maps {

inline constexpr int kRigheGriglia = 24;   // header row + 23 map rows
inline constexpr int kColonneGriglia = 25;  // header column + 24 map columns

class CelleGriglia {
 public:
  virtual ~CelleGriglia() = default;
  virtual QString Testo(int riga, int colonna) const = 0;
  virtual void Imposta(int riga, int colonna, const QString& testo) = 0;
};

// The cells held in memory.
class CelleInMemoria : public CelleGriglia {
 public:
  QString Testo(int riga, int colonna) const override;
  void Imposta(int riga, int colonna, const QString& testo) override;

 private:
  std::array<std::array<QString, kColonneGriglia>, kRigheGriglia> t_;
};

// A selection in grid coordinates, in any order of its corners.
struct Rettangolo {
  int Row = 1, Col = 1, RowSel = 1, ColSel = 1;
};

// The headers: injection time in ms to one decimal, rpm in tens.
void CaricaAssiInMatrice(CelleGriglia& celle, const std::array<uint8_t, 24>& asseRpm,
                         const std::array<uint8_t, 23>& asseTInj, const QString& separatore);
// The body from the map (each byte / fattore, rounded).
void CaricaMatriceInGriglia(CelleGriglia& celle, const ModBlck::MappaGas& mappa, uint8_t fattore);
// The map from the body: each cell's number x divisore rounded down, held
// within 0..255 (an empty cell or one that is no number gives 0).
void CaricaGrigliaInMatrice(const CelleGriglia& celle, ModBlck::MappaGas& mappa, uint8_t divisore,
                            const QString& separatore);

// The free rectangle: add, percent (a change too small to show moves the
// cell one unit), absolute; 0 or any other operation changes nothing. No
// clamp here: the copy into the map clamps.
void ModificaValoriGrigliaLibera(CelleGriglia& celle, const Rettangolo& sel, int32_t operazione, float valore,
                                 uint8_t divisore, const QString& separatore);

// One load band (1, 2, 3 between the limits b2 and b3) edited, every cell
// then held within 0..255, and in every case the two rows at each limit
// made the thirds between the rows outside them.
void ModificaValoriGrigliaFasce(CelleGriglia& celle, int b2, int b3, int32_t fascia, int32_t operazione,
                                int32_t valore, const QString& separatore);

// Moves a band limit one row (limite 6 the lower, 7 the upper; su for the
// plus button) when the bands keep at least three rows between the limits
// and the limits stay within 2..21; the row that stops being a transition
// row takes its neighbour's values. False, nothing changed, when refused.
bool SpostaLimiteFascia(CelleGriglia& celle, ModBlck::Configurazione16& configurazione, int32_t limite, bool su,
                        const QString& separatore);

// Pastes text of tab-separated fields from the cell (riga, colonna) on:
// each number rounded and held within 0..255; empty fields, fields that are
// no number and fields past the grid are skipped. Text in the grid's own
// copy form (its first line starts with a Tab: the rpm headers) loses that
// line and each line's first field (its row header), so a copied block
// pastes back as the cells it came from. Returns the cells written.
int IncollaTesto(CelleGriglia& celle, int riga, int colonna, const QString& testo, const QString& separatore);

}  // namespace maps
