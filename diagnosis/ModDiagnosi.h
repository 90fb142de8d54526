#pragma once
// What the diagnosis procedures page and its wizard decide without a window:
// the configuration INI's diagnosis sections (condition pictures per row,
// thresholds, the pressure table of the ECU test), the verdict of each
// procedure from its means, and the reading of a test answer frame.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace diagnosis {

// One row of the pressure table: the system id (block 15 value 47) and the
// bounds the measured pressure must lie strictly between.
struct RigaPressioneTest {
  int32_t Id = 0;
  int32_t Min = 0;
  int32_t Max = 0;
};

// Everything the page reads from the configuration INI.
struct DatiDiagnosi {
  // Per row: the picture indexes (0..6) of key, engine and fuel; -1 where the
  // line or the field is missing or unsound (the picture stays empty).
  std::array<std::array<int32_t, 3>, 14> Immagini{};
  int32_t SogliaPressioneGasMin = 0, SogliaPressioneGasMax = 0;
  int32_t SogliaTemperaturaMin = 0, SogliaTemperaturaMax = 0;
  int32_t SogliaPressioneMapMin = 0, SogliaPressioneMapMax = 0;
  int32_t SogliaPressioneMapAltMin = 0, SogliaPressioneMapAltMax = 0;
  std::vector<RigaPressioneTest> TabellaPressione;

  DatiDiagnosi();
};

// The values the page read last; the wizard judges with them.
inline DatiDiagnosi Diagnosi;

// One pass over the INI's lines. Fields are separated by "|" and read as
// signed whole numbers (blanks around them allowed); a field that is no
// number is skipped, a picture index outside 0..6 too, a table row that is
// not three numbers is left out, and a table without its END line ends at
// the last line.
DatiDiagnosi LeggiDatiDiagnosi(const std::vector<std::string>& righe);

// A whole number from a field; false when it is none.
bool CampoIntero(const std::string& campo, int32_t& valore);

// The mean of n samples, halves to even.
int32_t Media(int64_t somma, int32_t campioni);

// The gas pressure the wizard shows and averages, from block 1 value 34
// (converter counts), as the single-precision value the page holds.
float PressioneGas(int32_t conteggi);

// Procedure 1: both bounds excluded. Procedures 2 and 5: both included.
bool PressioneGasBuona(int32_t media, const DatiDiagnosi& d);
bool TemperaturaBuona(int32_t media, const DatiDiagnosi& d);
// Procedure 5: 0 the first range (it wins when both match), 1 the second,
// -1 neither.
int32_t IntervalloMap(int32_t media, const DatiDiagnosi& d);

// Procedure 4: the first table row of the id, -1 when none.
int32_t RigaPressionePerId(const DatiDiagnosi& d, int32_t id);
// Strictly between the row's bounds.
bool PressioneTestBuona(int32_t media, const RigaPressioneTest& riga);

// A test answer frame (one char per byte): the status byte (char 5) and the
// data bytes (char 6 on, as many as the length byte (char 3) counts). `Completa` is false when the frame is shorter than
// the status byte plus the `datiLetti` data bytes the step reads; a non-zero
// status needs no data.
struct RispostaTest {
  bool Completa = false;
  uint8_t Stato = 0;
  std::vector<uint8_t> Dati;
  // Data byte n (1-based); 0 past the end.
  uint8_t Dato(size_t n) const { return n >= 1 && n <= Dati.size() ? Dati[n - 1] : 0; }
};
RispostaTest LeggiRispostaTest(const std::string& trama, size_t datiLetti);

// The idle cell: the row and column means (1-based) are usable when the row
// lies in 1..14 and the column in 1..7.
bool CellaMinimoValida(int32_t riga, int32_t colonna);

}  // namespace diagnosis
