// Renders a small page with one control of each kind offscreen and keeps
// the picture in the build folder, so the look can be checked by eye.
#include <QDir>
#include <QImage>
#include <QPainter>

#include "GuiTestSupport.h"
#include "core/ModGlobFunct.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/FlexGrid.h"
#include "gui/FormTimer.h"
#include "gui/Frame.h"
#include "gui/Image.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/Line.h"
#include "gui/ListBox.h"
#include "gui/OptionButton.h"
#include "gui/Page.h"
#include "gui/PictureBox.h"
#include "gui/ProgressBar.h"
#include "gui/ScrollBar.h"
#include "gui/Shape.h"
#include "gui/Slider.h"
#include "gui/TextBox.h"

using namespace gui;

namespace {

// Builds the spec for one control from a box in twips. A point size of 0 leaves the spec's default
// font alone, as the shapes, bars and timer below do. The index stays -1 for a control on its own,
// while array elements such as CmdOp pass 0 and 1.
ControlSpec line(ControlKind kind, const std::string& name, TwipsRect box, double points = 9,
                 CaptionSource caption = {}, int index = -1) {
  ControlSpec s;
  s.kind = kind;
  s.name = name;
  s.index = index;
  s.box = box;
  s.caption = std::move(caption);
  if (points > 0) s.font = {"Arial", points, false};
  return s;
}

}  // namespace

