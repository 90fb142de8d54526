/*
 * Keeps a grid of cells in one row-major vector, paints it on the viewport and turns mouse and
 * keys into selection changes and signals. Setters change the store and then call refresh() or
 * update a cell's rectangle; painting happens later, from paintEvent. Layout is computed on
 * demand: fixed rows and columns come first, then those from topRow_ and leftCol_ on, and
 * cellRect, cellAt and paintEvent must skip the same ones. The selection runs from the current
 * cell (row_, col_) to (rowSel_, colSel_), and moves by mouse or key pass through moveCurrent and
 * setSelection.
 */
#include "gui/FlexGrid.h"

#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <unordered_map>

#include "gui/AnsiText.h"
#include "gui/Keyboard.h"
#include "gui/MouseArgs.h"

namespace gui {

namespace {
// Stands in while colWidth_ holds -1. At 96 dpi, where a pixel is 15 twips, it makes 64 pixels.
constexpr double kDefaultColTwips = 960;

Qt::Alignment qtAlign(int a, bool number) {
  if (a == flexAlignGeneral || a < 0 || a > 8)
    return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  // Codes 0 to 8 run down the left column of positions, then the centre, then the right: 7 gives
  // h[2] and v[1], right and vertically centred. The general alignment and codes out of range are
  // handled above, so the two indexes stay within 0..2.
  const Qt::Alignment h[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
  const Qt::Alignment v[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
  return h[a / 3] | v[a % 3];
}

// A picture's mean colour laid over `under` (which its transparent parts
// let through): the ground of a text written on the picture. Pages set the
// same few pictures on many cells, so each is measured once.
QColor meanOver(const QPixmap& pic, const QColor& under) {
  struct Sums {
    double r, g, b, a;
  };
  static std::unordered_map<qint64, Sums> measured;
  auto it = measured.find(pic.cacheKey());
  if (it == measured.end()) {
    // Keys of pictures no longer in use would pile up, so the table is emptied once it has passed
    // 256 entries; a picture still shown is simply measured again.
    if (measured.size() > 256) measured.clear();
    const QImage im = pic.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Sums s{0, 0, 0, 0};
    for (int y = 0; y < im.height(); ++y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(im.constScanLine(y));
      for (int x = 0; x < im.width(); ++x) {
        s.r += qRed(line[x]);
        s.g += qGreen(line[x]);
        s.b += qBlue(line[x]);
        s.a += qAlpha(line[x]);
      }
    }
    // Dividing by the pixel count times 255 brings the sums to 0..1; the max keeps an empty image
    // from dividing by zero.
    const double n = std::max(1, im.width() * im.height()) * 255.0;
    it = measured.emplace(pic.cacheKey(), Sums{s.r / n, s.g / n, s.b / n, s.a / n}).first;
  }
  const Sums& m = it->second;
  // The colours are already multiplied by their alpha, so only the ground needs weighting. A
  // half-transparent black picture over white gives 0 + (1 - 0.5) * 1 = 0.5, a middle grey.
  auto over = [&m](double premultiplied, double below) { return std::clamp(premultiplied + (1 - m.a) * below, 0.0, 1.0); };
  return QColor::fromRgbF(static_cast<float>(over(m.r, under.redF())), static_cast<float>(over(m.g, under.greenF())),
                          static_cast<float>(over(m.b, under.blueF())));
}

// Decides the side a text takes under general alignment. A decimal comma counts as a point, so
// "1,5" is a number, while "1,234,5" becomes "1.234.5" and is not; empty text is not a number
// either.
bool looksNumeric(const QString& s) {
  bool ok = false;
  QString t = s.trimmed();
  t.replace(',', '.');
  t.toDouble(&ok);
  return ok;
}
}  // namespace

FlexGrid::FlexGrid(QWidget* parent) : QAbstractScrollArea(parent), Control(ControlKind::FlexGrid) {
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::Box);
  setLineWidth(1);
  // Without tracking, mouse moves arrive only while a button is held, so MouseMove is not raised
  // for a pointer that just passes over.
  viewport()->setMouseTracking(false);
  cells_.resize(static_cast<size_t>(rows_) * cols_);
  // A size of -1 means none was set and the default applies; 0 is a real size and hides the row or
  // column.
  rowHeight_.assign(rows_, -1);
  colWidth_.assign(cols_, -1);
  colAlign_.assign(cols_, flexAlignGeneral);
}

// ---- storage ---------------------------------------------------------------

void FlexGrid::resizeStore(int rows, int cols) {
  // The position of a cell in the vector depends on the column count, so cells are moved one by
  // one and not just resized: going from 3 to 4 columns, cell (1, 2) moves from index 5 to index
  // 6. rows_ and cols_ must keep their old values until the copy is done. Cells outside the new
  // size are lost, new ones start empty.
  std::vector<Cell> next(static_cast<size_t>(rows) * cols);
  for (int r = 0; r < std::min(rows, rows_); ++r)
    for (int c = 0; c < std::min(cols, cols_); ++c)
      next[static_cast<size_t>(r) * cols + c] = std::move(cells_[static_cast<size_t>(r) * cols_ + c]);
  cells_ = std::move(next);
  rowHeight_.resize(rows, -1);
  colWidth_.resize(cols, -1);
  colAlign_.resize(cols, flexAlignGeneral);
  rows_ = rows;
  cols_ = cols;
}

FlexGrid::Cell* FlexGrid::cell(int row, int col) {
  // The one bounds check for cell access: callers that may be given any position test for null,
  // and an empty grid has no current cell even though row_ and col_ are 0.
  if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return nullptr;
  return &cells_[static_cast<size_t>(row) * cols_ + col];
}

const FlexGrid::Cell* FlexGrid::cell(int row, int col) const {
  return const_cast<FlexGrid*>(this)->cell(row, col);
}

void FlexGrid::setRows(int n) {
  n = std::clamp(n, 0, 100000);
  if (n == rows_) return;
  resizeStore(n, cols_);
  fixedRows_ = std::min(fixedRows_, n);
  // The current cell follows the grid's end, as the runtime keeps it valid.
  const int first = std::min(fixedRows_, std::max(0, n - 1));
  // With one fixed row and row 8 current, shrinking to 5 rows gives clamp(8, 1, 4) = 4. The max
  // keeps the upper bound from falling below the lower one when no rows are left. The fields are
  // set directly, so no selection or scroll signal is raised.
  row_ = std::clamp(row_, first, std::max(first, n - 1));
  rowSel_ = std::clamp(rowSel_, first, std::max(first, n - 1));
  topRow_ = std::clamp(topRow_, first, std::max(first, n - 1));
  refresh();
}

void FlexGrid::setCols(int n) {
  n = std::clamp(n, 0, 10000);
  if (n == cols_) return;
  resizeStore(rows_, n);
  fixedCols_ = std::min(fixedCols_, n);
  const int first = std::min(fixedCols_, std::max(0, n - 1));
  col_ = std::clamp(col_, first, std::max(first, n - 1));
  colSel_ = std::clamp(colSel_, first, std::max(first, n - 1));
  leftCol_ = std::clamp(leftCol_, first, std::max(first, n - 1));
  refresh();
}

void FlexGrid::setFixedRows(int n) {
  // At least one row stays outside the fixed ones, unless the grid is empty. A current cell that
  // would fall among the fixed rows moves to the first row after them, and the selection's row end
  // goes with it.
  fixedRows_ = std::clamp(n, 0, std::max(0, rows_ - 1));
  if (row_ < fixedRows_) row_ = rowSel_ = fixedRows_;
  topRow_ = std::max(topRow_, fixedRows_);
  refresh();
}

void FlexGrid::setFixedCols(int n) {
  fixedCols_ = std::clamp(n, 0, std::max(0, cols_ - 1));
  if (col_ < fixedCols_) col_ = colSel_ = fixedCols_;
  leftCol_ = std::max(leftCol_, fixedCols_);
  refresh();
}

QString FlexGrid::TextMatrix(int row, int col) const {
  const Cell* c = cell(row, col);
  return c ? c->text : QString();
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text) {
  Cell* c = cell(row, col);
  // Unchanged text costs no repaint, which matters to pages that rewrite the whole grid regularly.
  // A cell scrolled out of view has an empty rectangle, so its update does nothing.
  if (!c || c->text == text) return;
  c->text = text;
  if (redraw_) viewport()->update(cellRect(row, col));
}

// Writes one cell without moving the current cell or raising selection signals, unlike setting Row
// and Col and then the Cell properties. kNoColor hands the choice back to the grid's own colours.
void FlexGrid::setColorsAt(int row, int col, BgrColor back, BgrColor fore) {
  Cell* x = cell(row, col);
  if (!x || (x->back == back && x->fore == fore)) return;
  x->back = back;
  x->fore = fore;
  if (redraw_) viewport()->update(cellRect(row, col));
}

void FlexGrid::setPictureAt(int row, int col, const QPixmap& pic, int align) {
  Cell* c = cell(row, col);
  if (!c) return;
  c->picture = pic;
  c->pictureAlign = align;
  if (redraw_) viewport()->update(cellRect(row, col));
}

void FlexGrid::setText(const QString& text) {
  forTargetCells([&](Cell& c) { c.text = text; });
}

void FlexGrid::Clear() {
  // Fixed cells lose their text and look too; the number of rows and columns, their sizes and the
  // column alignments stay.
  for (Cell& c : cells_) c = Cell();
  refresh();
}

// ---- cell look ---------------------------------------------------------------

template <class F>
void FlexGrid::forTargetCells(F f) {
  // With fill style 1 a Cell property goes to the whole selection, otherwise to the current cell
  // alone. The selection may have been drawn up or to the left, hence the min and max on both
  // axes.
  if (fillStyle_ == 1) {
    for (int r = std::min(row_, rowSel_); r <= std::max(row_, rowSel_); ++r)
      for (int c = std::min(col_, colSel_); c <= std::max(col_, colSel_); ++c)
        if (Cell* x = cell(r, c)) f(*x);
  } else if (Cell* x = cell(row_, col_)) {
    f(*x);
  }
  if (redraw_) viewport()->update();
}

BgrColor FlexGrid::CellBackColor() const { const Cell* c = cell(row_, col_); return c ? c->back : kNoColor; }
BgrColor FlexGrid::CellForeColor() const { const Cell* c = cell(row_, col_); return c ? c->fore : kNoColor; }
bool FlexGrid::CellFontBold() const { const Cell* c = cell(row_, col_); return c && c->bold; }
double FlexGrid::CellFontSize() const {
  const Cell* c = cell(row_, col_);
  // A stored size of 0 means the cell follows the grid's font, so the getter answers with that
  // font's size.
  return c && c->fontSize > 0 ? c->fontSize : FontSize();
}
int FlexGrid::CellAlignment() const { const Cell* c = cell(row_, col_); return c ? c->align : -1; }
QPixmap FlexGrid::CellPicture() const { const Cell* c = cell(row_, col_); return c ? c->picture : QPixmap(); }
int FlexGrid::CellPictureAlignment() const { const Cell* c = cell(row_, col_); return c ? c->pictureAlign : 0; }

void FlexGrid::setCellBackColor(BgrColor v) { forTargetCells([&](Cell& c) { c.back = v; }); }
void FlexGrid::setCellForeColor(BgrColor v) { forTargetCells([&](Cell& c) { c.fore = v; }); }
void FlexGrid::setCellFontBold(bool v) { forTargetCells([&](Cell& c) { c.bold = v; }); }
void FlexGrid::setCellFontSize(double v) { forTargetCells([&](Cell& c) { c.fontSize = v > 0 ? v : 0; }); }
void FlexGrid::setCellAlignment(int v) { forTargetCells([&](Cell& c) { c.align = v; }); }
void FlexGrid::setCellPicture(const QPixmap& v) { forTargetCells([&](Cell& c) { c.picture = v; }); }
void FlexGrid::setCellPictureAlignment(int v) { forTargetCells([&](Cell& c) { c.pictureAlign = v; }); }

// ---- sizes -------------------------------------------------------------------

int FlexGrid::defaultRowTwips() const {
  // Follows the grid's font, so rows without a height of their own grow with it. A font 15 pixels
  // high gives 19 pixels, or 285 twips at 96 dpi.
  return static_cast<int>(pixelsToTwips(fontMetrics().height() + 4, logicalDpi(this)));
}

double FlexGrid::ColWidth(int col) const {
  if (col < 0 || col >= cols_) return 0;
  return colWidth_[col] >= 0 ? colWidth_[col] : kDefaultColTwips;
}

void FlexGrid::setColWidth(int col, double twips) {
  if (col < 0 || col >= cols_) return;
  colWidth_[col] = std::max(0.0, twips);
  refresh();
}

double FlexGrid::RowHeight(int row) const {
  if (row < 0 || row >= rows_) return 0;
  const double h = rowHeight_[row] >= 0 ? rowHeight_[row] : defaultRowTwips();
  // A height of 0 hides the row and must not be raised to the minimum; with a minimum of 300, a
  // row of 285 becomes 300 but a hidden one stays 0.
  return h > 0 ? std::max(h, rowHeightMin_) : 0;
}

void FlexGrid::setRowHeight(int row, double twips) {
  if (row < 0 || row >= rows_) return;
  rowHeight_[row] = std::max(0.0, twips);
  refresh();
}

void FlexGrid::setRowHeightMin(double twips) {
  rowHeightMin_ = std::max(0.0, twips);
  refresh();
}

int FlexGrid::ColAlignment(int col) const { return col >= 0 && col < cols_ ? colAlign_[col] : flexAlignGeneral; }

void FlexGrid::setColAlignment(int col, int align) {
  if (col < 0 || col >= cols_) return;
  colAlign_[col] = align;
  refresh();
}

// Sizes are rounded to pixels one row or column at a time and positions are sums of the rounded
// sizes. Rounding a sum of twips instead would put cells a pixel away from where they are painted.
int FlexGrid::rowPx(int row) const { return twipsToPixels(RowHeight(row), logicalDpi(this)); }
int FlexGrid::colPx(int col) const { return twipsToPixels(ColWidth(col), logicalDpi(this)); }

QRect FlexGrid::cellRect(int row, int col) const {
  if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return {};
  // Rows and columns scrolled past have no place on the viewport. With one fixed row and topRow_
  // at 5, row 6 lies below rows 0 and 5 only.
  if ((row >= fixedRows_ && row < topRow_) || (col >= fixedCols_ && col < leftCol_)) return {};
  int x = 0, y = 0;
  for (int c = 0; c < col; ++c)
    if (c < fixedCols_ || c >= leftCol_) x += colPx(c);
  for (int r = 0; r < row; ++r)
    if (r < fixedRows_ || r >= topRow_) y += rowPx(r);
  return QRect(x, y, colPx(col), rowPx(row));
}

bool FlexGrid::cellAt(const QPoint& pos, int& row, int& col) const {
  // The two axes are searched separately, so one may be found while the other stays -1; the mouse
  // handlers keep both results. A hidden row or column spans no pixels and is never hit.
  row = col = -1;
  int y = 0;
  for (int r = 0; r < rows_; ++r) {
    if (r >= fixedRows_ && r < topRow_) continue;
    const int h = rowPx(r);
    if (pos.y() >= y && pos.y() < y + h) { row = r; break; }
    y += h;
  }
  int x = 0;
  for (int c = 0; c < cols_; ++c) {
    if (c >= fixedCols_ && c < leftCol_) continue;
    const int w = colPx(c);
    if (pos.x() >= x && pos.x() < x + w) { col = c; break; }
    x += w;
  }
  return row >= 0 && col >= 0;
}

// cellRect counts from the viewport, which begins inside the frame; adding the frame width makes
// the result relative to the control's own corner.
double FlexGrid::CellLeft() const { return pixelsToTwips(cellRect(row_, col_).x() + frameWidth(), logicalDpi(this)); }
double FlexGrid::CellTop() const { return pixelsToTwips(cellRect(row_, col_).y() + frameWidth(), logicalDpi(this)); }
double FlexGrid::CellWidth() const { return ColWidth(col_); }
double FlexGrid::CellHeight() const { return RowHeight(row_); }

// ---- look --------------------------------------------------------------------

void FlexGrid::setBackColorFixed(BgrColor c) { if (c != backFixed_) { backFixed_ = c; refresh(); } }
void FlexGrid::setForeColorFixed(BgrColor c) { if (c != foreFixed_) { foreFixed_ = c; refresh(); } }
void FlexGrid::setBackColorSel(BgrColor c) { if (c != backSel_) { backSel_ = c; refresh(); } }
void FlexGrid::setForeColorSel(BgrColor c) { if (c != foreSel_) { foreSel_ = c; refresh(); } }
void FlexGrid::setGridColor(BgrColor c) { if (c != gridColor_) { gridColor_ = c; refresh(); } }
void FlexGrid::setFocusRect(int v) { if (v != focusRect_) { focusRect_ = v; refresh(); } }
void FlexGrid::setHighLight(int v) { if (v != highLight_) { highLight_ = v; refresh(); } }

void FlexGrid::setRedraw(bool on) {
  if (on == redraw_) return;
  // Changes made while redraw is off are still stored. redraw_ has to be set before refresh()
  // runs, which would return at once otherwise, and that single call catches up on scroll bars and
  // painting.
  redraw_ = on;
  viewport()->setUpdatesEnabled(on);
  if (on) refresh();
}

void FlexGrid::applyFont() {
  // Default row heights come from the font's metrics, so a new font changes the scroll range as
  // well as the look.
  Control::applyFont();
  refresh();
}

void FlexGrid::refresh() {
  if (!redraw_) return;
  updateScrollBars();
  viewport()->update();
}

// ---- selection -----------------------------------------------------------------

void FlexGrid::setSelection(int row, int col, int rowSel, int colSel) {
  const bool changed = row != row_ || col != col_ || rowSel != rowSel_ || colSel != colSel_;
  const bool moved = row != row_ || col != col_;
  if (!changed) return;
  // LeaveCell is raised while Row and Col still name the old cell, EnterCell once they name the
  // new one, and SelChange last. When only the far end of the selection moves, SelChange comes
  // alone. Positions are not checked here; the callers do that.
  if (moved) emit LeaveCell();
  row_ = row;
  col_ = col;
  rowSel_ = rowSel;
  colSel_ = colSel;
  if (moved) emit EnterCell();
  if (redraw_) viewport()->update();
  emit SelChange();
}

void FlexGrid::setRow(int row) {
  if (row < 0 || row >= rows_) return;
  // Setting Row folds the selection to one cell, columns included: with column 2 current and
  // ColSel 5, ColSel returns to 2. RowSel and ColSel must therefore be set after Row and Col.
  // Fixed rows are accepted here, though mouse and keys cannot reach them.
  setSelection(row, col_, row, col_);
}

void FlexGrid::setCol(int col) {
  if (col < 0 || col >= cols_) return;
  setSelection(row_, col, row_, col);
}

void FlexGrid::setRowSel(int row) {
  if (row < 0 || row >= rows_) return;
  setSelection(row_, col_, row, colSel_);
}

void FlexGrid::setColSel(int col) {
  if (col < 0 || col >= cols_) return;
  setSelection(row_, col_, rowSel_, col);
}

void FlexGrid::moveCurrent(int row, int col, bool extend) {
  // Key steps may overshoot and are cut here: with one fixed row, going up 5 from row 3 asks for
  // -2 and lands on 1. The min keeps the lower bound from passing the upper one, which std::clamp
  // requires, when the grid has no rows.
  row = std::clamp(row, std::min(fixedRows_, rows_ - 1), rows_ - 1);
  col = std::clamp(col, std::min(fixedCols_, cols_ - 1), cols_ - 1);
  // Extending leaves the current cell as the anchor and moves the far end only.
  if (extend) setSelection(row_, col_, row, col);
  else setSelection(row, col, row, col);
  ensureVisible(extend ? rowSel_ : row_, extend ? colSel_ : col_);
}

bool FlexGrid::selected(int row, int col) const {
  return row >= std::min(row_, rowSel_) && row <= std::max(row_, rowSel_) &&
         col >= std::min(col_, colSel_) && col <= std::max(col_, colSel_);
}

void FlexGrid::setTopRow(int row) {
  row = std::clamp(row, fixedRows_, std::max(fixedRows_, rows_ - 1));
  if (row == topRow_) return;
  topRow_ = row;
  // The scroll bars are moved to match under syncingScroll_, so scrollContentsBy stays silent and
  // Scroll is raised once, below.
  refresh();
  emit Scroll();
}

void FlexGrid::setLeftCol(int col) {
  col = std::clamp(col, fixedCols_, std::max(fixedCols_, cols_ - 1));
  if (col == leftCol_) return;
  leftCol_ = col;
  refresh();
  emit Scroll();
}

void FlexGrid::ensureVisible(int row, int col) {
  if (row >= fixedRows_ && row < topRow_) setTopRow(row);
  if (col >= fixedCols_ && col < leftCol_) setLeftCol(col);
  const QRect vp = viewport()->rect();
  while (row > topRow_ && cellRect(row, fixedCols_ < cols_ ? fixedCols_ : 0).bottom() > vp.bottom()) setTopRow(topRow_ + 1);
  while (col > leftCol_ && cellRect(fixedRows_ < rows_ ? fixedRows_ : 0, col).right() > vp.right()) setLeftCol(leftCol_ + 1);
}

// ---- scrolling -----------------------------------------------------------------

void FlexGrid::updateScrollBars() {
  // Setting a bar's range or value calls scrollContentsBy at once. Without this flag it would
  // write half-updated bar values back into topRow_ and leftCol_ and raise Scroll.
  syncingScroll_ = true;
  const QSize vp = viewport()->size();
  // The last top row that still fills the view.
  int used = 0;
  for (int r = 0; r < fixedRows_; ++r) used += rowPx(r);
  int lastTop = rows_ - 1, acc = used;
  // Adds rows from the end upwards until they no longer fit under the fixed ones. With 10 rows of
  // 20 pixels, one of them fixed, and a view of 100, rows 9 to 6 fit: lastTop is 6, the range 0..5
  // and the page step 4. If not even the last row fits, lastTop stays on it.
  for (int r = rows_ - 1; r >= fixedRows_; --r) {
    acc += rowPx(r);
    if (acc > vp.height()) break;
    lastTop = r;
  }
  used = 0;
  for (int c = 0; c < fixedCols_; ++c) used += colPx(c);
  int lastLeft = cols_ - 1;
  acc = used;
  for (int c = cols_ - 1; c >= fixedCols_; --c) {
    acc += colPx(c);
    if (acc > vp.width()) break;
    lastLeft = c;
  }
  // The bars count whole rows and columns, not pixels, with 0 for the first one that is not fixed.
  verticalScrollBar()->setRange(0, std::max(0, lastTop - fixedRows_));
  verticalScrollBar()->setPageStep(std::max(1, rows_ - lastTop));
  verticalScrollBar()->setValue(topRow_ - fixedRows_);
  horizontalScrollBar()->setRange(0, std::max(0, lastLeft - fixedCols_));
  horizontalScrollBar()->setPageStep(std::max(1, cols_ - lastLeft));
  horizontalScrollBar()->setValue(leftCol_ - fixedCols_);
  syncingScroll_ = false;
}

void FlexGrid::scrollContentsBy(int, int) {
  if (syncingScroll_) return;
  // Reached when the user moves a bar. The distances Qt passes are ignored, since both positions
  // can be read from the bars.
  topRow_ = fixedRows_ + verticalScrollBar()->value();
  leftCol_ = fixedCols_ + horizontalScrollBar()->value();
  viewport()->update();
  emit Scroll();
}

void FlexGrid::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  updateScrollBars();
}

// ---- painting ------------------------------------------------------------------

void FlexGrid::paintCell(QPainter& p, int row, int col, const QRect& r) {
  const Cell* c = cell(row, col);
  const bool fixed = row < fixedRows_ || col < fixedCols_;
  const bool isCurrent = row == row_ && col == col_;
  // Highlight mode 1 marks the selection at any time, mode 2 only while the grid has the focus,
  // other values not at all.
  const bool showSel = highLight_ == 1 || (highLight_ == 2 && hasFocus());
  // The focus frame marks the current cell; without one the current cell is
  // shown as part of the selection, or a lone selected cell would show no
  // mark at all.
  const bool hilite = !fixed && showSel && selected(row, col) && !(isCurrent && focusRect_ > 0);
  // The cell's own colour wins, then the fixed or the grid's colour, then the system's window
  // colour. A highlighted cell overrides all of these just below.
  BgrColor back = c->back != kNoColor ? c->back : (fixed ? backFixed_ : (BackColor() == kNoColor ? vbWindowBackground : BackColor()));
  BgrColor fore = c->fore != kNoColor ? c->fore : (fixed ? foreFixed_ : (ForeColor() == kNoColor ? vbWindowText : ForeColor()));
  if (hilite) {
    back = backSel_;
    fore = foreSel_;
  }
  p.fillRect(r, fromBgr(back));
  // The text keeps clear of the grid lines, which take the last pixel column and row of the cell.
  const QRect inner = r.adjusted(2, 1, -3, -2);
  bool pictureUnderText = false;
  if (!c->picture.isNull()) {
    if (c->pictureAlign == flexPicAlignStretch) {
      p.drawPixmap(r.adjusted(0, 0, -1, -1), c->picture);
      pictureUnderText = true;
    } else {
      QRect pr(QPoint(0, 0), c->picture.size().boundedTo(r.size()));
      const Qt::Alignment a = qtAlign(c->pictureAlign, false);
      // QRect::right() is the last pixel inside, so this leaves that pixel to the grid line: in a
      // cell covering 0..39, a picture 16 wide starts at 23 and ends at 38. The bottom edge works
      // the same way.
      pr.moveLeft(a & Qt::AlignLeft ? r.left() : a & Qt::AlignRight ? r.right() - pr.width() : r.center().x() - pr.width() / 2);
      pr.moveTop(a & Qt::AlignTop ? r.top() : a & Qt::AlignBottom ? r.bottom() - pr.height() : r.center().y() - pr.height() / 2);
      p.drawPixmap(pr, c->picture);
      // Only a picture that covers the whole text area counts as the text's ground; beside or
      // partly under the text, the fill colour is what the pen is measured against.
      pictureUnderText = pr.contains(inner);
    }
  }
  if (!c->text.isEmpty()) {
    QFont f = font();
    f.setBold(c->bold || f.bold());
    // Qt refuses sizes below 1 point.
    if (c->fontSize > 0) f.setPointSizeF(std::max(1.0, c->fontSize));
    p.setFont(f);
    QColor pen = fromBgr(fore);
    // A marked cell's digits must stay readable on what lies under them:
    // the selection colours, or a picture a page puts over the cell to
    // mark its selection (pale yellow under the white highlight text).
    if (!fixed && showSel && selected(row, col))
      pen = readableOn(pictureUnderText ? meanOver(c->picture, fromBgr(back)) : fromBgr(back), pen, 3.0);
    p.setPen(pen);
    // Fixed cells without an alignment of their own ignore the column's, so a heading stays at the
    // left above a right-aligned column.
    const int align = c->align >= 0 ? c->align : (fixed ? flexAlignLeftCenter : colAlign_[col]);
    p.drawText(inner, qtAlign(align, looksNumeric(c->text)) | Qt::TextSingleLine, c->text);
  }
  // Drawn after ground and picture, so that neither hides the lines. Only the right and bottom
  // edges are drawn; the neighbours before supply the other two.
  p.setPen(fixed ? QColor(128, 128, 128) : fromBgr(gridColor_));
  p.drawLine(r.topRight(), r.bottomRight());
  p.drawLine(r.bottomLeft(), r.bottomRight());
  // In highlight mode 1 the frame stays when the focus leaves, as the selection colours do. Style
  // 2 gives a solid frame two pixels wide, other positive styles a dotted thin one.
  if (isCurrent && focusRect_ > 0 && !fixed && (hasFocus() || highLight_ == 1)) {
    QPen pen(fromBgr(fore), focusRect_ == 2 ? 2 : 1, focusRect_ == 2 ? Qt::SolidLine : Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(1, 1, -2, -2));
  }
}

void FlexGrid::paintEvent(QPaintEvent* e) {
  QPainter p(viewport());
  // Only what was exposed: one changed cell repaints one cell.
  const QRect esposto = e->rect();
  // This ground remains visible where the cells end before the viewport does.
  p.fillRect(esposto, fromBgr(vbButtonFace).darker(104));
  const QRect vp = viewport()->rect();
  int y = 0;
  for (int r = 0; r < rows_ && y <= vp.bottom(); ++r) {
    if (r >= fixedRows_ && r < topRow_) continue;
    const int h = rowPx(r);
    if (h <= 0) continue;
    int x = 0;
    for (int c = 0; c < cols_ && x <= vp.right(); ++c) {
      if (c >= fixedCols_ && c < leftCol_) continue;
      const int w = colPx(c);
      if (w <= 0) continue;
      // Cells outside the exposed area are not painted, but their sizes must still be added for
      // the following ones to land in place.
      if (esposto.intersects(QRect(x, y, w, h))) paintCell(p, r, c, QRect(x, y, w, h));
      x += w;
    }
    y += h;
  }
}

// ---- user input ----------------------------------------------------------------

// The current cell moves before MouseDown and MouseMove are raised, so a
// handler that paints the selection (or reads Row/Col) sees the cell under
// the mouse, not the one before it.
void FlexGrid::mousePressEvent(QMouseEvent* e) {
  int r, c;
  const bool inCell = cellAt(e->position().toPoint(), r, c);
  mouseRow_ = r;
  mouseCol_ = c;
  // A press on a fixed cell, beside the cells or with another button leaves the selection alone,
  // yet MouseDown is still raised. Shift extends the selection from the current cell.
  if (e->button() == Qt::LeftButton && inCell && r >= fixedRows_ && c >= fixedCols_) {
    moveCurrent(r, c, e->modifiers() & Qt::ShiftModifier);
    dragging_ = true;
  }
  const MouseArgs a = mouseArgs(e, viewport());
  emit MouseDown(a.Button, a.Shift, a.X, a.Y);
}

void FlexGrid::mouseMoveEvent(QMouseEvent* e) {
  int r, c;
  cellAt(e->position().toPoint(), r, c);
  mouseRow_ = r;
  mouseCol_ = c;
  // Outside the cells r or c is -1, which fails these tests, so a drag that leaves the grid keeps
  // its last selection.
  if (dragging_ && r >= fixedRows_ && c >= fixedCols_) moveCurrent(r, c, true);
  const MouseArgs a = mouseArgs(e, viewport(), true);
  emit MouseMove(a.Button, a.Shift, a.X, a.Y);
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* e) {
  const MouseArgs a = mouseArgs(e, viewport());
  const bool wasLeft = e->button() == Qt::LeftButton;
  // The drag ends before MouseUp is raised. Click follows MouseUp, for the left button only, and
  // also after a drag.
  dragging_ = false;
  emit MouseUp(a.Button, a.Shift, a.X, a.Y);
  if (wasLeft) emit Click();
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* e) {
  // Qt sends this event in place of the second press, so the press is handled here to have
  // MouseDown raised and the cell selected before DblClick.
  mousePressEvent(e);
  emit DblClick();
}

void FlexGrid::keyPressEvent(QKeyEvent* e) {
  int code = vbKeyCode(e);
  // Signals go out before the built-in movement, so a handler still sees the old cell. The event
  // is not passed to QAbstractScrollArea, whose own arrow keys would move the scroll bars as well.
  emit KeyDown(code, shiftMask(e->modifiers()));
  if (int ascii = keyAscii(e); ascii != 0) emit KeyPress(ascii);
  if (code == 0) return;
  const bool extend = e->modifiers() & Qt::ShiftModifier;
  // With Shift the step starts from the far end of the selection, otherwise from the current cell:
  // after extending from row 3 to row 6, Shift+Down goes to 7 and plain Down to 4.
  const int r = extend ? rowSel_ : row_;
  const int c = extend ? colSel_ : col_;
  int page = std::max(1, verticalScrollBar()->pageStep());
  switch (code) {
    case vbKeyUp: moveCurrent(r - 1, c, extend); break;
    case vbKeyDown: moveCurrent(r + 1, c, extend); break;
    case vbKeyLeft: moveCurrent(r, c - 1, extend); break;
    case vbKeyRight: moveCurrent(r, c + 1, extend); break;
    case vbKeyPageUp: moveCurrent(r - page, c, extend); break;
    case vbKeyPageDown: moveCurrent(r + page, c, extend); break;
    case vbKeyHome: moveCurrent(r, fixedCols_, extend); break;
    case vbKeyEnd: moveCurrent(r, cols_ - 1, extend); break;
    default: break;  // no built-in edit, copy or select-all keys
  }
}

void FlexGrid::keyReleaseEvent(QKeyEvent* e) {
  // A held key makes Qt send repeated releases; dropping them leaves many KeyDown but a single
  // KeyUp.
  if (e->isAutoRepeat()) return;
  int code = vbKeyCode(e);
  emit KeyUp(code, shiftMask(e->modifiers()));
}

void FlexGrid::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  // Highlight mode 2 and the focus frame depend on hasFocus(), so both focus events must repaint.
  viewport()->update();
  emit GotFocus();
}

