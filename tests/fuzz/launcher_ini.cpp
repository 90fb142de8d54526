// Launcher.ini and a caption file of any bytes, plain or encoded: the
// readers never crash, every accepted entry is sound (its COM tries in
// 1-255, its files inside the folder), and reading writes nothing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/MessageBoxSink.h"
#include "launcher/ModSuite.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path dir = [] {
    msgbox::setSink([](const msgbox::Request&) { return msgbox::Ok; });
    std::string t = (fs::temp_directory_path() / "fuzz-launcher-XXXXXX").string();
    fs::path d = ::mkdtemp(t.data());
    std::ofstream(d / "Set.ini") << "x";
    std::ofstream(d / "Prog") << "x";
    return d;
  }();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(dir / "Launcher.ini", std::ios::binary | std::ios::trunc) << bytes;
  launcher::DatiSuite suite;
  std::vector<launcher::ComandoSuite> comandi;
  const bool ok = launcher::LeggiLauncherIni((dir / "Launcher.ini").string(), suite, comandi);
  if (ok != !comandi.empty() || comandi.size() > launcher::kMaxComandi) std::abort();
  for (const auto& c : comandi) {
    if (c.TentativiCom < 1 || c.TentativiCom > 255) std::abort();
    if (c.Programma.rfind(dir.string() + "/", 0) != 0 || c.FileImpostazioni.rfind(dir.string() + "/", 0) != 0)
      std::abort();
  }
  if (suite.KEY_FRAMES_N > launcher::kMaxFotogrammi) std::abort();
  launcher::LeggiPrimaRiga((dir / "Launcher.ini").string());
  // Nothing but the three files the test made.
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file() ? 1 : 100;
  if (files != 3) std::abort();
  return 0;
}
