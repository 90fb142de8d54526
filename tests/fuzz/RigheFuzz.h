#pragma once
// The fuzz input as the lines a reader gets: split at each LF only, so a CR
// stays on its line and the readers' own CR handling is fuzzed too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzrighe {

inline std::vector<std::string> Righe(const uint8_t* data, size_t size) {
  std::vector<std::string> righe(1);
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n')
      righe.emplace_back();
    else
      righe.back() += c;
  }
  return righe;
}

}  // namespace fuzzrighe
