/*
 * Turns section tags into the texts a user reads. voce matches a tag against kSezioni and yields a
 * number, which testo uses as the offset of a text after kMarcatore in the dictionary. Both naming
 * functions take that path, and the map entry, offset 9, also gets column ranges from
 * ColonnePezzoMappa. Nothing is kept between calls.
 */
#include "mainwindow/NomiSezioni.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "ecu/ModBlckProcedure.h"

namespace mainwindow {

namespace {

const char* const kMarcatore = "[Sezioni_Configurazione]";

// Tag (or tag head for numbered sections) and its offset after the marker.
const std::pair<const char*, int> kSezioni[] = {
    {"[BLK_2]", 1},         {"[BLK_3]", 2},          {"[BLK_6]", 3},        {"[BLK_DINST]", 4},
    {"[TRisultExt]", 5},    {"[TBenzExt]", 6},       {"[BitBloccaMappa]", 7}, {"[BLK_5]", 8},
    {"[MAP_", 9},           {"[RIT_COM]", 10},       {"[COM_GAS]", 11},     {"[COM_RID]", 12},
    {"[COM_PRESS]", 13},    {"[COM_SMAG]", 14},      {"[COM_MULTIAIR]", 15}, {"[EMULA_LAMBDA]", 16},
    {"[OBD_DATA]", 17},     {"[OBD_DATA_DAT2]", 18}, {"[VET_RPM_", 19},     {"[VET_TINJ_", 20},
    {"[OBD_DATA_DAT3]", 21}, {"[OBD_ERR]", 22},
};
constexpr int kAltre = 28;

bool numerata(const char* tag) { return std::string(tag).back() == '_'; }

// The offset of a tag; the number after a numbered tag's head in `numero`.
int voce(const std::string& sezione, int& numero) {
  numero = -1;
  for (const auto& [tag, n] : kSezioni) {
    const std::string t = tag;
    if (!numerata(tag)) {
      if (sezione == t) return n;
      continue;
    }
    // At least one character must stand between head and bracket, so "[MAP_]" is passed over.
    // "[MAP_2]" has 7 characters against a head of 5, which leaves "2" as the digits.
    if (sezione.rfind(t, 0) != 0 || sezione.size() < t.size() + 2 || sezione.back() != ']') continue;
    const std::string cifre = sezione.substr(t.size(), sezione.size() - t.size() - 1);
    if (cifre.empty() || !std::all_of(cifre.begin(), cifre.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    numero = std::stoi(cifre);
    return n;
  }
  return kAltre;
}

std::string testo(const gui::TextSource& d, int n) { return gui::textAfterMarker(d, kMarcatore, n); }

}  // namespace

std::string ColonnePezzoMappa(int pezzo) {
  if (pezzo < 0 || static_cast<size_t>(pezzo) >= ModBlck::kPezziMappa.size()) return "?";
  const auto& p = ModBlck::kPezziMappa[static_cast<size_t>(pezzo)];
  // Cells are counted down columns of 23, and the last cell is start + count - 1. A start of 0
  // with a count of 115 gives 0/23+1 = 1 and 114/23+1 = 5, so "1-5".
  return std::to_string(p[0] / 23 + 1) + "-" + std::to_string((p[0] + p[1] - 1) / 23 + 1);
}

std::string NomeSezioneUtente(const gui::TextSource& d, const std::string& sezione) {
  int numero = -1;
  const int n = voce(sezione, numero);
  if (n == 9) return testo(d, 9) + " " + ColonnePezzoMappa(numero);
  return testo(d, n);
}

std::string ElencoSezioniUtente(const gui::TextSource& d, const std::vector<std::string>& sezioni) {
  std::vector<int> ordine;  // offsets in first-seen order
  std::vector<int> pezzi;   // map pieces, in the order named
  for (const std::string& s : sezioni) {
    int numero = -1;
    const int n = voce(s, numero);
    // All pieces are gathered before any text is built, because the map entry stands where its
    // first piece was named yet lists every piece. "[MAP_2]", "[BLK_3]", "[MAP_0]" give the map
    // with pieces 0 and 2, then block 3. Unknown tags share kAltre and so make one entry.
    if (n == 9 && std::find(pezzi.begin(), pezzi.end(), numero) == pezzi.end()) pezzi.push_back(numero);
    if (std::find(ordine.begin(), ordine.end(), n) == ordine.end()) ordine.push_back(n);
  }
  std::sort(pezzi.begin(), pezzi.end());
  std::string elenco;
  for (int n : ordine) {
    std::string nome = testo(d, n);
    if (n == 9) {
      std::string colonne;
      for (int k : pezzi) colonne += (colonne.empty() ? " " : ", ") + ColonnePezzoMappa(k);
      nome += colonne;
    }
    elenco += (elenco.empty() ? "" : "; ") + nome;
  }
  return elenco;
}

}  // namespace mainwindow
