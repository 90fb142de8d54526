/*
 * Checks and builds the packets of the pipe protocol and cuts the request stream into frames. Both
 * directions carry a total length that includes the eight-byte header, but requests store it low
 * byte first and answers high byte first. The reader gathers bytes and gives out one frame at a
 * time, while the splitter checks a single frame and reports failure through a result code.
 */
#include "bridge/Packets.h"

namespace bridge {

namespace {
// The cast keeps bytes from 0x80 up from turning negative where char is signed.
size_t byteAt(const std::string& s, size_t i) { return static_cast<unsigned char>(s[i]); }
}  // namespace

Richiesta ScomponiRichiesta(const std::string& r) {
  Richiesta out;
  // The size test comes first, so the two length bytes exist when they are read.
  if (r.size() < kTestataPacchetto || byteAt(r, 0) + 256 * byteAt(r, 1) != r.size()) {
    out.risultato = kLunghezzaErrata;
    return out;
  }
  out.istruzione = static_cast<uint8_t>(r[2]);
  if (out.istruzione > kIstruzioneMassima) {
    out.risultato = kIstruzioneIgnota;
    return out;
  }
  std::string dopo = r.substr(kTestataPacchetto);
  // Each instruction sets its own payload rule: some ignore extra bytes, 4 and 11 cut to one and
  // two bytes, and 12 needs exactly 20 after the header.
  switch (out.istruzione) {
    case 0:
      out.payload = dopo;
      break;
    case 1: case 2: case 5: case 15: case 16: case 17:
      break;
    case 4:
      if (dopo.empty()) out.risultato = kPayloadCorto;
      else out.payload = dopo.substr(0, 1);
      break;
    case 11:
      if (dopo.size() < 2) out.risultato = kPayloadCorto;
      else out.payload = dopo.substr(0, 2);
      break;
    case 12:
      if (r.size() != 28) out.risultato = kPayloadCorto;
      else out.payload = dopo;
      break;
    default:  // 3, 6, 7, 8, 9, 10, 13, 14
      if (dopo.empty()) out.risultato = kPayloadCorto;
      else out.payload = dopo;
      break;
  }
  if (out.risultato != kFatto) out.payload.clear();
  return out;
}

std::string ComponiRisposta(uint8_t istruzione, uint8_t statoLinea, uint8_t modo, uint8_t porta, uint8_t risultato,
                            const std::string& payload, uint8_t silenzi) {
  size_t totale = payload.size() + kTestataPacchetto;
  std::string a;
  a.reserve(totale);
  // A total of 300 is written 01 2C here, but 2C 01 in a request.
  a.push_back(static_cast<char>((totale >> 8) & 0xFF));
  a.push_back(static_cast<char>(totale & 0xFF));
  a.push_back(static_cast<char>(istruzione));
  a.push_back(static_cast<char>(statoLinea));
  a.push_back(static_cast<char>(silenzi));
  a.push_back(static_cast<char>(modo));
  a.push_back(static_cast<char>(porta));
  a.push_back(static_cast<char>(risultato));
  a += payload;
  return a;
}

std::string ComponiRichiesta(uint8_t istruzione, const std::string& payload) {
  size_t totale = payload.size() + kTestataPacchetto;
  std::string r;
  r.push_back(static_cast<char>(totale & 0xFF));
  r.push_back(static_cast<char>((totale >> 8) & 0xFF));
  r.push_back(static_cast<char>(istruzione));
  // Two length bytes, the code and these five zeros make up the header of eight.
  r.append(5, '\0');
  return r + payload;
}

size_t RequestReader::lunghezzaProssima() const {
  if (buffer_.size() < 2) return 0;
  size_t l = byteAt(buffer_, 0) + 256 * byteAt(buffer_, 1);
  // Returning all held bytes lets a bad length leave the buffer instead of blocking it for good.
  if (l < kTestataPacchetto) return buffer_.size();
  return buffer_.size() >= l ? l : 0;
}

bool RequestReader::prossima(std::string& richiesta) {
  size_t l = lunghezzaProssima();
  if (l == 0) return false;
  richiesta = buffer_.substr(0, l);
  buffer_.erase(0, l);
  return true;
}

// Leaves the buffer alone, so prossima then returns this same request.
bool RequestReader::guarda(std::string& richiesta) const {
  size_t l = lunghezzaProssima();
  if (l == 0) return false;
  richiesta = buffer_.substr(0, l);
  return true;
}

std::string RequestReader::prendiTutto() {
  std::string s;
  s.swap(buffer_);
  return s;
}

}  // namespace bridge
