// Encoded line files from arbitrary bytes: the form test, both readers and
// the line codec must never crash, and whatever decodes must encode back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/FileCodificati.h"
#include "core/MessageBoxSink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    msgbox::setSink([](const msgbox::Request&) { return msgbox::Ok; });
    return true;
  }();
  (void)quiet;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ModBlck::ByteCodificati(bytes);
  ModBlck::DecodificaByte(bytes);
  for (const std::string& line : ModBlck::RigheTesto(bytes)) {
    std::string back;
    if (!ModCript::DecriptaRiga(ModCript::CriptaRiga(line), back) || back != line) std::abort();
  }
  std::string text;
  if (ModCript::DecriptaRiga(bytes, text)) {
    std::string again;
    if (!ModCript::DecriptaRiga(ModCript::CriptaRiga(text), again) || again != text) std::abort();
  }
  return 0;
}
