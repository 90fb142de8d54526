// The ECU transaction: one request frame out, a complete and checked answer
// back, resent until the tries are used up; giving up loses the link.
#include <algorithm>

#include "bridge/Bridge.h"
#include "bridge/Hex.h"
#include "ecu/ModBlck.h"
#include "platform/Clock.h"

namespace bridge {

namespace {
constexpr double kPausaDisallineamentoUsb = 300000;
constexpr double kPausaLettura = 5000;
constexpr int kMaxDisallineamenti = 10;
// No more requests than this have their answer's time remembered.
constexpr size_t kMaxFiniRisposta = 64;

unsigned Byte(const std::string& s, size_t pos1) { return pos1 <= s.size() ? static_cast<unsigned char>(s[pos1 - 1]) : 0; }
// Bytes of a begun answer frame that have not come yet: the rest of its
// header while its length is not known, then the rest of the frame; 0 when
// no frame has begun (or what came is not one).
double ByteMancanti(const std::string& r) {
  if (r.empty() || (Byte(r, 1) != 0x42 && Byte(r, 1) != 0x44)) return 0;
  if (r.size() >= 2 && Byte(r, 2) != 0x01) return 0;
  if (r.size() < 3) return static_cast<double>(3 - r.size());
  size_t totale = Byte(r, 3) + 2u;
  return totale > r.size() ? static_cast<double>(totale - r.size()) : 0;
}
}  // namespace

bool RispostaCompletaDi(const std::string& r) {
  unsigned inizio = Byte(r, 1);
  return (inizio == 0x42 || inizio == 0x44) && Byte(r, 2) == 0x01 && r.size() >= 3 && r.size() >= Byte(r, 3) + 2u;
}

bool VerificaEsitoDi(const std::string& r, const std::string& richiesta, std::string& motivo) {
  if (ModBlck::CalcolaXor(r) != 0) motivo = "RX ESITO_CKSUM";
  else if (!(r.size() >= 4 && richiesta.size() >= 4 && r[3] == richiesta[3])) motivo = "ECO COMANDO";
  else if (Byte(r, 5) == 0xFE) motivo = "ESITO_EXE_ERR";
  else if (Byte(r, 5) == 0xFF) motivo = "TX ESITO_CKSUM";
  else return true;
  return false;
}

bool Bridge::RispostaCompleta() const { return RispostaCompletaDi(RispostaInArrivo); }

bool Bridge::VerificaEsito() {
  std::string motivo;
  if (VerificaEsitoDi(RispostaInArrivo, TramaInviata, motivo)) return true;
  Scrivi("COMUNICATION ERROR:", motivo);
  return false;
}

void Bridge::LogErroreSerie(const std::string& chiamata) {
  long e = Porta ? Porta->stato() : 9;  // EBADF when no port is open
  Scrivi(chiamata, "");
  Scrivi("lpErrors ", "0");
  Scrivi("GetLastError ", NumeroInHex(static_cast<unsigned long>(e)));
  Scrivi("LastDllError ", NumeroInHex(static_cast<unsigned long>(e)));
}

void Bridge::LogErroreUsb(const std::string& chiamata) {
  long s = Porta ? Porta->stato() : 1;  // FT_INVALID_HANDLE when no port is open
  Scrivi(chiamata, "");
  Scrivi("FtStatus ", NumeroInHex(static_cast<unsigned long>(s)));
  Scrivi("LastDllError ", "0");
}

bool Bridge::PausaByte(double fine) {
  if (fine <= Ora() || !Porta || Porta->attesaFd() < 0) {
    platform::sleepUntilMicros(fine);
    return true;
  }
  if (!AttendiFino(fine, true, false)) return false;
  // Bytes came in (or the line hung up): the pause still lasts its time,
  // then the next byte looks at the queue.
  platform::sleepUntilMicros(fine);
  return true;
}

void Bridge::InviaTrama(const std::string& trama) {
  TramaInviata = trama;
  RispostaInArrivo.clear();
  FineInvio = Ora();
  int esito = 0;
  bool usb = PortaAttiva == 0;
  // The queue is looked at before the first byte, and before each later one
  // unless the pause after the byte before watched the port and saw nothing
  // come: one sleep a byte instead of a sleep and a look.
  bool guardaCoda = true;
  for (size_t i = 0; i < trama.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(trama[i]);
    bool ultimo = i + 1 == trama.size();
    if (guardaCoda) {
      uint32_t inCoda = 0;
      bool ok = Porta && Porta->byteInCoda(inCoda);
      if (!ok) {
        LogErroreSerie(usb ? "FT_GetQueueStatus Send" : "ClearCommError Send");
        ErroreHardware = true;
      } else {
        ByteInCoda = inCoda;
        // Answer bytes arriving while we send mean the line is out of step.
        // The USB chip gets the benefit of the doubt on the last byte.
        if (inCoda > 0 && (!usb || !ultimo)) {
          if (usb) Attendi(kPausaDisallineamentoUsb);
          if (Porta) Porta->svuotaIngresso();
          esito = 1;
          break;
        }
      }
    }
    bool scritto = Porta && Porta->scriviByte(Tabelle.Tx[b]);
    if (!scritto) {
      if (usb) LogErroreUsb("FT_Write Send");
      else LogErroreSerie("WriteFile Send");
      ErroreHardware = true;
    }
    FineInvio = Ora() + Imp.AttesaByteTxUsec;
    // The pause after the last byte begins the wait for the answer.
    if (ultimo && scritto) break;
    guardaCoda = PausaByte(FineInvio);
    if (!scritto) {
      esito = 2;
      break;
    }
  }
  if (esito == 0) {
    Scrivi("T ", StringaInHex(trama));
  } else if (esito == 1) {
    Scrivi("ERR_DISAL ", " # " + std::to_string(ContaDisallineamenti) + " " + StringaInHex(trama));
    Disallineato = true;
  } else {
    Scrivi("ERR_H ", std::to_string(Porta ? Porta->stato() : 0) + StringaInHex(trama));
  }
}

void Bridge::RiceviRisposta() {
  bool usb = PortaAttiva == 0;
  uint32_t n = 0;
  if (!Porta || !Porta->byteInCoda(n)) {
    if (usb) LogErroreUsb("FT_GetQueueStatus Recive");
    else LogErroreSerie("ClearCommError Recive");
    ErroreHardware = true;
    return;
  }
  ByteInCoda = n;
  if (n == 0) return;
  std::string letti;
  bool ok = Porta->leggi(n, letti);
  for (unsigned char c : letti) RispostaInArrivo.push_back(static_cast<char>(Tabelle.Rx[c]));
  if (!ok) {
    if (usb) LogErroreUsb("FT_Read Recive");
    else LogErroreSerie("ReadFile Recive");
    Scrivi("R ", StringaInHex(RispostaInArrivo));
    ErroreHardware = true;
  }
}

void Bridge::ImparaFineRisposta(const std::string& trama, double primoDopoInvio, size_t lettiAlPrimo,
                                double tempoByte) {
  if (tempoByte <= 0) return;
  // A quick ECU's first bytes may come within the pause after the send.
  primoDopoInvio = std::max(0.0, primoDopoInvio);
  // Where the sleep through the rest of it, from its first bytes, ends.
  const double resto = static_cast<double>(RispostaInArrivo.size() - std::min(lettiAlPrimo, RispostaInArrivo.size()));
  const double fine = primoDopoInvio + (resto * 1.02 + 1) * tempoByte;
  // Measured again while the time still held, the quicker of the two is
  // kept: a wake-up that came late for once must not slow every answer.
  // (A time that no longer holds was dropped when it failed.)
  auto it = FineRispostaPrevista.find(trama);
  if (it != FineRispostaPrevista.end()) {
    it->second = FineRisposta{std::min(it->second.dopoInvio, fine), 0};
    return;
  }
  if (FineRispostaPrevista.size() >= kMaxFiniRisposta) FineRispostaPrevista.clear();
  FineRispostaPrevista.emplace(trama, FineRisposta{fine, 0});
}

bool Bridge::EseguiTransazione(const std::string& trama, std::string& risposta, bool ciclica) {
  ContaReinvii = 0;
  SilenziTransazione = 0;
  risposta.clear();
  ContaDisallineamenti = 0;
  ScadenzaTransazione = Ora() + Imp.AttesaPipeUsec;
  for (;;) {
    Disallineato = false;
    ErroreHardware = false;
    InviaTrama(trama);
    // The answer's window counts from the end of the pause after the last
    // byte, which the first wait below takes in.
    const double inizio = std::max(Ora(), FineInvio);
    if (inizio > ScadenzaTransazione) {
      ScadenzaRisposta = 0;
      ContaReinvii = Imp.NumResend;
    } else {
      ScadenzaRisposta = inizio + AttesaRispostaUsec + Imp.IdleUsec;
    }
    // Every wait wakes as soon as answer bytes arrive, so a quick ECU is read
    // at once; a background poll also wakes for the client's requests. The
    // first wait is the pause after the send (none for a background poll,
    // whose first wait is the pause between read passes).
    auto servePipe = [&] { return ciclica && !RichiestaTrattenuta && !IngressoChiuso; };
    // An answer whose time is known is slept through to it; the first look
    // then finds it whole, or the wait goes on as below and the time is
    // learnt again.
    const double tempoByte = Imp.BaudRate > 0 ? 10e6 / Imp.BaudRate : 0;
    auto prevista = FineRispostaPrevista.end();
    if (tempoByte > 0) {
      prevista = FineRispostaPrevista.find(trama);
      // Now and then the time is measured again.
      if (prevista != FineRispostaPrevista.end() && ++prevista->second.usi > UsiFineRisposta) {
        prevista = FineRispostaPrevista.end();
      }
    }
    bool attesaPrevista = false;
    bool previstaMancata = false;
    double finePrevista = 0;
    if (!ErroreHardware && !Disallineato && ScadenzaRisposta > 0) {
      const bool pipe = servePipe();
      if (prevista != FineRispostaPrevista.end()) {
        attesaPrevista = true;
        finePrevista = std::min(inizio + prevista->second.dopoInvio, ScadenzaRisposta);
        AttendiFino(finePrevista, false, pipe);
      } else {
        AttendiFino(std::min(inizio + (ciclica ? kPausaLettura : Imp.IdleUsec), ScadenzaRisposta), true, pipe);
      }
      if (pipe) ControllaRispondiPipe();
    }
    size_t lettiAllaPausa = 0;
    // A whole answer came in this try, sound or not: the ECU was there.
    bool intera = false;
    // When the first answer bytes were seen, and how many: the answer's
    // time to learn, once it is whole and good.
    double primoArrivo = 0;
    size_t lettiAlPrimo = 0;
    for (;;) {
      // Past the deadline the bytes already received are still looked at
      // once: a bridge that was itself kept from running must not take an
      // answer that came in time for a silent ECU and send the request again.
      const bool scaduta = Ora() > ScadenzaRisposta;
      if (scaduta && ScadenzaRisposta <= 0) break;
      if (!ErroreHardware) RiceviRisposta();
      if (!ErroreHardware && primoArrivo == 0 && !RispostaInArrivo.empty()) {
        primoArrivo = Ora();
        lettiAlPrimo = RispostaInArrivo.size();
      }
      if (!ErroreHardware) {
        if (RispostaCompleta()) {
          intera = true;
          Scrivi("R ", StringaInHex(RispostaInArrivo));
          if (VerificaEsito()) {
            // Learnt only from a wait that woke on the first bytes.
            if (!attesaPrevista) ImparaFineRisposta(trama, primoArrivo - inizio, lettiAlPrimo, tempoByte);
            risposta = RispostaInArrivo;
            return true;
          }
          break;
        }
      }
      // A client's request may end the sleep early: the answer is then
      // waited for as an unknown one, and its time stands.
      if (attesaPrevista && !previstaMancata && Ora() >= finePrevista) {
        // Not whole at its time: this request's answer has changed, and its
        // time is learnt again the next time it is asked.
        previstaMancata = true;
        FineRispostaPrevista.erase(trama);
      }
      if (ErroreHardware || Disallineato || scaduta) break;
      const double resto = std::max(0.0, ScadenzaRisposta - Ora());
      const bool pipe = servePipe();
      const double mancanti = ByteMancanti(RispostaInArrivo);
      if (mancanti > 0 && Imp.BaudRate > 0 && RispostaInArrivo.size() != lettiAllaPausa) {
        // The answer has begun: sleep through the bytes still on the wire
        // instead of waking for each of them. When they have not all come
        // by then, the next wait wakes on the data again.
        // The sender paces its bytes a little behind the line's own time;
        // sleeping two per cent and a byte longer takes the last ones in
        // the same wake instead of waking once more for them.
        lettiAllaPausa = RispostaInArrivo.size();
        Attendi(std::min((mancanti * 1.02 + 1) * 10e6 / Imp.BaudRate, resto), false, pipe);
      } else {
        Attendi(std::min(kPausaLettura, resto), true, pipe);
      }
      if (pipe) ControllaRispondiPipe();
    }
    // The try failed.
    if (!intera) ++SilenziTransazione;
    if (Porta) {
      if (!Porta->svuotaIngresso()) Scrivi(PortaAttiva == 0 ? "FT_Purge Error#" : "ClearCommError Error#", std::to_string(Porta->stato()));
      if (!Porta->purga()) Scrivi(PortaAttiva == 0 ? "FT_Purge Error#" : "PurgeComm Error#", std::to_string(Porta->stato()));
    }
    RispostaInArrivo.clear();
    TramaInviata.clear();
    if (ErroreHardware || Disallineato) {
      ErroreHardware = false;
      ContaReinvii = Imp.NumResend;
      if (Disallineato) {
        ContaReinvii = 0;
        Disallineato = false;
        ++ContaDisallineamenti;
      }
    }
    ++ContaReinvii;
    if (ContaReinvii > Imp.NumResend || ContaDisallineamenti > kMaxDisallineamenti) {
      ContaDisallineamenti = 0;
      risposta.clear();
      StatoLinea = 0;
      ChiudiPorta();
      return false;
    }
  }
}

}  // namespace bridge
