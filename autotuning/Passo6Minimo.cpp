// Step 6: the idle calibration. Back at idle and on gas, the correction
// (block 2 value 6) is corrected until the gas time the ECU measures equals
// the petrol time sampled at idle, within a tolerance narrowed cycle by
// cycle; after the user's Ok the result is built and written.
#include <string>

#include "autotuning/PassiComuni.h"
#include "ecu/ModBlckTipi.h"
#include "ecu/ModMainEcu.h"

namespace ModTaratura {

namespace {

// The texts of the wait before a cycle's samples (entries after the page's
// marker): the first cycle, after a correction, after a cycle in tolerance.
constexpr int32_t kAttesaPrimoCiclo = 55;
constexpr int32_t kAttesaDopoCorrezione = 56;
constexpr int32_t kAttesaConferma = 57;

// With every cylinder calibrated at once the step switches the fuel itself:
// from `da` to `a` when the parameter asks for petrol while the engine
// returns to idle. False on a failed exchange.
bool CambiaCarburante(int32_t da, int32_t a) {
  if (AttivaTuttiICil == 0) return true;
  if (!LeggiBlocco(2)) return false;
  if (PassaABenzinaQuandoTariIlMinimo == 0 || Valore(2, 0) != da) return true;
  Imposta(2, 0, a);
  return !Fallito(ScriviBlocco(ModBlck::BlocchiEcu.at(2), 0x10));
}

// Short dips of the engine speed are tolerated: ten polls after a good one.
bool GiriPersi() {
  const int32_t g = Giri();
  if (g != 0 && g >= RpmMinimi) {
    ContatoreGiriInsufficienti = 10;
    return false;
  }
  if (ContatoreGiriInsufficienti < 0) return true;
  --ContatoreGiriInsufficienti;
  return false;
}

int32_t SondaggioMinimo() {
  if (AnnullaTaratura == -1) return kPassoAnnullato;
  if (!LeggiBlocco(1) || !LeggiBlocco(2)) return kErroreComunicazione;
  return 0;
}

}  // namespace

int32_t TuningTaraAlMinimo() {
  PaginaTaratura& pagina = Pagina();
  FinestraTaratura& finestra = Finestra();
  ScriviAvanzamento();
  pagina.VisualizzaTempiCampionamentoGas(0, false);
  pagina.VisualizzaTempiCampionamentoBenzina(0, false);
  if (!CambiaCarburante(3, 0)) return kErroreComunicazione;

  // Back to idle.
  double scadenza = 0;
  for (;;) {
    if (const int32_t e = SondaggioMinimo()) return e;
    if (!QuadroAcceso()) return kQuadroSpento;
    pagina.LampeggioInTaratura(false);
    pagina.ImpostaMessaggio(finestra.Voce(28));
    if (Giri() < RpmRitornoMinimo) {
      scadenza = Seam().Adesso() + (RpmMassimo != 0 ? AttesaRitornoMinimoMs * 1000.0 : 0.0);
      break;
    }
    if (RpmMassimo == 0) {
      scadenza = Seam().Adesso();
      break;
    }
    // Each number with what it is: the speed now and the idle it waits for.
    pagina.ImpostaMessaggio(finestra.Voce(28) + kAcapo + finestra.Voce(58) + " " + std::to_string(Giri()) + " " +
                            finestra.Voce(51) + kAcapo + finestra.Voce(59) + " " +
                            std::to_string(RpmRitornoMinimo) + " " + finestra.Voce(51));
  }
  // Settling.
  for (;;) {
    if (const int32_t e = SondaggioMinimo()) return e;
    if (!QuadroAcceso()) return kQuadroSpento;
    if (GiriPersi()) return kGiriPersi;
    if (Valore(2, 0) == 0 && AttivaTuttiICil == 0) return kEsitoPasso6;
    if (Seam().Adesso() > scadenza) break;
    pagina.LampeggioInTaratura(false);
    pagina.ImpostaMessaggio(finestra.Voce(28) + kAcapo + kAcapo + finestra.Voce(8) + " " +
                            std::to_string(SecondiMancanti(scadenza, Seam().Adesso())));
    Seam().Attendi(10000);
  }

  pagina.LampeggioInTaratura(true);
  pagina.VisualizzaTempiCampionamentoBenzina(TBenzMin, false);
  LogPasso("Tara al minimo");
  ParametriMinimo parametri;
  parametri.tolleranzaPerc = TolleranzaCorrezioneMinimoPerc;
  parametri.cicliInTolleranza = CicliInTolleranzaMinimo;
  parametri.maxNonInTolleranza = MaxCicliNonInTolleranzaMinimo;
  parametri.maxSottoTolleranza = MaxCicliSottoTolleranza;
  parametri.edizionePrecedente = EdizionePrecedente();
  StatoMinimo stato = AvviaMinimo(parametri);
  TGasCil = 0;
  PressioneMinimo = 0;
  ContaPressioneMinimo = 0;
  int32_t k = 0, s = 0;
  bool limitata = false;
  // The means of the last full cycle: a correction clears the sums, but the
  // ceiling test and the centring need what was measured.
  int32_t ultimaMedia = 0, ultimaPressione = 0;
  scadenza = Seam().Adesso() + AttesaCorrMinimoMs * 1000.0;
  if (!CambiaCarburante(0, 3)) return kErroreComunicazione;
  // Every cycle begins with a wait for the engine; the page says which
  // (the first one on gas, after a correction, or to confirm a cycle in
  // tolerance) and counts the cycles, so a calibration that takes many of
  // them is seen to move on.
  int32_t ciclo = 1;
  int32_t attesaCiclo = kAttesaPrimoCiclo;
  auto intestazione = [&] { return finestra.Voce(29) + " - " + finestra.Voce(54) + " " + std::to_string(ciclo); };

  for (;;) {
    if (const int32_t e = SondaggioMinimo()) return e;
    AggiornaUgelli(TBenzMin);
    if (!QuadroAcceso()) return kQuadroSpento;
    if (GiriPersi()) return kGiriPersi;
    double attesa = 10000.0;
    if (Seam().Adesso() > scadenza) {
      s = ModMain::CalcolaMedia();
      TGasCil += s;
      ++k;
      PressioneMinimo += Valore(1, 33);
      ++ContaPressioneMinimo;
      pagina.VisualizzaTempiCampionamentoGas(s, true);
      pagina.ImpostaMessaggio(intestazione() + kAcapo + kAcapo + finestra.Voce(20));
      ScriviRigaCampione(k, s);
      attesa = FreqCampioniCorrMinimoMs * 1000.0;
    } else {
      pagina.ImpostaMessaggio(intestazione() + kAcapo + kAcapo + finestra.Voce(attesaCiclo) + " " +
                              std::to_string(SecondiMancanti(scadenza, Seam().Adesso())));
    }
    Seam().Attendi(attesa);
    if (k <= NumCampioniCorrMinimo) continue;

    scadenza = Seam().Adesso() + AttesaCorrMinimoMs * 1000.0;
    TGasCil = Media(TGasCil, k);
    PressioneMinimo = Media(PressioneMinimo, ContaPressioneMinimo);
    ultimaMedia = TGasCil;
    ultimaPressione = PressioneMinimo;
    pagina.VisualizzaTempiCampionamentoGas(TGasCil, false);
    const EsitoCiclo esito = ValutaCicloMinimo(stato, parametri, TGasCil, TBenzMin);
    if (esito == EsitoCiclo::Fallito) return kEsitoPasso5;
    if (esito == EsitoCiclo::FinePassata) break;
    ++ciclo;
    attesaCiclo = esito == EsitoCiclo::Correggi ? kAttesaDopoCorrezione : kAttesaConferma;
    if (esito == EsitoCiclo::Correggi) {
      int32_t d = Correzione(StepCorrezioneMinimoPerc, TGasCil, TBenzMin, MassimaCorrezioneMinimoUs,
                             ModoRetta(), Valore(2, 6));
      limitata = CalcolaTempoInjCilindro(d);
      BloccoEcu& b2 = ModBlck::BlocchiEcu.at(2);
      if (b2.Valori.size() > 6) b2.Valori[6] += d;
      if (Fallito(ScriviBlocco(b2, 0x10))) return kErroreComunicazione;
      TGasCil = 0;
      scadenza = Seam().Adesso() + AttesaCorrInjMs * 1000.0;
      PressioneMinimo = 0;
      ContaPressioneMinimo = 0;
      ScriviRiga(0, s, 0, Giri());
      if (limitata) {
        TGasCil = ultimaMedia;
        PressioneMinimo = ultimaPressione;
        break;
      }
    }
    TGasCil = 0;
    k = 0;
    PressioneMinimo = 0;
    ContaPressioneMinimo = 0;
  }

  // The outcome, then the user's Ok.
  pagina.VisualizzaTempiCampionamentoGas(TGasCil, false);
  pagina.VisualizzaTempiCampionamentoBenzina(TBenzMin, false);
  AggiornaUgelli(TBenzMin);
  std::string testo;
  const auto& modelli = ModBlck::TabellaIniettori;
  const bool conModello = IniettoreTaratura >= 0 && static_cast<size_t>(IniettoreTaratura) < modelli.size();
  if (conModello && modelli[static_cast<size_t>(IniettoreTaratura)].ValoreTaratura2 <
                        static_cast<int64_t>(TGasCil) + Valore(2, 6))
    testo = finestra.Voce(30) + kAcapo + kAcapo;
  else if (limitata)
    testo = finestra.Voce(31) + kAcapo + kAcapo;
  testo += finestra.Voce(32) + kAcapo + kAcapo + finestra.Voce(45) + " <" + pagina.DidascaliaOk() + ">";
  pagina.ImpostaMessaggio(testo);
  pagina.ImpostaPasso(finestra.VoceAssoluta(44) + " " + std::to_string(Pari(100.0 / 7.0 * (PassoCorrente + 1))) +
                      " %");
  pagina.ImpostaAvanzamento(6);
  pagina.AbilitaOk(true);
  ConfermaTaratura = 0;
  for (;;) {
    if (AnnullaTaratura == -1) {
      pagina.AbilitaOk(false);
      return kPassoAnnullato;
    }
    if (ConfermaTaratura == -1) {
      RisultatoConfermato = true;
      break;
    }
    if (!LeggiBlocco(1)) {
      pagina.AbilitaOk(false);
      return kErroreComunicazione;
    }
    AttendiMs(50);
  }
  pagina.AbilitaOk(false);
  return ConcludiTaraturaMinimo();
}

}  // namespace ModTaratura
