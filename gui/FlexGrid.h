#pragma once
// The grid of the map, table and list pages: fixed rows and columns painted
// as headers but still real cells (coloured, clicked), per-cell colours,
// bold, alignment and pictures, and the runtime's selection model: Row/Col
// is the anchor and current cell, RowSel/ColSel the moving end. Moving the
// current cell raises LeaveCell then EnterCell, from the user and from code
// alike, and any change of the selection raises SelChange. There is no
// in-cell editor: pages edit through their own dialogs and keys.
#include <QAbstractScrollArea>
#include <QPixmap>
#include <vector>

#include "core/ModGlobFunct.h"
#include "gui/Control.h"

namespace gui {

// MSFlexGrid's alignment constants (cells and pictures).
enum FlexAlign {
  flexAlignLeftTop = 0, flexAlignLeftCenter = 1, flexAlignLeftBottom = 2,
  flexAlignCenterTop = 3, flexAlignCenterCenter = 4, flexAlignCenterBottom = 5,
  flexAlignRightTop = 6, flexAlignRightCenter = 7, flexAlignRightBottom = 8,
  flexAlignGeneral = 9,
};
enum FlexPictureAlign { flexPicAlignStretch = 9 };

class FlexGrid : public QAbstractScrollArea, public Control {
  Q_OBJECT

 public:
  explicit FlexGrid(QWidget* parent = nullptr);
  QWidget* widget() override { return this; }

  // --- cells ---
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  void setRows(int n);
  void setCols(int n);
  int FixedRows() const { return fixedRows_; }
  int FixedCols() const { return fixedCols_; }
  void setFixedRows(int n);
  void setFixedCols(int n);
  QString TextMatrix(int row, int col) const;
  void setTextMatrix(int row, int col, const QString& text);
  QString Text() const { return TextMatrix(row_, col_); }
  void setText(const QString& text);
  // Empties every cell: texts, colours, pictures and cell formats.
  void Clear();

  // --- the current cell's look (the whole selection with FillStyle 1) ---
  BgrColor CellBackColor() const;
  void setCellBackColor(BgrColor c);
  BgrColor CellForeColor() const;
  void setCellForeColor(BgrColor c);
  bool CellFontBold() const;
  void setCellFontBold(bool bold);
  // A cell's own font size in points (the map headers use a smaller one);
  // 0 means the grid's font size.
  double CellFontSize() const;
  void setCellFontSize(double points);
  int CellAlignment() const;
  void setCellAlignment(int align);
  QPixmap CellPicture() const;
  void setCellPicture(const QPixmap& pic);
  int CellPictureAlignment() const;
  void setCellPictureAlignment(int align);
  // One cell's picture (a null one clears it) without moving the current
  // cell or the selection; only that cell is drawn again. For markers that
  // move at every refresh.
  void setPictureAt(int row, int col, const QPixmap& pic, int align);
  // One cell's back and fore colour, likewise without moving the current
  // cell: a page recolouring all its cells at every refresh.
  void setColorsAt(int row, int col, BgrColor back, BgrColor fore);
  int FillStyle() const { return fillStyle_; }
  void setFillStyle(int style) { fillStyle_ = style; }
  // Cell geometry of the current cell, in twips from the grid's corner.
  double CellLeft() const;
  double CellTop() const;
  double CellWidth() const;
  double CellHeight() const;

  // --- sizes in twips; 0 hides the row or column ---
  double ColWidth(int col) const;
  void setColWidth(int col, double twips);
  double RowHeight(int row) const;
  void setRowHeight(int row, double twips);
  double RowHeightMin() const { return rowHeightMin_; }
  void setRowHeightMin(double twips);
  int ColAlignment(int col) const;
  void setColAlignment(int col, int align);

  // --- grid look ---
  BgrColor BackColorFixed() const { return backFixed_; }
  void setBackColorFixed(BgrColor c);
  BgrColor ForeColorFixed() const { return foreFixed_; }
  void setForeColorFixed(BgrColor c);
  BgrColor BackColorSel() const { return backSel_; }
  void setBackColorSel(BgrColor c);
  BgrColor ForeColorSel() const { return foreSel_; }
  void setForeColorSel(BgrColor c);
  BgrColor GridColor() const { return gridColor_; }
  void setGridColor(BgrColor c);
  int FocusRect() const { return focusRect_; }  // 0 none, 1 light, 2 heavy
  void setFocusRect(int v);
  int HighLight() const { return highLight_; }  // 0 never, 1 always, 2 with focus
  void setHighLight(int v);
  bool Redraw() const { return redraw_; }
  void setRedraw(bool on);