void FlexGrid::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  viewport()->update();
  emit LostFocus();
}

// ---- clipboard text ----------------------------------------------------------

ModGlobFunct::SelezioneGriglia selezioneGriglia(const FlexGrid& g) {
  ModGlobFunct::SelezioneGriglia s;
  s.Row = g.Row();
  s.Col = g.Col();
  s.RowSel = g.RowSel();
  s.ColSel = g.ColSel();
  // Text is fetched from the grid when asked for, not copied here, so the grid must outlive the
  // returned selection. Positions outside the grid read as empty text.
  s.TextMatrix = [&g](int32_t r, int32_t c) { return toAnsi(g.TextMatrix(r, c)); };
  return s;
}

std::vector<std::vector<QString>> splitPastedCells(const QString& text) {
  std::vector<std::vector<QString>> rows;
  QString t = text;
  // Pairs go first; replacing single returns before them would turn each "\r\n" into two line
  // breaks and add empty rows.
  t.replace("\r\n", "\n");
  t.replace('\r', '\n');
  const QStringList lines = t.split('\n');
  for (const QString& line : lines) {
    // The break that ends the last line adds no row: "1\t2\r\n3\r\n" gives {1, 2} and {3}, and
    // empty text gives none. An empty line in the middle is kept as a row with one empty field,
    // and rows may differ in length.
    if (line.isEmpty() && &line == &lines.back()) break;
    std::vector<QString> fields;
    for (const QString& f : line.split('\t')) fields.push_back(f);
    rows.push_back(std::move(fields));
  }
  return rows;
}

}  // namespace gui
