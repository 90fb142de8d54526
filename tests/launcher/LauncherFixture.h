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