  // --- selection ---
  int Row() const { return row_; }
  int Col() const { return col_; }
  int RowSel() const { return rowSel_; }
  int ColSel() const { return colSel_; }
  // Moving the current cell also collapses the selection to it, so code that
  // restores a range sets Col, Row, then ColSel, RowSel.
  void setRow(int row);
  void setCol(int col);
  void setRowSel(int row);
  void setColSel(int col);
  int TopRow() const { return topRow_; }
  void setTopRow(int row);
  int LeftCol() const { return leftCol_; }
  void setLeftCol(int col);
  // The cell under the pointer at the last mouse event (-1 outside cells).
  int MouseRow() const { return mouseRow_; }
  int MouseCol() const { return mouseCol_; }

  // The cell at a point in pixels of the viewport; false outside cells.
  bool cellAt(const QPoint& pos, int& row, int& col) const;
  QRect cellRect(int row, int col) const;  // viewport pixels; empty if hidden

 signals:
  void Click();
  void DblClick();
  void EnterCell();
  void LeaveCell();
  void SelChange();
  void GotFocus();
  void LostFocus();
  void Scroll();
  void MouseDown(int Button, int Shift, double X, double Y);
  void MouseMove(int Button, int Shift, double X, double Y);
  void MouseUp(int Button, int Shift, double X, double Y);
  void KeyDown(int& KeyCode, int Shift);
  void KeyUp(int& KeyCode, int Shift);
  void KeyPress(int& KeyAscii);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void keyReleaseEvent(QKeyEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  void scrollContentsBy(int dx, int dy) override;
  void applyColors() override { refresh(); }
  void applyFont() override;

 private:
  struct Cell {
    QString text;
    BgrColor back = kNoColor;
    BgrColor fore = kNoColor;
    bool bold = false;
    double fontSize = 0;
    int align = -1;
    QPixmap picture;
    int pictureAlign = flexAlignLeftCenter;
  };
  Cell* cell(int row, int col);
  const Cell* cell(int row, int col) const;
  template <class F>
  void forTargetCells(F f);
  void resizeStore(int rows, int cols);
  void moveCurrent(int row, int col, bool extend);
  void setSelection(int row, int col, int rowSel, int colSel);
  bool selected(int row, int col) const;
  int rowPx(int row) const;
  int colPx(int col) const;
  int defaultRowTwips() const;
  void paintCell(QPainter& p, int row, int col, const QRect& r);
  void updateScrollBars();
  void ensureVisible(int row, int col);
  void refresh();

  int rows_ = 2, cols_ = 2, fixedRows_ = 1, fixedCols_ = 1;
  std::vector<Cell> cells_;
  std::vector<double> colWidth_, rowHeight_;  // -1 = default
  std::vector<int> colAlign_;
  double rowHeightMin_ = 0;
  int row_ = 1, col_ = 1, rowSel_ = 1, colSel_ = 1;
  int topRow_ = 1, leftCol_ = 1;
  int mouseRow_ = -1, mouseCol_ = -1;
  int fillStyle_ = 0;
  BgrColor backFixed_ = vbButtonFace, foreFixed_ = vbButtonText;
  BgrColor backSel_ = vbHighlight, foreSel_ = vbHighlightText;
  BgrColor gridColor_ = RGB(192, 192, 192);
  int focusRect_ = 1, highLight_ = 1;
  bool redraw_ = true;
  bool dragging_ = false;
  bool syncingScroll_ = false;
};

// The grid's selection for the core's GrigliaInTesto (the clipboard text of
// the map pages); cell texts go back to product bytes.
ModGlobFunct::SelezioneGriglia selezioneGriglia(const FlexGrid& grid);

// Rows of tab-separated fields from pasted text (CR LF or a bare LF).
std::vector<std::vector<QString>> splitPastedCells(const QString& text);

}  // namespace gui
