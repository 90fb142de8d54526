#pragma once
// Combo boxes filled from lists. Click follows every change of ListIndex,
// from the user or from code; Clear and AddItem select nothing and raise
// nothing (Qt would select item 0 and signal, so the fills block its own
// signals). Each item can keep a value beside its text, so a shown number is
// never parsed back.
#include <QComboBox>
#include <vector>

#include "platform/gui/Control.h"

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

 signals:
  void Click();
  void Change();
  void KeyPress(int& KeyAscii);
  void GotFocus();
  void LostFocus();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void userActivated(int index);

  std::vector<double> data_;
  int listIndex_ = -1;
  bool sorted_ = false;
};

// Fills a combo from a "|"-separated list: numeric elements divided by the
// divisor (when not 0) and shown with the decimal separator, others as
// written; each item keeps its numeric value.
void RiempiComboDaLista(const std::string& list, ComboBox& combo, double divisor, const QString& separator);

}  // namespace gui
