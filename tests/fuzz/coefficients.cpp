// Coefficient files from arbitrary bytes: never a crash, and an accepted
// record never has a divisor of 0.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/ConfigIni.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ModMain::Coefficienti record;
  if (ModMain::LeggiCoefficientiDaByte(bytes, record) && record.div_fact == 0) std::abort();
  return 0;
}
