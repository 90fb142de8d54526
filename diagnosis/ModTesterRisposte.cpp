#include "diagnosis/ModTesterRisposte.h"

#include <cstdio>

namespace diagnosis::ModTester {

namespace {

uint8_t byteA(const std::string& t, size_t i) { return i < t.size() ? static_cast<uint8_t>(t[i]) : 0; }

// The characters of `gruppi` groups of four data bytes at 3 + g * passo;
// zero bytes are no characters.
std::string caratteriInGruppi(const std::string& dati, size_t gruppi, size_t passo, size_t massimo) {
  std::string t;
  for (size_t g = 0; g < gruppi; ++g)
    for (size_t j = 0; j < 4; ++j) {
      const uint8_t c = byteA(dati, 3 + g * passo + j);
      if (c != 0 && t.size() < massimo) t.push_back(static_cast<char>(c));
    }
  return t;
}

}  // namespace

std::string RispostaEstesa(const std::string& risposta, size_t minimo) {
  std::string r = risposta;
  if (r.size() < minimo) r.resize(minimo, '\0');
  return r;
}

ClasseRisposta ClassificaRisposta(const std::string& risposta, int32_t servizio, int32_t parametro) {
  const std::string r = RispostaEstesa(risposta, 8);
  const uint8_t r5 = byteA(r, 5), r6 = byteA(r, 6), r7 = byteA(r, 7);
  if (r6 == 0xFF && r7 == 0xFF) return ClasseRisposta::NessunDato;
  if (r5 == 0x7F) return ClasseRisposta::Negativa;
  // The service byte always, and for services 02 and 09 the PID or info
  // type echoed too: a reply to another request must never show as data.
  bool presa = r5 == servizio + 0x40;
  if (servizio == 0x02 || servizio == 0x09) presa = presa && r6 == parametro;
  return presa ? ClasseRisposta::Presa : ClasseRisposta::Inattesa;
}

std::vector<int32_t> CodiciDaRisposta(const std::string& risposta) {
  std::vector<int32_t> codici;
  const std::string r = RispostaEstesa(risposta, 8);
  // Data run from R6 to the byte before the XOR; only whole pairs count.
  const size_t fine = r.size() - 1;
  for (size_t i = 6; i + 1 < fine; i += 2) codici.push_back(byteA(r, i) * 256 + byteA(r, i + 1));
  return codici;
}

bool ProtocolloCan(int32_t protocollo) { return protocollo >= 4 && protocollo <= 8; }

std::string DatiInfoVeicolo(const std::string& risposta) {
  if (risposta.size() <= 6) return "";
  return risposta.substr(5, risposta.size() - 6);
}

bool InfoSupportata(const std::string& bitmap, int32_t n, int32_t protocollo) {
  if (bitmap.empty() || n < 1 || n > 6) return false;
  const uint8_t b = byteA(bitmap, ProtocolloCan(protocollo) ? 2 : 3);
  return (b >> (8 - n)) & 1;
}

std::string TestoInfoVeicolo(const std::string& dati, int32_t protocollo) {
  switch (byteA(dati, 1)) {
    case 2: return TestoVin(dati, protocollo);
    case 4: return TestoCalibrazione(dati, protocollo);
    case 6: return TestoCvn(dati);
    case 1:
    case 3:
    case 5: return std::to_string(byteA(dati, 2));
    default: return "";
  }
}

std::string TestoVin(const std::string& dati, int32_t protocollo) {
  return ProtocolloCan(protocollo) ? caratteriInGruppi(dati, 5, 4, 17) : caratteriInGruppi(dati, 5, 7, 17);
}

std::string TestoCalibrazione(const std::string& dati, int32_t protocollo) {
  return ProtocolloCan(protocollo) ? caratteriInGruppi(dati, 4, 4, 16) : caratteriInGruppi(dati, 4, 7, 16);
}

std::string TestoCvn(const std::string& dati) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", byteA(dati, 3), byteA(dati, 4), byteA(dati, 5), byteA(dati, 6));
  return buf;
}

}  // namespace diagnosis::ModTester