// Builds the page, loads its captions, shows it at its design size and grabs it into an image. The
// image is saved for the eye, and then its pixels and the page's child order are checked.
TEST(SamplePage, RendersEveryControlKindCleanly) {
  guitest::TableDictionary dict;
  // Captions given as offsets count from the marker entry, so offset 1 is "Read", 3 is "Gas map"
  // and 5 is "Enabled". The text passed to setMarker must match the entry here. The environment
  // keeps only a pointer to the table, so the table is declared first and outlives both the
  // environment and the page.
  dict.languages = {{"KVR", "[Frm_Sample]", "Read", "Write", "Gas map", "Changeover rpm", "Enabled"}};
  FormsEnvironment env;
  env.dictionary = &dict;
  Page page(env, kPageSize);
  page.setMarker("[Frm_Sample]");
  page.setAutoFillBackground(true);
  QPalette pal = page.palette();
  pal.setColor(QPalette::Window, fromBgr(RGB(236, 240, 246)));
  page.setPalette(pal);

  // The panel lies under the title's box. Its light fill is also the ground against which the
  // title's dark ink is looked for at the end.
  auto* shape = page.add<Shape>(line(ControlKind::Shape, "ShpBack", {120, 120, 5400, 2400}, 0));
  shape->setShape(Shape::vbShapeRoundedRectangle);
  shape->setFillStyle(Shape::vbFSSolid);
  shape->setFillColor(RGB(210, 225, 245));
  shape->setBorderColor(RGB(70, 100, 150));
  auto* title = page.add<Label>(line(ControlKind::Label, "LblTitle", {300, 240, 5000, 400}, 14, CaptionSource::offset(3)));
  title->setBackStyle(0);
  title->setFontBold(true);
  title->setForeColor(RGB(20, 40, 90));
  for (int i = 0; i < 2; ++i) {
    // The boxes start at 300 and 2100 twips and are 1650 wide, leaving 150 between them. Captions
    // 1 and 2 go to elements 0 and 1.
    auto* b = page.add<KqButton>(line(ControlKind::KqButton, "CmdOp", {300.0 + i * 1800, 900, 1650, 600}, 10,
                                      CaptionSource::offset(1 + i), i));
    b->setButtonMode(KqButton::Option);
    b->setBackColor(RGB(250, 250, 250));
  }
  page.get<KqButton>("CmdOp", 1)->setValue(true);
  auto* latch = page.add<KqButton>(line(ControlKind::KqButton, "CmdLatch", {3900, 900, 1500, 600}, 10,
                                        CaptionSource::fixed("Save & Exit")));
  latch->setBackColor(RGB(255, 176, 112));
  auto* rpmLabel = page.add<Label>(line(ControlKind::Label, "LblRpm", {300, 1700, 2000, 300}, 9, CaptionSource::offset(4)));
  rpmLabel->setBackStyle(0);
  auto* combo = page.add<ComboBox>(line(ControlKind::ComboBox, "CmbRpm", {2400, 1650, 1500, 315}, 9));
  ModGlobFunct::RiempiComboDaLista("1500|1800|2100|2400", combo, 1);
  combo->setListIndex(1);
  page.add<CheckBox>(line(ControlKind::CheckBox, "ChkOn", {4100, 1650, 1300, 315}, 9, CaptionSource::offset(5)))
      ->setValue(1);
  auto* grid = page.add<FlexGrid>(line(ControlKind::FlexGrid, "GrdMap", {5700, 120, 6100, 2900}, 9));
  grid->setRows(8);
  grid->setCols(6);
  // Row 0 and column 0 hold the headings, so the data loops start at 1. Cell (3, 2), for example,
  // shows 1.0 + 0.15 + 0.02 = 1.17.
  for (int c = 1; c < 6; ++c) grid->setTextMatrix(0, c, QString::number(c * 1000));
  for (int r = 1; r < 8; ++r) {
    grid->setTextMatrix(r, 0, QString::number(r * 2) + " ms");
    for (int c = 1; c < 6; ++c) grid->setTextMatrix(r, c, QString::number(1.0 + r * 0.05 + c * 0.01, 'f', 2));
  }
  // The colour call names no cell, so the row and column must be chosen before it. RowSel and
  // ColSel then stretch the selection from (3, 2) to (4, 3).
  grid->setRow(3);
  grid->setCol(2);
  grid->setCellBackColor(RGB(255, 255, 0));
  grid->setRowSel(4);
  grid->setColSel(3);
  auto* progress = page.add<ProgressBar>(line(ControlKind::ProgressBar, "PrgRead", {300, 2700, 5200, 300}, 0));
  progress->setValue(62);
  progress->setScrolling(0);
  auto* vbar = page.add<ProgressBar>(line(ControlKind::ProgressBar, "PrgInj", {11400, 3300, 300, 2400}, 0));
  vbar->setOrientation(1);
  vbar->setBarColor(RGB(40, 170, 70));
  vbar->setValue(40);
  page.add<TextBox>(line(ControlKind::TextBox, "TxtValue", {300, 3300, 1800, 345}, 10))->setText("12,5 <b>");
  auto* note = page.add<Label>(line(ControlKind::Label, "LblNote", {2300, 3300, 3200, 700}, 9,
                                    CaptionSource::fixed("Plain <i>text</i> & lines\r\nsecond line")));
  note->setBorderStyle(1);
  note->setBackColor(RGB(255, 255, 255));
  auto* opt1 = page.add<OptionButton>(line(ControlKind::OptionButton, "OptFuel", {300, 4200, 1500, 300}, 9,
                                           CaptionSource::fixed("LPG"), 0));
  page.add<OptionButton>(line(ControlKind::OptionButton, "OptFuel", {1900, 4200, 1500, 300}, 9,
                              CaptionSource::fixed("CNG"), 1));
  opt1->setValue(true);
  auto* list = page.add<ListBox>(line(ControlKind::ListBox, "LstVar", {5700, 3300, 2200, 1500}, 9));
  for (const char* t : {"Rpm", "Petrol time", "Gas time", "Lambda"}) list->AddItem(t);
  list->setListIndex(2);
  page.add<ScrollBar>(line(ControlKind::ScrollBar, "HsbLevel", {300, 4700, 5200, 255}, 0))->setHorizontal(true);
  auto* slider = page.add<Slider>(line(ControlKind::Slider, "SldZoom", {300, 5100, 5200, 450}, 0));
  slider->setMax(25);
  slider->setValue(10);
  auto* frame = page.add<Frame>(line(ControlKind::Frame, "FraPlot", {8100, 3300, 3100, 2400}, 9,
                                     CaptionSource::fixed("Plot")));
  (void)frame;
  ControlSpec boxSpec = line(ControlKind::PictureBox, "PicPlot", {120, 300, 2860, 1980}, 0);
  // The picture box goes inside the frame named here, which has already been added. Its right edge
  // at 120 + 2860 = 2980 and its bottom edge at 300 + 1980 = 2280 fit the frame's 3100 by 2400.
  boxSpec.container = "FraPlot";
  auto* plot = page.add<PictureBox>(boxSpec);
  plot->setBackColor(RGB(0, 0, 0));
  plot->Cls();
  // Each segment starts where the last one ended: the first runs from (0, 1900) to (280, 1750) and
  // the tenth ends at (2800, 400), still within the box.
  for (int i = 0; i < 10; ++i) plot->Line(i * 280, 1900 - i * 150, (i + 1) * 280, 1750 - i * 150, RGB(0, 255, 0), 2);
  auto* dot = page.add<Shape>(line(ControlKind::Shape, "ShpLamp", {5700, 5100, 450, 450}, 0));
  dot->setShape(Shape::vbShapeCircle);
  dot->setFillStyle(Shape::vbFSSolid);
  dot->setFillColor(RGB(255, 60, 60));
  auto* rule = page.add<Line>(line(ControlKind::Line, "LinRule", {}, 0));
  rule->setPoints(300, 5800, 11700, 5800);
  rule->setBorderColor(RGB(70, 100, 150));
  rule->setBorderStyle(3);
  QPixmap pic(32, 32);
  pic.fill(Qt::transparent);
  {
    // The painter lives in a block of its own, so it has finished with the pixmap before the image
    // and the button take it.
    QPainter p(&pic);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40, 120, 200));
    p.drawEllipse(2, 2, 28, 28);
  }
  auto* img = page.add<Image>(line(ControlKind::Image, "ImgOk", {6400, 5100, 480, 480}, 0));
  img->setPicture(pic);
  auto* picButton = page.add<KqButton>(line(ControlKind::KqButton, "CmdPic", {7200, 5950, 2200, 700}, 10,
                                            CaptionSource::fixed("With picture")));
  picButton->setPicture(pic);
  page.add<KqButton>(line(ControlKind::KqButton, "CmdOff", {9600, 5950, 2100, 700}, 10, CaptionSource::fixed("Disabled")))
      ->setEnabled(false);
  page.add<FormTimer>(line(ControlKind::Timer, "Tmr", {}, 0));
  // Comes after the last control is added, so that the captions given as offsets are filled in for
  // all of them.
  page.CaricaLingua();
  // This is also the design size, so both ratios are 1 and the boxes and fonts stay as given
  // above.
  page.setGeometryTwips(0, 0, 12000, 7005);
  page.show();
  // Lets the pending show and layout events run before the picture is taken.
  QApplication::processEvents();

  const QImage image = page.grab().toImage();
  ASSERT_FALSE(image.isNull());
  // The folder is made under the directory the test is run from. If it can't be made, the save
  // below fails and so does the test.
  const QString dir = QDir::currentPath() + "/gui-screens";
  QDir().mkpath(dir);
  EXPECT_TRUE(image.save(dir + "/sample-page.png"));
  // The title label was drawn over its shape, not under it.
  const QRect t = toPixels(title->box(), logicalDpi(&page));
  bool inkOverShape = false;
  // Looks through the first 80 pixel columns of the title and stops after the first column with
  // ink.
  for (int x = t.left(); x < t.left() + 80 && !inkOverShape; ++x)
    for (int y = t.top(); y < t.bottom(); ++y)
      if (QColor(image.pixel(x, y)).blue() < 120) inkOverShape = true;
  EXPECT_TRUE(inkOverShape);
  EXPECT_EQ(page.get<KqButton>("CmdOp", 0)->Caption(), "Read");
  // Graphical controls stay behind windowed ones.
  const auto children = page.children();
  // Qt keeps children in stacking order, so the lower index is the one painted behind.
  EXPECT_LT(children.indexOf(title), children.indexOf(latch));
}

