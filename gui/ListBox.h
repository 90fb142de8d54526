#pragma once
// List boxes: the same list members as the combo box; Click on every change
// of ListIndex, from the user or from code.
#include <QListWidget>

#include "gui/Control.h"

namespace gui {

class ListBox : public QListWidget, public Control {
  Q_OBJECT

 public:
  explicit ListBox(QWidget* parent = nullptr);
  QWidget* widget() override { return this; }

  void Clear();
  void AddItem(const QString& text, int index = -1);
  void RemoveItem(int index);
  int ListCount() const { return count(); }
  QString List(int index) const;
  void setList(int index, const QString& text);
  int ListIndex() const { return listIndex_; }
  void setListIndex(int index);
  QString Text() const { return List(listIndex_); }
  bool Sorted() const { return sorted_; }
  void setSorted(bool sorted) { sorted_ = sorted; }

 signals:
  void Click();
  void DblClick();
  void KeyUp(int& KeyCode, int Shift);

 protected:
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  void currentChangedByUser(int row);

  int listIndex_ = -1;
  bool sorted_ = false;
};

}  // namespace gui
