#pragma once
// A dictionary held in a table, for the tests of forms that read their texts
// by section marker and offset.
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
};

}  // namespace kvrtest
