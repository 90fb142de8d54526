// The writes of the blocks the pages edit through pending-edit lists: the
// bridge held in direct mode, the block read from the ECU, the list applied,
// the whole block written with its write command and read back, the mode
// given back.
//
// The image takes only what the ECU answered: the edits are applied to a
// copy that is encoded and sent, and the block shows them once the read-back
// brings them. A failed exchange (no answer, a malformed one, or the bridge
// reporting the ECU unreachable) stops the write, keeps the list for the
// next write and gives the mode back.
#include <algorithm>

#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/EcuText.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/SequenzaScrittura.h"
#include "mainwindow/PassiEcu.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"

namespace mainwindow {

namespace {

using namespace passi;

// After a time-out the link client has raised the quit request: the bridge
// does not answer, and a second restore would only wait out another time-out.
// The mode restore of a write; when it fails it is tried once more (the
// write itself may well have reached the ECU, the result is still a failure).
bool ripristinaModo(ModBlck::ModoDiretto& modo, int32_t salvato) {
  if (modo.Ripristina() == 0) return true;
  if (!bridgeMuto()) ModPipe::InviaComando(4, std::string(1, static_cast<char>(salvato & 0xFF)), ModBlck::AttesaPipeUsec);
  return false;
}

// Applies the list in its order; false (nothing applied to the block) when a
// record names a value the block does not have.
bool applicaLista(BloccoEcu& b, const std::vector<ParametroScrittura>& lista) {
  for (const ParametroScrittura& e : lista)
    if (e.Indice >= 0 && static_cast<size_t>(e.Indice) >= b.Valori.size()) return false;
  ModBlck::ApplicaListaAValori(b, lista);
  return true;
}

bool uguali(const ParametroScrittura& a, const ParametroScrittura& b) {
  return a.Valore == b.Valore && a.Indice == b.Indice && a.Maschera == b.Maschera;
}

// Removes the records that were written, one for one; what a page added
// while the write waited on the bridge stays for the next write.
void togliScritti(std::vector<ParametroScrittura>& lista, const std::vector<ParametroScrittura>& scritti) {
  for (const ParametroScrittura& s : scritti) {
    if (s.Indice < 0) continue;
    auto it = std::find_if(lista.begin(), lista.end(), [&s](const ParametroScrittura& e) { return uguali(e, s); });
    if (it != lista.end()) lista.erase(it);
  }
  const bool vuota = std::none_of(lista.begin(), lista.end(), [](const ParametroScrittura& e) { return e.Indice >= 0; });
  if (vuota) lista = ModBlck::ListaVuota();
}

std::string richiesta(const BloccoEcu& b) { return ecutext::hexToBytes(ecutext::trim(b.Richiesta)); }

// The common steps of the family. -1 on success, 0 on any failure, with
// `passo` the step it stopped at: the box about it says what the ECU holds.
// Every request is timed: one that met a silent ECU may have met a restart,
// which takes every edit not saved to its flash, this one's or earlier ones.
int16_t scriviBlocco(size_t n, std::vector<ParametroScrittura>& lista, int32_t comando, bool soloLettura,
                     MDIFrm::PassoFallito& passo, ModBlck::EsitoVerifica& esito) {
  using P = MDIFrm::PassoFallito;
  esito = {};
  // A read on its own changes nothing: its failure has no step to tell.
  passo = soloLettura ? P::Nessuno : P::PrimaDellInvio;
  if (n >= ModBlck::BlocchiEcu.size()) return 0;
  const int32_t salvato = ModPipe::BancoCorrente;
  ModBlck::ModoDiretto modo;
  ModBlck::SequenzaScrittura seq;
  std::vector<ParametroScrittura> scritti;
  std::string trama;
  const auto risponde = [] { return !bridgeMuto() && ModBlck::EcuCollegata(); };
  // After a silence the ECU is read again: the block, the map and every
  // section written since the last save, so the page shows what it holds.
  const auto dopoUnSilenzio = [&]() {
    if (seq.Silenzi() == 0 || !risponde()) return false;
    esito.riavvio = true;
    const std::string sezione = ModBlck::SezioneDiScrittura(trama);
    ModBlck::RileggiDopoRiavvio(esito.persi, {sezione});
    if (!soloLettura && ModBlck::LeggiBloccoDaEcu(n) == 0 && !ModBlck::ScritturaPresa(trama, ModPipe::UltimaRisposta))
      esito.sezioni.push_back(sezione);
    passo = P::Riavvio;
    // What the restart left stands: the page shows it, nothing of this
    // write is sent again unseen.
    togliScritti(lista, scritti);
    return true;
  };
  // Every failure gives the saved mode back once, whatever that answers.
  auto fallita = [&]() -> int16_t {
    dopoUnSilenzio();
    modo.Ripristina();
    return 0;
  };
  if (modo.Esito() != 0) return fallita();
  if (!soloLettura) {
    if (ModBlck::InviaTramaEcu(richiesta(ModBlck::BlocchiEcu[n])) != 0) return fallita();
    BloccoEcu& b = ModBlck::BlocchiEcu[n];
    ModBlck::DecodificaBlocco(ModPipe::UltimaRisposta, b);
    // The list as it stands now is what this write sends.
    scritti = lista;
    BloccoEcu copia = b;
    std::string dati;
    if (!applicaLista(copia, scritti)) return fallita();
    ModBlck::CodificaBlocco(dati, copia);
    trama = ModBlck::ComponiPacchetto(ModBlck::kStartRichiesta, ModBlck::kIndirizzoEcu, comando, dati);
    passo = P::Scrittura;
    if (ModBlck::InviaTramaEcu(trama) != 0) return fallita();
    passo = P::Rilettura;
  }
  if (ModBlck::LeggiBloccoDaEcu(n) != 0) return fallita();
  if (dopoUnSilenzio()) {
    modo.Ripristina();
    return 0;
  }
  // Acked is not kept: the ECU holds what it gives back.
  if (!soloLettura && !ModBlck::ScritturaPresa(trama, ModPipe::UltimaRisposta)) {
    esito.sezioni.push_back(ModBlck::SezioneDiScrittura(trama));
    passo = P::NonRecepita;
    togliScritti(lista, scritti);
    modo.Ripristina();
    return 0;
  }
  if (!soloLettura) passo = P::Ripristino;
  if (!ripristinaModo(modo, salvato)) return 0;
  passo = P::Nessuno;
  togliScritti(lista, scritti);
  return -1;
}

}  // namespace

int16_t MDIFrm::ScriviBlocco2() { return scriviBlocco(2, ModBlck::ModificheBlocco2, 0x10, false, passoFallito_, verificaBlocco_); }

int16_t MDIFrm::ScriviBlocco3() {
  const int16_t esito = scriviBlocco(3, ModBlck::ModificheBlocco3, 0x11, false, passoFallito_, verificaBlocco_);
  // The sensors page set the scale at once on a turbo choice; written or
  // refused, it follows the turbo bit the image holds now.
  ModMain::ScalaPressioneMappa = (ModBlck::ValoreBlocco(3, 33) & 0x40) ? 128 : 64;
  if (esito != -1) return 0;
  ModBlck::FattoreRpm = ModBlck::CalcolaFattoreRpm(ModBlck::ValoreBlocco(3, 1), ModBlck::ValoreBlocco(3, 0));
  // The cylinder count and injector settings just written show at once on
  // the pages that edit them.
  MostraImmagineSullaPagina();
  return -1;
}

int16_t MDIFrm::ScriviBlocco12() { return scriviBlocco(12, ModBlck::ModificheBlocco12, 0x45, false, passoFallito_, verificaBlocco_); }
int16_t MDIFrm::ScriviBlocco14() { return scriviBlocco(14, ModBlck::ModificheBlocco14, 0x63, false, passoFallito_, verificaBlocco_); }
int16_t MDIFrm::ScriviBlocco15() { return scriviBlocco(15, ModBlck::ModificheBlocco15, 0x6F, false, passoFallito_, verificaBlocco_); }
int16_t MDIFrm::ScriviBlocco17() { return scriviBlocco(17, ModBlck::ModificheBlocco17, 0x52, false, passoFallito_, verificaBlocco_); }

int16_t MDIFrm::ScriviBlocco19(int16_t SoloLettura) {
  return scriviBlocco(19, ModBlck::ModificheBlocco19, 0x93, SoloLettura == -1, passoFallito_, verificaBlocco_);
}

int16_t MDIFrm::ScriviBlocco20() { return scriviBlocco(20, ModBlck::ModificheBlocco20, 0x9C, false, passoFallito_, verificaBlocco_); }

}  // namespace mainwindow
