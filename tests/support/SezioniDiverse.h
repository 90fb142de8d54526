#pragma once
// Two configurations by section name: the sections one holds otherwise than
// the other, or that only one of them has.
#include <map>
#include <string>
#include <vector>

namespace kvrtest {

inline std::vector<std::string> SezioniDiverse(const std::map<std::string, std::string>& a,
                                               const std::map<std::string, std::string>& b) {
  std::vector<std::string> d;
  for (const auto& [nome, riga] : a)
    if (auto x = b.find(nome); x == b.end() || x->second != riga) d.push_back(nome);
  for (const auto& [nome, riga] : b)
    if (!a.count(nome)) d.push_back(nome);
  return d;
}

}  // namespace kvrtest
