/*
 * Holds the languages and their numbered entries in one table, where a language's id is its index,
 * and keeps the current language's id beside it. Loading fills the table from the dictionary text
 * and then checks the current id against it, so the two steps must stay in that order. The editing
 * methods change only the table until SaveDizionario writes it out. The table keeps at least one
 * element even with no language loaded; ultimaLingua_ is then -1, which makes every index invalid
 * for the look-ups.
 */
#include "core/ClsLingue.h"

#include <algorithm>

#include "core/ModGlobFunct.h"
#include "platform/TextFile.h"

namespace {

// Ids and entry numbers are 16-bit everywhere: anything past these can never
// be asked for, so a huge file cannot grow the table without bound.
constexpr int32_t kMaxLingue = 32767;
// Entry numbers run from 0 to 32767, the largest value 16 signed bits hold.
constexpr size_t kMaxVoci = 32768;
// The current-language file holds one short line; anything larger is read
// only this far.
constexpr size_t kMaxFileLingua = 1u << 20;

TipoLingua linguaVuota(int16_t id) {
  TipoLingua l;
  l.Id = id;
  return l;
}

}  // namespace

ClsLingue::ClsLingue() { lingue_.push_back(linguaVuota(0)); }

// Lines that are no number, or a number outside 16 bits, are passed over: "abc", "70000", "2"
// gives 2.
int16_t ClsLingue::IdDaByte(const std::string& bytes) {
  for (const std::string& line : platform::splitLines(bytes)) {
    int32_t v = 0;
    if (ModGlobFunct::InteroDecimale(line, v)) {
      if (v < INT16_MIN || v > INT16_MAX) continue;  // not an id the program could have written
      return static_cast<int16_t>(v);
    }
  }
  return -1;
}

int16_t ClsLingue::IdLingua() const {
  if (!idLingua_) {
    const auto bytes = platform::readFileBytes(pathAttualeLingua_, kMaxFileLingua);
    // A failed read is remembered as -1 as well, so a missing file is not tried again at every
    // text look-up.
    idLingua_ = bytes ? IdDaByte(*bytes) : int16_t{-1};
  }
  return *idLingua_;
}

void ClsLingue::SetIdLingua(int16_t id) {
  // Without a path nothing changes, not even the id kept in memory.
  if (pathAttualeLingua_.empty()) return;
  if (platform::writeLines(pathAttualeLingua_, {std::to_string(id)})) {
    idLingua_ = id;
  } else {
    idLingua_.reset();
  }
}

std::string ClsLingue::NomeLingua(int32_t idLingua) const {
  if (!linguaValida(idLingua)) return {};
  const std::string& nome = lingue_[static_cast<size_t>(idLingua)].Nome;
  // Only a name marked with "#" and at least one more character is given out: "#Italiano" gives
  // "Italiano", while "Italiano" and "#" give "".
  if (nome.size() < 2 || nome[0] != '#') return {};
  return nome.substr(1);
}

// A name already in the table adds nothing. Otherwise the first language without a name takes it,
// and only when there is none is a language added at the end.
void ClsLingue::NuovaLingua(const std::string& nome) {
  const int32_t count = ultimaLingua_ + 1;
  for (int32_t i = 0; i < count && i < static_cast<int32_t>(lingue_.size()); ++i) {
    if (lingue_[static_cast<size_t>(i)].Nome == nome) return;
  }
  for (int32_t i = 0; i < count && i < static_cast<int32_t>(lingue_.size()); ++i) {
    TipoLingua& l = lingue_[static_cast<size_t>(i)];
    if (l.Nome.empty()) {
      // The reused language keeps its entry 0 and loses the others.
      l.Voci.resize(1);
      l.Id = static_cast<int16_t>(i);
      l.Nome = nome;
      return;
    }
  }
  if (count >= kMaxLingue) return;
  // After a load that found no language, count is 0 while the table still holds its blank element.
  // Cutting the table to count drops that element, so the new language lands at the index equal to
  // its id.
  lingue_.resize(static_cast<size_t>(count));
  TipoLingua l = linguaVuota(static_cast<int16_t>(count));
  l.Nome = nome;
  lingue_.push_back(l);
  ultimaLingua_ = static_cast<int16_t>(count);
}

