#include "gui/OptionButton.h"

#include <QPainter>
#include <QSignalBlocker>

#include "gui/AnsiText.h"
#include "gui/ButtonFace.h"
#include "gui/MouseArgs.h"

namespace gui {

OptionButton::OptionButton(QWidget* parent) : QRadioButton(parent), Control(ControlKind::OptionButton) {
  // Exclusivity is ours: Qt's would change the others behind our Value.
  setAutoExclusive(false);
}

void OptionButton::showValue(bool value) {
  value_ = value;
  const QSignalBlocker block(this);
  setChecked(value);
  update();
}

void OptionButton::setValue(bool value) {
  if (value == value_) return;
  if (!value) {
    showValue(false);
    return;
  }
  if (parentWidget()) {
    for (OptionButton* o : parentWidget()->findChildren<OptionButton*>(Qt::FindDirectChildrenOnly))
      if (o != this && o->value_) o->showValue(false);
  }
  showValue(true);
  emit Click();
}

void OptionButton::nextCheckState() { setValue(true); }

void OptionButton::setCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  setText(withoutMnemonic(caption));
}

void OptionButton::setStyle(int style) {
  graphical_ = style == 1;
  update();
}

void OptionButton::setPicture(const QPixmap& picture) {
  picture_ = picture;
  update();
}

void OptionButton::applyColors() {
  Control::applyColors();
  setAutoFillBackground(BackColor() != kNoColor);
}

void OptionButton::paintEvent(QPaintEvent* e) {
  if (!graphical_) {
    QRadioButton::paintEvent(e);
    return;
  }
  QPainter p(this);
  ButtonFaceLook look;
  look.face = fromBgr(BackColor() == kNoColor ? vbButtonFace : BackColor());
  look.text = fromBgr(ForeColor() == kNoColor ? vbButtonText : ForeColor());
  look.sunk = value_;
  look.enabled = isEnabled();
  look.focus = hasFocus();
  paintButtonFace(p, rect(), look, picture_, caption_, font());
}

void OptionButton::mousePressEvent(QMouseEvent* e) {
  const MouseArgs a = mouseArgs(e, this);
  emit MouseDown(a.Button, a.Shift, a.X, a.Y);
  QRadioButton::mousePressEvent(e);
}

void OptionButton::mouseReleaseEvent(QMouseEvent* e) {
  const MouseArgs a = mouseArgs(e, this);
  emit MouseUp(a.Button, a.Shift, a.X, a.Y);
  QRadioButton::mouseReleaseEvent(e);
}

}  // namespace gui
