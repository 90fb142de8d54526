// The graphical check box shows its own pictures for the pressed and the
// disabled state (the launcher's stop button relies on them).
#include <QPixmap>

#include "GuiTestSupport.h"
#include "gui/CheckBox.h"

namespace {

QPixmap Tinta(Qt::GlobalColor c) {
  QPixmap p(10, 10);
  p.fill(c);
  return p;
}

QColor Centro(gui::CheckBox& c) {
  const QImage img = c.grab().toImage();
  return img.pixelColor(img.width() / 2, img.height() / 2);
}

}  // namespace

TEST(ChoicePictures, PressedAndDisabledPicturesReplaceThePicture) {
  gui::CheckBox c;
  c.resize(40, 40);
  c.setStyle(1);
  c.setPicture(Tinta(Qt::red));
  // Without pictures of their own, both states keep Picture.
  c.setValue(1);
  EXPECT_EQ(Centro(c), QColor(Qt::red));
  c.setEnabled(false);
  EXPECT_EQ(Centro(c), QColor(Qt::red));

  c.setDownPicture(Tinta(Qt::green));
  c.setDisabledPicture(Tinta(Qt::blue));
  struct Caso {
    int valore;
    bool abilitato;
    Qt::GlobalColor atteso;
  } casi[] = {{0, true, Qt::red}, {1, true, Qt::green}, {1, false, Qt::blue}, {0, false, Qt::blue}};
  for (const Caso& k : casi) {
    c.setValue(k.valore);
    c.setEnabled(k.abilitato);
    EXPECT_EQ(Centro(c), QColor(k.atteso)) << "value " << k.valore << " enabled " << k.abilitato;
  }
}
