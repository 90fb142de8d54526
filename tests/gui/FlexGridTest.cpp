// The grid's selection model and events: Row/Col the anchor, RowSel/ColSel
// the moving end; code moves raise LeaveCell, EnterCell and SelChange like
// the user's; cell properties act on the current cell.
#include <QSignalSpy>
#include <QTest>

#include "GuiTestSupport.h"
#include "gui/FlexGrid.h"
#include "support/CelleEvidenziate.h"

using namespace gui;

namespace {

// Records each selection event with the current cell as it stood at that moment, so a test can
// check both the order of events and when Row and Col change.
struct GridFixture {
  FlexGrid grid;
  std::vector<std::string> log;
  GridFixture() {
    grid.setRows(6);
    grid.setCols(5);
    grid.setFixedRows(1);
    grid.setFixedCols(1);
    // Connected after the sizes are set, so the log starts empty. With one fixed row and column
    // the current cell starts at 1,1, and the reachable cells run from 1,1 to 5,4.
    QObject::connect(&grid, &FlexGrid::LeaveCell, [this] { log.push_back("leave " + cell()); });
    QObject::connect(&grid, &FlexGrid::EnterCell, [this] { log.push_back("enter " + cell()); });
    QObject::connect(&grid, &FlexGrid::SelChange, [this] { log.push_back("sel " + cell()); });
  }
  std::string cell() const { return std::to_string(grid.Row()) + "," + std::to_string(grid.Col()); }
};

}  // namespace

TEST(FlexGrid, CodeMovesRaiseLeaveEnterAndSelChangeInOrder) {
  GridFixture f;
  f.grid.setRow(3);
  // LeaveCell still sees the old cell and EnterCell already the new one, so a page can store the
  // cell it leaves and load the one it enters.
  EXPECT_EQ(f.log, (std::vector<std::string>{"leave 1,1", "enter 3,1", "sel 3,1"}));
  f.log.clear();
  f.grid.setRow(3);  // no change, no event
  EXPECT_TRUE(f.log.empty());
  f.grid.setRowSel(5);
  // Only the moving end went to row 5: the anchor is still 3,1, so no cell was left or entered.
  EXPECT_EQ(f.log, (std::vector<std::string>{"sel 3,1"}));
}

TEST(FlexGrid, SettingRowOrColCollapsesTheSelectionSoRangesAreRestoredLast) {
  GridFixture f;
  f.grid.setCol(2);
  f.grid.setRow(4);
  f.grid.setColSel(4);
  f.grid.setRowSel(2);  // either direction
  EXPECT_EQ(f.grid.RowSel(), 2);
  EXPECT_EQ(f.grid.ColSel(), 4);
  f.grid.setCol(3);
  // Setting the column also pulled RowSel from 2 back to the anchor row 4. Code that restores a
  // range must therefore set Row and Col first, then RowSel and ColSel.
  EXPECT_EQ(f.grid.RowSel(), 4);
  EXPECT_EQ(f.grid.ColSel(), 3);
  f.grid.setRow(1);
  EXPECT_EQ(f.grid.RowSel(), 1);
}

TEST(FlexGrid, AHandlerMayMoveTheCellAgainInsideEnterCell) {
  // The axis editor's spare cell: entering the last row moves one row up.
  GridFixture f;
  // Connected after the fixture's own handler, so the log gets "enter 5,1" before the nested move.
  // The move ends at row 4, which does not match the test again, so it does not recurse further.
  QObject::connect(&f.grid, &FlexGrid::EnterCell, [&f] {
    if (f.grid.Row() == 5) f.grid.setRow(4);
  });
  f.grid.setRow(5);
  EXPECT_EQ(f.grid.Row(), 4);
  // The inner move runs to its end within the outer one's EnterCell. The outer move then raises
  // its own SelChange, which reports the cell as it is by then; hence "sel 4,1" twice.
  EXPECT_EQ(f.log, (std::vector<std::string>{"leave 1,1", "enter 5,1", "leave 5,1", "enter 4,1", "sel 4,1",
                                             "sel 4,1"}));
}

