/*
 * Keeps its own selection in listIndex_ and treats Qt's current index as a copy of it. When rows
 * come or go, the model handlers shift listIndex_ and showListIndex writes it back silently. User
 * picks arrive through userActivated, changes from code through setListIndex or setText, and these
 * check the old selection before raising Click. The list methods block the combo's signals but not
 * the model's, so the row handlers still run inside them.
 */
#include "gui/ComboBox.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QSignalBlocker>

#include "gui/Fonts.h"
#include "gui/Keyboard.h"

namespace gui {

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent), Control(ControlKind::ComboBox) {
  setEditable(false);
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(16);
  connect(this, qOverload<int>(&QComboBox::activated), this, &ComboBox::userActivated);
  // The combo's own handlers of these model signals were connected first, so
  // ours run after Qt moved its current item, and put ours back.
  connect(model(), &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { rowsInserted(first, last); });
  connect(model(), &QAbstractItemModel::rowsRemoved, this,
          [this](const QModelIndex&, int first, int last) { rowsRemoved(first, last); });
  connect(model(), &QAbstractItemModel::modelReset, this, [this] {
    listIndex_ = -1;
    showListIndex();
  });
}

void ComboBox::showListIndex() {
  if (currentIndex() == listIndex_) return;
  const QSignalBlocker block(this);
  setCurrentIndex(listIndex_);
}

void ComboBox::rowsInserted(int first, int last) {
  // With item 2 selected, two rows inserted at 1 (first 1, last 2) move the selection to 4. An
  // index of -1 is below any row and stays.
  if (listIndex_ >= first) listIndex_ += last - first + 1;
  showListIndex();
}

void ComboBox::rowsRemoved(int first, int last) {
  // Removing the selected row deselects without a Click. With item 5 selected, removing rows 1 to
  // 2 leaves it at 3.
  if (listIndex_ >= first && listIndex_ <= last) listIndex_ = -1;
  else if (listIndex_ > last) listIndex_ -= last - first + 1;
  showListIndex();
}

QFont ComboBox::textFont() const {
  if (isEditable()) return font();
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  const QRect campo = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
  return fittedFont(font(), campo, Qt::AlignLeft | Qt::AlignVCenter, opt.currentText);
}

void ComboBox::paintEvent(QPaintEvent* e) {
  if (isEditable()) {
    QComboBox::paintEvent(e);
    return;
  }
  // As the combo paints itself, the shown item in the font that fits it.
  QStylePainter p(this);
  p.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  p.drawComplexControl(QStyle::CC_ComboBox, opt);
  // The label is drawn in the painter's font, so the fitted size needs no change to the widget's
  // font and causes no FontChange.
  p.setFont(textFont());
  p.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

void ComboBox::changeEvent(QEvent* e) {
  QComboBox::changeEvent(e);
  if (e->type() == QEvent::FontChange)
    if (QLineEdit* edit = lineEdit(); edit && edit->font() != font()) edit->setFont(font());
}

void ComboBox::setStyle(int style) {
  const QSignalBlocker block(this);
  setEditable(style == 0);
  if (QLineEdit* e = lineEdit()) {
    e->setFont(font());
    // textEdited comes from typing only, so a text set by code raises no Change.
    connect(e, &QLineEdit::textEdited, this, [this] { emit Change(); });
  }
  setCurrentIndex(listIndex_);
}

void ComboBox::Clear() {
  const QSignalBlocker block(this);
  clear();
  listIndex_ = -1;
  showListIndex();
}

void ComboBox::AddItem(const QString& text, int index) {
  const QSignalBlocker block(this);
  // An explicit index overrides sorting. Equal texts go after those already there, so "BETA" added
  // to "alfa", "Beta", "gamma" lands at 2.
  if (sorted_ && index < 0) {
    index = 0;
    while (index < count() && itemText(index).compare(text, Qt::CaseInsensitive) <= 0) ++index;
  }
  if (index < 0 || index > count()) index = count();
  insertItem(index, text);
}

void ComboBox::RemoveItem(int index) {
  if (index < 0 || index >= count()) return;
  const QSignalBlocker block(this);
  removeItem(index);
}

QString ComboBox::List(int index) const { return index >= 0 && index < count() ? itemText(index) : QString(); }

void ComboBox::setList(int index, const QString& text) {
  if (index < 0 || index >= count()) return;
  const QSignalBlocker block(this);
  setItemText(index, text);
}

// An index out of range and an item without a value both give 0.
double ComboBox::ItemData(int index) const {
  return index >= 0 && index < count() ? itemData(index).toDouble() : 0.0;
}

void ComboBox::setItemData(int index, double value) {
  // The class name is needed: unqualified, this would call itself without end.
  if (index >= 0 && index < count()) QComboBox::setItemData(index, value);
}

void ComboBox::setListIndex(int index) {
  if (index < -1 || index >= count()) return;  // the runtime refused it too
  if (index == listIndex_) return;
  // Stored before showListIndex, which reads it, and before Click, whose handler may ask for
  // ListIndex.
  listIndex_ = index;
  showListIndex();
  emit Click();
}

void ComboBox::setText(const QString& text) {
  const int found = findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
  if (found >= 0) {
    setListIndex(found);
    return;
  }
  if (!isEditable()) return;
  // A converted value that matches no item: shown, with no item selected.
  const bool changed = listIndex_ != -1;
  listIndex_ = -1;
  // Deselecting comes first because setting index -1 empties the edit field and would wipe a text
  // written before it.
  showListIndex();
  {
    const QSignalBlocker block(this);
    setEditText(text);
  }
  if (changed) emit Click();
}

void ComboBox::userActivated(int index) {
  // Qt emits activated even when the user picks the item already selected; that is no change and
  // raises nothing.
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
  // If activated did fire during Qt's handling, listIndex_ already holds the new index and the
  // call below raises no second Click.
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

}  // namespace gui
