/*
 * Reads the diagnosis sections of the INI into a DatiDiagnosi and judges means and test answers
 * against values handed in. LeggiDatiDiagnosi makes one forward pass: it finds a section by
 * comparing the whole line with its header, then takes the picture and threshold lines below by
 * position, so their order in the INI decides which row or bound they fill. Lines are cut by
 * campi, and CampoIntero alone decides what counts as a number. The verdict functions keep no
 * state and expect a mean that is already rounded.
 */
#include "diagnosis/ModDiagnosi.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace diagnosis {

namespace {

// Section headers are compared whole, so a carriage return left at the end would hide a section.
std::string senzaFineRiga(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

// An empty line gives one empty field and "10|" gives "10" and an empty one, so the result has at
// least one element.
std::vector<std::string> campi(const std::string& riga) {
  std::vector<std::string> out;
  size_t da = 0;
  for (;;) {
    const size_t bar = riga.find('|', da);
    out.push_back(riga.substr(da, bar == std::string::npos ? std::string::npos : bar - da));
    if (bar == std::string::npos) break;
    da = bar + 1;
  }
  return out;
}

// The two bounds of a threshold line; each field that is a number replaces
// its bound.
void coppia(const std::string& riga, int32_t& minimo, int32_t& massimo) {
  const std::vector<std::string> c = campi(riga);
  int32_t v = 0;
  if (c.size() > 0 && CampoIntero(c[0], v)) minimo = v;
  if (c.size() > 1 && CampoIntero(c[1], v)) massimo = v;
}

}  // namespace

// The array's own initialiser leaves 0, which is a valid picture index; -1 marks the rows that the
// INI never fills.
DatiDiagnosi::DatiDiagnosi() {
  for (auto& r : Immagini) r = {-1, -1, -1};
}

// `valore` is written only on success, so a caller can keep its default. The number must fill the
// whole field: " 12 " gives 12, while "12a" and 2147483648 are refused.
bool CampoIntero(const std::string& campo, int32_t& valore) {
  size_t a = 0, b = campo.size();
  while (a < b && (campo[a] == ' ' || campo[a] == '\t' || campo[a] == '\r')) ++a;
  while (b > a && (campo[b - 1] == ' ' || campo[b - 1] == '\t' || campo[b - 1] == '\r')) --b;
  if (a == b) return false;
  // from_chars takes a minus sign but no plus sign.
  if (campo[a] == '+') ++a;
  int32_t v = 0;
  const auto r = std::from_chars(campo.data() + a, campo.data() + b, v);
  if (r.ec != std::errc() || r.ptr != campo.data() + b) return false;
  valore = v;
  return true;
}

DatiDiagnosi LeggiDatiDiagnosi(const std::vector<std::string>& righeIni) {
  DatiDiagnosi d;
  std::vector<std::string> righe;
  righe.reserve(righeIni.size());
  for (const std::string& r : righeIni) righe.push_back(senzaFineRiga(r));
  const size_t n = righe.size();
  for (size_t i = 0; i < n; ++i) {
    if (righe[i] == "[Immagini Diagnosi]") {
      for (size_t j = 0; j < 14 && i + 1 + j < n; ++j) {
        const std::vector<std::string> c = campi(righe[i + 1 + j]);
        for (size_t k = 0; k < 3; ++k) {
          int32_t v = -1;
          d.Immagini[j][k] = k < c.size() && CampoIntero(c[k], v) && v >= 0 && v <= 6 ? v : -1;
        }
      }
    } else if (righe[i] == "[Diagnosi soglie]") {
      // Line j below the header fills pair j, minimum first. A line "10|" changes only the
      // minimum, because its second field is empty.
      int32_t* coppie[4][2] = {{&d.SogliaPressioneGasMin, &d.SogliaPressioneGasMax},
                               {&d.SogliaTemperaturaMin, &d.SogliaTemperaturaMax},
                               {&d.SogliaPressioneMapMin, &d.SogliaPressioneMapMax},
                               {&d.SogliaPressioneMapAltMin, &d.SogliaPressioneMapAltMax}};
      for (size_t j = 0; j < 4 && i + 1 + j < n; ++j) coppia(righe[i + 1 + j], *coppie[j][0], *coppie[j][1]);
    } else if (righe[i] == "[Diagnosi pressione START]") {
      size_t j = i + 1;
      for (; j < n && righe[j] != "[Diagnosi pressione END]"; ++j) {
        const std::vector<std::string> c = campi(righe[j]);
        RigaPressioneTest r;
        if (c.size() >= 3 && CampoIntero(c[0], r.Id) && CampoIntero(c[1], r.Min) && CampoIntero(c[2], r.Max))
          d.TabellaPressione.push_back(r);
      }
      // Goes on from the END line, or from the last line when there is none, so the table's rows
      // are not looked at again as headers.
      i = j < n ? j : n - 1;
    }
  }
  return d;
}

// A sum of 5 over 2 samples gives 2, and 7 over 2 gives 4. No samples give 0. The limits are
// applied before the cast, because converting a double outside the range of int32_t is undefined.
int32_t Media(int64_t somma, int32_t campioni) {
  if (campioni <= 0) return 0;
  const double m = std::nearbyint(static_cast<double>(somma) / campioni);
  if (m > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (m < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(m);
}

// The constant 5.0 makes the whole product a double, so large counts cannot overflow an integer:
// 512 counts give 2.5 * 6720 = 16800.
float PressioneGas(int32_t conteggi) { return static_cast<float>(conteggi * 5.0 / 1024.0 * 6720.0); }

bool PressioneGasBuona(int32_t media, const DatiDiagnosi& d) {
  return d.SogliaPressioneGasMin < media && media < d.SogliaPressioneGasMax;
}

bool TemperaturaBuona(int32_t media, const DatiDiagnosi& d) {
  return d.SogliaTemperaturaMin <= media && media <= d.SogliaTemperaturaMax;
}

int32_t IntervalloMap(int32_t media, const DatiDiagnosi& d) {
  if (d.SogliaPressioneMapMin <= media && media <= d.SogliaPressioneMapMax) return 0;
  if (d.SogliaPressioneMapAltMin <= media && media <= d.SogliaPressioneMapAltMax) return 1;
  return -1;
}

int32_t RigaPressionePerId(const DatiDiagnosi& d, int32_t id) {
  for (size_t r = 0; r < d.TabellaPressione.size(); ++r)
    if (d.TabellaPressione[r].Id == id) return static_cast<int32_t>(r);
  return -1;
}

bool PressioneTestBuona(int32_t media, const RigaPressioneTest& riga) { return riga.Min < media && media < riga.Max; }

// A frame under 5 bytes returns with Stato 0, the same as a good status, so callers must look at
// Completa first.
RispostaTest LeggiRispostaTest(const std::string& trama, size_t datiLetti) {
  RispostaTest r;
  if (trama.size() < 5) return r;
  r.Stato = static_cast<uint8_t>(trama[4]);
  // The length byte counts command, status, data and check byte after it:
  // the check byte at the end is no data, and a frame cut short has fewer.
  const size_t dichiarati = static_cast<uint8_t>(trama[2]) >= 4 ? static_cast<uint8_t>(trama[2]) - 4u : 0u;
  // With length byte 6 in a frame of 8 bytes, 2 data bytes are declared and 3 follow the status,
  // so the last one stays out.
  const size_t n = std::min(dichiarati, trama.size() - 5);
  for (size_t i = 0; i < n; ++i) r.Dati.push_back(static_cast<uint8_t>(trama[5 + i]));
  r.Completa = r.Stato != 0 || r.Dati.size() >= datiLetti;
  return r;
}

bool CellaMinimoValida(int32_t riga, int32_t colonna) { return riga >= 1 && riga <= 14 && colonna >= 1 && colonna <= 7; }

}  // namespace diagnosis
