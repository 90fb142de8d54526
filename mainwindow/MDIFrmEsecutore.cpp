// The operation executor: the one pending operation code carried out
// against the connected ECU in one call, its procedures in their fixed
// order, a box for each step that fails, the page forms that show what it
// touched refreshed, and the code cleared or replaced by its follow-up.
#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/ConfigIni.h"
#include "core/MessageBoxSink.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModKvr.h"
#include "ecu/ModMainModelli.h"
#include "mainwindow/AreaMappaDovuta.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "mainwindow/ModBlckImmagine.h"
#include "mainwindow/NomiSezioni.h"
#include "mainwindow/ProcedureTester.h"
#include "mainwindow/GlobaliCollegamento.h"

namespace mainwindow {

namespace {

using ModBlck::ByteConfigurazione;
using ModBlck::ByteConfigurazioneScrittura;

// One run of one code.
struct Esecuzione {
  MDIFrm& f;
  // The code as the run found it: a page that stores a code directly while
  // a step waits must not turn one row into another half-way.
  int32_t codice = 0;
  // The row asks for the follow-up code (1, or 7 after code 86).
  bool seguito = false;
  // The row wrote the follow-up code itself (23, and 56 when it succeeded).
  bool codiceScritto = false;
  // The row refused its work before anything reached the ECU: the
  // installer archive must not get a record of a change that never was.
  bool nullaScritto = false;

  PaginaMDI* pagina(const char* nome) const { return f.Form(nome); }
  bool scheda(int32_t id) const { return ModMain::SchedaCorrente == id; }

