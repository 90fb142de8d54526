#include "launcher/LauncherText.h"

#include <cctype>
#include <filesystem>

#include "bridge/LinkSettings.h"
#include "core/ModGlobFunct.h"
#include "launcher/ModSuite.h"

namespace launcher {

std::string Maiuscolo(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool NumeroInIntervallo(const std::string& testo, long long minimo, long long massimo, long long& valore) {
  long long v = 0;
  if (!bridge::NumeroIntero(testo, v) || v < minimo || v > massimo) return false;
  valore = v;
  return true;
}

std::string PercorsoInCartella(const std::string& cartella, const std::string& nome) {
  namespace fs = std::filesystem;
  if (nome.empty() || nome.find('\0') != std::string::npos) return {};
  // The command list names files of the launcher's own folder: a name that
  // climbs out of it would let the list point the launcher anywhere.
  fs::path relativo = fs::path(nome).relative_path().lexically_normal();
  if (relativo.empty() || *relativo.begin() == "..") return {};
  return cartella + "/" + nome;
}

std::string FileSeEsiste(const std::string& cartella, const std::string& nome) {
  std::string p = PercorsoInCartella(cartella, nome);
  if (p.empty() || !ModGlobFunct::EsisteFile(p)) return kNessunFile;
  return p;
}

}  // namespace launcher
