// Steps 3 and 4: the petrol injection time sampled at idle and at speed,
// the references the two calibrations work towards.
#include <string>

#include "autotuning/ModTaratura.h"
#include "autotuning/PassiComuni.h"
#include "autotuning/RisultatoTaratura.h"
#include "ecu/ModMainEcu.h"

namespace ModTaratura {

namespace {

// One poll of the sampling loops; 0 when the engine may be sampled.
int32_t SondaggioCampioni() {
  // The link is checked first because the tests below read the values these blocks have just
  // brought in. A non-zero result goes straight out as the result of the step.
  if (!LeggiBlocco(1) || !LeggiBlocco(2)) return kErroreComunicazione;
  if (!QuadroAcceso()) return kQuadroSpento;
  const int32_t giri = Giri();
  // Zero is refused separately, so a stopped engine is caught even when RpmMinimi is 0.
  if (giri == 0 || giri < RpmMinimi) return kGiriPersi;
  // The ECU went on gas by itself: a petrol time is no longer measured.
  if (Valore(2, 0) == 3) return kEsitoPasso6;
  return 0;
}

}  // namespace

int32_t TuningCampionaMinimo() {
  PaginaTaratura& pagina = Pagina();
  pagina.VisualizzaTempiCampionamentoBenzina(0, false);
  pagina.VisualizzaTempiCampionamentoGas(0, false);
  pagina.MostraStatoTara(true);
  // Must run before the next line clears TBenzMin: it takes the reference left from before this
  // sampling.
  AggiornaUgelli(TBenzMin);
  TBenzMin = 0;
  int32_t campioni = 0;
  // The clock counts microseconds and the parameters milliseconds: 5000 ms becomes 5000000. Until
  // this moment the loop only polls, letting the engine settle.
  const double scadenza = Seam().Adesso() + AttesaMinimoMs * 1000.0;
  ScriviAvanzamento();
  LogPasso("Campiona minimo");
  LogPasso("TimerApi_uSecAuxSampleAuxTBenzTBenzMinTBenzMaxTGasCilAuxRpmCorr");
  for (;;) {
    if (AnnullaTaratura == -1) return kPassoAnnullato;
    if (const int32_t esito = SondaggioCampioni()) return esito;
    double attesa = 10000.0;
    if (Seam().Adesso() > scadenza) {
      const int32_t s = ModMain::CalcolaMedia();
      // TBenzMin holds the running sum during the loop and becomes a mean only at the end, so it
      // is not a usable reference before the step returns kPassoFatto.
      TBenzMin += s;
      ++campioni;
      pagina.LampeggioInTaratura(true);
      pagina.VisualizzaTempiCampionamentoBenzina(s, true);
      // The settling countdown is over: its "seconds:" would stand with no
      // number. The samples are counted instead.
      pagina.ImpostaMessaggio(Finestra().Voce(19) + kAcapo + kAcapo + Finestra().Voce(62) + " " +
                              std::to_string(campioni) + "/" + std::to_string(NumCampioniMinimo + 1));
      ScriviRigaCampione(campioni, s);
      attesa = FreqCampioniMinimoMs * 1000.0;
    } else {
      pagina.LampeggioInTaratura(false);
      pagina.ImpostaMessaggio(Finestra().Voce(19) + kAcapo + kAcapo + Finestra().Voce(8) + " " +
                              std::to_string(SecondiMancanti(scadenza, Seam().Adesso())));
    }
    Seam().Attendi(attesa);
    // The strict comparison takes one sample more than the parameter: with 9 the loop ends at 10,
    // matching the total shown on the page. With 0 it still takes one, so the mean never divides
    // by zero.
    if (campioni > NumCampioniMinimo) {
      TBenzMin = Media(TBenzMin, campioni);
      return kPassoFatto;
    }
  }
}

int32_t TuningCampionaMassimo() {
  // A maximum speed of 0 turns this sampling off; the idle reference stands in, so step 3 must
  // have finished first.
  if (RpmMassimo == 0) {
    LogPasso("Campiona massimo =  Campiona minimo");
    TBenzMax = TBenzMin;
    return kPassoFatto;
  }
  PaginaTaratura& pagina = Pagina();
  pagina.VisualizzaTempiCampionamentoBenzina(TBenzMin, false);
  pagina.VisualizzaTempiCampionamentoGas(0, false);
  TBenzMax = 0;
  int32_t campioni = 0;
  double scadenza = Seam().Adesso() + AttesaMassimoMs * 1000.0;
  ScriviAvanzamento();
  LogPasso("Campiona massimo");
  // Only the displayed speed includes the delta: with 3000 and 100 the user is asked for 3100,
  // while sampling accepts 3000. The 64-bit cast keeps the sum from overflowing.
  const std::string giriMostrati = std::to_string(static_cast<int64_t>(RpmMassimo) + DeltaVisualizzazioneRpmMax);
  for (;;) {
    if (AnnullaTaratura == -1) return kPassoAnnullato;
    if (const int32_t esito = SondaggioCampioni()) return esito;
    // One poll below the threshold discards the sum, the count and the settling time together;
    // keeping any of them would mix separate stretches into one mean.
    if (Giri() < RpmMassimo) {
      // Samples come only from one unbroken stretch at speed.
      TBenzMax = 0;
      campioni = 0;
      scadenza = Seam().Adesso() + AttesaMassimoMs * 1000.0;
      pagina.ImpostaMessaggio(Finestra().Voce(22) + " " + giriMostrati);
      pagina.LampeggioInTaratura(false);
      // Skips the wait at the bottom of the loop, so below speed the pace is set by the block
      // reads alone.
      continue;
    }
    double attesa = 10000.0;
    if (Seam().Adesso() > scadenza) {
      const int32_t s = ModMain::CalcolaMedia();
      TBenzMax += s;
      ++campioni;
      pagina.LampeggioInTaratura(true);
      pagina.VisualizzaTempiCampionamentoBenzina(s, true);
      pagina.ImpostaMessaggio(Finestra().Voce(23) + " " + giriMostrati + kAcapo + kAcapo + Finestra().Voce(24) + " " +
                              giriMostrati + " " + Finestra().Voce(51));
      ScriviRigaCampione(campioni, s);
      attesa = FreqCampioniMassimoMs * 1000.0;
    } else {
      pagina.LampeggioInTaratura(false);
      pagina.ImpostaMessaggio(Finestra().Voce(23) + " " + giriMostrati + kAcapo + kAcapo + Finestra().Voce(8) + " " +
                              std::to_string(SecondiMancanti(scadenza, Seam().Adesso())));
    }
    Seam().Attendi(attesa);
    // As at idle, one sample more than the parameter is taken, and all of them come from the
    // stretch since the last reset.
    if (campioni > NumCampioniMassimo) {
      TBenzMax = Media(TBenzMax, campioni);
      return kPassoFatto;
    }
  }
}

}  // namespace ModTaratura