  // A failure box: dictionary entry `voce`, OK only, no icon; the title is
  // the program's own or, with titoloVoce0, dictionary entry 0; `perche`
  // on the lines below.
  void scatola(int voce, bool titoloVoce0 = false, const std::string& perche = {}) const {
    const gui::TextSource& d = f.Dizionario();
    const int lingua = d.IdLingua() < 0 ? 0 : d.IdLingua();
    const std::string titolo = titoloVoce0 ? d.VoceDizionario(lingua, 0) : ModMain::TitoloProgramma;
    std::string testo = d.VoceDizionario(lingua, voce);
    if (!perche.empty()) testo += "\r\n" + perche;
    msgbox::show(msgbox::Icon::None, titolo, testo);
  }
  // [29] and its siblings: the box when the step failed; the row goes on.
  bool controlla(bool riuscito, int voce = 29, bool titoloVoce0 = false) const {
    if (!riuscito) scatola(voce, titoloVoce0);
    return riuscito;
  }
  // The same for a pending-edit block write: the page shows what the image
  // holds, which is what the ECU answered last, before the box says that
  // the change did not take and at which step.
  bool scrittura(int16_t esito, int voce = 29, bool titoloVoce0 = false) const;
};

// The texts of a pending-edit write that failed, after their marker, by
// the step it stopped at.
const char* const kSezioneScritturaFallita = "[MDIFrm_ScritturaFallita]";

std::string testoScritturaFallita(const MDIFrm& f) {
  using P = MDIFrm::PassoFallito;
  auto voce = [&f](int n) { return gui::textAfterMarker(f.Dizionario(), kSezioneScritturaFallita, n); };
  const ModBlck::EsitoVerifica& v = f.UltimaVerificaBlocco();
  switch (f.UltimaScritturaFallita()) {
    case P::PrimaDellInvio: return voce(1);
    case P::Scrittura: return voce(2);
    case P::Rilettura: return voce(3);
    case P::Ripristino: return voce(4);
    case P::NonRecepita: return voce(5);
    case P::Riavvio: {
      std::string t = voce(6) + "\r\n" +
                      (v.sezioni.empty() ? voce(9) : voce(7) + " " + ElencoSezioniUtente(f.Dizionario(), v.sezioni));
      if (!v.persi.empty()) t += "\r\n" + voce(8) + " " + ElencoSezioniUtente(f.Dizionario(), v.persi);
      return t;
    }
    case P::Nessuno: return {};
  }
  return {};
}

bool Esecuzione::scrittura(int16_t esito, int voce, bool titoloVoce0) const {
  if (esito == -1) return true;
  f.MostraImmagineSullaPagina();
  scatola(voce, titoloVoce0, testoScritturaFallita(f));
  return false;
}

bool ok16(int16_t r) { return r == -1; }

// The texts of a map write cut half way, after their marker; in English
// when the dictionary lacks them.
const char* const kSezioneMappaInterrotta = "[MDIFrm_MappaInterrotta]";
const char* const kTestiMappaRiserva[] = {
    "",
    "The gas map was written only in part: the link failed after some of the changed pieces of the map had "
    "reached the ECU. The ECU now runs on a map that is new in those pieces and as it was in the others, and "
    "this page shows it so.",
    "Pieces of the map written into the ECU:",
    "Write the map again once the link is back: the pieces still missing are sent then."};

// The texts of a configuration write the ECU did not give back as written.
const char* const kSezioneVerifica = "[MDIFrm_Verifica]";
const char* const kTestiVerificaRiserva[] = {
    "",
    "The configuration file did not take in the ECU: read back after the writes, the ECU does not hold what was "
    "written. Nothing was saved in the ECU's memory: it keeps the configuration it had.",
    "File:",
    "Not taken:",
    "The ECU seems to have restarted during the write (a reset, or the key turned off and on).",
    "The pages show what the ECU holds. Load the file again.",
    "The ECU could not be read back after the writes.",
    "The gas map did not take in the ECU: these pieces of the map are not in the ECU as written.",
    "Pieces of the map (rpm columns):",
    "The configuration bytes written with the map did not take either.",
    "This page shows the map the ECU holds. Write the map again.",
    "The link to the ECU was lost: this page shows the map the ECU held before the write, and the map it holds "
    "once it has been read again."};

// Text `n` after the marker; the English fallback only where the list has one.
template <size_t N>
std::string testoSezione(const Esecuzione& e, const char* marcatore, const char* const (&riserva)[N], int n) {
  const char* r = n >= 0 && static_cast<size_t>(n) < N ? riserva[n] : "";
  return gui::textAfterMarker(e.f.Dizionario(), marcatore, n, r);
}
std::string testoVerifica(const Esecuzione& e, int n) { return testoSezione(e, kSezioneVerifica, kTestiVerificaRiserva, n); }

// A piece of the map area named by the grid's rpm columns it covers.
std::string nomePezzo(int pezzo) { return std::to_string(pezzo + 1) + " (" + ColonnePezzoMappa(pezzo) + ")"; }

// The lines of a map write's box that name what of it the ECU does not hold:
// its pieces by their rpm columns, and its configuration bytes.
std::string righeNonPrese(const Esecuzione& e, const ModBlck::EsitoVerifica& v) {
  std::string pezzi;
  for (int k : v.pezziMappa) pezzi += (pezzi.empty() ? "" : ", ") + nomePezzo(k);
  std::string t;
  if (!pezzi.empty()) t += "\r\n" + testoVerifica(e, 8) + " " + pezzi;
  if (v.configurazione) t += "\r\n" + testoVerifica(e, 9);
  return t;
}

// A map write that failed says what of it the ECU did not take: a write cut
// once some of its pieces were in the ECU, how much of it got there; a write
// the ECU did not give back as written, the pieces that are not. A write
// that met a restart says so whether or not it took, with the edits the
// restart took away.
bool controllaMappa(const Esecuzione& e, bool scritta) {
  const ModBlck::ScritturaMappaInterrotta& u = ModBlck::UltimaScritturaMappa;
  const ModBlck::EsitoVerifica& v = ModBlck::UltimaVerificaMappa;
  if (v.riavvio && !v.letturaFallita) {
    const std::string nonPrese = righeNonPrese(e, v);
    std::string t = testoVerifica(e, 18) + (nonPrese.empty() ? "\r\n" + testoVerifica(e, 20) : nonPrese);
    if (!v.persi.empty()) t += "\r\n" + testoVerifica(e, 19) + " " + ElencoSezioniUtente(e.f.Dizionario(), v.persi);
    t += "\r\n" + testoVerifica(e, 10);
    msgbox::show(msgbox::Icon::Warning, ModMain::TitoloProgramma, t);
    return scritta;
  }
  if (scritta) return true;
  if (!v.eseguita) {
    e.scatola(29);
    return false;
  }
  // The link lost before the read-back: what took is known only once the
  // ECU is read again, and the connection's read says it then.
  const std::string dopo = ModBlck::MappaDaVerificare.attiva ? testoVerifica(e, 22) : std::string();
  const std::string poi = dopo.empty() ? std::string() : "\r\n" + dopo;
  if (v.letturaFallita && u.scritti > 0) {
    auto voce = [&](int n) { return testoSezione(e, kSezioneMappaInterrotta, kTestiMappaRiserva, n); };
    msgbox::show(msgbox::Icon::Warning, ModMain::TitoloProgramma,
                 voce(1) + "\r\n" + voce(2) + " " + std::to_string(u.scritti) + " / " + std::to_string(u.daScrivere) +
                     "\r\n" + voce(3) + poi);
    return false;
  }
  if (v.letturaFallita && ModBlck::MappaDaVerificare.attiva) {
    msgbox::show(msgbox::Icon::Warning, ModMain::TitoloProgramma, testoVerifica(e, 11) + poi);
    return false;
  }
  std::string t = testoVerifica(e, 7) + righeNonPrese(e, v);
  if (v.riavvio) t += "\r\n" + testoVerifica(e, 4);
  t += "\r\n" + testoVerifica(e, v.letturaFallita ? 11 : 10);
  msgbox::show(msgbox::Icon::Warning, ModMain::TitoloProgramma, t);
  return false;
}

// The texts of a file load the link cut after its first write; in English
// when the dictionary lacks them.
const char* const kSezioneCaricamentoInterrotto = "[MDIFrm_CaricamentoInterrotto]";
const char* const kTestiCaricamentoRiserva[] = {
    "",
    "The link to the ECU failed while the file was written: a request got no answer (check the cable, the power "
    "and the key).",
    "File:",
    "The configuration an interrupted firmware update saved for this ECU stays kept, and the next update writes "
    "it back:"};

std::string testoCaricamentoInterrotto(const Esecuzione& e, int n) {
  return testoSezione(e, kSezioneCaricamentoInterrotto, kTestiCaricamentoRiserva, n);
}

// A configuration file whose read-back did not match: the file, what of it
// did not take, and that the ECU kept its configuration.
// `riletta`: the box of a load cut with the link, once the connection has
// read the ECU again and put it back.
void avvisoVerifica(const Esecuzione& e, const std::string& file, bool riletta = false) {
  using Stato = ModBlck::StatoEcuDopoScrittura;
  const ModBlck::EsitoVerifica& v = ModMain::UltimaVerifica;
  const gui::TextSource& d = e.f.Dizionario();
  if (v.nullaInviato) {
    // Cut while it was read before the writes: nothing reached it.
    msgbox::show(msgbox::Icon::Warning, ModMain::TitoloProgramma,
                 testoVerifica(e, 27) + "\r\n\r\n" + testoVerifica(e, 2) + " " + file + "\r\n" + testoVerifica(e, 5));
    return;
  }
  const bool daRileggere = v.stato == Stato::DaRileggere;
  // The link lost: the cause, as the box of a cut load tells it; first when
  // the link cut the load before anything could be read back.
  const std::string causa =
      v.letturaFallita && ModPipe::StatoRisposta != 1 ? "\r\n" + testoCaricamentoInterrotto(e, 1) : std::string();
  std::string t = testoVerifica(e, riletta ? 26 : daRileggere ? 28 : 12);
  if (daRileggere) t += causa;
  if (v.riavvio) t += "\r\n" + testoVerifica(e, 4);
  switch (v.stato) {
    case Stato::Precedente: t += "\r\n" + testoVerifica(e, 13); break;
    case Stato::Mista: t += "\r\n" + testoVerifica(e, 14) + " " + ElencoSezioniUtente(d, v.sezioniNuove); break;
    case Stato::Salvata: t += "\r\n" + testoVerifica(e, 15); break;
    case Stato::DaRileggere: t += "\r\n" + testoVerifica(e, 25); break;
    case Stato::Sconosciuta:
    case Stato::Scritta: t += "\r\n" + testoVerifica(e, 16); break;
  }
  if (!daRileggere) t += causa;
  t += "\r\n\r\n" + testoVerifica(e, 2) + " " + file;
  // Gone back whole, nothing of the file is held: no list to give.
  if (!v.sezioni.empty() && v.stato != Stato::Precedente)
    t += "\r\n" + testoVerifica(e, 3) + " " + ElencoSezioniUtente(d, v.sezioni);
  const bool letta = v.stato == Stato::Precedente || (v.stato == Stato::Mista && !v.letturaFallita);
  t += "\r\n" + testoVerifica(e, letta ? 5 : 17);
  // A backup an interrupted update kept for this ECU is still there.
  const std::string backup = ModMain::BackupInSospesoEcuCollegata ? ModMain::BackupInSospesoEcuCollegata() : std::string();
  if (!backup.empty()) t += "\r\n\r\n" + testoCaricamentoInterrotto(e, 3) + "\r\n" + backup;
  msgbox::show(msgbox::Icon::Warning, ModMain::TitoloProgramma, t);
}

void aggiornaPaginaMappa(Esecuzione& e) {
  if (e.scheda(6))
    if (PaginaMDI* p = e.pagina("FRM_KVRMap")) p->AggiornaSelezioniUnaTantum();
}

// Refresh R: the visible page among those that show blocks 2 and 3.
void aggiornaR(Esecuzione& e) {
  switch (ModMain::SchedaCorrente) {
    case 7:
      if (PaginaMDI* p = e.pagina("FrmObd")) p->AggiornaSelezioniObd();
      break;
    case 14:
      if (PaginaMDI* p = e.pagina("FRM_KVRLambda")) p->AggiornaSelezioni();
      break;
    case 20:
      if (PaginaMDI* p = e.pagina("FRM_KVRGestione")) p->AggiornaSelezioni();
      break;
    case 10:
      if (PaginaMDI* p = e.pagina("FrmMisc")) {
        const std::string id = ModBlck::BlocchiEcu.empty() ? std::string() : ModBlck::BlocchiEcu[0].RispostaGrezza;
        p->VisualizzaDatiCentralina(id, ModMain::FirmwareAtteso);
      }
      break;
    case 11:
      if (PaginaMDI* p = e.pagina("FrmError")) p->AggiornaVisualizzazioni(true);
      break;
    default:
      break;
  }
  aggiornaPaginaMappa(e);
}

void aggiornaVisualizzazioneMappa(Esecuzione& e) {
  PaginaMDI* matrice = e.pagina("FrmMatrix");
  PaginaMDI* carburazione = e.pagina("FRM_KVRCarburazione");
  if (matrice) matrice->CaricaMatriceInGriglia();
  if (carburazione) {
    carburazione->CaricaMatriceInGriglia();
    carburazione->CaricaMatriceInTextEasy();
  }
  if (matrice) matrice->AbilitaTasti();
  if (carburazione) carburazione->AbilitaTasti();
  if (ModMain::MappettaAperta == 1)
    if (PaginaMDI* p = e.f.FinestraCaricata("FrmMappetta")) p->DisponiRegioniCarico();
}

void aggiornaObdCompleto(Esecuzione& e) {
  if (!e.scheda(7)) return;
  if (PaginaMDI* p = e.pagina("FrmObd")) {
    p->AzzeraRiferimenti();
    p->AggiornaVisualizzazioni(true);
    p->AggiornaParametriObd();
    p->AggiornaSelezioniObd();
    p->Form_Resize();
  }
}

void selezioniObd(Esecuzione& e) {
  if (PaginaMDI* p = e.pagina("FrmObd")) p->AggiornaSelezioniObd();
}

void elencoErroriObd(Esecuzione& e) {
  if (PaginaMDI* p = e.pagina("FrmObd")) p->AggiornaElencoErroriSelettiviOBD();
}

void selezioni(Esecuzione& e, const char* nome) {
  if (PaginaMDI* p = e.pagina(nome)) p->AggiornaSelezioni();
}

bool scriviConfigurazione() { return ModBlck::ScriviTabella16(ByteConfigurazioneScrittura, ByteConfigurazione); }
bool riscriviConfigurazione() { return ModBlck::ScriviTabella16(ByteConfigurazione, ByteConfigurazione); }

int32_t paginaMappaSenzaRetta() { return (ByteConfigurazione[15] & 0x08) != 0 ? 19 : 12; }

bool leggiCampioni() {
  return ModBlck::LeggiTabelleCampioni(ModBlck::TabellaTBenz, ModBlck::TabellaTGas, ModBlck::TabellaTRisult,
                                       ModBlck::TabellaTIsto) == 0;
}

// The scan tool's rows work on its window and give it back to the user.
void rigaTester(Esecuzione& e, const std::function<void(PaginaMDI*)>& passo) {
  PaginaMDI* tester = e.f.FinestraCaricata("FrmTester");
  passo(tester);
  if (tester) tester->setEnabled(true);
}

// ---- The rows ----

void riga1(Esecuzione& e) {
  e.scrittura(e.f.ScriviBlocco2());
  e.controlla(scriviConfigurazione());
  e.scrittura(e.f.ScriviBlocco14());
  e.scrittura(e.f.ScriviBlocco3());
  aggiornaObdCompleto(e);
  aggiornaPaginaMappa(e);
}

void riga2(Esecuzione&) { ModBlck::LeggiBloccoDaEcu(3); }

void riga4(Esecuzione& e) {
  e.controlla(ModBlck::CancellaErroriEcu());
  if (PaginaMDI* p = e.pagina("FrmError")) p->VisualizzaErrori();
}

void riga7(Esecuzione& e) {
  e.scrittura(e.f.ScriviBlocco3());
  aggiornaPaginaMappa(e);
}

// A save that failed says why, which file, and what the file of that name
// now holds: a bare "failed" leaves the installer guessing whether the
// configuration is on disk. The writer never leaves half a file, so a file
// there is the one of before.
void avvisoSalvataggio(const Esecuzione& e, const std::string& percorso) {
  const gui::TextSource& d = e.f.Dizionario();
  auto voce = [&](int n) { return gui::textAfterMarker(d, "[MDIFrm_SalvataggioFile]", n); };
  const bool interrotto = ModMain::UltimoSalvataggioEcu != ModMain::EsitoSalvataggioEcu::FileNonScritto;
  std::string causa = voce(interrotto ? 1 : 6);
  if (causa.empty()) causa = d.VoceDizionario(d.IdLingua() < 0 ? 0 : d.IdLingua(), 29);
  std::string testo = causa + "\r\n\r\n" + voce(2) + " " + percorso + "\r\n" +
                      voce(ModGlobFunct::EsisteFile(percorso) ? 3 : 4);
  if (interrotto) testo += "\r\n" + voce(5);
  msgbox::show(msgbox::Icon::Warning, ModMain::TitoloProgramma, testo);
}

void riga8(Esecuzione& e) {
  const std::string percorso = ModMain::FileConfigurazioneDaSalvare;
  // The files page's save names its file in the title once the file holds
  // what the ECU holds, never while a save that did not make it is told.
  const std::string suffisso = ModMain::SuffissoDopoSalvataggio;
  ModMain::SuffissoDopoSalvataggio.clear();
  if (ModMain::SalvaEcuSuFile(percorso)) {
    if (!suffisso.empty()) {
      ModMain::SuffissoTitolo = suffisso;
      e.f.AggiornaTitolo();
    }
  } else {
    avvisoSalvataggio(e, percorso);
  }
  ModMain::FileConfigurazioneDaSalvare.clear();
}

// 11 sends the pieces that changed, 50 every piece and then the line's
// block and the configuration bytes.
void riga11e50(Esecuzione& e) {
  const bool tutto = e.codice == 50;
  const bool scritta = ModBlck::ScriviMappa(ModBlck::MappaIniezione, ByteConfigurazione, tutto);
  // The grid shows what the ECU holds before the box says what did not take.
  aggiornaVisualizzazioneMappa(e);
  controllaMappa(e, scritta);
  if (e.codice != 50) return;
  e.controlla(ok16(e.f.ScriviBlocco15()));
  // The mode bytes never go out over an area the map did not reach.
  if (!scritta || !scriviConfigurazione()) {
    // The ECU still reads its area as a line: the line goes back there.
    const ModBlck::MappaGas inviata = ModBlck::MappaIniezione;
    if (ModRetta::ScriviRettaInMatrice) ModRetta::ScriviRettaInMatrice();
    RestituisciArea(ModBlck::MappaIniezione, inviata, ByteConfigurazione);
    aggiornaVisualizzazioneMappa(e);
    if (scritta) e.scatola(29);
    e.f.SelezioneScheda((ByteConfigurazione[15] & 0x04) != 0 ? 2 : paginaMappaSenzaRetta());
    return;
  }
  e.f.SelezioneScheda(paginaMappaSenzaRetta());
}

void riga12(Esecuzione& e) { e.controlla(ModBlck::InvertiComandoCommutazione()); }

void riga13(Esecuzione& e) {
  if (e.controlla(ModBlck::EseguiTestIniettore())) {
    ByteConfigurazione[14] = 0;
    e.controlla(riscriviConfigurazione());
    ModBlck::FattoreRpm = ModBlck::CalcolaFattoreRpm(ModBlck::ValoreBlocco(3, 1), ModBlck::ValoreBlocco(3, 0));
  }
  if (PaginaMDI* p = e.pagina("FrmInjSetPopUp")) p->AggiornaSelezioni(true);
  selezioni(e, "FRM_KVRCommutazione");
}

void riga14(Esecuzione& e) { e.controlla(ModBlck::ScriviBlocco6()); }

void riga15(Esecuzione& e) {
  e.controlla(ModBlck::ScriviBlocchiCompensazione());
  if (e.scheda(7)) selezioniObd(e);
  aggiornaPaginaMappa(e);
}

void riga16(Esecuzione& e) {
  e.scrittura(e.f.ScriviBlocco3());
  ModMain::PreparaScritturaBlocco9(ModBlck::ValoreBlocco(3, 2) + 1);
  ModBlck::TabellaCompensazioneScelta = 3;
  e.controlla(ModBlck::ScriviBlocchiCompensazione());
}

void riga17(Esecuzione& e) {
  bool iniziato = false;
  if (ModMain::ScriviFileSuEcu(ModMain::FileConfigurazioneDaCaricare, false, iniziato)) {
    ModMain::RichiestaConnessione = 1;  // the next tick reads the whole ECU again
  } else {
    // The title names the file only once the ECU holds it.
    ModMain::SuffissoTitolo.clear();
    if (ModMain::UltimaVerifica.eseguita || iniziato) {
      // Not held as written after the last request: the page and the map
      // show what the ECU was read to hold, then the box says what it runs
      // on; the full read of the next tick brings the rest.
      e.f.MostraImmagineSullaPagina();
      aggiornaVisualizzazioneMappa(e);
      avvisoVerifica(e, ModMain::FileConfigurazioneDaCaricare);
      if (ModMain::RichiestaOffline == 0 && ModMain::RichiestaUscita == 0) ModMain::RichiestaConnessione = 1;
    } else if (ModMain::UltimoFileRifiutato.stato != ModMain::StatoFileConfigurazione::Integro) {
      // The file itself was refused before anything went out: say why.
      e.nullaScritto = true;
      e.f.AvvisoFileRifiutato(ModMain::UltimoFileRifiutato, ModMain::FileConfigurazioneDaCaricare, true);
    } else {
      e.scatola(29);
    }
  }
  ModMain::FileConfigurazioneDaCaricare.clear();
}

void riga19(Esecuzione& e) { e.controlla(ok16(e.f.SalvaInFlashELeggiBlocco5(ModBlck::TramaScritturaBlocco5))); }

void riga20(Esecuzione& e) {
  e.f.InizializzaObd();
  ModBlck::ModificheBlocco2 = ModBlck::ListaVuota();
  ModKvr::PreparaModificheObd(ModMain::DefaultAdattamentoObd);
  e.seguito = true;
}

// A write that fails is never left to look done: the rows whose write had
// no box of its own show the generic one.
void riga21(Esecuzione& e) {
  e.scrittura(e.f.ScriviBlocco12());
  selezioniObd(e);
}

void riga22(Esecuzione& e) {
  ModMain::LeggiBlocco4();
  if (PaginaMDI* p = e.pagina("FrmError")) p->VisualizzaErrori();
}

// After a failed axis write the ECU still holds its map on the axes it
// had (the first vector may even be written and the second not): the image
// goes back to what the ECU holds instead of writing a map resampled for
// axes the ECU never took.
void ripristinaAssiEcu(Esecuzione& e) {
  using namespace ModBlck;
  ModAssi::ImmagineAssi& prima = ModAssi::PrimaDellaScrittura;
  if (prima.valida) {
    VettoreRpm = prima.vettoreRpm;
    VettoreTInj = prima.vettoreTInj;
    MappaIniezione = prima.mappa;
  } else if (std::all_of(PezzoConfermato.begin(), PezzoConfermato.end(), [](bool b) { return b; })) {
    MappaIniezione = MappaConfermata;
  }
  // A lost link has raised the reconnect request, whose full read replaces
  // the image anyway; while the ECU still answers, its vectors are read.
  if (ModMain::RichiestaConnessione == 0) {
    std::array<uint8_t, 128> rpm{};
    std::array<uint8_t, 180> tinj{};
    if (LeggiScriviTabelleAssi(rpm, tinj, false) == 0) {
      VettoreRpm = rpm;
      VettoreTInj = tinj;
    }
  }
  VerificaAssi(VettoreRpm, VettoreTInj, AsseRpm, AsseTInj, true);
  aggiornaVisualizzazioneMappa(e);
}

void riga23(Esecuzione& e) {
  using namespace ModBlck;
  VerificaAssi(VettoreRpm, VettoreTInj, AsseRpm, AsseTInj, false);
  const bool scritti = LeggiScriviTabelleAssi(VettoreRpm, VettoreTInj, true) == 0;
  if (scritti) {
    VerificaAssi(VettoreRpm, VettoreTInj, AsseRpm, AsseTInj, true);
  } else {
    e.scatola(9);
    ripristinaAssiEcu(e);
  }
  ModAssi::PrimaDellaScrittura.valida = false;
  if (PaginaMDI* p = e.pagina("FrmMatrix")) p->CaricaAssiInMatrice();
  if (PaginaMDI* p = e.pagina("FRM_KVRCarburazione")) p->CaricaAssiInMatrice();
  // The map resampled for the new axes follows only once the ECU took them.
  if (!scritti) return;
  ModMain::OperazioneRichiesta = 11;
  e.codiceScritto = true;
}

void riga24e51(Esecuzione& e) {
  const ModBlck::MappaGas mappaPrima = ModBlck::MappaIniezione;
  if (ModRetta::CalcolaVettoreRetta) ModRetta::CalcolaVettoreRetta();
  if (ModRetta::ScriviRettaInMatrice) ModRetta::ScriviRettaInMatrice();
  const ModBlck::MappaGas inviata = ModBlck::MappaIniezione;
  // The line's own write sends only what changed; the switch sends it all.
  const bool scritta = ModBlck::ScriviMappa(ModBlck::MappaIniezione, ByteConfigurazione, e.codice == 51);
  // A refused write leaves the page showing the line the ECU holds: the
  // pieces it confirmed, the line before this edit where it did not.
  if (!scritta) {
    const std::string confermata = ModBlck::MappaInTesto(ModBlck::MappaConfermata);
    std::string ecu = ModBlck::MappaInTesto(mappaPrima);
    for (size_t i = 0; i < ModBlck::kPezziMappa.size(); ++i) {
      const auto da = static_cast<size_t>(ModBlck::kPezziMappa[i][0]), n = static_cast<size_t>(ModBlck::kPezziMappa[i][1]);
      if (ModBlck::PezzoConfermato[i]) ecu.replace(da, n, confermata.substr(da, n));
    }
    ModBlck::TestoInMappa(ecu, ModBlck::MappaIniezione);
  }
  if (ModRetta::LeggiRettaDaMatrice) ModRetta::LeggiRettaDaMatrice();
  if (ModMain::MappettaAperta == 1)
    if (PaginaMDI* p = e.f.FinestraCaricata("FrmMappetta")) p->DisponiRegioniCarico();
  if (PaginaMDI* p = e.pagina("FrmRetta")) {
    p->CalcolaPuntiDaTabellaCorrezioni();
    p->Ridisponi_TabMod();
  }
  // The line shows what the ECU holds before the box says what did not take.
  controllaMappa(e, scritta);
  e.controlla(ok16(e.f.ScriviBlocco15()));
  if (e.codice != 51) return;
  // The mode bytes never go out over an area the line did not reach.
  if (!scritta || !scriviConfigurazione()) {
    // The ECU still reads its area as a map: the map goes back there.
    ModBlck::MappaIniezione = mappaPrima;
    RestituisciArea(ModBlck::MappaIniezione, inviata, ByteConfigurazione);
    aggiornaVisualizzazioneMappa(e);
    if (scritta) e.scatola(29);
    e.f.SelezioneScheda((ByteConfigurazione[15] & 0x04) != 0 ? 2 : paginaMappaSenzaRetta());
    return;
  }
  e.f.SelezioneScheda(2);
}

void riga25(Esecuzione& e) {
  const bool scritti = ok16(e.f.ScriviBlocco2()) && ok16(e.f.ScriviBlocco3()) && ok16(e.f.ScriviBlocco15());
  e.scrittura(scritti ? -1 : 0);
  if (e.scheda(17)) selezioni(e, "FRM_KVRCommutazione");
  aggiornaR(e);
}

void riga27(Esecuzione& e) {
  e.scrittura(e.f.ScriviBlocco2());
  aggiornaR(e);
}

void riga28e58(Esecuzione& e) {
  e.controlla(scriviConfigurazione());
  if (PaginaMDI* p = e.pagina("FrmObd")) {
    p->AzzeraRiferimenti();
    p->AggiornaVisualizzazioni(true);
  }
  switch (ModMain::SchedaCorrente) {
    case 17: selezioni(e, "FRM_KVRCommutazione"); break;
    case 20: selezioni(e, "FRM_KVRGestione"); break;
    case 7: selezioniObd(e); break;
    case 6: aggiornaPaginaMappa(e); break;
    default: break;
  }
  if (e.codice == 58) e.f.SelezioneScheda(paginaMappaSenzaRetta());
}

void riga29(Esecuzione& e) { e.controlla(e.f.LeggiBlocco10() == 0); }
void riga30(Esecuzione& e) { e.controlla(ModBlck::InviaComandoEcu3F() == 0); }

void riga31(Esecuzione& e) {
  e.controlla(ModBlck::InviaComandoEcu1D() == 0);
  e.controlla(ModBlck::InviaComandoEcu3F() == 0);
  e.controlla(leggiCampioni());
}

void riga32(Esecuzione& e) {
  e.controlla(ModBlck::InviaComandoEcu1E() == 0);
  e.controlla(ModBlck::InviaComandoEcu40() == 0);
  e.controlla(ModBlck::InviaComandoEcu3F() == 0);
  e.controlla(leggiCampioni());
}

void riga33(Esecuzione& e) { e.controlla(leggiCampioni()); }

void riga36(Esecuzione& e) {
  e.scrittura(e.f.ScriviBlocco3());
  e.controlla(riscriviConfigurazione());
  e.scrittura(e.f.ScriviBlocco2());
  if (e.scheda(7))
    if (PaginaMDI* p = e.pagina("FrmObd")) {
      p->AggiornaSelezioniObd();
      p->AggiornaVisualizzazioni(true);
    }
}

void riga38(Esecuzione& e) {
  const int32_t esito = e.f.LeggiMappeVcmRpmDafileEScarica(ModMain::FileConfigurazioneDaCaricare);
  if (esito != 0 && ModMain::UltimoFileRifiutato.stato != ModMain::StatoFileConfigurazione::Integro) {
    // The file was refused before anything went out: say why.
    e.nullaScritto = true;
    e.f.AvvisoFileRifiutato(ModMain::UltimoFileRifiutato, ModMain::FileConfigurazioneDaCaricare, true);
  } else if (esito == MDIFrm::kTabellaNonRecepita) {
    // The page shows what the ECU holds before the box says what did not take.
    e.f.MostraImmagineSullaPagina();
    const ModBlck::EsitoVerifica& v = e.f.UltimaVerificaBlocco();
    const gui::TextSource& d = e.f.Dizionario();
    std::string t = testoVerifica(e, 21);
    if (v.riavvio) t += "\r\n" + testoVerifica(e, 4);
    if (!v.persi.empty()) t += "\r\n" + testoVerifica(e, 19) + " " + ElencoSezioniUtente(d, v.persi);
    msgbox::show(msgbox::Icon::Warning, ModMain::TitoloProgramma, t);
  } else {
    e.controlla(esito == 0);
  }
  selezioniObd(e);
}

// The lock mask the pop-up built in the write copy: the image takes only
// what the ECU gives back, so an unwritten mask never rides a later write.
void riga39(Esecuzione& e) {
  e.controlla(scriviConfigurazione());
  if (PaginaMDI* p = e.pagina("FrmInjSetPopUp")) p->AggiornaSelezioni(true);
}

void riga40(Esecuzione& e) {
  e.controlla(ModEmula::AggiornaEmulazioneLambda());
  selezioni(e, "FRM_KVRLambda");
}

void riga41(Esecuzione& e) {
  e.scrittura(e.f.ScriviBlocco3());
  e.controlla(ModEmula::AggiornaEmulazioneLambda());
  // Without its lambda emulation the ECU must not keep emulating.
  if ((ModBlck::ValoreBlocco(2, 2) & 0x10) != 0 && ModBlck::ValoreBlocco(3, 38) == 0) {
    auto& lista = ModBlck::ModificheBlocco2;
    if (lista.size() == 1 && lista[0].Indice < 0) lista.clear();
    lista.push_back({0, 2, 0x10});
    e.scrittura(e.f.ScriviBlocco2());
  }
  selezioni(e, "FRM_KVRLambda");
}

// The archive rows: block 17 written only when the archive changed it.
void scriviArchivio(Esecuzione& e, bool aggiornaFinestra) {
  if (!e.controlla(ok16(e.f.ScriviBlocco17()), 9)) return;
  if (ModArchivioDatiInstallatore::ConvertiArchivio) ModArchivioDatiInstallatore::ConvertiArchivio(true);
  if (aggiornaFinestra)
    if (PaginaMDI* p = e.f.FinestraCaricata("FrmArchivioDatiInstallatore")) p->AggiornaInfo();
}

void riga48(Esecuzione& e) {
  const auto& cancella = ModArchivioDatiInstallatore::CancellaIntervento;
  if (cancella && cancella(ModMain::RecordArchivioDaCancellare) == -1) scriviArchivio(e, true);
}

void riga49e86(Esecuzione& e) {
  // The ECU takes block 14 reliably only at the second write, which decides.
  e.f.ScriviBlocco14();
  const bool scritto = e.scrittura(e.f.ScriviBlocco14());
  if (e.codice == 86 && scritto) e.seguito = true;
  selezioniObd(e);
  if (PaginaMDI* p = e.pagina("FrmObd")) p->Form_Resize();
  aggiornaPaginaMappa(e);
}

void riga54(Esecuzione& e) {
  e.scrittura(e.f.ScriviBlocco15());
  switch (ModMain::SchedaCorrente) {
    case 20: selezioni(e, "FRM_KVRGestione"); break;
    case 17: selezioni(e, "FRM_KVRCommutazione"); break;
    case 11:
      if (PaginaMDI* p = e.pagina("FrmError")) {
        p->AggiornaAbilitazioni();
        p->AggiornaVisualizzazioni(true);
      }
      break;
    case 15:
      if (PaginaMDI* p = e.pagina("FrmSeqInj")) p->AggiornaSelezioni(true);
      break;
    case 18: selezioni(e, "FRM_KVRSensori"); break;
    default: break;
  }
}

void riga56(Esecuzione& e) {
  if (!e.controlla(ModBlck::AcquisisciSequenza(0x5C, 4, ModMain::RispostaTestDiagnosi))) return;
  ModBlck::PreparaSequenza();
  ModMain::OperazioneRichiesta = 54;
  e.codiceScritto = true;
}

// Stops at the first failed write, as 25 does: block 15 never takes a model
// or a mode whose block-3 half failed.
void riga57(Esecuzione& e) {
  if (e.scrittura(e.f.ScriviBlocco3(), 9))
    e.scrittura(e.f.ScriviBlocco15(), 9);
  else
    ModBlck::ModificheBlocco15 = ModBlck::ListaVuota();
  if (e.scheda(17)) selezioni(e, "FRM_KVRCommutazione");
}

void riga59a61(Esecuzione& e) {
  const auto sotto = static_cast<uint8_t>(e.codice - 58);
  e.controlla(ModBlck::AcquisisciSequenza(0x5C, sotto, ModMain::RispostaTestDiagnosi));
}

void riga63(Esecuzione& e) {
  int32_t tipo = 0;
  if (ModMain::TaraturaDaArchiviare == -1) {
    tipo = 1;
    ModMain::TaraturaDaArchiviare = 0;
  }
  const auto& registra = ModArchivioDatiInstallatore::RegistraIntervento;
  if (registra && registra(tipo) == -1) scriviArchivio(e, false);
}

void riga64(Esecuzione& e) { e.controlla(ModBlck::LeggiScriviTabella65(ModBlck::TabellaTBenzExt, false, false) == 0); }
void riga65(Esecuzione& e) { e.controlla(ModBlck::LeggiTabella64(ModBlck::TabellaTGasExt) == 0); }
void riga66(Esecuzione& e) { e.controlla(ModBlck::LeggiScriviTabella67(ModBlck::TabellaTRisultExt, false, false) == 0); }
void riga67(Esecuzione& e) { e.controlla(ModBlck::LeggiTabella66(ModBlck::TabellaTIstoExt) == 0); }
void riga68(Esecuzione& e) { e.controlla(ModBlck::InviaComandoEcu87() == 0); }
void riga69(Esecuzione& e) { e.controlla(ModBlck::InviaComandoEcu86() == 0); }
void riga70(Esecuzione& e) { e.controlla(ModBlck::InviaComandoEcu88() == 0); }

void riga71(Esecuzione& e) {
  e.controlla(ModBlck::LeggiScriviTabella84(ModBlck::MascheraCelleBloccate, true) == 0);
  aggiornaPaginaMappa(e);
}

void riga72(Esecuzione& e) { e.controlla(ModBlck::LeggiScriviTabella67(ModBlck::TabellaTRisultExt, true, false) == 0); }
void riga73(Esecuzione& e) { e.controlla(ModBlck::LeggiScriviTabella67(ModBlck::TabellaTRisultExt, true, true) == 0); }
void riga74(Esecuzione& e) { e.controlla(ModBlck::LeggiScriviTabella65(ModBlck::TabellaTBenzExt, true, false) == 0); }

void riga87(Esecuzione& e) { e.scrittura(e.f.ScriviBlocco19(0), 29, true); }
void riga88(Esecuzione& e) { e.controlla(ok16(e.f.LeggiBlocco18()), 29, true); }
void riga89(Esecuzione& e) { e.scrittura(e.f.ScriviBlocco19(-1), 29, true); }

void riga90(Esecuzione& e) {
  rigaTester(e, [](PaginaMDI* t) {
    if (ModTester::LeggiFreezeFrame) ModTester::LeggiFreezeFrame(t);
  });
}

void riga91e95(Esecuzione& e) {
  const int32_t codice = e.codice;
  rigaTester(e, [codice](PaginaMDI* t) {
    if (ModTester::SegnaPidSupportati) ModTester::SegnaPidSupportati(t);
    if (ModTester::CompilaGrigliaRisultati) ModTester::CompilaGrigliaRisultati(t);
    if (ModTester::LeggiDtc) ModTester::LeggiDtc(t, codice);
  });
}

void riga92(Esecuzione& e) {
  rigaTester(e, [](PaginaMDI* t) {
    if (ModTester::LeggiInfoVeicolo) ModTester::LeggiInfoVeicolo(t);
  });
}

void riga93(Esecuzione& e) {
  rigaTester(e, [](PaginaMDI* t) {
    if (ModTester::CancellaDtc) ModTester::CancellaDtc(t);
  });
  elencoErroriObd(e);
}

void riga96(Esecuzione& e) { e.controlla(ModBlck::InviaComandoEcu1D() == 0); }

void riga99(Esecuzione& e) {
  e.scrittura(e.f.ScriviBlocco20(), 41, true);
  elencoErroriObd(e);
}

void riga102(Esecuzione& e) {
  e.scrittura(e.f.ScriviBlocco12());
  e.scrittura(e.f.ScriviBlocco20(), 41, true);
  elencoErroriObd(e);
}

void riga103(Esecuzione& e) {
  if (ModMain::FunzioneCancErrSel == -1) e.controlla(ok16(e.f.LeggiOBDInfoError()), 41, true);
}

void riga104(Esecuzione&) {}

struct Riga {
  // Marks that the ECU was written (the installer archive's record), set
  // before the first step whether or not the row then succeeds.
  bool archivia;
  void (*passi)(Esecuzione&);
};

const std::map<int32_t, Riga>& tabella() {
  static const std::map<int32_t, Riga> t = {
      {1, {true, riga1}},       {2, {false, riga2}},      {4, {false, riga4}},      {7, {true, riga7}},
      {8, {false, riga8}},      {11, {true, riga11e50}},  {12, {false, riga12}},    {13, {true, riga13}},
      {14, {true, riga14}},     {15, {true, riga15}},     {16, {true, riga16}},     {17, {true, riga17}},
      {18, {true, riga17}},     {53, {true, riga17}},     {19, {true, riga19}},     {20, {false, riga20}},
      {21, {true, riga21}},     {22, {false, riga22}},    {23, {true, riga23}},     {24, {true, riga24e51}},
      {51, {true, riga24e51}},  {25, {true, riga25}},     {27, {true, riga27}},     {28, {true, riga28e58}},
      {58, {true, riga28e58}},  {29, {false, riga29}},    {30, {false, riga30}},    {31, {false, riga31}},
      {32, {true, riga32}},     {33, {false, riga33}},    {36, {true, riga36}},     {38, {true, riga38}},
      {39, {true, riga39}},     {40, {true, riga40}},     {41, {true, riga41}},     {48, {false, riga48}},
      {49, {true, riga49e86}},  {86, {true, riga49e86}},  {50, {true, riga11e50}},  {54, {true, riga54}},
      {56, {false, riga56}},    {57, {true, riga57}},     {59, {false, riga59a61}}, {60, {false, riga59a61}},
      {61, {false, riga59a61}}, {63, {false, riga63}},    {64, {false, riga64}},    {65, {false, riga65}},
      {66, {false, riga66}},    {67, {false, riga67}},    {68, {false, riga68}},    {69, {false, riga69}},
      {70, {false, riga70}},    {71, {false, riga71}},    {72, {false, riga72}},    {73, {false, riga73}},
      {74, {false, riga74}},    {87, {true, riga87}},     {88, {false, riga88}},    {89, {false, riga89}},
      {90, {false, riga90}},    {91, {false, riga91e95}}, {95, {false, riga91e95}}, {92, {false, riga92}},
      {93, {false, riga93}},    {96, {true, riga96}},     {99, {true, riga99}},     {102, {true, riga102}},
      {103, {false, riga103}},  {104, {false, riga104}},
  };
  return t;
}

}  // namespace

void MDIFrm::AvvisoCaricamentoRiletto() {
  std::string file;
  if (!ModMain::VerificaCaricamentoRiletto(file)) return;
  Esecuzione e{*this, 0};
  // The pages show what the put-back read before the box says it.
  MostraImmagineSullaPagina();
  aggiornaVisualizzazioneMappa(e);
  avvisoVerifica(e, file, true);
}

void MDIFrm::AvvisoMappaRiletta() {
  ModBlck::EsitoVerifica v;
  if (!ModBlck::VerificaMappaRiletta(v)) return;
  Esecuzione e{*this, 0};
  const std::string nonPrese = righeNonPrese(e, v);
  const std::string t =
      nonPrese.empty() ? testoVerifica(e, 23) : testoVerifica(e, 24) + nonPrese + "\r\n" + testoVerifica(e, 10);
  msgbox::show(msgbox::Icon::Warning, ModMain::TitoloProgramma, t);
}

void MDIFrm::MostraImmagineSullaPagina() {
  auto selezioni = [this](const char* nome) {
    if (PaginaMDI* p = Form(nome)) p->AggiornaSelezioni();
  };
  switch (ModMain::SchedaCorrente) {
    case 3:
      if (PaginaMDI* p = Form("FrmInjSetPopUp")) p->AggiornaSelezioni(true);
      selezioni("FRM_KVRCommutazione");
      break;
    case 17: selezioni("FRM_KVRCommutazione"); break;
    case 18:
      if (PaginaMDI* p = Form("FRM_KVRSensori")) {
        p->CaricaSoglieLivello();
        p->AggiornaSelezioni();
      }
      break;
    case 15:
      selezioni("FRM_KVRGestione");
      if (PaginaMDI* p = Form("FrmSeqInj")) p->AggiornaSelezioni(true);
      break;
    case 20: selezioni("FRM_KVRGestione"); break;
    case 14: selezioni("FRM_KVRLambda"); break;
    case 7:
      if (PaginaMDI* p = Form("FrmObd")) p->AggiornaSelezioniObd();
      break;
    case 6:
      if (PaginaMDI* p = Form("FRM_KVRMap")) p->AggiornaSelezioniUnaTantum();
      break;
    case 8:
      if (PaginaMDI* p = Form("FrmCompensa")) p->AggiornaTabelledaVettori();
      break;
    case 10:
      if (PaginaMDI* p = Form("FrmMisc")) {
        const std::string id = ModBlck::BlocchiEcu.empty() ? std::string() : ModBlck::BlocchiEcu[0].RispostaGrezza;
        p->VisualizzaDatiCentralina(id, ModMain::FirmwareAtteso);
      }
      break;
    case 11:
      if (PaginaMDI* p = Form("FrmError")) {
        p->AggiornaAbilitazioni();
        p->AggiornaVisualizzazioni(true);
      }
      break;
    default:
      break;
  }
}

bool ModificaLaConfigurazione(int32_t codice) {
  const auto& t = tabella();
  const auto it = t.find(codice);
  return it != t.end() && it->second.archivia;
}

bool ModificaOffline(int32_t codice) { return ModificaLaConfigurazione(codice) || codice == 71 || codice == 72; }

void MDIFrm::EseguiOperazione() {
  Esecuzione e{*this, ModMain::OperazioneRichiesta};
  try {
    const auto& t = tabella();
    const auto it = t.find(e.codice);
    if (it == t.end()) {
      e.scatola(29);
    } else {
      const int16_t archivioPrima = ModMain::ModificaDaArchiviare;
      if (it->second.archivia) ModMain::ModificaDaArchiviare = -1;
      it->second.passi(e);
      if (e.nullaScritto) ModMain::ModificaDaArchiviare = archivioPrima;
    }
  } catch (...) {
    // A procedure that breaks off must not end the run in silence: the user
    // would take the operation for done.
    e.scatola(29);
    ModMain::OperazioneRichiesta = 0;
    return;
  }
  if (e.codiceScritto) return;
  if (e.seguito)
    ModMain::OperazioneRichiesta = e.codice == 86 ? 7 : 1;
  else
    ModMain::OperazioneRichiesta = 0;
}

}  // namespace mainwindow
