#pragma once
// A private folder for one launcher test, with helpers to write its files
// (CR LF lines, as the product writes them).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace lancio {

namespace fs = std::filesystem;

struct CartellaProva {
  fs::path p;
  CartellaProva() {
    std::string modello = (fs::temp_directory_path() / "lodestar-XXXXXX").string();
    p = ::mkdtemp(modello.data());
  }
  ~CartellaProva() {
    std::error_code ec;
    fs::remove_all(p, ec);
  }
  CartellaProva(const CartellaProva&) = delete;
  CartellaProva& operator=(const CartellaProva&) = delete;

  std::string operator/(const std::string& nome) const { return (p / nome).string(); }

  void Scrivi(const std::string& nome, const std::vector<std::string>& righe) const {
    std::ofstream f(p / nome, std::ios::binary);
    for (const auto& r : righe) f << r << "\r\n";
  }
  void ScriviByte(const std::string& nome, const std::string& byte) const {
    std::ofstream f(p / nome, std::ios::binary);
    f << byte;
  }
  std::string Leggi(const std::string& nome) const {
    std::ifstream f(p / nome, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
};

// The nine lines of a command entry after its key line.
inline std::vector<std::string> Voce(const std::string& chiave, const std::string& impostazioni,
                                     const std::string& programma, const std::string& nome,
                                     const std::string& tentativi = "1", const std::string& argomenti = "{NULL}",
                                     const std::string& filePorta = "PortCom.ini") {
  return {chiave, impostazioni, programma, nome, tentativi, "{NULL}", "0", argomenti, "0", filePorta};
}

inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace lancio

#include "integration/BridgeRig.h"

namespace lancio {

using rig::Stage;

// The real simulated ECU on a pseudo-terminal of its own (the integration
// tests' helper).
class Ecusim : public rig::Ecusim {
 public:
  bool Avvia(const std::vector<std::string>& extra = {}) { return avvia(extra); }
};

// The identifications of the main product, as its link file lists them.
inline std::vector<std::string> IdentificazioniObd() {
  return {"[FIRMWARE]",
          "42012A2100057103032015204B56525120514E204D4B4120202020202020202020202020202020202020206F",
          "[FIRMWARE]",
          "42012A2100057103032015204B56525120514E204D4B4220202020202020202020202020202020202020206C",
          "[FIRMWARE]",
          "42012A2100057103032015204B56525120514E204D4B4320202020202020202020202020202020202020206D"};
}
inline std::vector<std::string> RisposteBoot() {
  return {"[VersioneEcuFault]", "420104210066", "[VersioneEcuFault]", "420104210167", "[VersioneEcuFault]",
          "420104210264"};
}

// A port table naming each device for COM1, COM2, ...; the device folders
// the launcher looks at for present devices are the test's own (empty), so
// the machine's ports never take part.
inline void ScriviPortMap(const CartellaProva& dir, const std::vector<std::string>& dispositivi) {
  std::vector<std::string> righe;
  for (size_t i = 0; i < dispositivi.size(); ++i) {
    righe.push_back("[COM" + std::to_string(i + 1) + "]");
    righe.push_back(dispositivi[i]);
  }
  dir.Scrivi("PortMap.ini", righe);
  fs::create_directories(dir.p / "dev");
  fs::create_directories(dir.p / "tty");
}

}  // namespace lancio