// Language 0 sets the numbering for all. With no language loaded the blank element still gives 0
// here, whereas UboundVociLingua(0) gives -1.
int32_t ClsLingue::UboundVoci() const {
  if (lingue_.empty()) return -1;
  return static_cast<int32_t>(lingue_[0].Voci.size()) - 1;
}

int32_t ClsLingue::UboundVociLingua(int32_t idLng) const {
  if (!linguaValida(idLng)) return -1;
  return static_cast<int32_t>(lingue_[static_cast<size_t>(idLng)].Voci.size()) - 1;
}

// A language is a "###" line, a header of fields parted by "&", then one entry a line. "###",
// "#Italiano&2&IT", "Ciao" gives the name "#Italiano", Numero 2, Sigla "IT" and entry 0 "Ciao".
// What the table held before is dropped.
void ClsLingue::CaricaDaByte(const std::string& bytes) {
  lingue_.assign(1, linguaVuota(0));
  ultimaLingua_ = -1;
  const std::vector<std::string> lines = platform::splitLines(bytes);
  TipoLingua* current = nullptr;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line == "###") {
      if (i + 1 >= lines.size()) break;  // a closing "###" starts no language
      if (ultimaLingua_ + 1 >= kMaxLingue) {
        // Past the limit the header is skipped and no language is current, so the entries that
        // follow are dropped instead of being added to the last language kept.
        current = nullptr;
        ++i;
        continue;
      }
      const std::string header = lines[++i];
      const std::vector<std::string> fields = ModGlobFunct::Dividi(header, '&');
      const int16_t id = static_cast<int16_t>(ultimaLingua_ + 1);
      TipoLingua l = linguaVuota(id);
      // The blank entry a new language starts with must go, or the first line read would become
      // entry 1.
      l.Voci.clear();
      l.Nome = fields[0];
      int32_t numero = 1;
      if (fields.size() > 1 && !ModGlobFunct::InteroDecimale(fields[1], numero)) numero = 1;
      // A missing or unreadable number counts as 1; 0 is raised to 1 and 40000 lowered to 32767.
      l.Numero = static_cast<int16_t>(std::clamp<int32_t>(numero, 1, INT16_MAX));
      if (fields.size() > 2) l.Sigla = fields[2];
      if (id == 0) {
        lingue_[0] = std::move(l);
      } else {
        lingue_.push_back(std::move(l));
      }
      ultimaLingua_ = id;
      // Adding a language may move the whole table in memory, so the pointer is taken again after
      // each addition.
      current = &lingue_.back();
      continue;
    }
    // Empty lines are skipped; text before the first language belongs to none.
    if (line.empty() || current == nullptr) continue;
    if (current->Voci.size() < kMaxVoci) current->Voci.push_back(line);
  }
  // Every language answers at least entry 0, as a new one does.
  for (TipoLingua& l : lingue_) {
    if (l.Voci.empty()) l.Voci.emplace_back();
  }
}

void ClsLingue::LoadDizionario() {
  idLingua_.reset();
  // When the dictionary cannot be read, the table stays as it was.
  if (const auto bytes = platform::readFileBytes(pathDizionario_)) CaricaDaByte(*bytes);
  if (const auto bytes = platform::readFileBytes(pathAttualeLingua_, kMaxFileLingua)) {
    idLingua_ = IdDaByte(*bytes);
    // The id is compared with the languages just loaded; -1 passes and stays as it is.
    if (*idLingua_ > ultimaLingua_) SetIdLingua(0);
    return;
  }
  if (pathDizionario_.size() < 3) return;
  // The current-language file is placed beside the dictionary by changing the last three
  // characters of its path: "lingue.txt" gives "lingue.con".
  pathAttualeLingua_ = pathDizionario_.substr(0, pathDizionario_.size() - 3) + "con";
  SetIdLingua(-1);
}

void ClsLingue::SaveDizionario() const {
  if (!ModGlobFunct::EsisteFile(pathDizionario_)) return;
  std::vector<std::string> lines;
  for (int32_t i = 0; i <= ultimaLingua_ && i < static_cast<int32_t>(lingue_.size()); ++i) {
    const TipoLingua& l = lingue_[static_cast<size_t>(i)];
    lines.push_back("###");
    lines.push_back(l.Nome);
    // The loader skips empty lines, so an empty entry is written as a visible word; otherwise all
    // entries after it would move down by one at the next load.
    for (const std::string& v : l.Voci) lines.push_back(v.empty() ? "_BLANK_" : v);
  }
  platform::writeLines(pathDizionario_, lines);
}

