#include "platform/System.h"

#include <QLocale>
#include <QStandardPaths>
#include <QString>

#include <climits>
#include <filesystem>
#include <unistd.h>

namespace platform {

std::string executableFolder() {
  char buf[PATH_MAX + 1];
  ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return {};
  std::string path(buf, static_cast<size_t>(n));
  // A program replaced on disk while it runs reads as "path (deleted)".
  const std::string deleted = " (deleted)";
  if (path.size() > deleted.size() &&
      path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
    path.resize(path.size() - deleted.size());
  }
  std::string folder = std::filesystem::path(path).parent_path().string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string documentsFolder() {
  // Qt names the folder even when it does not exist (for instance a fresh
  // account with no ~/Documents); callers then fall back to their own
  // folders, so only an existing folder counts.
  const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (dir.isEmpty()) return {};
  const std::string path = dir.toStdString();
  std::error_code ec;
  if (!std::filesystem::is_directory(path, ec)) return {};
  return path;
}

std::string decimalSeparator() {
  // The programs' number texts are byte strings: a separator other than the
  // two that Windows-1252 locales use is shown as the point.
  const QString point = QLocale::system().decimalPoint();
  return point == QStringLiteral(",") ? "," : ".";
}

}  // namespace platform
