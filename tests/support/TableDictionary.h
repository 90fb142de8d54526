#pragma once
// A dictionary held in a table, for the tests of forms that read their texts
// by section marker and offset.
#include <initializer_list>
#include <string>
#include <vector>

#include "gui/Dictionary.h"

namespace kvrtest {

// Entries per language; language 0 bounds the marker search.
class TableDictionary : public gui::TextSource {
 public:
  std::vector<std::vector<std::string>> languages;
  int current = 0;

  int IdLingua() const override { return current; }
  std::string VoceDizionario(int lang, int entry) const override {
    if (lang < 0 || entry < 0 || lang >= static_cast<int>(languages.size())) return {};
    const auto& l = languages[static_cast<size_t>(lang)];
    return entry < static_cast<int>(l.size()) ? l[static_cast<size_t>(entry)] : std::string();
  }
  int UboundVoci() const override { return languages.empty() ? -1 : static_cast<int>(languages[0].size()) - 1; }

  // One section: its marker, then `voci` entries named prefix1, prefix2...
  struct Sezione {
    const char* marcatore;
    int voci;
    const char* prefisso;
  };
  // One language: `vuote` entries "-", then the sections in order.
  static TableDictionary ConSezioni(size_t vuote, std::initializer_list<Sezione> sezioni) {
    TableDictionary t;
    std::vector<std::string> l(vuote, "-");
    for (const Sezione& s : sezioni) {
      l.push_back(s.marcatore);
      for (int i = 1; i <= s.voci; ++i) l.push_back(s.prefisso + std::to_string(i));
    }
    t.languages = {l};
    return t;
  }
};

}  // namespace kvrtest
