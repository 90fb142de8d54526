/*
 * Turns averaged measurements into calibration corrections, and the final correction into the
 * values, line or map that carry it. InTolleranza and Correzione compare a cycle's mean with its
 * reference, and the Valuta functions say whether to repeat, correct, finish or fail. Nothing is
 * kept here between calls: the counters and the matrix belong to the caller, who must pass the
 * same ones from cycle to cycle. For the injectors, a verdict of Correggi is to be followed by
 * DopoCorrezioneIniettori, which completes the count of that cycle.
 */
#include "autotuning/CalcoliTaratura.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/ModGlobFunct.h"
#include "ecu/EcuText.h"
#include "maps/PuntiRetta.h"

namespace ModTaratura {

int32_t Pari(double x) { return ecutext::roundToInt32(x); }

int32_t Media(int64_t somma, int64_t conteggio) {
  if (conteggio <= 0) return 0;
  return Pari(static_cast<double>(somma) / static_cast<double>(conteggio));
}

int32_t SecondiMancanti(double scadenza, double adesso) { return Pari((scadenza - adesso) / 1000000.0); }

std::string RigaLog(const std::vector<int64_t>& campi) {
  std::string riga;
  for (int64_t v : campi) riga += "#" + std::to_string(v);
  return riga;
}

int32_t OffsetIniziale(int32_t iniettore, const std::vector<ModelloIniettore>& modelli, int32_t tBenzMax) {
  if (iniettore < 0 || static_cast<size_t>(iniettore) >= modelli.size()) return 0;
  const ModelloIniettore& m = modelli[static_cast<size_t>(iniettore)];
  // Value line 5 of the model is its minimum opening, line 8 its offset.
  const int64_t minimo = m.ValoreTaratura1, offset = m.ValoreB15_0;
  // With a minimum of 2000, an offset of 300 and a reference time of 1500, the sum 1800 falls
  // short and the result is 500.
  const int64_t d = offset + tBenzMax < minimo ? minimo - tBenzMax : offset;
  return static_cast<int32_t>(std::clamp<int64_t>(d, 0, INT32_MAX));
}

bool InTolleranza(double tolleranzaPerc, int32_t media, int32_t riferimento) {
  return tolleranzaPerc / 100.0 * media >= std::fabs(static_cast<double>(media) - riferimento);
}

int32_t Correzione(int32_t guadagnoPerc, int32_t media, int32_t riferimento, int32_t massima, bool modoRetta,
                   int32_t offsetAttuale) {
  int64_t d = Pari(guadagnoPerc / 100.0 * (static_cast<double>(media) - riferimento));
  if (std::llabs(d) > massima) d = d < 0 ? -static_cast<int64_t>(massima) : massima;
  // An offset of 20 and a step of -30 give -20, which lands the offset exactly on 0.
  if (modoRetta && offsetAttuale + d < 0) d = -static_cast<int64_t>(offsetAttuale);
  return static_cast<int32_t>(d);
}

bool CalcolaTempoInjCilindro(int32_t& correzione, const BloccoEcu& blocco1, const BloccoEcu& blocco3,
                             int32_t tickIniezione) {
  using ModBlck::ValoreOZero;
  const int32_t cilindri = std::clamp(ValoreOZero(blocco3, 1), 0, 8);
  const int64_t limite = ValoreOZero(blocco3, 36);
  for (int32_t k = 0; k < cilindri; ++k) {
    // Disabled cylinders are passed over; the first enabled one settles the answer, since both
    // paths after this return.
    if (ValoreOZero(blocco3, static_cast<size_t>(16 - k)) <= 0) continue;
    const int64_t t = static_cast<int64_t>(ValoreOZero(blocco1, static_cast<size_t>(31 - k))) +
                      ValoreOZero(blocco1, static_cast<size_t>(15 - k));
    if (t + correzione < limite) {
      // A step of 0 from a damaged block would divide by nothing: the
      // smallest step the ECU knows stands in.
      const int32_t tick = tickIniezione > 0 ? tickIniezione : 64;
      // For a limit of 5000, a time of 6000 and a step of 64, -1000 / 64 = -15.6 becomes -16
      // steps, a correction of -1024. Rounding to the nearest step can leave the time up to half a
      // step either side of the limit.
      correzione = Pari(static_cast<double>(limite - t) / tick) * tick;
      return true;
    }
    return false;
  }
  return false;
}

EsitoCiclo ValutaCicloIniettori(ContaIniettori& c, bool inTolleranza, int32_t cicliInTolleranza,
                                int32_t maxNonInTolleranza) {
  if (inTolleranza) {
    ++c.inTolleranza;
    if (c.inTolleranza >= cicliInTolleranza) return EsitoCiclo::FinePassata;
    ++c.cicli;
    return EsitoCiclo::Prossimo;
  }
  // cicli also grows on cycles in tolerance, so these use up the allowance too. With an allowance
  // of 3, a cycle out of tolerance fails once cicli has reached 4.
  if (c.cicli > maxNonInTolleranza) return EsitoCiclo::Fallito;
  c.inTolleranza = 0;
  return EsitoCiclo::Correggi;
}

EsitoCiclo DopoCorrezioneIniettori(ContaIniettori& c, bool limitata, int32_t cicliInTolleranza) {
  // Filling the counter makes the next test end the pass. Without the limit it arrives here as 0,
  // reset by ValutaCicloIniettori before Correggi.
  if (limitata) c.inTolleranza = cicliInTolleranza;
  if (c.inTolleranza == cicliInTolleranza) return EsitoCiclo::FinePassata;
  ++c.cicli;
  return EsitoCiclo::Prossimo;
}

StatoMinimo AvviaMinimo(const ParametriMinimo& p) {
  StatoMinimo s;
  s.tolleranza = p.tolleranzaPerc;
  return s;
}

EsitoCiclo ValutaCicloMinimo(StatoMinimo& s, const ParametriMinimo& p, int32_t media, int32_t riferimento) {
  if (InTolleranza(s.tolleranza, media, riferimento)) {
    ++s.dentro;
    if (s.dentro < p.cicliInTolleranza) return EsitoCiclo::Prossimo;
    if (p.edizionePrecedente || s.tolleranza <= 1) return EsitoCiclo::FinePassata;
    // A tolerance held for the required cycles is narrowed by one point and the counts start
    // afresh. Starting at 3 with 2 cycles required, six good cycles in a row go through 3, 2 and 1
    // and end the calibration.
    s.precedente = s.tolleranza;
    --s.tolleranza;
    s.dentro = 0;
    s.fuori = 0;
    return EsitoCiclo::Prossimo;
  }
  s.dentro = 0;
  ++s.fuori;
  const int32_t concessi = s.precedente == -1 ? p.maxNonInTolleranza : p.maxSottoTolleranza;
  // After a narrowing, a wider tolerance has already been held, so running out of allowance ends
  // the calibration as done; before that it is a failure.
  if (s.fuori > concessi) return s.precedente != -1 ? EsitoCiclo::FinePassata : EsitoCiclo::Fallito;
  return EsitoCiclo::Correggi;
}

std::string NomeFileRetta(const std::string& fileDefault, const std::string& estensioneModello) {
  std::string f = fileDefault;
  if (f.find("-MAPPA") != std::string::npos) {
    for (size_t p = f.find("-MAPPA"); p != std::string::npos; p = f.find("-MAPPA", p + 6)) f.replace(p, 6, "-RETTA");
    return f;
  }
  // The cut goes by length alone: "abc.map" with "map" gives "abc.xvx", and a name shorter than
  // the extension becomes just "xvx".
  f.resize(f.size() >= estensioneModello.size() ? f.size() - estensioneModello.size() : 0);
  return f + "xvx";
}

int32_t CorrezioneScalata(int32_t correzione, int32_t blocco5Valore7, int32_t fattorePerc) {
  if ((blocco5Valore7 & 0x0F) == 5) return correzione;
  return Pari(static_cast<double>(static_cast<int64_t>(correzione) * fattorePerc) / 100.0);
}

RisultatoRetta CalcolaRisultatoRetta(const IngressoRetta& in) {
  using namespace maps::ModRetta;
  RisultatoRetta r;
  const int32_t x = Pari(in.tBenzMin / 128.0);
  if (in.offsetRiferimento == 0) {
    r.motivo = kMotivoRiferimentoNullo;
    return r;
  }
  // The idle entry must be a ratio of the line, not its alfa or breakpoints.
  if (in.tBenzMin <= 0 || x > static_cast<int32_t>(kUltimaVoceRapporti)) {
    r.motivo = kMotivoTempoFuoriRetta;
    return r;
  }
  r.vettore = in.vettore;
  r.vettore.resize(kVociRetta, 0);
  maps::CalcolaPuntiDaTabellaCorrezioni(r.vettore, r.punti, r.punti.OffsetRetta);
  r.blocco15Valore0 = in.offsetIniettore;
  r.blocco15Valore73 = in.offsetIniettore < in.correzione ? in.correzione - in.offsetIniettore : 0;
  const float f = static_cast<float>(std::clamp(in.correzione, 0, 5120)) / static_cast<float>(in.offsetRiferimento);
  for (size_t i = 0; i <= 8; ++i) {
    const int32_t b = r.vettore[kPrimaVocePunti + i];
    if (b < 0 || b > static_cast<int32_t>(kUltimaVoceRapporti)) continue;
    const int32_t distanza = 128 - r.vettore[static_cast<size_t>(b)];
    // With f at 1.5, a ratio of 108 lies 20 below 128 and becomes 98.
    r.punti.Rapporto[i] = 128 - Pari(f * static_cast<float>(distanza));
  }
  r.punti.OffsetRetta = r.blocco15Valore73;
  CalcolaVettoreRetta(r.vettore, r.punti);
  const float t = static_cast<float>(in.tBenzMin);
  const float g = static_cast<float>(r.vettore[static_cast<size_t>(x)]) * t / 128.0f - t;
  // At an idle time of 2560, x is 20; a ratio of 134 there gives 2680, so g is 120 and an offset
  // of 200 drops to 80. The vector is then computed again, because it was built with the old
  // offset.
  r.punti.OffsetRetta = Pari(static_cast<float>(r.punti.OffsetRetta) - g);
  CalcolaVettoreRetta(r.vettore, r.punti);
  r.blocco15Valore73 = r.punti.OffsetRetta;
  maps::CalcolaPuntiDaTabellaCorrezioni(r.vettore, r.punti, r.punti.OffsetRetta);
  r.valido = true;
  return r;
}

std::optional<int32_t> RapportoMinimo(int32_t correzione, int32_t tBenzMin, int32_t blocco5Valore7,
                                      int32_t fattorePerc) {
  if (tBenzMin <= 0) return std::nullopt;
  const int64_t prodotto = (static_cast<int64_t>(correzione) + tBenzMin) * 128;
  // A correction of 300 on 3000 gives 3300 * 128 / 3000 = 140.8, so 141; a factor of 90 then makes
  // it 127.
  int32_t u = Pari(static_cast<double>(prodotto) / tBenzMin);
  if ((blocco5Valore7 & 0x0F) != 5) u = Pari(static_cast<double>(u) * fattorePerc / 100.0);
  return std::clamp(u, 0, 255);
}

PuntoLavoro MediaPuntoLavoro(int64_t sommaColonna, int64_t sommaRiga, int64_t sommaPressione, int64_t sommaGiri,
                             int32_t offsetPressione, int32_t offsetGiri) {
  PuntoLavoro p;
  p.colonna = static_cast<int32_t>(sommaColonna / 5);
  p.riga = static_cast<int32_t>(sommaRiga / 5);
  p.pressione = static_cast<int32_t>(sommaPressione / 5 + offsetPressione);
  p.giri = static_cast<int32_t>(sommaGiri / 5 + offsetGiri);
  return p;
}

bool PuntoInMappa(const PuntoLavoro& p) {
  return p.riga >= 0 && p.riga < ModBlck::kRigheMappa && p.colonna >= 0 && p.colonna < ModBlck::kColonneMappa;
}

void SpostaMappa(MatriceTaratura& m, const PuntoLavoro& p, int32_t u, ModBlck::Mappa& mappa) {
  // Taken before the loops, which overwrite this cell. The point must already have passed
  // PuntoInMappa, as its indexes are not checked here.
  const int64_t delta = static_cast<int64_t>(u) - m[static_cast<size_t>(p.riga)][static_cast<size_t>(p.colonna)];
  for (size_t r = 0; r < m.size(); ++r)
    for (size_t c = 0; c < m[r].size(); ++c) {
      const int64_t v = std::clamp<int64_t>(m[r][c] + delta, INT32_MIN, INT32_MAX);
      // The matrix keeps the value beyond a byte, so differences between cells survive a later
      // shift: 265 stays 265 here and enters mappa as 255.
      m[r][c] = static_cast<int32_t>(v);
      mappa[r][c] = static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
    }
}

const ModMain::Coefficienti* CoefficientiPerId(const std::vector<ModMain::Coefficienti>& tabella, int32_t id) {
  for (const ModMain::Coefficienti& c : tabella)
    if (c.id == id) return &c;
  return nullptr;
}

std::vector<double> VociLista(const std::vector<std::string>& righe, const std::string& sezione, int32_t divisore) {
  std::vector<double> voci;
  for (size_t i = 0; i + 1 < righe.size(); ++i) {
    if (ModGlobFunct::Trim(righe[i]) != sezione) continue;
    // A section found again further down replaces the earlier values, so the last one wins.
    voci.clear();
    for (const std::string& e : ModGlobFunct::Dividi(righe[i + 1], '|')) {
      double v = 0;
      if (ModGlobFunct::NumeroLista(e, v)) voci.push_back(divisore != 0 ? v / divisore : v);
    }
  }
  return voci;
}

namespace {
// Block 15 keeps each threshold in two bytes: an item beyond them would be
// written cut down to another threshold, so it is passed over.
std::optional<int32_t> PrimaSopra(const std::vector<double>& valori, int32_t misura) {
  // Takes the first in list order, not the smallest, so only a rising list yields the nearest
  // threshold.
  for (double v : valori)
    if (v > misura && Pari(v) <= 0xFFFF) return Pari(v);
  return std::nullopt;
}
}  // namespace

// Rounding to a millionth of a mbar removes the residue of the multiplication, which could make an
// item equal to the measured pressure count as above it.
std::optional<int32_t> SogliaPressioneMultiAir(const std::vector<double>& voci, int32_t pressione) {
  std::vector<double> mbar;
  // The item as the page shows it, three decimals, back in mbar.
  for (double v : voci) mbar.push_back(std::round(v * 1000.0 * 1e6) / 1e6);
  return PrimaSopra(mbar, pressione);
}

std::optional<int32_t> SogliaGiriMultiAir(const std::vector<double>& voci, int32_t giri) {
  return PrimaSopra(voci, giri);
}

bool CentraAsse(std::vector<int32_t>& valori, int32_t pressione) {
  // 15 pairs, the enable flag and the reference index.
  if (valori.size() < 32) return false;
  const size_t u = valori.size() - 1;
  auto v = [&](size_t k) -> int32_t& { return valori[k]; };
  size_t i = 0;
  while (2 * i <= u - 1 && 2 * i + 1 <= u && v(2 * i + 1) != 0) ++i;
  // In a block of 32 values, a scan that meets no zero correction runs on to the two closing
  // fields and leaves i at 15 or 16; both become 6.
  if (2 * i >= u - 1) i = 6;
  const int64_t a = pressione;
  int64_t s = 0;
  if (i == 0) {
    // No point before the reference: the spacing to point 1 places the
    // idle pressure half a spacing below the reference point, as for every
    // other reference.
    const int64_t b = Pari((static_cast<double>(v(2)) - v(0)) / 2.0);
    s = v(0) - (a + b);
  } else {
    // With the reference at 1000, the point before it at 800 and an idle pressure of 950, b is 100
    // and s is -50: the points become 1050 and 850, and 950 lies 100 below the reference.
    const int64_t b = Pari((static_cast<double>(v(2 * i)) - v(2 * i - 2)) / 2.0);
    s = v(2 * i - 2) - (a - b);
  }
  for (size_t n = 0; n <= 14; ++n) {
    // The even entries all move by the same amount, so the spacing is kept except where the clamp
    // at 0 applies.
    const int64_t nuovo = v(2 * n) - s;
    v(2 * n) = static_cast<int32_t>(std::clamp<int64_t>(nuovo, 0, INT32_MAX));
  }
  v(u) = static_cast<int32_t>(i);
  v(u - 1) = 1;
  return true;
}

}  // namespace ModTaratura
