// The trouble-code descriptions, the vehicle-information names and the PID
// selection file from arbitrary bytes, with the description lookup and the
// text-to-code conversion of any text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "diagnosis/ModTesterDefinizioni.h"
#include "diagnosis/ModTesterDtc.h"
#include "diagnosis/ModTesterSelezione.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace T = diagnosis::ModTester;
  // The length is passed explicitly, so zero bytes in the input stay in the text instead of ending
  // it.
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> descrizioni;
  T::LeggiDescrizioniDtcDaTesto(bytes, descrizioni);
  // Whatever the bytes hold, the reader must leave at least one row, since the lookups below run
  // on this table.
  if (descrizioni.empty()) __builtin_trap();
  for (const char* codice : {"P0420", "U3FFF", "", "X"}) T::DescrizioneDtc(codice, descrizioni);
  // Position 0 is valid even for an empty string, so an input shorter than five bytes passes
  // through whole.
  T::DescrizioneDtc(bytes.substr(0, 5), descrizioni);
  std::vector<diagnosis::DefinizioneInfoObd> info;
  T::LeggiInfoObdDaTesto(bytes, info, [](const diagnosis::ErroreLettura&) {});
  for (const auto& d : info)
    for (int32_t c : {-1, 0, 1, 4}) T::TestoColonna(d.Nomi, c);
  std::vector<diagnosis::DefinizionePid> pid(8);
  T::LeggiSelParDaTesto(bytes, pid);
  // -1 is neither a code nor the refusal value: a refused text must overwrite it with 0, or the
  // else branch traps.
  int32_t codice = -1;
  if (T::CodiceDtcDaTesto(bytes, codice)) {
    if (codice < 0 || codice > 0xFFFF) __builtin_trap();
    // Splits the code into high and low byte, 1056 into 4 and 32; the text made from them must
    // convert back to 1056.
    std::string t = T::TestoDtc(codice / 256, codice % 256);
    int32_t di_nuovo = -1;
    if (!T::CodiceDtcDaTesto(t, di_nuovo) || di_nuovo != codice) __builtin_trap();
  } else if (codice != 0) {
    __builtin_trap();
  }
  return 0;
}
