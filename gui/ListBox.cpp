/*
 * Keeps its own list index beside Qt's current row and emits Click when setListIndex() or the user
 * changes it. Edits to the list run with signals blocked and then set Qt's row back from
 * listIndex_, so adding, removing or clearing raises no Click.
 */
#include "gui/ListBox.h"

#include <QKeyEvent>
#include <QSignalBlocker>

#include "gui/Keyboard.h"
#include "gui/MouseArgs.h"

namespace gui {

ListBox::ListBox(QWidget* parent) : QListWidget(parent), Control(ControlKind::ListBox) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(this, &QListWidget::currentRowChanged, this, &ListBox::currentChangedByUser);
  connect(this, &QListWidget::itemDoubleClicked, this, [this] { emit DblClick(); });
}

void ListBox::Clear() {
  const QSignalBlocker block(this);
  clear();
  listIndex_ = -1;
}

void ListBox::AddItem(const QString& text, int index) {
  const QSignalBlocker block(this);
  // Sorting applies only without an explicit index. Equal texts go after the existing ones: "b"
  // added to "A", "B", "C" lands at 2.
  if (sorted_ && index < 0) {
    index = 0;
    while (index < count() && item(index)->text().compare(text, Qt::CaseInsensitive) <= 0) ++index;
  }
  if (index < 0 || index > count()) index = count();
  insertItem(index, text);
  // The selection stays with its item, which moves down when the new one goes in at or above it.
  if (listIndex_ >= index) ++listIndex_;
  setCurrentRow(listIndex_);
}

void ListBox::RemoveItem(int index) {
  if (index < 0 || index >= count()) return;
  const QSignalBlocker block(this);
  // takeItem() hands over ownership, so the item must be deleted here.
  delete takeItem(index);
  if (listIndex_ == index) listIndex_ = -1;
  else if (listIndex_ > index) --listIndex_;
  setCurrentRow(listIndex_);
}

QString ListBox::List(int index) const { return index >= 0 && index < count() ? item(index)->text() : QString(); }

void ListBox::setList(int index, const QString& text) {
  if (index >= 0 && index < count()) item(index)->setText(text);
}

void ListBox::setListIndex(int index) {
  if (index < -1 || index >= count() || index == listIndex_) return;
  listIndex_ = index;
  {
    const QSignalBlocker block(this);
    setCurrentRow(index);
    if (index < 0) clearSelection();
  }
  // Emitted after the blocker's scope ends, since a block on this object would swallow Click as
  // well.
  emit Click();
}

void ListBox::currentChangedByUser(int row) {
  if (row == listIndex_) return;
  listIndex_ = row;
  emit Click();
}

void ListBox::keyReleaseEvent(QKeyEvent* e) {
  QListWidget::keyReleaseEvent(e);
  if (e->isAutoRepeat()) return;
  // The signal takes the code by reference, but the list has already handled the key, so a
  // handler's change has no effect here.
  int code = vbKeyCode(e);
  emit KeyUp(code, shiftMask(e->modifiers()));
}

}  // namespace gui