TEST(FlexGrid, OutOfRangeMovesAreIgnored) {
  GridFixture f;
  // Six rows are numbered 0 to 5, so 6 is the first one outside.
  f.grid.setRow(6);
  f.grid.setCol(-1);
  EXPECT_EQ(f.cell(), "1,1");
  EXPECT_TRUE(f.log.empty());
}

TEST(FlexGrid, CellPropertiesActOnTheCurrentCellOrTheRange) {
  GridFixture f;
  f.grid.setRow(2);
  f.grid.setCol(3);
  f.grid.setCellBackColor(RGB(255, 255, 0));
  f.grid.setCellFontBold(true);
  f.grid.setCellAlignment(flexAlignCenterCenter);
  f.grid.setRow(1);
  EXPECT_EQ(f.grid.CellBackColor(), kNoColor);
  f.grid.setRow(2);
  EXPECT_EQ(f.grid.CellBackColor(), RGB(255, 255, 0));
  EXPECT_TRUE(f.grid.CellFontBold());
  EXPECT_EQ(f.grid.CellAlignment(), 4);
  f.grid.setRowSel(4);
  // With FillStyle 1 a cell property goes to the whole selection, here rows 2 to 4 of column 3,
  // which is why row 4 has the colour afterwards. It is set back to 0 so that later sets touch one
  // cell again.
  f.grid.setFillStyle(1);
  f.grid.setCellForeColor(RGB(255, 0, 0));
  f.grid.setFillStyle(0);
  f.grid.setRow(4);
  EXPECT_EQ(f.grid.CellForeColor(), RGB(255, 0, 0));
  // Clear removes the cell formats along with the texts, so the yellow of row 2 is gone.
  f.grid.Clear();
  f.grid.setRow(2);
  EXPECT_EQ(f.grid.CellBackColor(), kNoColor);
}

TEST(FlexGrid, TextMatrixSurvivesResizingTheGrid) {
  FlexGrid g;
  g.setRows(3);
  g.setCols(3);
  g.setTextMatrix(2, 2, "x");
  g.setRows(5);
  g.setCols(4);
  EXPECT_EQ(g.TextMatrix(2, 2), "x");
  // Reading outside the grid gives an empty text instead of failing.
  EXPECT_EQ(g.TextMatrix(9, 9), "");
  g.setRows(2);
  // With two rows left, the current row must be one that still exists.
  EXPECT_EQ(g.Row(), 1);
}

TEST(FlexGrid, ClipboardTextHasTheExactLayout) {
  FlexGrid g;
  g.setRows(4);
  g.setCols(4);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) g.setTextMatrix(r, c, QString("%1%2").arg(r).arg(c));
  // The anchor is the lower right corner and the moving end the upper left, so the copy also has
  // to put a backward selection in order.
  g.setRow(3);
  g.setCol(3);
  g.setRowSel(2);
  g.setColSel(2);
  // The heading row and column go along with the selected block: "02" and "03" above, "20" and
  // "30" at the left. The corner stays empty although its cell holds "00", and the last line ends
  // in a tab, not a line break.
  EXPECT_EQ(ModGlobFunct::GrigliaInTesto(selezioneGriglia(g)), "\t02\t03\r\n20\t22\t23\r\n30\t32\t33\t");
  // Both kinds of line ending separate rows, and the one at the end does not add an empty third
  // row.
  const auto cells = splitPastedCells("1\t2\n3\t4\r\n");
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[1][1], "4");
}

