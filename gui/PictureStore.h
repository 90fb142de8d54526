#pragma once
// The pictures the pages hold in hidden picture boxes on the original
// runtime (arrows, lamps, cell backgrounds, the OK mark): one named store the
// program owns and hands to its forms, so no page borrows another's widget.
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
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

// A picture for the store: w x h on a transparent ground, drawn smooth by
// `disegno` (called with the painter).
template <class Disegno>
QPixmap DisegnaImmagine(int w, int h, Disegno disegno) {
  QPixmap p(w, h);
  p.fill(Qt::transparent);
  QPainter q(&p);
  q.setRenderHint(QPainter::Antialiasing);
  disegno(q);
  return p;
}

// A filled polygon without outline (arrows, markers, cursors).
inline QPixmap DisegnaPoligono(int w, int h, const QColor& colore, const QPolygonF& punti) {
  return DisegnaImmagine(w, h, [&](QPainter& q) {
    q.setPen(Qt::NoPen);
    q.setBrush(colore);
    q.drawPolygon(punti);
  });
}

}  // namespace gui