// A tall rounded panel keeps a small corner: 225 twips (15 pixels at
// 96 dpi) at most, whatever its size, so a caption placed 90 twips inside
// its top-left corner (as the pages place them) is clear of the outline.
TEST(SamplePage, RoundedPanelsKeepASmallCorner) {
  // The first two sizes reach the cap, as a sixth of 3900 is 650 and a sixth of 4140 is 690. The
  // third stays under it with 600 / 6 = 100 twips.
  for (const auto& [w, h] : {std::pair{3900.0, 6880.0}, std::pair{4140.0, 4560.0}, std::pair{900.0, 600.0}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    Shape s;
    // The move is in twips and sets the widget's pixel size, so it must come before the image is
    // made from that size.
    s.Move(0, 0, w, h);
    s.setShape(Shape::vbShapeRoundedRectangle);
    s.setBorderColor(0x000000);
    s.setBorderWidth(1);
    QImage img(s.size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it needs a known light ground before lightness is
    // measured.
    img.fill(Qt::white);
    s.render(&img);
    const double dpi = logicalDpi(&s);
    // Works out the expected corner radius in pixels, cut to a whole number: at 96 dpi, 225 twips
    // give 15 and 100 twips give 6.
    const int raggio = static_cast<int>(std::min(std::min(w, h) / 6, 225.0) * dpi / 1440.0);
    // The outline is straight past the corner along the top edge ...
    EXPECT_LT(QColor(img.pixel(raggio + 2, 0)).lightness(), 200);
    // ... and a caption's first pixel 6 px in and 6 px down is not on it.
    if (raggio >= 14) {
      // An arc of radius 15 crosses the corner's diagonal about 4.4 pixels in, so (6, 6) is
      // already past the outline. A larger radius would move the arc toward the caption.
      EXPECT_GT(QColor(img.pixel(6, 6)).lightness(), 200);
    }
  }
}