TEST(FlexGrid, UserClicksAndKeysMoveTheSelectionWithEvents) {
  GridFixture f;
  f.grid.resize(600, 300);
  f.grid.show();
  QSignalSpy clicks(&f.grid, &FlexGrid::Click);
  // Cell rectangles are in viewport coordinates, so the clicks are sent to the viewport and not to
  // the grid.
  const QRect target = f.grid.cellRect(2, 3);
  QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, target.center());
  EXPECT_EQ(f.cell(), "2,3");
  EXPECT_EQ(clicks.count(), 1);
  // With Shift the click moves only RowSel and ColSel; the anchor stays at 2,3.
  QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, f.grid.cellRect(4, 1).center());
  EXPECT_EQ(f.cell(), "2,3");
  EXPECT_EQ(f.grid.RowSel(), 4);
  EXPECT_EQ(f.grid.ColSel(), 1);
  // Fixed cells report the mouse cell but do not move the selection.
  QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.grid.cellRect(0, 2).center());
  EXPECT_EQ(f.grid.MouseRow(), 0);
  EXPECT_EQ(f.grid.MouseCol(), 2);
  EXPECT_EQ(f.cell(), "2,3");
  f.log.clear();
  QTest::keyClick(&f.grid, Qt::Key_Down);
  EXPECT_EQ(f.cell(), "3,3");
  EXPECT_EQ(f.log.front(), "leave 2,3");
  int seen = 0;
  // The key code comes by reference, so a handler can cancel the key by setting it to 0.
  QObject::connect(&f.grid, &FlexGrid::KeyDown, [&seen](int& code, int) {
    seen = code;
    code = 0;  // the page handled it: no move
  });
  QTest::keyClick(&f.grid, Qt::Key_Up);
  // Handlers receive the Windows virtual key code, 38 for Up, not Qt's own key value.
  EXPECT_EQ(seen, 38);
  EXPECT_EQ(f.cell(), "3,3");
}

TEST(FlexGrid, HiddenColumnsAndRowsTakeNoSpace) {
  FlexGrid g;
  g.setRows(3);
  g.setCols(4);
  g.setColWidth(1, 0);
  g.setRowHeight(1, 0);
  // Column 2 starts right where column 0 ends, so the hidden column 1 leaves no gap; the next
  // check does the same for rows.
  EXPECT_EQ(g.cellRect(0, 2).left(), g.cellRect(0, 0).width());
  EXPECT_EQ(g.cellRect(2, 0).top(), g.cellRect(0, 0).height());
}

TEST(FlexGrid, KeyboardMovesScrollTheCurrentCellIntoView) {
  FlexGrid g;
  g.setRows(60);
  g.setCols(3);
  g.resize(300, 200);
  g.show();
  g.setFocus();
  for (int i = 0; i < 40; ++i) QTest::keyClick(&g, Qt::Key_Down);
  // 40 presses from the starting row 1 lead to row 41.
  EXPECT_EQ(g.Row(), 41);
  EXPECT_GT(g.TopRow(), 1);
  const QRect r = g.cellRect(41, 1);
  EXPECT_FALSE(r.isEmpty());
  EXPECT_LE(r.bottom(), g.viewport()->height());
  // Code moves do not scroll; TopRow is the page's to set.
  g.setTopRow(1);
  EXPECT_EQ(g.TopRow(), 1);
  EXPECT_GT(g.cellRect(41, 1).top(), g.viewport()->height());
}

