/*
 * Lists a folder's regular files and sorts them with a comparison that folds only a to z, so the
 * locale has no say in the order.
 */
#include "platform/Folder.h"

#include <algorithm>
#include <filesystem>

namespace platform {

namespace {

unsigned char upper(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

}  // namespace

bool fileNameBefore(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = upper(a[i]), y = upper(b[i]);
    if (x != y) return x < y;
  }
  // Equal up to the shorter length, the shorter name goes first: "ab" comes before "AB1".
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::vector<std::string> listFiles(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // A failed type check skips this entry; sharing ec would end the loop.
    std::error_code ec2;
    if (it->is_regular_file(ec2)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end(), fileNameBefore);
  return names;
}

}  // namespace platform
