#include "core/ModPipe.h"

#include <algorithm>
#include <memory>

#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "platform/Clock.h"
#include "platform/Process.h"
#include "platform/Wait.h"

namespace ModPipe {
namespace {

// What the program knows of its bridge. Once a start was attempted the
// request pipe counts as made, as on the original platform where the pipes
// outlive a failed process creation: requests then end with the time-out.
enum class StatoBridge { MaiAvviato, Avviato };

StatoBridge statoBridge = StatoBridge::MaiAvviato;
std::unique_ptr<platform::ChildProcess> bridge;
// A handler served inside the answer wait must not start a second request:
// its packet would interleave with the answer awaited.
bool richiestaInCorso = false;

// The answer pipe is polled at least this often, as the link always was.
constexpr double kPassoAttesaUsec = 10000.0;

// Boxes without a title of their own carry the program's title.
void messaggio(const std::string& testo, msgbox::Icon icona, const std::string& titolo = {}) {
  msgbox::show(icona, titolo.empty() ? ModMain::TitoloProgramma : titolo, testo);
}

bool bridgeVivo() { return bridge && bridge->running(); }

// For the wait on an answer, which reads the pipe before it asks: a bridge
// that ended has closed its end, so until a read found it closed there is no
// need to ask the system whether it ended.
bool bridgeFinito() { return !bridge || (bridge->outputEnded() && !bridge->running()); }

// Bytes left in the answer pipe by an earlier answer that was cut short, a
// duplicate, or noise: they belong to no request, and taken as the start of
// the next answer they would shift every answer after it.
void scartaResidui() {
  if (!bridge) return;
  for (int giri = 0; giri < 64; ++giri) {
    const size_t n = bridge->bytesAvailable();
    if (n == 0) return;
    bridge->read(n);
  }
}

// Reads what is waiting, up to `max` bytes, onto `dove`.
void prendi(std::string& dove, size_t max) {
  if (!bridge || max == 0) return;
  // The wait's look has just read the pipe: what it took in is taken
  // without asking the pipe again.
  const size_t presi = bridge->buffered();
  dove += bridge->read(presi > 0 ? std::min(presi, max) : max);
}

// Length the answer's header announces (high byte first).
size_t lunghezzaAnnunciata(const std::string& r) {
  return static_cast<size_t>(static_cast<uint8_t>(r[0])) * 256u + static_cast<uint8_t>(r[1]);
}

// True when `letto` holds a whole answer; bytes past it stay in the pipe.
bool rispostaCompleta(std::string& letto) {
  if (letto.size() < 8) {
    prendi(letto, 8 - letto.size());
    if (letto.size() < 8) return false;
  }
  const size_t attesi = lunghezzaAnnunciata(letto);
  if (attesi < 8) {
    // The length field itself is wrong: no boundary can be trusted, so take
    // what came; the check rejects it and the next request drops the rest.
    prendi(letto, bridge ? bridge->bytesAvailable() : 0);
    return true;
  }
  if (letto.size() < attesi) prendi(letto, attesi - letto.size());
  return letto.size() >= attesi;
}

// A whole, well-formed answer to another instruction. The bridge echoes
// the instruction of each request (0 when it refused the request for its
// length), so such an answer belongs to a request whose wait had already
// given up.
bool rispostaAltrui(const std::string& r, int32_t istruzione) {
  if (r.size() < 8 || lunghezzaAnnunciata(r) != r.size()) return false;
  const int32_t codice = static_cast<uint8_t>(r[2]);
  return codice != 0 && codice != (istruzione & 0xFF);
}

void fineAttesaSenzaRisposta() {
  messaggio("Error 007 - Time Out", msgbox::Icon::Information);
  ModMain::RichiestaOffline = 1;
  ModMain::RichiestaConnessione = 0;
  ModMain::RichiestaUscita = 1;
}

}  // namespace

void AvviaBridge() {
  AvviaBridgeDa(ModMain::PercorsoBridge());
}

void AvviaBridgeDa(const std::string& programma, const std::vector<std::string>& argomenti) {
  TerminaBridge();
  statoBridge = StatoBridge::Avviato;
  auto figlio = std::make_unique<platform::ChildProcess>();
  // The bridge runs in the program's current folder, as it always did; it
  // finds its own files beside its executable.
  if (!figlio->start(programma, argomenti)) {
    // Which program could not be started, and where it was looked for.
    const size_t barra = programma.find_last_of('/');
    const std::string nome = barra == std::string::npos ? programma : programma.substr(barra + 1);
    const std::string cartella = barra == std::string::npos ? std::string() : programma.substr(0, barra);
    messaggio("Error 005 - Can't create process\r\nFile: " + nome + "\r\nFolder: " + cartella, msgbox::Icon::None);
    return;
  }
  bridge = std::move(figlio);
}

bool BridgeAttivo() { return bridgeVivo(); }

int64_t PidBridge() { return bridge ? static_cast<int64_t>(bridge->pid()) : 0; }

void TerminaBridge() {
  if (bridge) {
    if (bridge->running()) bridge->kill();
    bridge.reset();
  }
  statoBridge = StatoBridge::MaiAvviato;
}

int ScriviPipe(int32_t Istruzione, uint8_t b3, uint8_t b4, uint8_t b5, uint8_t b6, uint8_t b7,
               const std::string& DatiIstruzione) {
  if (DatiIstruzione.size() > kMaxDatiIstruzione) {
    // The 16-bit length field would wrap and the bridge would cut the packet
    // at a wrong place: refuse it rather than send a different request.
    messaggio("WritePipe_Err: payload too long", msgbox::Icon::None);
    return kNessunaRisposta;
  }
  if (statoBridge == StatoBridge::MaiAvviato) return kNessunaRisposta;

  const size_t lunghezza = DatiIstruzione.size() + 8;
  ModMain::LongAppoggio = static_cast<int32_t>(lunghezza);
  ModMain::CopiaLongAppoggio();
  std::string pacchetto;
  pacchetto.reserve(lunghezza);
  pacchetto += static_cast<char>(ModMain::ByteAppoggio[0]);
  pacchetto += static_cast<char>(ModMain::ByteAppoggio[1]);
  pacchetto += static_cast<char>(Istruzione & 0xFF);
  pacchetto += static_cast<char>(b3);
  pacchetto += static_cast<char>(b4);
  pacchetto += static_cast<char>(b5);
  pacchetto += static_cast<char>(b6);
  pacchetto += static_cast<char>(b7);
  pacchetto += DatiIstruzione;

  // A bridge that died (or never started) leaves its request unread, as a
  // pipe the program still holds would; the wait then ends with the time-out.
  // One that died unseen fails the write, and is asked about then.
  if (bridgeFinito()) return kRispostaOk;
  if (!bridge->write(pacchetto)) {
    // The pipe's reader is gone: the bridge is ending, though the system may
    // not have told so yet. Give it that moment, so the request ends as for
    // a dead bridge (offline, then quit) and not with a send error that
    // leaves the program waiting on a bridge that will never answer.
    for (int i = 0; i < 100 && bridgeVivo(); ++i) platform::waitMicros(10000);
    if (!bridgeVivo()) return kRispostaOk;
    return kNessunaRisposta;
  }
  return kRispostaOk;
}

int InterpretaRisposta(const std::string& Risposta, int32_t& Istruzione, std::string& Ultima) {
  const auto c = [&](size_t i) { return static_cast<int32_t>(static_cast<uint8_t>(Risposta[i])); };
  const bool errata = Risposta.size() < 8 || lunghezzaAnnunciata(Risposta) != Risposta.size();
  if (!errata) {
    StatoRisposta = c(3);
    SilenziRisposta = c(4);
    BancoCorrente = c(5);
    PortaCorrente = c(6);
    EsitoRisposta = c(7);
  }
  Istruzione = -1;
  int esito = errata ? kLunghezzaErrata : kRispostaOk;
  if (!errata) {
    Istruzione = c(2);
    if (Istruzione > 17) esito = kIstruzioneErrata;
  }
  Ultima.clear();
  if (esito != kRispostaOk) return esito;

  const std::string dati = Risposta.substr(8);
  switch (Istruzione) {
    case 0:
    case 6: case 7: case 8: case 10: case 13: case 14: case 15: case 16: case 17:
      Ultima = dati;
      break;
    case 3:
      Ultima = dati.substr(0, std::min<size_t>(1, dati.size()));
      break;
    case 4:
      if (dati.empty()) return kDatiCorti;
      Ultima = dati.substr(0, 1);
      break;
    case 11:
      if (dati.size() < 2) return kDatiCorti;
      Ultima = dati.substr(0, 2);
      break;
    case 12:
      if (Risposta.size() != 28) return kDatiCorti;
      Ultima = dati.substr(0, 20);
      break;
    default:  // 1, 2, 5, 9: nothing to keep
      break;
  }
  return kRispostaOk;
}

namespace {
int inviaComando(int32_t Istruzione, const std::string& DatiIstruzione, int64_t AttesaUsec, std::string& Risposta);
}  // namespace

int InviaComando(int32_t Istruzione, const std::string& DatiIstruzione, int64_t AttesaUsec,
                 std::string& Risposta) {
  const int esito = inviaComando(Istruzione, DatiIstruzione, AttesaUsec, Risposta);
  // A copy: the observer may end its own watch.
  if (OsservatoreIstruzioni o = Osservatore) o(Istruzione, DatiIstruzione, esito);
  return esito;
}

namespace {
int inviaComando(int32_t Istruzione, const std::string& DatiIstruzione, int64_t AttesaUsec, std::string& Risposta) {
  Risposta.clear();
  if (richiestaInCorso) return kNessunaRisposta;
  richiestaInCorso = true;
  struct Fine {
    ~Fine() { richiestaInCorso = false; }
  } fine;

  if (SostitutoBridge) {
    std::string letto = SostitutoBridge(Istruzione, DatiIstruzione);
    if (letto.empty()) return kNessunaRisposta;
    Risposta = letto;
    return InterpretaRisposta(letto, IstruzioneRisposta, UltimaRisposta);
  }

  scartaResidui();
  if (ScriviPipe(Istruzione, 0, 0, 0, 0, 0, DatiIstruzione) != kRispostaOk) {
    messaggio("Error 008 - Pipe send error ", msgbox::Icon::Critical, "Comunication error");
    return kNessunaRisposta;
  }

  const double finestra = static_cast<double>(std::max<int64_t>(AttesaUsec, 0));
  double scadenza = platform::monotonicMicros() + finestra;
  int rinnovi = 0;
  std::string letto;
  bool arrivato = false;
  // The request has only just gone: the first look at the pipe is the wait's.
  bool primoGiro = true;
  for (;;) {
    if (!primoGiro && bridge && rispostaCompleta(letto)) {
      if (!rispostaAltrui(letto, Istruzione)) break;
      // The answer to an earlier request that came too late: this request's
      // own answer is still to come.
      letto.clear();
      arrivato = false;
      continue;
    }
    if (!letto.empty() && !arrivato) {
      // The answer has begun: its rest gets a whole window from here.
      arrivato = true;
      scadenza = std::max(scadenza, platform::monotonicMicros() + finestra);
    }
    // The look for the answer just read the pipe (or the request has only
    // just gone, through a pipe that was open).
    const bool morto = !primoGiro && (!bridge || bridge->buffered() == 0) && bridgeFinito();
    primoGiro = false;
    if (morto && letto.empty()) {
      // Nothing will ever answer: the wait could only end in the time-out.
      fineAttesaSenzaRisposta();
      return kNessunaRisposta;
    }
    const double adesso = platform::monotonicMicros();
    if (morto || adesso > scadenza) {
      // Part of an answer came and the rest did not: judge what came (it
      // fails the length check) instead of waiting for a stream that is
      // out of step.
      if (!letto.empty()) break;
      if (rinnovi > 1) {
        fineAttesaSenzaRisposta();
        return kNessunaRisposta;
      }
      ++rinnovi;
      scadenza = adesso + finestra;
    }
    const double resto = std::max(scadenza - platform::monotonicMicros(), kPassoAttesaUsec);
    platform::waitUntil(
        [] { return !bridge || bridge->bytesAvailable() > 0 || bridgeFinito(); },
        std::min(resto, std::max(finestra, kPassoAttesaUsec)), bridge ? bridge->readFd() : -1);
  }

  Risposta = letto;
  const int esito = InterpretaRisposta(letto, IstruzioneRisposta, UltimaRisposta);
  if (esito != kRispostaOk) {
    messaggio("Error 006 - Comunication error", msgbox::Icon::Critical, "Comunication  error");
  }
  const int32_t stato = ModMain::StatoConnessione;
  if (StatoRisposta != 1 && stato != 0 && stato != 4 && stato != 6 && stato != 7) {
    ModMain::RichiestaConnessione = 1;
  }
  return esito;
}
}  // namespace

int InviaComando(int32_t Istruzione, const std::string& DatiIstruzione, int64_t AttesaUsec) {
  std::string risposta;
  return InviaComando(Istruzione, DatiIstruzione, AttesaUsec, risposta);
}

}  // namespace ModPipe