std::string ClsLingue::VoceDizionario(int32_t idLng, int32_t idVoce) const {
  if (!linguaValida(idLng) || idVoce < 0) return {};
  const auto& voci = lingue_[static_cast<size_t>(idLng)].Voci;
  if (static_cast<size_t>(idVoce) >= voci.size()) return {};
  return voci[static_cast<size_t>(idVoce)];
}

void ClsLingue::SetVoceDizionario(int32_t idLng, int32_t idVoce, const std::string& testo) {
  if (!linguaValida(idLng) || idVoce < 0 || static_cast<size_t>(idVoce) >= kMaxVoci) return;
  auto& voci = lingue_[static_cast<size_t>(idLng)].Voci;
  // Writing past the end fills the gap with empty entries: setting entry 5 of a list of three
  // makes it six long, with 3 and 4 empty.
  if (voci.size() <= static_cast<size_t>(idVoce)) voci.resize(static_cast<size_t>(idVoce) + 1);
  voci[static_cast<size_t>(idVoce)] = testo;
}

// The empty entry goes into every language at the same index, because the languages share one
// numbering.
void ClsLingue::NuovaVoce(const std::string& /*strVoce*/, int32_t idRow) {
  if (idRow < 0 || static_cast<size_t>(idRow) >= kMaxVoci) return;
  for (int32_t i = 0; i <= ultimaLingua_ && i < static_cast<int32_t>(lingue_.size()); ++i) {
    auto& voci = lingue_[static_cast<size_t>(i)].Voci;
    // A shorter list is first filled up to idRow, since inserting beyond the end of a vector is
    // undefined.
    if (voci.size() < static_cast<size_t>(idRow)) voci.resize(static_cast<size_t>(idRow));
    voci.insert(voci.begin() + idRow, std::string());
  }
}

void ClsLingue::EliminaVoce(int32_t idRow) {
  if (idRow < 0) return;
  for (int32_t i = 0; i <= ultimaLingua_ && i < static_cast<int32_t>(lingue_.size()); ++i) {
    auto& voci = lingue_[static_cast<size_t>(i)].Voci;
    if (static_cast<size_t>(idRow) >= voci.size()) continue;
    voci.erase(voci.begin() + idRow);
    // The entry added at the end keeps the list's length: removing row 0 of a, b, c leaves b, c
    // and an empty one.
    voci.emplace_back();
  }
}

void ClsLingue::EliminaLingua(int32_t idLng) {
  if (!linguaValida(idLng)) return;
  lingue_.erase(lingue_.begin() + idLng);
  // The languages after the removed one move down, so their ids are set again to match their
  // indexes.
  for (size_t i = 0; i < lingue_.size(); ++i) lingue_[i].Id = static_cast<int16_t>(i);
  --ultimaLingua_;
  if (lingue_.empty()) lingue_.push_back(linguaVuota(0));
}

std::string ClsLingue::Sigla(int32_t idLingua) const {
  if (!linguaValida(idLingua)) return {};
  return lingue_[static_cast<size_t>(idLingua)].Sigla;
}

int32_t ClsLingue::TrovaMarcatore(const std::string& marcatore, int32_t idLng) const {
  const int32_t last = UboundVoci();
  for (int32_t i = 0; i <= last; ++i) {
    if (VoceDizionario(idLng, i) == marcatore) return i;
  }
  return last + 1;
}

bool ClsLingue::Integro(const std::vector<std::string>& marcatori) const {
  if (ultimaLingua_ < 0 || VoceDizionario(0, 0).empty()) return false;
  const int32_t ultima = UboundVoci();
  for (int32_t k = 1; k <= ultimaLingua_; ++k) {
    if (UboundVociLingua(k) != ultima) return false;
  }
  for (const std::string& m : marcatori) {
    // The index comes from language 0; one past the last entry means the marker is missing.
    const int32_t i = TrovaMarcatore(m);
    if (i > ultima) return false;
    for (int32_t k = 1; k <= ultimaLingua_; ++k) {
      if (VoceDizionario(k, i) != m) return false;
    }
  }
  return true;
}
