/*
 * Looks pictures up by name and gives a null pixmap for an unknown one, which fromFile also
 * returns when its fallback is unknown.
 */
#include "gui/PictureStore.h"

namespace gui {

QPixmap PictureStore::get(const std::string& name) const {
  auto it = pictures_.find(name);
  return it != pictures_.end() ? it->second : QPixmap();
}

QPixmap PictureStore::fromFile(const QString& path, const std::string& fallback) const {
  QPixmap p;
  if (!path.isEmpty() && p.load(path)) return p;
  return get(fallback);
}

}  // namespace gui
