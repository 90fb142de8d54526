// The graphical check box shows its own pictures for the pressed and the
// disabled state (the launcher's stop button relies on them), and its whole
// face takes the user's clicks.
#include <QPixmap>
#include <QTest>

#include "GuiTestSupport.h"
#include "gui/CheckBox.h"
#include "gui/OptionButton.h"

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

// A graphical box is one face: a user's click anywhere on it changes Value,
// as on a push button, not only where the hidden indicator would sit.
TEST(ChoicePictures, AClickAnywhereOnAGraphicalFaceChangesTheValue) {
  QWidget contenitore;
  contenitore.resize(200, 100);
  gui::CheckBox c(&contenitore);
  gui::OptionButton a(&contenitore), b(&contenitore);
  int clickC = 0;
  QObject::connect(&c, &gui::CheckBox::Click, [&clickC] { ++clickC; });
  for (QWidget* w : {static_cast<QWidget*>(&c), static_cast<QWidget*>(&a), static_cast<QWidget*>(&b)})
    w->resize(54, 46);
  a.move(60, 0);
  b.move(120, 0);
  c.setStyle(1);
  a.setStyle(1);
  b.setStyle(1);
  c.setPicture(Tinta(Qt::red));
  b.setValue(true);
  contenitore.show();
  const QRect faccia = c.rect();
  for (const QPoint p : {faccia.center(), faccia.bottomRight() - QPoint(2, 2), QPoint(faccia.right() - 2, 2)}) {
    const int prima = c.Value();
    QTest::mouseClick(&c, Qt::LeftButton, {}, p);
    EXPECT_NE(c.Value(), prima) << p.x() << "," << p.y();
  }
  EXPECT_EQ(clickC, 3);
  QTest::mouseClick(&a, Qt::LeftButton, {}, a.rect().center());
  EXPECT_TRUE(a.Value());
  EXPECT_FALSE(b.Value());
  QTest::mouseClick(&b, Qt::LeftButton, {}, b.rect().center() + QPoint(15, 10));
  EXPECT_TRUE(b.Value());
  EXPECT_FALSE(a.Value());
  // A press on the face and a release outside it is no click.
  QTest::mousePress(&c, Qt::LeftButton, {}, faccia.center());
  const int prima = c.Value();
  QTest::mouseRelease(&c, Qt::LeftButton, {}, faccia.bottomRight() + QPoint(20, 20));
  EXPECT_EQ(c.Value(), prima);
}
