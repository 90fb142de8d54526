#include "core/ConfigIni.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/FileCodificati.h"
#include "core/ModGlobFunct.h"
#include "platform/Folder.h"
#include "platform/TextFile.h"

namespace ModMain {

namespace {

// Calls `fn` with the value line of every occurrence of the key.
template <class Fn>
void perOgniChiave(const std::vector<std::string>& righe, const std::string& chiave, Fn fn) {
  for (size_t i = 0; i + 1 < righe.size(); ++i) {
    if (righe[i] == chiave) fn(righe[i + 1]);
  }
}

void sogliaEsadecimale(const std::string& valore, int32_t& soglia) {
  int64_t v = 0;
  if (ModGlobFunct::InteroEsadecimale(valore, v) && v <= INT32_MAX) soglia = static_cast<int32_t>(v);
}

void elencoVenti(const std::string& valore, std::array<int32_t, 20>& set) {
  const std::vector<std::string> items = ModGlobFunct::Dividi(valore, '|');
  for (size_t k = 0; k < items.size() && k < set.size(); ++k) ModGlobFunct::InteroDecimale(items[k], set[k]);
}

// The coefficient-file keys, in the order of the record's fields.
enum Chiave { kNote, kId, kDiv, kMMappa, kQMappa, kMRetta, kQRetta, kXMax, kXMin, kChiavi };
const char* const kNomiChiavi[kChiavi] = {"[note]",    "[id]",      "[div_fact]",    "[m_mappa]",    "[q_mappa]",
                                          "[m_retta]", "[q_retta]", "[x_max_retta]", "[x_min_retta]"};

template <size_t N>
bool rigaInteri(const std::vector<std::string>& righe, size_t i, std::array<int32_t, N>& out) {
  if (i >= righe.size()) return false;
  const std::vector<std::string> items = ModGlobFunct::Dividi(righe[i], ',');
  if (items.size() < N) return false;
  for (size_t k = 0; k < N; ++k) {
    if (!ModGlobFunct::InteroDecimale(items[k], out[k])) return false;
  }
  return true;
}

bool matrice(const std::vector<std::string>& righe, size_t i, std::array<std::array<int32_t, 24>, 23>& out) {
  for (size_t r = 0; r < out.size(); ++r) {
    if (!rigaInteri(righe, i + r, out[r])) return false;
  }
  return true;
}

bool intero(const std::vector<std::string>& righe, size_t i, int32_t& out) {
  return i < righe.size() && ModGlobFunct::InteroDecimale(righe[i], out);
}

bool finisceConCoe(const std::string& nome) {
  if (nome.size() < 4) return false;
  std::string ext = nome.substr(nome.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".coe";
}

}  // namespace

bool LeggiFileConfig(const std::string& percorso, std::vector<std::string>& righe) {
  if (!ModGlobFunct::EsisteFile(percorso)) return false;
  const auto bytes = platform::readFileBytes(percorso);
  if (!bytes) return false;
  righe = ModBlck::RigheTesto(*bytes);
  return true;
}

bool ValoreChiave(const std::vector<std::string>& righe, const std::string& chiave, std::string& valore) {
  bool found = false;
  perOgniChiave(righe, chiave, [&](const std::string& v) {
    valore = v;
    found = true;
  });
  return found;
}

void ImpostaVersioniEDefault(const std::vector<std::string>& righe) {
  SogliaVerNewMka = 0x103;
  SogliaVerDatiIn = 0x104;
  SogliaVer2ndGen = {0x105, 0x300};
  DefaultAdattamentoObd = kDefaultAdattamentoObd;
  DefaultAdattamentoMappa = kDefaultAdattamentoMappa;
  for (size_t i = 0; i + 1 < righe.size(); ++i) {
    const std::string& key = righe[i];
    const std::string& value = righe[i + 1];
    if (key == "[VER NEW MKA]") sogliaEsadecimale(value, SogliaVerNewMka);
    else if (key == "[VER 2ND GEN MKA]") sogliaEsadecimale(value, SogliaVer2ndGen[0]);
    else if (key == "[VER 2ND GEN MKB]") sogliaEsadecimale(value, SogliaVer2ndGen[1]);
    else if (key == "[VER DATI IN]") sogliaEsadecimale(value, SogliaVerDatiIn);
    else if (key == "[SetDeffoOBD]") elencoVenti(value, DefaultAdattamentoObd);
    else if (key == "[SetDeffoMAP]") elencoVenti(value, DefaultAdattamentoMappa);
  }
}

bool LeggiCoefficientiDaByte(const std::string& bytes, Coefficienti& record) {
  const std::vector<std::string> righe = ModBlck::DividiCrLf(bytes);
  Coefficienti c;
  int occorrenze[kChiavi] = {};
  for (size_t i = 0; i < righe.size(); ++i) {
    int k = 0;
    while (k < kChiavi && righe[i] != kNomiChiavi[k]) ++k;
    if (k == kChiavi) continue;
    ++occorrenze[k];
    bool ok = true;
    switch (k) {
      case kNote:
        ok = i + 1 < righe.size();
        if (ok) c.note = righe[i + 1];
        break;
      case kId: ok = intero(righe, i + 1, c.id); break;
      case kDiv: ok = intero(righe, i + 1, c.div_fact); break;
      case kMMappa: ok = matrice(righe, i + 1, c.m_mappa); break;
      case kQMappa: ok = matrice(righe, i + 1, c.q_mappa); break;
      case kMRetta: ok = rigaInteri(righe, i + 1, c.m_retta); break;
      case kQRetta: ok = rigaInteri(righe, i + 1, c.q_retta); break;
      case kXMax: ok = intero(righe, i + 1, c.x_max_retta); break;
      case kXMin: ok = intero(righe, i + 1, c.x_min_retta); break;
    }
    if (!ok) return false;
  }
  for (int n : occorrenze) {
    if (n != 1) return false;
  }
  if (c.div_fact == 0) return false;
  record = c;
  return true;
}

bool LeggiFileCoefficienti(const std::string& percorso, Coefficienti& record) {
  // Far larger than any real coefficient file (48 lines of numbers).
  const auto bytes = platform::readFileBytes(percorso, 4u << 20);
  return bytes && LeggiCoefficientiDaByte(*bytes, record);
}

bool CaricaCoefficienti(const std::string& cartella, std::vector<Coefficienti>& tabella) {
  namespace fs = std::filesystem;
  tabella.assign(1, Coefficienti{});
  // Name order, so the table (and which record serves an id) is the same on
  // every machine whatever order the file system keeps.
  size_t stored = 0;
  for (const std::string& nome : platform::listFiles(cartella)) {
    if (!finisceConCoe(nome)) continue;
    Coefficienti c;
    if (!LeggiFileCoefficienti((fs::path(cartella) / nome).string(), c)) continue;
    if (stored == 0) tabella[0] = c;
    else tabella.push_back(c);
    ++stored;
  }
  return stored > 0;
}

const Coefficienti* TrovaCoefficienti(int32_t id) {
  const Coefficienti* found = nullptr;
  for (const Coefficienti& c : TabellaCoefficienti) {
    if (c.id == id && c.div_fact != 0) found = &c;
  }
  return found;
}

}  // namespace ModMain
