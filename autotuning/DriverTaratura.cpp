// The auto-tuning run: the run log, the six steps in order, the result read
// back from the ECU, and the end of every run (roll-back of a failed run,
// its message, the page and the main window back to idle).
#include <QDateTime>
#include <QLocale>
#include <filesystem>
#include <fstream>
#include <memory>

#include "autotuning/ModTaratura.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "gui/AnsiText.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/ModBlckImmagine.h"
#include "mainwindow/RipristinoTaratura.h"

namespace ModTaratura {

namespace {

std::unique_ptr<std::ofstream> gLog;

// The last five runs, oldest dropped: each log is copied one place down, so
// the current one keeps the last run until the new run empties it.
void ruotaLog() {
  namespace fs = std::filesystem;
  const auto& f = ModMain::FileStatoTuning;
  std::error_code ec;
  fs::create_directories(fs::path(f[0]).parent_path(), ec);
  for (size_t i = f.size() - 1; i >= 1; --i) {
    if (fs::exists(f[i - 1], ec)) fs::copy_file(f[i - 1], f[i], fs::copy_options::overwrite_existing, ec);
  }
}

void apriLog() {
  ruotaLog();
  gLog = std::make_unique<std::ofstream>(ModMain::FileStatoTuning[0], std::ios::binary | std::ios::trunc);
  if (!*gLog) {
    gLog.reset();
    // The run does not need its log: say so, and go on.
    MostraAvviso(Avviso(3) + "\r\n" + ModMain::FileStatoTuning[0]);
    return;
  }
  const QString adesso = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
  ScriviLog(Finestra().Titolo() + " - " + gui::toAnsi(adesso));
  ScriviLog("TEMP - " + std::to_string(Valore(1, 42)) + "TEMP 1 - " + std::to_string(Valore(1, 43)));
}

void chiudiLog() { gLog.reset(); }

int32_t eseguiPassi() {
  for (int32_t n = 1; n <= 6; ++n) {
    PassoCorrente = n;
    const int32_t esito = PassiCorsa[n - 1]();
    if (esito != kPassoFatto) return esito;
  }
  // The result is stored in the ECU by now: a read-back that fails (the
  // link lost while the last message waited) only leaves the result's page
  // unshown; no failure of the run is left to report or to roll back. A
  // lost link is searched again at the run's end, and the connection reads
  // the ECU whole.
  if (ModBlck::LeggiMappa(ModBlck::MappaIniezione, ModBlck::ByteConfigurazione) != 0) return kPassoFatto;
  if (ModBlck::ByteConfigurazione[15] & 0x04) {
    if (ModRetta::LeggiRettaDaMatrice) ModRetta::LeggiRettaDaMatrice();
  } else {
    Finestra().CaricaMappaNeiControlli();
  }
  if (ModPipe::StatoRisposta != 1) return kPassoFatto;
  Finestra().AbilitaComandi(true);
  Finestra().MostraPaginaRisultato();
  return kPassoFatto;
}

// A bridge that timed out raised the offline request: every further
// exchange would only time out again.
bool collegamentoUtile() { return ModPipe::StatoRisposta == 1 && ModMain::RichiestaOffline != 1; }

std::string conFile(const std::string& testo) {
  const std::string& file = ModMain::RisultatiTaratura.FileSalvataggio;
  if (file.empty()) return testo;
  return testo + "\r\n\r\n" + Avviso(1) + "\r\n" + file;
}

// How the roll-back of a run ended.
enum class Ripristino {
  Nessuno,   // nothing to put back: the run ended well or changed nothing
  Rimesso,   // written, read back and found as before the run
  InAttesa,  // the link is lost: the next connection puts it back
  Fallito,   // the link is up but the ECU is not as before: left pending
};

// The roll-back of a failed run. A lost link leaves it to the next
// connection; an exchange that fails, or an ECU that reads back otherwise,
// leaves it pending with one message naming the file that holds the ECU's
// configuration from before the run.
Ripristino ripristina() {
  if (!ModMain::CopieTaraturaPresenti()) return Ripristino::Nessuno;
  ModMain::TaraturaDaArchiviare = 0;
  if (!collegamentoUtile()) {
    ModMain::TaraturaInterrottaMarcatore = -1.0;
    return Ripristino::InAttesa;
  }
  AttendiMs(750);
  if (ModMain::RipristinaTaratura() == ModMain::EsitoRipristino::Fatto && RipristinoVerificato())
    return Ripristino::Rimesso;
  ModMain::TaraturaInterrottaMarcatore = -1.0;
  // The link may be up while the ECU refused a write: reconnecting is what
  // retries the roll-back.
  ModMain::RichiestaConnessione = 1;
  AvvisaRipristinoNonRiuscito();
  return Ripristino::Fallito;
}

std::string testoRipristino(Ripristino r) {
  if (r == Ripristino::Rimesso) return TestoRipristino(true);
  if (r == Ripristino::Fallito) return TestoRipristino(false);
  if (r == Ripristino::InAttesa) return Finestra().Voce(60);
  return {};
}

int32_t voceMessaggio(int32_t esito) {
  switch (esito) {
    case kGiriPersi:
    case kQuadroSpento: return 15;
    case kErroreComunicazione: return 12;
    case kEsitoPasso6: return 16;
    case kEsitoPasso8: return 46;
    default: return -1;
  }
}

void attendiAnnulla() {
  while (AnnullaTaratura != -1 && !TaraturaLasciata && ModMain::RichiestaUscita != 1) {
    Pagina().LampeggioInTaratura(false);
    AttendiMs(20);
  }
  Pagina().LampeggioInTaratura(true);
}

// `a`, then `b` after a blank line; either may be empty.
std::string seguito(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + "\r\n\r\n" + b;
}

void fineCorsa(int32_t esito) {
  PaginaTaratura& p = Pagina();
  FinestraTaratura& f = Finestra();
  chiudiLog();
  p.MostraStatoTara(false);
  p.MostraMessaggio(true);
  p.ImpostaPasso(f.VoceAssoluta(44));
  p.ImpostaAvanzamento(0);
  p.LampeggioInTaratura(true);
  if (AnnullaTaratura == -1) p.ImpostaMessaggio(f.Voce(7));
  const Ripristino ripristino = esito != kPassoFatto ? ripristina() : Ripristino::Nessuno;
  const std::string statoEcu = testoRipristino(ripristino);

  std::string messaggio;
  if (esito == kEsitoPasso5)
    messaggio = f.Voce(7) + "\r\n\r\n" + f.Voce(13);
  else if (const int32_t v = voceMessaggio(esito); v >= 0)
    messaggio = f.Voce(v);
  // With the link lost no button of the page can help: the run ends at once
  // and the main window searches the port again, puts the ECU back and polls
  // it, without waiting for a click.
  const bool perso = !collegamentoUtile();
  if (!messaggio.empty() && !perso) {
    p.ImpostaMessaggio(seguito(messaggio + (statoEcu.empty() ? "" : " " + statoEcu),
                               f.Voce(17) + " < " + f.Voce(38) + " >"));
    attendiAnnulla();
  }
  if (AnnullaTaratura == -1) {
    p.ImpostaMessaggio(seguito(f.Voce(7), perso ? "" : statoEcu));
    for (int i = 0; i < 10; ++i) {
      AttendiMs(250);
      p.MostraMessaggio(!p.MessaggioVisibile());
    }
  }
  if (collegamentoUtile()) ImpostaModoBridge(0);
  if (perso && ripristino == Ripristino::InAttesa) {
    // Until the connection has put the ECU back, the page says that it waits
    // for it; the restore's own end says how it went.
    RipristinoInAttesa = true;
    p.ImpostaMessaggio(seguito(messaggio, statoEcu));
  } else if (perso) {
    p.ImpostaMessaggio(seguito(seguito(messaggio, statoEcu), InvitoAvvio()));
  } else {
    p.ImpostaMessaggio(seguito(statoEcu, InvitoAvvio()));
  }
  // A new run waits for the link: the page enables Start once the ECU
  // answers again.
  p.AbilitaStart(!perso);
  p.AbilitaAnnulla(false);
  p.AbilitaOk(false);
  p.AbilitaTipoIniettore(false);
  f.AbilitaComandi(true);
  p.MostraUgelli(false);
  if (ModPipe::StatoRisposta != 1) {
    ModMain::RichiestaConnessione = 1;
    if (ModMain::CopieTaraturaPresenti() && esito != kPassoFatto) ModMain::TaraturaInterrottaMarcatore = -1.0;
  }
  ModMain::StatoConnessione = 2;
  RisultatoConfermato = false;
  TaraturaLasciata = false;
  if (!EdizionePrecedente() && ModMain::EcuVerDatiIn == -1 && ModMain::TaraturaDaArchiviare == -1 &&
      ModMain::OperazioneRichiesta == 0)
    ModMain::RichiediOperazione(63, false);
}

}  // namespace

void ScriviLog(const std::string& riga) {
  if (!gLog) return;
  *gLog << riga << "\r\n";
  gLog->flush();
}

bool LogAperto() { return gLog != nullptr; }

bool RipristinoVerificato() {
  const auto& r = ModMain::RisultatiTaratura;
  auto uguale = [](const BloccoEcu& copia, size_t n, std::initializer_list<size_t> valori) {
    if (copia.Richiesta.empty()) return true;
    const std::vector<int32_t>& letti = ModBlck::BlocchiEcu[n].Valori;
    if (valori.size() == 0) return letti == copia.Valori;
    for (size_t i : valori)
      if (i >= letti.size() || i >= copia.Valori.size() || letti[i] != copia.Valori[i]) return false;
    return true;
  };
  // Block 2 also holds the fuel state and the counters the ECU keeps moving:
  // the run changes only its command, its flags and the offset. Of block 5
  // it changes the auto-tuned mark.
  if (!uguale(r.Blocco2, 2, {0, 2, 6}) || !uguale(r.Blocco3, 3, {}) || !uguale(r.Blocco9, 9, {}) ||
      !uguale(r.Blocco15, 15, {}) || !uguale(r.Blocco16, 16, {}) || !uguale(r.Blocco5, 5, {7}))
    return false;
  return r.ByteConfigurazione == std::string(ModBlck::ByteConfigurazione.begin(), ModBlck::ByteConfigurazione.end());
}

std::string TestoRipristino(bool rimesso) { return Finestra().Voce(rimesso ? 14 : 61); }

void AvvisaRipristinoNonRiuscito() { MostraAvviso(conFile(Avviso(6))); }

std::string InvitoAvvio() { return Finestra().Voce(4) + " <" + Pagina().DidascaliaStart() + ">"; }

void EseguiAutoTuning() {
  RipristinoInAttesa = false;
  apriLog();
  if (!EdizionePrecedente()) ModMain::TaraturaDaArchiviare = -1;
  const int32_t esito = eseguiPassi();
  fineCorsa(esito);
}

}  // namespace ModTaratura
