// The car's answers to the scan tool (the gas ECU's 0x0B answer frames) from
// arbitrary bytes: classing, trouble-code lists, vehicle information on a
// CAN and a K-line car, the trouble code of a PID answer and the report's
// escaping. A VIN never exceeds 17 characters.
#include <cstddef>
#include <cstdint>
#include <string>

#include "diagnosis/ModTesterDtc.h"
#include "diagnosis/ModTesterReport.h"
#include "diagnosis/ModTesterRisposte.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace T = diagnosis::ModTester;
  const std::string r(reinterpret_cast<const char*>(data), size);
  for (int servizio : {0x02, 0x03, 0x07, 0x09}) T::ClassificaRisposta(r, servizio, size ? data[0] : -1);
  for (int32_t codice : T::CodiciDaRisposta(r))
    if (codice < 0 || codice > 0xFFFF) __builtin_trap();
  const std::string dati = T::DatiInfoVeicolo(r);
  for (int32_t protocollo : {3, 6}) {
    for (int n = -1; n <= 8; ++n) T::InfoSupportata(dati, n, protocollo);
    T::TestoInfoVeicolo(dati, protocollo);
    if (T::TestoVin(dati, protocollo).size() > 17) __builtin_trap();
    if (T::TestoCalibrazione(dati, protocollo).size() > 16) __builtin_trap();
    T::TestoCvn(dati);
  }
  for (int32_t pos : {-1, 0, 1, 3, static_cast<int32_t>(size), static_cast<int32_t>(size) + 1}) {
    const std::string t = T::TestoDtcDaRisposta(r, pos);
    if (!t.empty() && t.size() != 5) __builtin_trap();
  }
  const std::string html = T::TestoHtml(r);
  for (char c : html)
    if (c == '<' || c == '>' || c == '"' || (static_cast<unsigned char>(c) < 0x20)) __builtin_trap();
  return 0;
}
