// An entry's link file of any bytes, plain or encoded: the reader never
// crashes and its values stay in their ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/FileCodificati.h"
#include "core/MessageBoxSink.h"
#include "launcher/ImpostazioniLinea.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    msgbox::setSink([](const msgbox::Request&) { return msgbox::Ok; });
    return true;
  }();
  (void)quiet;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  launcher::ImpostazioniLinea imp;
  launcher::LeggiImpostazioniDaRighe(ModBlck::RigheTesto(bytes), imp);
  if (imp.CriptProto < 0 || imp.CriptProto > 2) std::abort();
  if (imp.AttesaGlobaleUsec < 0 || imp.AttesaByteTxUsec < 0 || imp.BaudRate < 1) std::abort();
  if (!imp.VersioneEcuFault.empty() && !imp.VersioneEcuFaultPresente) std::abort();
  launcher::TramaIdentificazione(imp.CriptProto);
  return 0;
}
