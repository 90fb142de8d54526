// The scan tool's PID definition file from arbitrary bytes: the reader, the
// name column, and every definition evaluated on a few answers, marked and
// composed into block 19; nothing may crash or read out of range.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "diagnosis/ModTesterDefinizioni.h"
#include "diagnosis/ModTesterSelezione.h"
#include "diagnosis/ModTesterValori.h"
#include "ecu/ModBlck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace T = diagnosis::ModTester;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<diagnosis::DefinizionePid> t;
  T::LeggiPidDaTesto(bytes, t, [](const diagnosis::ErroreLettura&) {});
  T::ColonnaLinguaDaTesto(bytes, "IT");
  const std::string risposte[] = {std::string(4, '\0'), std::string(4, '\xFF'), std::string("\x12\x34\x56\x78", 4),
                                  std::string("\x80", 1), std::string()};
  for (int32_t k = -1; k <= static_cast<int32_t>(t.size()) && k < 300; ++k) {
    for (const auto& r : risposte)
      for (int32_t colonna : {0, 1, 4, -1}) T::CalcolaValorePid(r, k, t, colonna);
    T::UnitaPid(k, t);
  }
  // A block 19 taken from the input's first bytes, short or long.
  BloccoEcu b19;
  for (size_t i = 0; i < size && i < 62; ++i) b19.Valori.push_back(data[i]);
  T::SegnaPidSupportati(b19, t);
  for (auto& d : t) {
    d.Monitorato = -1;
    T::PidFisso(d);
    T::PidMonitorabile(b19, d);
  }
  std::vector<ParametroScrittura> modifiche;
  T::ComponiPidMonitorati(b19, t, modifiche);
  if (modifiche.size() != 16 || b19.Valori.size() < 16) __builtin_trap();
  T::LeggiSelParDaTesto(bytes, t);
  T::TestoSelPar(t);
  return 0;
}
