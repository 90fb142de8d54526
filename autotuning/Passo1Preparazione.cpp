// Step 1: the car and the user reach the starting point of the calibration
// (engine running on petrol, reducer warm, injector model and kind of result
// chosen). Nothing is written to the ECU but the changeover command.
#include "autotuning/ModTaratura.h"
#include "core/ModMain.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModBlckTipi.h"
#include "ecu/ModMainEcu.h"
#include "mainwindow/RipristinoTaratura.h"

namespace ModTaratura {

namespace {

// A step ends at the first non-zero result; Esito carries it out of the
// phases.
struct FinePasso1 {
  int32_t esito;
};

// Block 2 is not requested once block 1 has failed. The phases judge the values left by this poll,
// so it must come before their tests.
void leggi12() {
  if (!LeggiBlocco(1) || !LeggiBlocco(2)) throw FinePasso1{kErroreComunicazione};
}

void controllaAnnulla() {
  if (AnnullaTaratura == -1) throw FinePasso1{kPassoAnnullato};
}

bool motoreAvviato() { return QuadroAcceso() && Giri() >= RpmMinimi; }

// Twelve low-speed polls in a row after a good one end the step.
void controllaGiri() {
  // The zero test matters when RpmMinimi is 0 or less, where a stopped engine would otherwise
  // pass. From 10, eleven low polls bring the counter to -1 and the twelfth throws. Phases do not
  // reset it on entry, so low polls counted in phase C still weigh in phase E.
  const int32_t g = Giri();
  if (g != 0 && g >= RpmMinimi) {
    ContatoreGiriInsufficienti = 10;
    return;
  }
  if (ContatoreGiriInsufficienti < 0) throw FinePasso1{kGiriPersi};
  --ContatoreGiriInsufficienti;
}

// The message names the file, the key and the line, since a single bad value refuses the whole
// file.
void caricaParametri(bool metano) {
  const EsitoParametri e = CaricaParametriTaratura(ModMain::FileParametriTaratura, metano);
  if (e.ok) return;
  MostraAvviso(Avviso(2) + "\r\n\r\n" + ModMain::FileParametriTaratura + "\r\n\"" + e.chiave + "\" (" +
               std::to_string(e.riga) + ")");
  throw FinePasso1{kFermatoConAvviso};
}

// Waits without a time limit; only a cancel or a failed read ends it early. Ignition off or low
// speed just changes the message here, unlike in phases C, E and F.
void faseA() {
  for (;;) {
    AttendiMs(50);
    leggi12();
    if (!motoreAvviato()) {
      Pagina().ImpostaMessaggio(Finestra().Voce(3));
    } else if (Valore(2, 0) == 3 && Valore(2, 1) == 0) {
      ScriviAvanzamento();
      Pagina().ImpostaMessaggio(Finestra().Voce(53));
      Pagina().LampeggioInTaratura(false);
    } else {
      return;
    }
    AttendiMs(50);
    controllaAnnulla();
  }
}

void faseB() {
  ScriviAvanzamento();
  Pagina().ImpostaMessaggio(Finestra().Voce(18));
  Pagina().LampeggioInTaratura(true);
  for (;;) {
    AttendiMs(50);
    // Tests the reading of the previous poll, on the first round the one phase A ended with. After
    // a command the 2000 ms pause comes before the next read, so the changeover has time to show
    // before this test can send it again.
    if (Valore(2, 0) == 3) {
      if (!ModBlck::InvertiComandoCommutazione()) throw FinePasso1{kErroreComunicazione};
      AttendiMs(2000);
    }
    AttendiMs(50);
    controllaAnnulla();
    leggi12();
    if (motoreAvviato()) {
      if (Valore(2, 1) != 3) return;
    } else {
      Pagina().ImpostaMessaggio(Finestra().Voce(3));
    }
  }
}

// A single pass, not a loop: one low-speed poll only lowers the counter and the phase still
// completes.
void faseC() {
  CarburanteTaratura = -1;
  Pagina().ImpostaMessaggio("");
  controllaAnnulla();
  leggi12();
  if (!QuadroAcceso()) throw FinePasso1{kQuadroSpento};
  controllaGiri();
  AttendiMs(100);
  // Block 3 is not polled in this step's phases, so this uses the values last read into it. The
  // result is 0 or 32, hence the comparison with 0 rather than 1.
  CarburanteTaratura = Valore(3, 33) & 0x20;
  // Second load of the file, now with the column of the detected fuel; from here on RpmMinimi and
  // TempTaratura may differ from those used in phases A and B.
  caricaParametri(CarburanteTaratura != 0);
}

void faseD() {
  for (;;) {
    AttendiMs(50);
    controllaAnnulla();
    leggi12();
    if (motoreAvviato()) {
      if (Valore(1, 42) >= TempTaratura) return;
      Pagina().ImpostaMessaggio(Finestra().Voce(6) + " (< " + std::to_string(TempTaratura) + ")");
    } else {
      Pagina().ImpostaMessaggio(Finestra().Voce(3));
    }
  }
}

// The first model of the catalogue with the id of the chosen combo item.
int32_t modelloScelto(int32_t voce, int32_t attuale) {
  // In phase E the current value is -1 while waiting, so no selection, an item beyond the id list
  // and an id absent from the table all leave the phase waiting for another confirmation.
  if (voce < 0) return -1;
  if (static_cast<size_t>(voce) >= ModMain::IdTipiIniettore.size()) return attuale;
  const int32_t id = ModMain::IdTipiIniettore[static_cast<size_t>(voce)];
  for (size_t i = 0; i < ModBlck::TabellaIniettori.size(); ++i)
    if (ModBlck::TabellaIniettori[i].Id == id) return static_cast<int32_t>(i);
  return attuale;
}

void faseE() {
  IniettoreTaratura = -1;
  Pagina().AbilitaOk(true);
  ConfermaTaratura = 0;
  Pagina().AbilitaTipoIniettore(true);
  Pagina().ImpostaMessaggio(Finestra().Voce(9) + " <" + Pagina().DidascaliaOk() + ">");
  for (;;) {
    Pagina().LampeggiaCornice();
    controllaAnnulla();
    // The confirmation is consumed at once, so one press makes one attempt and a failed choice
    // needs a new press.
    if (ConfermaTaratura == -1) {
      ConfermaTaratura = 0;
      IniettoreTaratura = modelloScelto(Pagina().TipoIniettoreScelto(), IniettoreTaratura);
    }
    leggi12();
    if (!QuadroAcceso()) throw FinePasso1{kQuadroSpento};
    controllaGiri();
    AttendiMs(100);
    if (IniettoreTaratura != -1) return;
  }
}

void faseF() {
  // 255 means not chosen yet; the loop ends when another value appears, and only after a good poll
  // with the ignition on.
  TipoRisultatoTaratura = 255;
  Pagina().AbilitaOk(false);
  ConfermaTaratura = 0;
  Pagina().MostraSceltaIniettore(false);
  Pagina().MostraTipiRisultato(true, ModMain::TipoHardware < 2);
  Pagina().ImpostaMessaggio(Finestra().Voce(52));
  for (;;) {
    Pagina().LampeggiaCornice();
    controllaAnnulla();
    leggi12();
    if (!QuadroAcceso()) throw FinePasso1{kQuadroSpento};
    controllaGiri();
    AttendiMs(100);
    if (TipoRisultatoTaratura != 255) return;
  }
}

}  // namespace

int32_t TuningPreparazione() {
  ScriviAvanzamento();
  Pagina().ImpostaMessaggio(Finestra().Voce(18));
  ModMain::AggiornaPassoIniezione();
  ModMain::SvuotaCopieTaratura();
  OffsetUgelli = 0;
  int32_t esito = kPassoFatto;
  try {
    // The fuel is not known yet, but phases A and B already need RpmMinimi, so the first-column
    // values serve until phase C reloads the file.
    caricaParametri(false);
    faseA();
    faseB();
    faseC();
    faseD();
    faseE();
    // The earlier edition takes the kind of result from the ECU's mode.
    if (!EdizionePrecedente()) faseF();
  } catch (const FinePasso1& f) {
    esito = f.esito;
  }
  // Reached after success and after a FinePasso1 alike, so the page's controls are put back
  // whichever phase ended the step.
  Pagina().AbilitaTipoIniettore(false);
  Pagina().AbilitaOk(false);
  Pagina().MostraSceltaIniettore(true);
  Pagina().MostraTipiRisultato(false, false);
  Pagina().CorniceNormale();
  return esito;
}

}  // namespace ModTaratura
