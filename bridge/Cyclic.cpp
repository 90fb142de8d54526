// Cyclic messages: the background poll, the cache and buffers of answers,
// instructions 6, 7 and 11, and the early answers given while a background
// transaction waits for the ECU.
#include <algorithm>
#include <cmath>

#include "bridge/Bridge.h"

namespace bridge {

namespace {
constexpr size_t kPayloadBufferMassimo = 4088;
}

bool Bridge::EseguiLetturaCiclica() {
  if (StatoLinea != 1 || MessaggiCiclici.empty()) return false;
  if (Modo == kModoNormale) {
    double ora = Ora();
    MessaggioCiclico* scelto = nullptr;
    for (auto& m : MessaggiCiclici)
      if (m.Abilitato && m.Scadenza < ora && (!scelto || m.Scadenza < scelto->Scadenza)) scelto = &m;
    if (!scelto) return false;
    scelto->Scadenza = ora + scelto->PeriodoMs * 1000.0;
    std::string trama = scelto->Trama, risposta;
    if (EseguiTransazione(trama, risposta, true)) ScomponiMessaggio(trama, risposta);
    return true;
  }
  if (Modo == kModoBufferizzato) {
    if (IndiceCiclico >= MessaggiCiclici.size()) IndiceCiclico = 0;
    bool eseguita = false;
    // Entries that are not buffered only take a step each; walk over them
    // here so the loop never spins through them one pass at a time.
    for (size_t passi = 0; passi < MessaggiCiclici.size() && !eseguita; ++passi) {
      MessaggioCiclico& m = MessaggiCiclici[IndiceCiclico];
      if (m.Bufferizzato) {
        std::string trama = m.Trama, risposta;
        if (EseguiTransazione(trama, risposta, true)) ScomponiMessaggio(trama, risposta);
        eseguita = true;
      }
      if (++IndiceCiclico >= MessaggiCiclici.size()) IndiceCiclico = 0;
    }
    return eseguita;
  }
  return false;
}

void Bridge::ScomponiMessaggio(const std::string& trama, const std::string& risposta) {
  for (auto& m : MessaggiCiclici) {
    if (m.Trama != trama) continue;
    m.Risposta = risposta;
    double ms = std::nearbyint((Ora() - TempoAvvio) / 1000.0);
    uint32_t t = static_cast<uint32_t>(static_cast<int64_t>(ms));
    m.TempoMs = static_cast<int32_t>(t);
    // Time stamp bytes in the order b1, b0, b3, b2.
    std::string record;
    record.push_back(static_cast<char>((t >> 8) & 0xFF));
    record.push_back(static_cast<char>(t & 0xFF));
    record.push_back(static_cast<char>((t >> 24) & 0xFF));
    record.push_back(static_cast<char>((t >> 16) & 0xFF));
    record += risposta;
    m.Buffer += record;
    if (m.Residui > 0) --m.Residui;
    else m.Buffer.erase(0, std::min(m.Buffer.size(), record.size()));
    return;
  }
}

void Bridge::EseguiTramaEcu(const std::string& trama) {
  RispostaEcu.clear();
  SilenziTransazione = 0;
  uint8_t risultato = kFatto;
  if (Modo == kModoNormale) {
    const MessaggioCiclico* m = nullptr;
    for (const auto& c : MessaggiCiclici)
      if (c.Abilitato && c.Trama == trama) {
        m = &c;
        break;
      }
    if (m && !m->Risposta.empty()) RispostaEcu = m->Risposta;
    else EseguiTransazione(trama, RispostaEcu, false);
  } else if (Modo == kModoBufferizzato) {
    const MessaggioCiclico* m = nullptr;
    for (const auto& c : MessaggiCiclici)
      if (c.Bufferizzato && c.Trama == trama) {
        m = &c;
        break;
      }
    if (m && !m->Risposta.empty()) {
      RispostaEcu = m->Risposta;
    } else {
      risultato = kPayloadCorto;
      ScriviRisposta(6, risultato, trama);
      return;
    }
  } else {
    // Direct mode, and any mode the client never sets: always the ECU.
    EseguiTransazione(trama, RispostaEcu, false);
  }
  ScriviRisposta(6, risultato, RispostaEcu, static_cast<uint8_t>(std::min(SilenziTransazione, 255)));
}

std::string Bridge::BloccoBuffer(MessaggioCiclico& m) {
  uint32_t dim = static_cast<uint32_t>(m.Risposta.size() + 4);
  std::string p;
  for (int i = 0; i < 4; ++i) p.push_back(static_cast<char>((dim >> (8 * i)) & 0xFF));
  // Only whole records go out; what does not fit stays for the next call.
  size_t spazio = kPayloadBufferMassimo - 4;
  size_t record = dim;
  size_t presi = m.Buffer.size();
  if (presi > spazio) presi = record > 0 ? (spazio / record) * record : spazio;
  p += m.Buffer.substr(0, presi);
  if (presi >= m.Buffer.size()) {
    m.Buffer.clear();
    m.Residui = m.Numero;
  } else {
    m.Buffer.erase(0, presi);
    size_t rimasti = record > 0 ? m.Buffer.size() / record : 0;
    m.Residui = std::max<int32_t>(0, m.Numero - static_cast<int32_t>(rimasti));
  }
  return p;
}

void Bridge::LeggiBufferCiclico(const std::string& trama) {
  for (auto& m : MessaggiCiclici) {
    if (m.Bufferizzato && m.Trama == trama) {
      std::string p = BloccoBuffer(m);
      ScriviRisposta(7, kFatto, p);
      return;
    }
  }
  ScriviRisposta(7, kPayloadCorto, trama);
}

void Bridge::AbilitaMessaggioCiclico(const std::string& payload) {
  size_t indice = static_cast<unsigned char>(payload[0]);
  if (indice >= MessaggiCiclici.size()) {
    ScriviRisposta(11, kPayloadCorto, payload);
    return;
  }
  MessaggiCiclici[indice].Abilitato = payload[1] != 0;
  ScriviRisposta(11, kFatto, payload);
}

void Bridge::ControllaRispondiPipe() {
  if (RichiestaTrattenuta) return;
  LeggiPipe();
  std::string richiesta;
  if (!Lettore.guarda(richiesta)) return;
  Richiesta r = ScomponiRichiesta(richiesta);
  MessaggioCiclico* m = nullptr;
  if (r.risultato == kFatto && (r.istruzione == 6 || r.istruzione == 7)) {
    for (auto& c : MessaggiCiclici)
      if ((c.Abilitato || c.Bufferizzato) && c.Trama == r.payload) {
        m = &c;
        break;
      }
  }
  if (!m) {
    // Anything else waits for the loop, which serves it after this poll;
    // the pipe is not read again meanwhile.
    RichiestaTrattenuta = true;
    return;
  }
  Lettore.prossima(richiesta);
  ScadenzaCliente = Ora() + Imp.AutoSpegnimentoUsec;
  if (r.istruzione == 6) ScriviRisposta(6, kFatto, m->Risposta);
  else ScriviRisposta(7, kFatto, BloccoBuffer(*m));
}

}  // namespace bridge
