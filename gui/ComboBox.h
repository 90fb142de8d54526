#pragma once
// Combo boxes filled from lists. Click follows every change of ListIndex,
// from the user or from code; Clear and AddItem select nothing and raise
// nothing. Qt selects item 0 on the first insert and signals on clear(), so
// the combo follows its model and puts the selection back, also when a list
// is filled through the plain QComboBox interface (the core's
// ModGlobFunct::RiempiComboDaLista). Each item keeps a value beside its text
// (Qt's user data), so a shown number is never parsed back.
#include <QComboBox>

#include "gui/Control.h"

namespace gui {

class ComboBox : public QComboBox, public Control {
  Q_OBJECT

 public:
  // Style 0: editable drop-down (typed text ignored); 2: drop-down list.
  explicit ComboBox(QWidget* parent = nullptr);
  QWidget* widget() override { return this; }

  int Style() const { return isEditable() ? 0 : 2; }
  void setStyle(int style);

  void Clear();
  void AddItem(const QString& text, int index = -1);
  void RemoveItem(int index);
  int ListCount() const { return count(); }
  QString List(int index) const;
  // Replaces an item's text, keeping the selection and raising nothing.
  void setList(int index, const QString& text);
  double ItemData(int index) const;
  void setItemData(int index, double value);
  int ListIndex() const { return listIndex_; }
  void setListIndex(int index);
  // The shown text; on an editable combo a text that matches no item (a
  // converted value) is shown with no item selected.
  QString Text() const { return currentText(); }
  void setText(const QString& text);
  bool Sorted() const { return sorted_; }
  void setSorted(bool sorted) { sorted_ = sorted; }
  void setCaptionText(const QString& text) override { setText(text); }

  // The font a drop-down list paints its shown item in: its own, made
  // smaller (to no less than two thirds of it) while the item would not fit
  // the field beside the arrow.
  QFont textFont() const;

 signals:
  void Click();
  void Change();
  void KeyPress(int& KeyAscii);
  void GotFocus();
  void LostFocus();

 protected:
  void paintEvent(QPaintEvent* e) override;
  // The edit field of an editable combo takes every font the combo gets,
  // even after a walk over all widgets gave the field a font of its own.
  void changeEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void userActivated(int index);
  void rowsInserted(int first, int last);
  void rowsRemoved(int first, int last);
  void showListIndex();

  int listIndex_ = -1;
  bool sorted_ = false;
};

}  // namespace gui
