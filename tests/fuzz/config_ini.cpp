// The configuration INI from arbitrary bytes (plain or encoded): the lookups,
// thresholds, default sets, smoothing constants and the whole-list check
// must never crash, and the constants must stay within 1..10.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/ConfigIni.h"
#include "core/FileCodificati.h"
#include "core/MessageBoxSink.h"
#include "ecu/LiveData.h"
#include "ecu/ModMainEcu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    msgbox::setSink([](const msgbox::Request&) { return msgbox::Ok; });
    return true;
  }();
  (void)quiet;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> righe = ModBlck::RigheTesto(bytes);
  ModMain::ImpostaVersioniEDefault(righe);
  ModMain::LeggiCostantiK(righe);
  if (ModBlck::KLambda < 1 || ModBlck::KLambda > 10 || ModBlck::KPressione < 1 || ModBlck::KPressione > 10)
    std::abort();
  std::string value;
  ModMain::ValoreChiave(righe, "[SetDeffoOBD]", value);
  (void)ModMain::SezioneMancante(righe);
  return 0;
}
