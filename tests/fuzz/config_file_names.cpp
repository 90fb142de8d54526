// What the configuration-files page reads from files and fields: the note of
// a saved file, the makers file, a listed name split into its four parts,
// and the name composed from four vehicle fields. Never a crash; a name the
// composer accepts is a plain name inside the data folder.
//
// Input: split at "\n====\n" into up to four vehicle fields (maker, model,
// cylinders, id); the whole input is also a file's text and a list entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/FileCodificati.h"
#include "firmware/ModFileConfigurazione.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  firmware::NotaDaRighe(ModBlck::DividiCrLf(bytes));
  firmware::PrimaRigaNota(ModBlck::DividiCrLf(bytes));
  if (firmware::CostruttoriDaByte(bytes).size() > bytes.size() + 1) std::abort();
  firmware::DividiNomeFile(bytes);

  std::vector<std::string> campi;
  size_t inizio = 0;
  while (campi.size() < 4) {
    const size_t sep = bytes.find("\n====\n", inizio);
    campi.push_back(bytes.substr(inizio, sep == std::string::npos ? std::string::npos : sep - inizio));
    if (sep == std::string::npos) break;
    inizio = sep + 6;
  }
  campi.resize(4);
  std::string nome;
  if (firmware::ComponiNomeFile(campi[0], campi[1], campi[2], campi[3], "cqn", nome) == firmware::EsitoNome::Valido) {
    if (!firmware::NomeNellaCartella(nome) || nome.find("..") != std::string::npos) std::abort();
    for (unsigned char c : nome)
      if (c < 32 || c == '/' || c == '\\') std::abort();
    const auto parti = firmware::DividiNomeFile(nome);
    for (size_t k = 0; k < 4; ++k)
      if (parti[k] != campi[k]) std::abort();
  }
  return 0;
}