TEST(FlexGrid, AHeaderCellTakesItsOwnFontSizeAndDrawsSmaller) {
  GridFixture f;
  f.grid.setFontSpec({"Arial", 12, false});
  f.grid.resize(300, 200);
  f.grid.setTextMatrix(0, 1, "8888");
  f.grid.setColWidth(1, 1500);
  const QImage grande = f.grid.grab().toImage();
  f.grid.setRow(0);
  f.grid.setCol(1);
  EXPECT_EQ(f.grid.CellFontSize(), 12);  // none of its own: the grid's
  f.grid.setCellFontSize(6);
  EXPECT_EQ(f.grid.CellFontSize(), 6);
  // Besides checking another cell, this puts the current cell back at 1,1, where it was for the
  // first picture, so the two pictures differ only by the font.
  f.grid.setRow(1);
  EXPECT_EQ(f.grid.CellFontSize(), 12);  // only that cell
  const QImage piccolo = f.grid.grab().toImage();
  // Counts the dark pixels in the top sixth of the picture, 33 of 200 lines, where the header is;
  // smaller digits leave fewer of them.
  auto inchiostro = [](const QImage& im) {
    int n = 0;
    for (int y = 0; y < im.height() / 6; ++y)
      for (int x = 0; x < im.width(); ++x)
        if (qGray(im.pixel(x, y)) < 60) ++n;
    return n;
  };
  EXPECT_LT(inchiostro(piccolo), inchiostro(grande));
  f.grid.Clear();
  f.grid.setRow(0);
  EXPECT_EQ(f.grid.CellFontSize(), 12);
}

// Pages paint their selection in MouseDown and MouseMove: by then the grid
// has moved its current cell and its selection to the cell under the mouse.
TEST(FlexGrid, MouseHandlersSeeTheCellUnderTheMouseAsCurrent) {
  GridFixture f;
  f.grid.resize(600, 300);
  f.grid.show();
  std::vector<std::string> visti;
  // Writes the anchor and then the moving end: "2,2-4,4" is a range begun at 2,2 and drawn to 4,4.
  auto sel = [&f] {
    return f.cell() + "-" + std::to_string(f.grid.RowSel()) + "," + std::to_string(f.grid.ColSel());
  };
  QObject::connect(&f.grid, &FlexGrid::MouseDown, [&](int, int, double, double) { visti.push_back("down " + sel()); });
  QObject::connect(&f.grid, &FlexGrid::MouseMove, [&](int, int, double, double) { visti.push_back("move " + sel()); });
  QWidget* vp = f.grid.viewport();
  QTest::mouseClick(vp, Qt::LeftButton, {}, f.grid.cellRect(2, 1).center());
  kvrtest::Trascina(vp, {f.grid.cellRect(2, 2).center(), f.grid.cellRect(3, 3).center(), f.grid.cellRect(4, 4).center()});
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, f.grid.cellRect(5, 1).center());
  // A fixed cell moves nothing: the handler sees the selection as it was.
  QTest::mouseClick(vp, Qt::LeftButton, {}, f.grid.cellRect(0, 3).center());
  // The drag keeps its anchor at 2,2 while the end follows the mouse. Shift extends from that same
  // anchor to 5,1, and the click on the fixed cell reports this range unchanged.
  EXPECT_EQ(visti, (std::vector<std::string>{"down 2,1-2,1", "down 2,2-2,2", "move 2,2-3,3", "move 2,2-4,4",
                                             "down 2,2-5,1", "down 2,2-5,1"}));
}

// A lone selected cell is marked: by the focus frame, or, without one, in
// the selection colour like any cell of a range.
TEST(FlexGrid, WithoutAFocusFrameTheCurrentCellShowsTheSelectionColour) {
  GridFixture f;
  f.grid.resize(600, 300);
  f.grid.setRow(2);
  f.grid.setCol(2);
  // Takes a new picture at each call, so it shows the latest settings. The cells hold no text, so
  // the centre pixel is the background.
  auto colore = [&f](int r, int c) {
    const QImage im = f.grid.viewport()->grab().toImage();
    return QColor(im.pixel(f.grid.cellRect(r, c).center()));
  };
  const QColor selezione = fromBgr(f.grid.BackColorSel());
  EXPECT_NE(colore(2, 2), selezione);  // the frame marks it
  f.grid.setFocusRect(0);
  EXPECT_EQ(colore(2, 2), selezione);
  // The cell below is not selected and must keep its own colour.
  EXPECT_NE(colore(3, 2), selezione);
  // With highlighting off, even the current cell loses the selection colour, frame or no frame.
  f.grid.setHighLight(0);
  EXPECT_NE(colore(2, 2), selezione);
}
