/*
 * Keeps the value in value_ and copies it silently into Qt's check state, leaving it to the
 * derived control to raise its event. The setters store what they get and ask for a repaint;
 * paintEvent then lets Qt draw the box or, in the graphical style, paints a face from the stored
 * value, caption, picture and colours.
 */
#include "gui/ChoiceButton.h"

#include <QCheckBox>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <type_traits>

#include "gui/AnsiText.h"
#include "gui/ButtonFace.h"
#include "gui/MouseArgs.h"

namespace gui {

template <class QtButton>
ChoiceButton<QtButton>::ChoiceButton(QWidget* parent, ControlKind kind) : QtButton(parent), Control(kind) {}

template <class QtButton>
bool ChoiceButton<QtButton>::showValue(int value) {
  if (value == value_) return false;
  value_ = value;
  {
    // Qt would otherwise emit its toggle signals here, and their slots would run before the caller
    // has raised Click.
    const QSignalBlocker block(this);
    if constexpr (std::is_same_v<QtButton, QCheckBox>) {
      this->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    } else {
      this->setChecked(value == 1);
    }
  }
  this->update();
  return true;
}

template <class QtButton>
void ChoiceButton<QtButton>::setCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  // Only Qt's copy has its ampersands doubled. caption_ stays as written, because the graphical
  // face draws it without a mnemonic flag and would show both.
  this->setText(withoutMnemonic(caption));
}

template <class QtButton>
void ChoiceButton<QtButton>::setStyle(int style) {
  graphical_ = style == 1;
  this->update();
}

template <class QtButton>
void ChoiceButton<QtButton>::setPicture(const QPixmap& picture) {
  picture_ = picture;
  this->update();
}

template <class QtButton>
void ChoiceButton<QtButton>::setDownPicture(const QPixmap& picture) {
  downPicture_ = picture;
  this->update();
}

template <class QtButton>
void ChoiceButton<QtButton>::setDisabledPicture(const QPixmap& picture) {
  disabledPicture_ = picture;
  this->update();
}

template <class QtButton>
int ChoiceButton<QtButton>::captionWidth() const {
  if (graphical_) return this->width();
  QStyleOptionButton opt;
  this->initStyleOption(&opt);
  constexpr QStyle::SubElement contents =
      std::is_same_v<QtButton, QCheckBox> ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
  return this->style()->subElementRect(contents, &opt, this).width();
}

template <class QtButton>
QRect ChoiceButton<QtButton>::captionRect() const {
  // These must match the arguments paintEvent passes on, or the reported rectangle drifts away
  // from the drawn text.
  if (graphical_) return buttonFaceCaptionRect(this->rect(), value_ == 1, shownPicture(), !caption_.isEmpty());
  QStyleOptionButton opt;
  this->initStyleOption(&opt);
  constexpr QStyle::SubElement contents =
      std::is_same_v<QtButton, QCheckBox> ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
  return this->style()->subElementRect(contents, &opt, this);
}

template <class QtButton>
const QPixmap& ChoiceButton<QtButton>::shownPicture() const {
  // Without a disabled picture the search goes on, so a disabled box with Value 1 still gets its
  // down picture.
  if (!this->isEnabled() && !disabledPicture_.isNull()) return disabledPicture_;
  if (value_ == 1 && !downPicture_.isNull()) return downPicture_;
  return picture_;
}

template <class QtButton>
void ChoiceButton<QtButton>::applyColors() {
  Control::applyColors();
  // The runtime paints the whole box in BackColor.
  this->setAutoFillBackground(BackColor() != kNoColor);
}

template <class QtButton>
void ChoiceButton<QtButton>::paintEvent(QPaintEvent* e) {
  if (!graphical_) {
    QtButton::paintEvent(e);
    return;
  }
  QPainter p(this);
  ButtonFaceLook look;
  // kNoColor has the high bit set, so fromBgr would take it for system index 0xFF and answer the
  // button colour; used as text, that would vanish on the face.
  look.face = fromBgr(BackColor() == kNoColor ? vbButtonFace : BackColor());
  look.text = fromBgr(ForeColor() == kNoColor ? vbButtonText : ForeColor());
  look.sunk = value_ == 1;
  look.enabled = this->isEnabled();
  look.focus = this->hasFocus();
  paintButtonFace(p, this->rect(), look, shownPicture(), caption_, this->font());
}

template <class QtButton>
bool ChoiceButton<QtButton>::hitButton(const QPoint& pos) const {
  return graphical_ ? this->rect().contains(pos) : QtButton::hitButton(pos);
}

template <class QtButton>
void ChoiceButton<QtButton>::mousePressEvent(QMouseEvent* e) {
  raiseMouseDown(mouseArgs(e, this));
  QtButton::mousePressEvent(e);
}

template <class QtButton>
void ChoiceButton<QtButton>::mouseReleaseEvent(QMouseEvent* e) {
  // Qt's release handling is what toggles the box, so a MouseUp handler still sees the old Value,
  // and Click follows it.
  raiseMouseUp(mouseArgs(e, this));
  QtButton::mouseReleaseEvent(e);
}

// The member bodies exist only in this source, so a further button type needs its own
// instantiation here to link.
template class ChoiceButton<QCheckBox>;
template class ChoiceButton<QRadioButton>;

}  // namespace gui
