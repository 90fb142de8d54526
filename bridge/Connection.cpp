// Connection on one port with the ECU's identification, and the scan of the
// COM ports for an interface that answers it.
#include <filesystem>

#include "bridge/Bridge.h"
#include "bridge/Hex.h"
#include "ecu/ModBlck.h"
#include "platform/TextFile.h"

namespace bridge {

namespace {

// Drops the first 12 characters and cuts the rest at each single blank, so two blanks in a row
// give an empty field between them. Text of 12 characters or fewer gives no fields.
std::vector<std::string> Campi(const std::string& testo) {
  std::vector<std::string> campi;
  if (testo.size() <= 12) return campi;
  std::string resto = testo.substr(12);
  size_t start = 0;
  for (;;) {
    size_t b = resto.find(' ', start);
    campi.push_back(resto.substr(start, b == std::string::npos ? std::string::npos : b - start));
    if (b == std::string::npos) break;
    start = b + 1;
  }
  return campi;
}

}  // namespace

// Only the first four of the six bytes count: the last two are replaced by zeros before the
// comparison, so they may hold anything.
bool RispostaBoot(const std::string& r) {
  if (r.size() != 6) return false;
  std::string c = r.substr(0, 4) + std::string(2, '\0');
  return c == HexInStringa("420104210000");
}

// A boot answer passes whatever `attesa` holds. Otherwise field 0 is ignored and empty fields
// never match, so an empty `attesa` accepts nothing but a boot answer. After the 12 characters, "x
// 10 20" matches an entry ending in "y 10 20".
bool ControlloIdentificazione(const std::string& risposta, const std::string& attesa) {
  if (RispostaBoot(risposta)) return true;
  std::vector<std::string> a = Campi(risposta);
  if (a.size() < 3 || a[1].empty() || a[2].empty()) return false;
  size_t start = 0;
  for (;;) {
    size_t s = attesa.find("//", start);
    std::string voce = attesa.substr(start, s == std::string::npos ? std::string::npos : s - start);
    if (!voce.empty()) {
      std::vector<std::string> e = Campi(voce);
      if (e.size() >= 3 && !e[1].empty() && !e[2].empty() && e[1] == a[1] && e[2] == a[2]) return true;
    }
    if (s == std::string::npos) return false;
    start = s + 2;
  }
}

// The payload is all zeros and only its length varies: 11 bytes when CriptProto is 2, the setting
// with which the callers try both table sets in turn, 54 otherwise.
std::string Bridge::RichiestaIdentificazione() const {
  return ModBlck::ComponiPacchetto(ModBlck::kStartRichiesta, ModBlck::kIndirizzoEcu, 0x21,
                                   std::string(Imp.CriptProto == 2 ? 11 : 54, '\0'));
}

void Bridge::SalvaPortaTrovata() {
  platform::writeLines((std::filesystem::path(Cartella) / "PortCom.ini").string(), {std::to_string(PortaAttiva)});
}

// On success the port stays open for the transactions that follow; on failure it is closed. The
// protocol tables must be set before the call.
bool Bridge::ConnettiEcu(uint8_t porta) {
  bool risultato = false;
  ChiudiPorta();
  IndiceUsb = 0;
  PortaAttiva = porta;
  // NumResend is lowered only for this call, so every return must put the saved value back. Both
  // also reset the answer wait to the global one, which drops a wait set by instruction 8.
  int16_t reinvii = Imp.NumResend;
  // Identification and priming make at most three tries each.
  Imp.NumResend = 2;
  for (;;) {
    bool ok = false;
    if (ApriPorta()) {
      if (EseguiTransazione(RichiestaIdentificazione(), RispostaIdentificazione, false))
        ok = ControlloIdentificazione(RispostaIdentificazione, IdentificazioneAttesa);
    }
    if (ok) break;
    ChiudiPorta();
    // Only port 0 goes on to another device. With three USB devices it tries indexes 0, 1 and 2
    // and then gives up, while port 3 gets a single try.
    if (PortaAttiva != 0 || IndiceUsb >= NumeroDispositiviUsb - 1) {
      Imp.NumResend = reinvii;
      AttesaRispostaUsec = Imp.AttesaGlobaleUsec;
      return false;
    }
    ++IndiceUsb;
  }
  SalvaPortaTrovata();
  risultato = true;
  // In direct mode the background poll does nothing, so there is no cache to fill and no deadline
  // to set.
  if (RispostaBoot(RispostaIdentificazione)) {
    Modo = kModoDiretto;
  } else {
    // Asks each enabled message once, so that instruction 6 can be answered from the cache
    // straight away. A message that fails here does not undo the connection.
    for (size_t i = 0; i < MessaggiCiclici.size(); ++i) {
      if (!MessaggiCiclici[i].Abilitato) continue;
      std::string trama = MessaggiCiclici[i].Trama;
      if (EseguiTransazione(trama, RispostaEcu, false)) ScomponiMessaggio(trama, RispostaEcu);
    }
    // Read after the priming, so the time that took does not make messages due at once. A period
    // of 200 ms falls due 200000 microseconds from here.
    double ora = Ora();
    for (auto& m : MessaggiCiclici)
      if (m.Abilitato) m.Scadenza = ora + m.PeriodoMs * 1000.0;
  }
  Imp.NumResend = reinvii;
  AttesaRispostaUsec = Imp.AttesaGlobaleUsec;
  return risultato;
}

// Sends the request on all the ports it could open before one shared wait, so silent interfaces do
// not each cost a full wait. Returns the number of the first port in table order that identifies
// itself, or -1 with `testo` empty.
int Bridge::CercaPortaCom(const std::string& attesa, std::string& testo) {
  testo.clear();
  std::string richiesta = RichiestaIdentificazione();
  struct Scansione {
    int porta;
    std::unique_ptr<LinkPort> p;
    std::string risposta;
  };
  std::vector<Scansione> aperte;
  // One look at the port table serves the whole scan. The bridge's own open
  // port cannot be opened a second time; keep off it.
  const std::string propria = (Porta && !Porta->usb()) ? Porta->dispositivo() : std::string();
  for (const auto& c : porte_.porteCom()) {
    if (!propria.empty() && c.dispositivo == propria) continue;
    std::string chiamata;
    long stato = 0, errore = 0;
    auto p = porte_.apriCom(c, Imp, chiamata, stato, errore);
    if (!p) continue;
    // Bytes left from before the request would otherwise be read as the start of the answer.
    p->svuotaIngresso();
    aperte.push_back({c.numero, std::move(p), {}});
  }
  for (auto& s : aperte) {
    for (unsigned char c : richiesta) {
      s.p->scriviByte(Tabelle.Tx[c]);
      Attendi(Imp.AttesaByteTxUsec);
    }
  }
  if (!aperte.empty()) Attendi(Imp.AttesaGlobaleUsec);
  int trovata = -1;
  for (auto& s : aperte) {
    uint32_t n = 0;
    std::string letti;
    // Each port is read once, so an answer still incomplete after the wait is judged as it stands.
    if (s.p->byteInCoda(n) && n > 0) s.p->leggi(n, letti);
    for (unsigned char c : letti) s.risposta.push_back(static_cast<char>(Tabelle.Rx[c]));
    if (ControlloIdentificazione(s.risposta, attesa)) {
      trovata = s.porta;
      testo = s.risposta;
      break;
    }
  }
  // Reached after a match too, so the ports not yet looked at are closed as well; connecting opens
  // the found one again.
  for (auto& s : aperte) s.p->chiudi();
  return trovata;
}

}  // namespace bridge
