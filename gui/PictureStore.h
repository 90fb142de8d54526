#pragma once
// The pictures the pages hold in hidden picture boxes on the original
// runtime (arrows, lamps, cell backgrounds, the OK mark): one named store the
// program owns and hands to its forms, so no page borrows another's widget.
#include <QPixmap>
#include <QString>
#include <map>
#include <string>

namespace gui {

class PictureStore {
 public:
  void set(const std::string& name, const QPixmap& picture) { pictures_[name] = picture; }
  // A null picture for an unknown name.
  QPixmap get(const std::string& name) const;
  bool has(const std::string& name) const { return pictures_.count(name) != 0; }
  // A picture from a file (BMP, ICO, JPG, GIF, PNG), or the stored picture of
  // `fallback` when the file is missing or unreadable.
  QPixmap fromFile(const QString& path, const std::string& fallback) const;

 private:
  std::map<std::string, QPixmap> pictures_;
};

}  // namespace gui
