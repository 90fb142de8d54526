/*
 * Keeps three things in step: the items Qt holds, one number per item in data_, and the selection
 * mirrored in listIndex_. AddItem and RemoveItem change items and numbers at the same position,
 * shift the mirror and push it back to Qt, which undoes any selection Qt made by itself. A user's
 * choice arrives through Qt's activated signal or the key handler, and both meet in userActivated,
 * which raises Click when the index differs from the mirror.
 */
#include "platform/gui/ComboBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>

#include "platform/gui/AnsiText.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/NumberText.h"

namespace gui {

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent), Control(ControlKind::ComboBox) {
  setEditable(false);
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(16);
  connect(this, qOverload<int>(&QComboBox::activated), this, &ComboBox::userActivated);
}

void ComboBox::setStyle(int style) {
  const QSignalBlocker block(this);
  setEditable(style == 0);
  if (QLineEdit* e = lineEdit()) {
    connect(e, &QLineEdit::textEdited, this, [this] { emit Change(); });
  }
  setCurrentIndex(listIndex_);
}

void ComboBox::Clear() {
  const QSignalBlocker block(this);
  clear();
  data_.clear();
  listIndex_ = -1;
  setCurrentIndex(-1);
}

void ComboBox::AddItem(const QString& text, int index) {
  const QSignalBlocker block(this);
  if (sorted_ && index < 0) {
    // A sorted insert goes after equal texts, case ignored: "beta" added to "alfa", "Beta" lands
    // at index 2. An explicit index skips the sorting.
    index = 0;
    while (index < count() && itemText(index).compare(text, Qt::CaseInsensitive) <= 0) ++index;
  }
  if (index < 0 || index > count()) index = count();
  insertItem(index, text);
  data_.insert(data_.begin() + index, 0.0);
  // The selected item moves down when one is inserted at or above it: with selection 2, an insert
  // at 1 makes it 3. A selection of -1 stays -1.
  if (listIndex_ >= index) ++listIndex_;
  setCurrentIndex(listIndex_);
}

void ComboBox::RemoveItem(int index) {
  if (index < 0 || index >= count()) return;
  const QSignalBlocker block(this);
  removeItem(index);
  data_.erase(data_.begin() + index);
  if (listIndex_ == index) listIndex_ = -1;
  else if (listIndex_ > index) --listIndex_;
  setCurrentIndex(listIndex_);
}

QString ComboBox::List(int index) const { return index >= 0 && index < count() ? itemText(index) : QString(); }

void ComboBox::setList(int index, const QString& text) {
  if (index < 0 || index >= count()) return;
  const QSignalBlocker block(this);
  setItemText(index, text);
}

double ComboBox::ItemData(int index) const {
  return index >= 0 && index < static_cast<int>(data_.size()) ? data_[index] : 0.0;
}

void ComboBox::setItemData(int index, double value) {
  if (index >= 0 && index < static_cast<int>(data_.size())) data_[index] = value;
}

void ComboBox::setListIndex(int index) {
  if (index < -1 || index >= count()) return;  // the runtime refused it too
  if (index == listIndex_) return;
  listIndex_ = index;
  {
    // The blocker silences this object's own Click too, so its scope has to close before the emit.
    const QSignalBlocker block(this);
    setCurrentIndex(index);
  }
  emit Click();
}

void ComboBox::setText(const QString& text) {
  const QSignalBlocker block(this);
  const int found = findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
  if (isEditable()) {
    if (found != listIndex_ && found >= 0) {
      listIndex_ = found;
      setCurrentIndex(found);
      emit Click();
      return;
    }
    if (found < 0) {
      listIndex_ = -1;
      setCurrentIndex(-1);
      setEditText(text);
    }
    return;
  }
  if (found >= 0) setListIndex(found);
}

void ComboBox::userActivated(int index) {
  if (index == listIndex_) return;
  listIndex_ = index;
  emit Click();
}

void ComboBox::keyPressEvent(QKeyEvent* e) {
  int ascii = keyAscii(e);
  if (ascii != 0) {
    emit KeyPress(ascii);
    if (ascii == 0) return;  // swallowed by the handler
  }
  // If activated was already handled during the base call, listIndex_ matches by now and the
  // second userActivated raises nothing.
  const int before = currentIndex();
  QComboBox::keyPressEvent(e);
  // Arrow keys on a closed combo move the selection without `activated`.
  if (currentIndex() != before) userActivated(currentIndex());
}

void ComboBox::focusInEvent(QFocusEvent* e) {
  QComboBox::focusInEvent(e);
  emit GotFocus();
}

void ComboBox::focusOutEvent(QFocusEvent* e) {
  QComboBox::focusOutEvent(e);
  emit LostFocus();
}

// With divisor 10, "10|25|auto" stores 1 and 2.5 beside the first two items, while "auto" keeps
// its text and the value 0. Passing i explicitly bypasses sorting, so setItemData(i) reaches the
// item just added.
void RiempiComboDaLista(const std::string& list, ComboBox& combo, double divisor, const QString& separator) {
  combo.Clear();
  const QString all = fromAnsi(list);
  const QStringList items = all.split('|');
  for (int i = 0; i < items.size(); ++i) {
    const QString& item = items[i];
    const auto value = parseListNumber(item);
    if (divisor != 0 && value) {
      combo.AddItem(numberToText(*value / divisor, separator), i);
      combo.setItemData(i, *value / divisor);
    } else {
      combo.AddItem(item, i);
      if (value) combo.setItemData(i, *value);
    }
  }
}

}  // namespace gui
