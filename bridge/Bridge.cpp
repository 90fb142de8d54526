#include "bridge/Bridge.h"
#include "bridge/Hex.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>

#include "platform/Clock.h"
#include "platform/EventPoll.h"
#include "platform/Process.h"

namespace bridge {

Bridge::Bridge(std::string cartella, PortProvider& porte, int ingresso, int uscita)
    : Cartella(std::move(cartella)), porte_(porte), ingresso_(ingresso), uscita_(uscita) {
  uscitaRisposte = [this](const std::string& a) {
    // A failed answer write is not reported: the client is gone (the end of
    // file on standard input ends the bridge) or does not read, and then
    // the write gives up after its limit instead of hanging the bridge.
    platform::writeAll(uscita_, a, kLimiteScritturaRispostaUsec);
  };
  elencaProcessi = [] {
    std::vector<std::string> nomi;
    for (const auto& p : platform::listProcesses()) nomi.push_back(p.name);
    return nomi;
  };
}

Bridge::~Bridge() = default;

double Bridge::Ora() const { return platform::monotonicMicros(); }

void Bridge::Scrivi(const std::string& etichetta, const std::string& testo) {
  Log.ScriviLog(etichetta, testo, Ora());
}

void Bridge::Attendi(double micros, bool porta, bool pipe) {
  if (micros <= 0) return;
  AttendiFino(Ora() + micros, porta, pipe);
}

bool Bridge::AttendiFino(double fine, bool porta, bool pipe) {
  const int fdPorta = (porta && Porta) ? Porta->attesaFd() : -1;
  const int fdPipe = pipe ? ingresso_ : -1;
  // A port without a descriptor (USB) is looked at in short steps: the wait
  // returns after one for the caller to look at the port.
  if (porta && Porta && fdPorta < 0) fine = std::min(fine, Ora() + 2000.0);
  if (fdPorta < 0 && fdPipe < 0) {
    platform::sleepUntilMicros(fine);
    return false;
  }
  for (;;) {
    const double resto = fine - Ora();
    if (resto <= 0) return false;
    std::vector<platform::PollEntry> e{{fdPorta}, {fdPipe}};
    if (platform::pollReadable(e, resto)) return true;
  }
}

int Bridge::Main() {
  Avvio();
  Ciclo();
  Fine();
  return 0;
}

void Bridge::Avvio() {
  SerialiUsb.assign(1, std::string());
  DescrizioniUsb.assign(1, std::string());
  // Neither pipe may block the one loop: a read finds what waits, a write
  // to a client that does not read waits at most its limit.
  ingressoNonBloccante_ = platform::setNonBlockingOwn(ingresso_);
  platform::setNonBlockingOwn(uscita_);
  LeggiConfigurazione((std::filesystem::path(Cartella) / "SetCom.ini").string(), Imp, MessaggiCiclici);
  PortaAttiva = 0;
  AttesaRispostaUsec = Imp.AttesaGlobaleUsec;
  if (Imp.Log) Log.apri(Cartella, Imp.AppendLog, Ora(), std::time(nullptr));
  TempoAvvio = Ora();
  Log.imposta(TempoAvvio);
}

void Bridge::Fine() {
  ChiudiPorta();
  Log.chiudi();
}

void Bridge::LeggiPipe() {
  if (IngressoChiuso) return;
  std::string letti;
  // Read what waits, but hold no more than a few requests' worth: the rest
  // stays in the pipe until the loop has served what it holds.
  if (Lettore.dimensione() > (1u << 20)) return;
  switch (ingressoNonBloccante_ ? platform::readNonBlocking(ingresso_, letti) : platform::readAvailable(ingresso_, letti)) {
    case platform::ReadOutcome::Data:
      if (!Lettore.incompleta()) InizioIncompleta = Ora();
      Lettore.aggiungi(letti);
      break;
    case platform::ReadOutcome::EndOfFile:
    case platform::ReadOutcome::Failed:
      IngressoChiuso = true;
      break;
    case platform::ReadOutcome::NothingWaiting:
      break;
  }
}

void Bridge::ServiRichiesta(const std::string& richiesta) {
  ScadenzaCliente = Ora() + Imp.AutoSpegnimentoUsec;
  Richiesta r = ScomponiRichiesta(richiesta);
  if (r.risultato == kFatto) {
    EseguiIstruzione(r.istruzione, r.payload);
    return;
  }
  // A refused request leaves a trace of its first bytes in the log.
  Scrivi("PIPE ERR#" + std::to_string(r.risultato) + " ", StringaInHex(richiesta.substr(0, 64)));
  ScriviRisposta(r.risultato == kLunghezzaErrata ? 0 : r.istruzione, r.risultato, {});
}

double Bridge::ProssimaScadenza() {
  double ora = Ora();
  double prossima = -1;
  auto candidata = [&](double quando) {
    double d = std::max(0.0, quando - ora);
    if (prossima < 0 || d < prossima) prossima = d;
  };
  if (Lettore.incompleta()) candidata(InizioIncompleta + kAttesaRichiestaIncompletaUsec);
  if (!NomeCliente.empty()) candidata(ScadenzaCliente);
  if (StatoLinea == 1 && Porta) {
    if (Modo == kModoNormale) {
      for (const auto& m : MessaggiCiclici)
        if (m.Abilitato) candidata(m.Scadenza);
    } else if (Modo == kModoBufferizzato) {
      for (const auto& m : MessaggiCiclici)
        if (m.Bufferizzato) candidata(ora);
    }
  }
  return prossima;
}

void Bridge::Ciclo() {
  while (!FineBridge) {
    std::string richiesta;
    if (Lettore.prossima(richiesta)) {
      RichiestaTrattenuta = false;
      InizioIncompleta = Ora();
      ServiRichiesta(richiesta);
      continue;
    }
    RichiestaTrattenuta = false;
    if (Lettore.incompleta() && (IngressoChiuso || Ora() - InizioIncompleta >= kAttesaRichiestaIncompletaUsec)) {
      ServiRichiesta(Lettore.prendiTutto());
      continue;
    }
    if (IngressoChiuso) {
      // The client has gone: no bridge outlives the program that started it.
      FineBridge = true;
      break;
    }
    if (VerificaClienteAttivo()) {
      FineBridge = true;
      break;
    }
    EseguiLetturaCiclica();
    if (Lettore.guarda(richiesta)) continue;
    // Nothing to do until a request comes or a job is due: the log's
    // buffered entries go to the file now, not one write per entry.
    Log.svuota();
    std::vector<platform::PollEntry> e{{ingresso_}};
    double attesa = ProssimaScadenza();
    platform::pollReadable(e, attesa);
    LeggiPipe();
  }
}

bool Bridge::VerificaClienteAttivo() {
  if (NomeCliente.empty() || Ora() < ScadenzaCliente) return false;
  ScadenzaCliente = Ora() + Imp.AutoSpegnimentoUsec;
  auto maiuscolo = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  std::string cliente = maiuscolo(NomeCliente);
  // The client names itself as a Windows file name ("...exe"); Linux
  // programs have no extension, and the kernel keeps only 15 characters of
  // a process name.
  std::string senzaExe = cliente;
  if (senzaExe.size() > 4 && senzaExe.compare(senzaExe.size() - 4, 4, ".EXE") == 0) senzaExe.resize(senzaExe.size() - 4);
  for (const auto& nome : elencaProcessi()) {
    std::string n = maiuscolo(nome);
    if (n.empty()) continue;
    if (n == cliente || n == senzaExe) return false;
    if (n.size() == 15 && (cliente.compare(0, 15, n) == 0 || senzaExe.compare(0, 15, n) == 0)) return false;
  }
  return true;
}

void Bridge::ScriviRisposta(uint8_t istruzione, uint8_t risultato, const std::string& payload, uint8_t silenzi) {
  // A client that has the answer finds the request's traffic in the log.
  Log.svuota();
  uscitaRisposte(ComponiRisposta(istruzione, StatoLinea, Modo, PortaAttiva, risultato, payload, silenzi));
}

namespace {

std::string QuattroByte(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}

uint32_t DueByte(const std::string& payload) {
  std::string p = payload + std::string(2, '\0');
  return static_cast<unsigned char>(p[0]) + 256u * static_cast<unsigned char>(p[1]);
}

}  // namespace

void Bridge::EseguiIstruzione(uint8_t istruzione, const std::string& payload) {
  switch (istruzione) {
    case 0:
      ScriviRisposta(0, kFatto, payload);
      break;
    case 1:
      FineBridge = true;
      ScriviRisposta(1, kFatto, {});
      break;
    case 2:
      StatoLinea = 0;
      ChiudiPorta();
      ScriviRisposta(2, kFatto, {});
      break;
    case 3: {
      StatoLinea = 7;
      uint8_t porta = static_cast<uint8_t>(payload[0]);
      bool ok;
      if (Imp.CriptProto == 2) {
        Tabelle.ImpostaTabelleProtocollo(false);
        ok = ConnettiEcu(porta);
        if (!ok) {
          Tabelle.ImpostaTabelleProtocollo(true);
          ok = ConnettiEcu(porta);
        }
      } else {
        Tabelle.ImpostaTabelleProtocollo(Imp.CriptProto == 1);
        ok = ConnettiEcu(porta);
      }
      StatoLinea = ok ? 1 : 0;
      ScriviRisposta(3, kFatto, std::string(1, static_cast<char>(porta)) + " " + RispostaIdentificazione);
      break;
    }
    case 4:
      Modo = static_cast<uint8_t>(payload[0]);
      ScriviRisposta(4, kFatto, payload.substr(0, 1));
      break;
    case 5: {
      std::string elenco;
      size_t n = std::min(SerialiUsb.size(), DescrizioniUsb.size());
      for (size_t i = 0; i < n; ++i) {
        if (SerialiUsb[i].empty() && DescrizioniUsb[i].empty()) elenco += std::string(28, ' ');
        else elenco += SerialiUsb[i] + DescrizioniUsb[i];
      }
      ScriviRisposta(5, kFatto, elenco);
      break;
    }
    case 6:
      EseguiTramaEcu(payload);
      break;
    case 7:
      LeggiBufferCiclico(payload);
      break;
    case 8: {
      uint32_t ms = DueByte(payload);
      AttesaRispostaUsec = ms * 1000.0;
      ScriviRisposta(8, kFatto, QuattroByte(ms));
      break;
    }
    case 9: {
      uint32_t us = DueByte(payload);
      Imp.AttesaByteTxUsec = us;
      ScriviRisposta(9, kFatto, QuattroByte(us));
      break;
    }
    case 10:
      IdentificazioneAttesa = payload;
      ScriviRisposta(10, kFatto, payload);
      break;
    case 11:
      AbilitaMessaggioCiclico(payload);
      break;
    case 12: {
      std::string letta;
      if (!Porta || !Porta->usb() || !Porta->leggiDescrizione(letta)) {
        ScriviRisposta(12, kErroreMemoriaUsb, "1");
      } else if (!Porta->scriviDescrizione(payload)) {
        ScriviRisposta(12, kErroreMemoriaUsb, "0");
      } else {
        ScriviRisposta(12, kFatto, payload);
      }
      break;
    }
    case 13: {
      StatoLinea = 7;
      std::string testo;
      int trovata;
      if (Imp.CriptProto == 2) {
        Tabelle.ImpostaTabelleProtocollo(false);
        trovata = CercaPortaCom(IdentificazioneAttesa, testo);
        if (trovata <= 0) {
          Tabelle.ImpostaTabelleProtocollo(true);
          trovata = CercaPortaCom(IdentificazioneAttesa, testo);
        }
      } else {
        Tabelle.ImpostaTabelleProtocollo(Imp.CriptProto == 1);
        trovata = CercaPortaCom(IdentificazioneAttesa, testo);
      }
      StatoLinea = 0;
      PortaAttiva = trovata > 0 ? static_cast<uint8_t>(trovata) : 0;
      ScriviRisposta(13, kFatto, std::string(1, static_cast<char>(PortaAttiva)) + " " + testo);
      break;
    }
    case 14:
      NomeCliente = payload;
      ScriviRisposta(14, kFatto, payload);
      break;
    case 15:
    case 16:
      // What the flag does to the line is open; the bridge keeps it for the
      // client, which reads it back with instruction 17.
      FlagLinea = istruzione == 15;
      ScriviRisposta(istruzione, kFatto, {});
      break;
    case 17:
      ScriviRisposta(17, kFatto, std::string(1, FlagLinea ? '\1' : '\0'));
      break;
    default:
      ScriviRisposta(istruzione, kIstruzioneIgnota, {});
      break;
  }
}

}  // namespace bridge
