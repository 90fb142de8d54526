#pragma once
// Packets on the bridge's pipes: the request check, the answer layout and the
// framing of the request stream by its length field.
#include <cstdint>
#include <string>

namespace bridge {

inline constexpr int kIstruzioneMassima = 17;
inline constexpr size_t kTestataPacchetto = 8;

enum Risultato : uint8_t {
  kFatto = 0,
  kLunghezzaErrata = 1,
  kIstruzioneIgnota = 2,
  kPayloadCorto = 3,
  kErroreMemoriaUsb = 4,
};

struct Richiesta {
  uint8_t risultato = kFatto;
  uint8_t istruzione = 0;
  std::string payload;
};

// Checks one request and splits it into its instruction and payload.
Richiesta ScomponiRichiesta(const std::string& richiesta);

// An answer packet: length high byte first, code, link status, silences,
// mode, port, result, payload. The silences byte, reserved for clients that
// ignore it, counts the tries of an ECU transaction that got no answer at
// all within the answer wait: a try that met a silent ECU, which may have
// been restarting.
std::string ComponiRisposta(uint8_t istruzione, uint8_t statoLinea, uint8_t modo, uint8_t porta, uint8_t risultato,
                            const std::string& payload, uint8_t silenzi = 0);

// A request packet as the client writes it (tests and tools).
std::string ComponiRichiesta(uint8_t istruzione, const std::string& payload = {});

// Cuts the bytes read from standard input into requests by their length
// field, so a request split across reads is completed and two requests read
// together are served one after the other.
class RequestReader {
 public:
  void aggiungi(const std::string& bytes) { buffer_ += bytes; }
  // The next whole request, when one is there. A length field below 8 cannot
  // frame anything: then every byte held is one bad request (answered with
  // result 1).
  bool prossima(std::string& richiesta);
  // Looks at the next whole request without taking it.
  bool guarda(std::string& richiesta) const;
  // Bytes of an incomplete request are held.
  bool incompleta() const { return !buffer_.empty(); }
  // Takes whatever is held (an incomplete request that will not be completed).
  std::string prendiTutto();
  size_t dimensione() const { return buffer_.size(); }

 private:
  size_t lunghezzaProssima() const;  // 0 when not complete yet
  std::string buffer_;
};

}  // namespace bridge
