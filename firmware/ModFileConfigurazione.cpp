/*
 * Builds and checks the names under which vehicle configurations are saved, takes them apart
 * again, and picks notes and listings out of such files. ComponiNomeFile and DividiNomeFile are a
 * pair: the first refuses "_" inside a part, so the second can cut there. The functions keep no
 * state of their own; RigheDump reads the shared image in ModBlck.
 */
#include "firmware/ModFileConfigurazione.h"

#include <QString>
#include <algorithm>
#include <filesystem>

#include "core/FileCodificati.h"
#include "core/ModGlobFunct.h"
#include "ecu/ModBlck.h"
#include "platform/Folder.h"

namespace firmware {

namespace {

// The bytes are taken as Latin-1, so accented letters are raised too: 0xE8 becomes 0xC8.
std::string maiuscolo(const std::string& s) {
  const QByteArray b = QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())).toUpper().toLatin1();
  return std::string(b.constData(), static_cast<size_t>(b.size()));
}

}  // namespace

bool CarattereValido(int c) {
  return c == 8 || c == 32 || (c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 96 && c <= 122);
}

// An empty part passes, which lets cylinders and id be left out. Bytes from 128 up pass as well,
// unlike in CarattereValido.
bool ParteNomeValida(const std::string& parte) {
  for (unsigned char c : parte)
    if (c < 32 || c == 127 || c == '/' || c == '\\' || c == '_' || c == '.') return false;
  return true;
}

EsitoNome ComponiNomeFile(const std::string& costruttore, const std::string& modello, const std::string& cilindri,
                          const std::string& id, const std::string& estensione, std::string& nome) {
  // Cleared first, so that a refused name never leaves an earlier one with the caller.
  nome.clear();
  if (costruttore.empty()) return EsitoNome::MancaCostruttore;
  if (modello.empty()) return EsitoNome::MancaModello;
  for (const std::string* p : {&costruttore, &modello, &cilindri, &id})
    if (!ParteNomeValida(*p)) return EsitoNome::NonValido;
  const std::string n = costruttore + "_" + modello + "_" + cilindri + "_" + id + "." + estensione;
  // The extension has not gone through ParteNomeValida; a separator in it is caught here.
  if (!NomeNellaCartella(n)) return EsitoNome::NonValido;
  nome = n;
  return EsitoNome::Valido;
}

std::array<std::string, 4> DividiNomeFile(const std::string& voce) {
  // Four characters are cut whatever they are, which fits a point and a three-letter extension:
  // "A_B_4_12.cqn" gives "A", "B", "4" and "12".
  const std::string nome = voce.size() > 4 ? voce.substr(0, voce.size() - 4) : voce;
  std::array<std::string, 4> parti;
  size_t inizio = 0;
  for (size_t k = 0; k < parti.size(); ++k) {
    const size_t fine = nome.find('_', inizio);
    parti[k] = nome.substr(inizio, fine == std::string::npos ? std::string::npos : fine - inizio);
    // With fewer separators the remaining parts stay empty; text after a fourth "_" is dropped.
    if (fine == std::string::npos) break;
    inizio = fine + 1;
  }
  return parti;
}

std::string NotaDaRighe(const std::vector<std::string>& righe) {
  const auto it = std::find(righe.begin(), righe.end(), "[NOTE]");
  if (it == righe.end() || it + 1 == righe.end()) return {};
  std::string nota = *(it + 1);
  // The line right below the marker is taken whatever it holds; only later ones can end the note.
  // An empty line does not end it and is kept as a line break.
  for (auto r = it + 2; r != righe.end() && r->compare(0, 1, "[") != 0; ++r) nota += "\r\n" + *r;
  return nota;
}

std::string PrimaRigaNota(const std::vector<std::string>& righe) {
  const auto it = std::find(righe.begin(), righe.end(), "[NOTE]");
  return it == righe.end() || it + 1 == righe.end() ? std::string() : *(it + 1);
}

std::vector<std::string> CostruttoriDaByte(const std::string& bytes) {
  std::vector<std::string> elenco = ModBlck::DividiCrLf(bytes);
  for (std::string& c : elenco) c = maiuscolo(c);
  return elenco;
}

std::vector<std::string> ElencaFileDati(const std::string& cartella, const std::string& prefisso,
                                        const std::string& estensione) {
  std::vector<std::string> nomi;
  const std::string p = maiuscolo(prefisso);
  const std::string e = "." + maiuscolo(estensione);
  for (const std::string& nome : platform::listFiles(cartella)) {
    const std::string n = maiuscolo(nome);
    // The length test comes first: it keeps the subtraction below from going under zero and stops
    // prefix and extension from sharing characters.
    if (n.size() < p.size() + e.size() || n.compare(0, p.size(), p) != 0 ||
        n.compare(n.size() - e.size(), e.size(), e) != 0)
      continue;
    nomi.push_back(nome);
  }
  // Accented capitals too (a maker's name as the user typed it), beyond the
  // folder listing's own letters.
  std::sort(nomi.begin(), nomi.end(), [](const std::string& a, const std::string& b) {
    const std::string A = maiuscolo(a), B = maiuscolo(b);
    // Names that differ only in case fall back to their raw bytes, so their order is fixed.
    return A != B ? A < B : a < b;
  });
  return nomi;
}

bool IstantaneaDiLog(const std::string& nome, const std::string& estensione) {
  const std::string n = maiuscolo(nome), e = maiuscolo(".vfl." + estensione);
  return n.size() >= e.size() && n.compare(n.size() - e.size(), e.size(), e) == 0;
}

std::string ConEstensione(const std::string& percorso, const std::string& estensione) {
  const std::filesystem::path p(percorso);
  // "." and ".." have no extension for std::filesystem, so they are named here or they would get
  // one. A name such as ".walk" counts as having none and does get it.
  if (percorso.empty() || !p.has_filename() || p.has_extension() || p.filename() == "." || p.filename() == "..")
    return percorso;
  return percorso + "." + estensione;
}

bool NomeNellaCartella(const std::string& nome) {
  if (nome.empty() || nome == "." || nome == "..") return false;
  // Both separators are refused on every platform. A zero byte is refused because system calls
  // would end the name there.
  return nome.find('/') == std::string::npos && nome.find('\\') == std::string::npos &&
         nome.find('\0') == std::string::npos;
}

std::vector<std::string> RigheDump() {
  std::vector<std::string> r;
  for (const BloccoEcu& b : ModBlck::BlocchiEcu) {
    r.push_back(" ");
    r.push_back(std::to_string(b.Id) + " " + b.Nome);
    r.push_back(ModGlobFunct::StringaInHex(b.RispostaGrezza));
    for (int32_t v : b.Valori) r.push_back(std::to_string(v));
  }
  r.push_back(" ");
  r.push_back("# MatSoglie blocco 5");
  r.push_back("???");
  // to_string widens the byte to int, so this gives its number, not a character.
  for (uint8_t c : ModBlck::ByteConfigurazione) r.push_back(std::to_string(c));
  return r;
}

}  // namespace firmware
