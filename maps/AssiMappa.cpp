/*
 * Converts, checks and resamples the two axes of the injection map, whose breakpoints are bytes
 * counting fixed steps of time or rpm. Typed cells are snapped to the step by ControllaValore, and
 * ElencoErroriAssi reports neighbours that lie too close. SpianaAssi fills the breakpoints between
 * the key ones. RicalcolaMappa then carries the map from the old axes to the new, so it needs both
 * pairs. The debug functions write axes and map out as text.
 */
#include "maps/AssiMappa.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>

#include "core/ModMain.h"
#include "gui/NumberText.h"

namespace maps {

namespace {

// One axis byte counts steps of 128 microseconds or 64 rpm. The two maxima are whole steps,
// 22784/128 = 178 and 8000/64 = 125, so a limited value still fits its byte.
constexpr double kPassoTInjUs = 128.0;
constexpr double kPassoRpm = 64.0;
constexpr double kMassimoTInjUs = 22784.0;
constexpr double kMassimoRpm = 8000.0;

QString separatoreUtente() { return QString::fromStdString(ModMain::SeparatoreDecimale); }

// Halves to even, as every rounding of the axis editor.
double assiArrotonda(double x) { return std::nearbyint(x); }

int32_t assiPasso(double x) { return static_cast<int32_t>(assiArrotonda(x)); }

// Expects the entries in rising order. It returns the exact match, or else the entry before the
// first one lying more than the margin above the value; an entry up to one margin above is
// therefore still chosen. The result is -1 when the first entry is already too high, or when the
// list ends with neither case met.
int16_t posizioneVoce(double a, double margine, const std::vector<double>& voci, double (*comeValore)(double)) {
  for (size_t p = 0; p < voci.size(); ++p) {
    const double q = comeValore(voci[p]);
    if (q == a) return static_cast<int16_t>(p);
    if (q > a + margine) return static_cast<int16_t>(static_cast<int>(p) - 1);
  }
  return -1;
}

// Works on one axis and leaves the cells to the callbacks. copia receives the new index, then the
// old one; interpola receives the new index, the two old neighbours, their axis values and the new
// value.
template <size_t N>
void ricampionaAsse(const std::array<uint8_t, N>& vecchio, const std::array<uint8_t, N>& nuovo,
                    const std::function<void(size_t, size_t, size_t, int32_t, int32_t, int32_t)>& interpola,
                    const std::function<void(size_t, size_t)>& copia) {
  std::array<bool, N> fatto{};
  // A breakpoint both axes share keeps its row (column) as it is; a value
  // 0 past the first breakpoint is no breakpoint and matches nothing.
  for (size_t i = 0; i < N; ++i) {
    if (i > 0 && vecchio[i] == 0) continue;
    for (size_t j = 0; j < N; ++j) {
      if (fatto[j] || nuovo[j] != vecchio[i]) continue;
      copia(j, i);
      fatto[j] = true;
      break;
    }
  }
  for (size_t i = 0; i < N; ++i) {
    if (fatto[i]) continue;
    const int32_t x = nuovo[i];
    // Beyond the old axis the line through its last two breakpoints is extended; InterpolaValore
    // holds the outcome within a byte.
    if (x > vecchio[N - 1]) {
      interpola(i, N - 2, N - 1, vecchio[N - 2], vecchio[N - 1], x);
      continue;
    }
    for (size_t j = 0; j + 1 < N; ++j) {
      if (vecchio[j] < x && x < vecchio[j + 1]) {
        interpola(i, j, j + 1, vecchio[j], vecchio[j + 1], x);
        break;
      }
    }
  }
}

}  // namespace

// Text that cannot be read as a number counts as 0, so callers cannot tell it from a typed zero.
double NumeroCellaAsse(const QString& testo, const QString& separatore) {
  return gui::parseUserNumber(testo.trimmed(), separatore).value_or(0.0);
}

double NumeroCellaAsse(const QString& testo) { return NumeroCellaAsse(testo, separatoreUtente()); }

float ControllaValore(const QString& testo, int colonna, const QString& separatore) {
  const bool tinj = colonna == kColonnaTInj;
  const double passo = tinj ? kPassoTInjUs : kPassoRpm;
  const double massimo = tinj ? kMassimoTInjUs : kMassimoRpm;
  // Readings far outside the axis are held before they are scaled, so no
  // number typed can overflow a step count.
  double n = std::clamp(NumeroCellaAsse(testo, separatore), -1e6, 1e6);
  // Times are typed in milliseconds and worked on in microseconds. "2.5" becomes 2500, then
  // 2500/128 = 19.53 rounds to 20 steps, and 2560 is returned as 2.56. An rpm of 1000 is 15.6
  // steps and becomes 1024.
  n = assiArrotonda(n * (tinj ? 1000.0 : 1.0));
  n = std::clamp(assiArrotonda(n / passo) * passo, 0.0, massimo);
  return static_cast<float>(tinj ? n / 1000.0 : n);
}

float ControllaValore(const QString& testo, int colonna) { return ControllaValore(testo, colonna, separatoreUtente()); }

// Works in place and reads the key breakpoints from the arrays, so they must be filled in before
// the call.
void SpianaAssi(AsseTInjByte& asseTInj, AsseRpmByte& asseRpm) {
  // Halves go to even: between 10 and 15 the half distance 2.5 becomes 2, giving 12.
  auto medio = [](int32_t lo, int32_t hi) { return static_cast<uint8_t>(lo + assiPasso((hi - lo) / 2.0)); };
  asseRpm[0] = 0;
  for (size_t k = 1; k <= 9; ++k)
    asseRpm[2 * k + 1] = medio(asseRpm[PuntatoriRpm[k]], asseRpm[PuntatoriRpm[k + 1]]);
  // The last rpm stretch has two inner breakpoints instead of one, so it is split in thirds. With
  // 90 and 100 at its ends, 10/3 rounds to 3 and the inner values are 93 and 96.
  const int32_t lo = asseRpm[20];
  const int32_t t = assiPasso((asseRpm[23] - lo) / 3.0);
  // Falling keys can put a third outside the bytes; the check refuses them.
  asseRpm[21] = static_cast<uint8_t>(std::clamp(lo + t, 0, 255));
  asseRpm[22] = static_cast<uint8_t>(std::clamp(lo + 2 * t, 0, 255));
  asseTInj[0] = 0;
  for (size_t k = 1; k <= 10; ++k)
    asseTInj[2 * k + 1] = medio(asseTInj[PuntatoriTInj[k]], asseTInj[PuntatoriTInj[k + 1]]);
}

QString RigaErroreAssi(const QString& intestazione, const QString& prima, const QString& questa) {
  return intestazione + QStringLiteral(": ") + prima + QStringLiteral("/") + questa + QStringLiteral("\r\n");
}

QString ElencoErroriAssi(const QStringList& tinj, const QStringList& rpm, const QString& intestazioneTInj,
                         const QString& intestazioneRpm, const QString& separatore) {
  QString elenco;
  auto riga = [&](const QString& intestazione, const QString& prima, const QString& questa) {
    elenco += RigaErroreAssi(intestazione, prima, questa);
  };
  // A gap below one step is reported, which covers equal and falling values too. An empty result
  // means both axes passed, and a list with fewer than two cells has nothing to compare.
  for (qsizetype r = 1; r < rpm.size(); ++r)
    if (NumeroCellaAsse(rpm[r], separatore) - NumeroCellaAsse(rpm[r - 1], separatore) < kPassoRpm)
      riga(intestazioneRpm, rpm[r - 1], rpm[r]);
  // The gap is rounded to whole microseconds first, since the difference of two decimal fractions
  // may come out just under 128 when exactly one step was typed.
  for (qsizetype r = 1; r < tinj.size(); ++r)
    if (assiArrotonda((NumeroCellaAsse(tinj[r], separatore) - NumeroCellaAsse(tinj[r - 1], separatore)) * 1000.0) <
        kPassoTInjUs)
      riga(intestazioneTInj, tinj[r - 1], tinj[r]);
  return elenco;
}

// The value is in steps, and each entry is rounded to a whole step before comparing. With the
// VociChiaveRpm list, 10 means 640 rpm: 500 counts as 512, 750 as 768, and 768 exceeds 640 + 64,
// so index 0 is returned. 11 means 704, and 768 is within the margin, so index 1 is.
int16_t TrovaValoreRPM(int32_t valore, const std::vector<double>& voci) {
  return posizioneVoce(valore * kPassoRpm, kPassoRpm, voci,
                       [](double voce) { return assiArrotonda(voce / kPassoRpm) * kPassoRpm; });
}

int16_t TrovaValoreTNJ(int32_t valore, const std::vector<double>& voci) {
  return posizioneVoce(valore * kPassoTInjUs, kPassoTInjUs, voci,
                       [](double voce) { return assiArrotonda(voce * 1000.0 / kPassoTInjUs) * kPassoTInjUs; });
}

std::vector<double> VociChiaveRpm() {
  std::vector<double> v;
  for (int r = 500; r <= 8000; r += 250) v.push_back(r);
  return v;
}

std::vector<double> VociChiaveTInj() {
  std::vector<double> v;
  for (int p = 0; p < 45; ++p) v.push_back((p + 1) * 0.5);
  return v;
}

// The values are on the line after the section's name, separated by bars. On any failure the
// output list is left empty, because the numbers are gathered in a local list and moved over only
// once all have passed.
bool PredisponiAssiDef(const std::vector<std::string>& righe, const std::string& sezione,
                       std::vector<int32_t>& indici) {
  indici.clear();
  const std::string* valore = nullptr;
  // A later section replaces an earlier one.
  for (size_t i = 0; i + 1 < righe.size(); ++i)
    if (QString::fromLatin1(righe[i]).trimmed().toLatin1().toStdString() == sezione) valore = &righe[i + 1];
  if (valore == nullptr) return false;
  std::vector<int32_t> letti;
  for (const QString& pezzo : QString::fromLatin1(*valore).split(QLatin1Char('|'))) {
    bool ok = false;
    const int n = pezzo.trimmed().toInt(&ok);
    // One bad piece refuses the whole line, and a trailing bar counts as one because it leaves an
    // empty piece.
    if (!ok || n < 0 || n > 44) return false;
    letti.push_back(n);
  }
  if (letti.size() < 12) return false;
  indici = std::move(letti);
  return true;
}

uint8_t InterpolaValore(int32_t x0, int32_t x1, int32_t x, int32_t y0, int32_t y1) {
  if (x1 == x0) return static_cast<uint8_t>(std::clamp(y0, 0, 255));
  const float s = static_cast<float>(y1 - y0) / static_cast<float>(x1 - x0);
  // Also serves for x outside x0 to x1. From (10, 100) and (20, 120) the slope is 2, so x = 25
  // gives 100 + 15 * 2 = 130.
  const float v = static_cast<float>(y0) + static_cast<float>(x - x0) * s;
  if (std::isnan(v)) return 0;
  return static_cast<uint8_t>(std::clamp(assiArrotonda(v), 0.0, 255.0));
}

void RicalcolaMappa(const AsseTInjByte& vecchioTInj, const AsseRpmByte& vecchioRpm, const AsseTInjByte& nuovoTInj,
                    const AsseRpmByte& nuovoRpm, ModBlck::MappaGas& mappa) {
  // Results go to a separate table because a row may be needed as a source after its own place has
  // been given new values.
  ModBlck::MappaGas w{};
  ricampionaAsse<23>(
      vecchioTInj, nuovoTInj,
      [&](size_t i, size_t a, size_t b, int32_t x0, int32_t x1, int32_t x) {
        for (size_t c = 0; c < 24; ++c) w[i][c] = InterpolaValore(x0, x1, x, mappa[a][c], mappa[b][c]);
      },
      [&](size_t j, size_t i) { w[j] = mappa[i]; });
  mappa = w;
  // The column pass starts from the row pass's result.
  ricampionaAsse<24>(
      vecchioRpm, nuovoRpm,
      [&](size_t i, size_t a, size_t b, int32_t x0, int32_t x1, int32_t x) {
        for (size_t r = 0; r < 23; ++r) w[r][i] = InterpolaValore(x0, x1, x, mappa[r][a], mappa[r][b]);
      },
      [&](size_t j, size_t i) {
        for (size_t r = 0; r < 23; ++r) w[r][j] = mappa[r][i];
      });
  mappa = w;
}

std::string TestoFileDebug(const AsseTInjByte& asseTInj, const AsseRpmByte& asseRpm, const ModBlck::MappaGas& mappa) {
  std::string t;
  // A tab, three digits and the terminator take 5 bytes, so a byte value always fits.
  char campo[8];
  // The rpm row starts with a tab, leaving an empty corner above the time column.
  for (uint8_t v : asseRpm) {
    std::snprintf(campo, sizeof campo, "\t%3u", static_cast<unsigned>(v));
    t += campo;
  }
  t += "\r\n";
  for (size_t i = 0; i < 23; ++i) {
    std::snprintf(campo, sizeof campo, "%3u", static_cast<unsigned>(asseTInj[i]));
    t += campo;
    for (uint8_t v : mappa[i]) {
      std::snprintf(campo, sizeof campo, "\t%3u", static_cast<unsigned>(v));
      t += campo;
    }
    t += "\r\n";
  }
  return t;
}

bool CreaFileDebug(const AsseTInjByte& asseTInj, const AsseRpmByte& asseRpm, const ModBlck::MappaGas& mappa,
                   const std::filesystem::path& percorso) {
  // Binary mode keeps the "\r\n" pairs as they are on systems that would translate the line feed.
  std::ofstream f(percorso, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  const std::string t = TestoFileDebug(asseTInj, asseRpm, mappa);
  f.write(t.data(), static_cast<std::streamsize>(t.size()));
  return static_cast<bool>(f);
}

}  // namespace maps
