// Step 5: the injector calibration. On gas, cylinder by cylinder (or all at
// once), the gas-time offset (block 2 value 6) is corrected until the time
// the ECU measures agrees with the petrol reference at speed.
#include <algorithm>
#include <string>

#include "autotuning/PassiComuni.h"
#include "ecu/ModBlckTipi.h"
#include "ecu/ModMainEcu.h"

namespace ModTaratura {

// Calibrates the gas-time offset in passes, one per cylinder, or a single pass when all cylinders
// are enabled together. The step first sets the enables in block 3, then requests gas with a
// starting offset, then repeats cycles of waiting, sampling, averaging and judging until the pass
// ends. Steps communicate through the shared block images: a read refreshes an image, Imposta
// changes it, and a write must follow before the ECU sees the change. The offset is not reset
// between cylinders, so each pass starts from the one the previous pass left.
bool CalcolaTempoInjCilindro(int32_t& correzione) {
  return ModTaratura::CalcolaTempoInjCilindro(correzione, ModBlck::BlocchiEcu.at(1), ModBlck::BlocchiEcu.at(3),
                                              ModMain::TickIniezione);
}

namespace {

// Writes block 3 and reads it back; false on a failed exchange.
bool ScriviELeggiBlocco3() { return !Fallito(ScriviBlocco(Blocco(3), 0x11)) && LeggiBlocco(3); }

// The pressure compensation is on and the gas pressure lies outside its axis.
bool PressioneFuoriCompensazione() {
  const BloccoEcu& b9 = Blocco(9);
  // The next-to-last value switches the compensation; at zero or below, no pressure counts as
  // outside.
  if (b9.Valori.size() < 2 || b9.Valori[b9.Valori.size() - 2] <= 0) return false;
  const int32_t p = Valore(1, 33);
  return p < ModBlck::ValoreOZero(b9, 0) || p > ModBlck::ValoreOZero(b9, 28);
}

// Asks for gas until the ECU reports it; no time limit but Cancel.
int32_t RichiediGas(int32_t offset) {
  for (;;) {
    Pagina().ImpostaMessaggio(Finestra().Voce(25));
    if (AnnullaTaratura == -1) return kPassoAnnullato;
    if (!LeggiBlocco(2)) return kErroreComunicazione;
    Imposta(2, 0, 3);
    // The block was just reread, so the OR keeps the ECU's other bits in this value.
    Imposta(2, 2, Valore(2, 2) | 0x02);
    Imposta(2, 6, offset);
    if (Fallito(ScriviBlocco(Blocco(2), 0x10))) return kErroreComunicazione;
    for (int n = 0; n < 3; ++n) {
      Seam().Attendi(400000);
      if (!LeggiBlocco(2)) return kErroreComunicazione;
    }
    // Only the last of the three reads, about 1.2 seconds after the write, decides; otherwise the
    // whole request is sent again.
    if (Valore(2, 1) == 3) return kPassoFatto;
  }
}

}  // namespace

int32_t TuningTaraIniettori() {
  PaginaTaratura& pagina = Pagina();
  ScriviAvanzamento();
  pagina.VisualizzaTempiCampionamentoBenzina(TBenzMax, false);
  pagina.VisualizzaTempiCampionamentoGas(0, false);
  if (!LeggiBlocco(3)) return kErroreComunicazione;
  Imposta(3, 16, 1);
  // Value 16 enables the first cylinder and 15 down to 9 the second to eighth. With four cylinders
  // enabled together, values 16 to 13 end up at 1.
  for (size_t v = 9; v <= 15; ++v) Imposta(3, v, 0);
  if (AttivaTuttiICil != 0)
    for (int32_t k = 1; k <= 7; ++k)
      if (Valore(3, 1) > k) Imposta(3, static_cast<size_t>(16 - k), 1);
  if (!ScriviELeggiBlocco3()) return kErroreComunicazione;
  LogPasso("Tara iniettori");
  int32_t d = OffsetIniziale(IniettoreTaratura, ModBlck::TabellaIniettori, TBenzMax);
  OffsetUgelli = -d;
  if (const int32_t esito = RichiediGas(d)) return esito;

  const std::string giriMostrati = std::to_string(static_cast<int64_t>(RpmMassimo) + DeltaVisualizzazioneRpmMax);
  // Eight enable values: a larger count from a damaged block stops there.
  const int32_t cilindri = std::min(Valore(3, 1), 8);
  // Starting at the last cylinder makes the end test succeed after one pass.
  int32_t c = AttivaTuttiICil != 0 ? cilindri : 1;
  for (;;) {
    ContaIniettori conta;
    TGasCil = 0;
    int32_t k = 0, s = 0, r = 0;
    // Times are in microseconds. The longer first wait applies to each pass; later cycles wait
    // only AttesaCorrInjMs.
    double inizio = Seam().Adesso() + (PrimaAttesaMs + AttesaCorrInjMs) * 1000.0;
    LogPasso("Cilindro n. " + std::to_string(c));
    bool finePassata = false;
    while (!finePassata) {
      if (AnnullaTaratura == -1) return kPassoAnnullato;
      // Rereading both blocks on every poll keeps the checks below, and the offset a correction
      // starts from, current.
      if (!LeggiBlocco(1) || !LeggiBlocco(2)) return kErroreComunicazione;
      AggiornaUgelli(TBenzMax);
      if (!QuadroAcceso()) return kQuadroSpento;
      r = Giri();
      if (r == 0 || r < RpmMinimi) return kGiriPersi;
      if (Valore(2, 0) == 0) return kEsitoPasso6;
      double attesa = 10000.0;
      pagina.LampeggioInTaratura(true);
      if (Seam().Adesso() > inizio) {
        s = ModMain::CalcolaMedia();
        TGasCil += s;
        ++k;
        pagina.VisualizzaTempiCampionamentoGas(s, true);
        pagina.ImpostaMessaggio(Finestra().Voce(26) + kAcapo + kAcapo +
                                (AttivaTuttiICil == 0 ? Finestra().Voce(27) + " " + std::to_string(c)
                                                      : Finestra().Voce(24) + " " + giriMostrati + " " +
                                                            Finestra().Voce(51)));
        ScriviRigaCampione(k, s);
        attesa = FreqCampioniCorrInjMs * 1000.0;
      } else {
        pagina.ImpostaMessaggio(Finestra().Voce(26) + kAcapo + kAcapo + Finestra().Voce(8) + " " +
                                std::to_string(SecondiMancanti(inizio, Seam().Adesso())));
      }
      Seam().Attendi(attesa);
      // The test lets one extra sample in: with a setting of 10, the 11th closes the cycle. The
      // mean therefore divides by k, not by the setting.
      if (k <= NumCampioniCorrInj) continue;

      inizio = Seam().Adesso() + AttesaCorrInjMs * 1000.0;
      TGasCil = Media(TGasCil, k);
      pagina.VisualizzaTempiCampionamentoGas(TGasCil, false);
      // Checked before judging, so a cycle with the pressure off the axis never changes the
      // offset.
      if (PressioneFuoriCompensazione()) return kEsitoPasso8;
      const bool dentro = InTolleranza(TolleranzaCorrezioneInjPerc, TGasCil, TBenzMax);
      EsitoCiclo esito = ValutaCicloIniettori(conta, dentro, CicliInTolleranzaInj, MaxCicliNonInTolleranzaInj);
      if (esito == EsitoCiclo::Fallito) return kEsitoPasso5;
      if (esito == EsitoCiclo::Correggi) {
        d = Correzione(StepCorrezioneInjPerc, TGasCil, TBenzMax, MassimaCorrezioneInjUs, ModoRetta(), Valore(2, 6));
        // May replace d through the reference, so it must run before d is added to the offset.
        const bool limitata = CalcolaTempoInjCilindro(d);
        Imposta(2, 6, Valore(2, 6) + d);
        if (Fallito(ScriviBlocco(Blocco(2), 0x10))) return kErroreComunicazione;
        ScriviRiga(k, s, TGasCil, r);
        esito = DopoCorrezioneIniettori(conta, limitata, CicliInTolleranzaInj);
      }
      if (esito == EsitoCiclo::FinePassata) {
        finePassata = true;
      } else {
        // The sum and count restart for the next cycle, while conta keeps its tallies until the
        // pass ends.
        TGasCil = 0;
        k = 0;
      }
    }
    if (c >= cilindri) return kPassoFatto;
    // The next cylinder joins with 1, then with 2.
    if (!LeggiBlocco(3)) return kErroreComunicazione;
    // Here c is 1 to 7, so the index runs from 15 down to 9: after cylinder 1, value 15 enables
    // the second.
    Imposta(3, static_cast<size_t>(16 - c), 1);
    if (!ScriviELeggiBlocco3()) return kErroreComunicazione;
    Imposta(3, static_cast<size_t>(16 - c), 2);
    if (!ScriviELeggiBlocco3()) return kErroreComunicazione;
    ++c;
  }
}

}  // namespace ModTaratura
