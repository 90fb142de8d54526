#include "gui/CheckBox.h"

#include <QPainter>
#include <QSignalBlocker>

#include "gui/AnsiText.h"
#include "gui/ButtonFace.h"
#include "gui/MouseArgs.h"

namespace gui {

CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent), Control(ControlKind::CheckBox) {
  setTristate(false);
}

void CheckBox::setValue(int value) {
  value = std::clamp(value, 0, 2);
  if (value == value_) return;
  value_ = value;
  {
    const QSignalBlocker block(this);
    setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
  }
  update();
  emit Click();
}

void CheckBox::nextCheckState() { setValue(value_ == 1 ? 0 : 1); }

void CheckBox::setCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  setText(withoutMnemonic(caption));
}

void CheckBox::setStyle(int style) {
  graphical_ = style == 1;
  update();
}

void CheckBox::setPicture(const QPixmap& picture) {
  picture_ = picture;
  update();
}

void CheckBox::applyColors() {
  Control::applyColors();
  // The runtime paints the whole box in BackColor.
  setAutoFillBackground(BackColor() != kNoColor);
}

void CheckBox::paintEvent(QPaintEvent* e) {
  if (!graphical_) {
    QCheckBox::paintEvent(e);
    return;
  }
  QPainter p(this);
  ButtonFaceLook look;
  look.face = fromBgr(BackColor() == kNoColor ? vbButtonFace : BackColor());
  look.text = fromBgr(ForeColor() == kNoColor ? vbButtonText : ForeColor());
  look.sunk = value_ == 1;
  look.enabled = isEnabled();
  look.focus = hasFocus();
  paintButtonFace(p, rect(), look, picture_, caption_, font());
}

void CheckBox::mousePressEvent(QMouseEvent* e) {
  const MouseArgs a = mouseArgs(e, this);
  emit MouseDown(a.Button, a.Shift, a.X, a.Y);
  QCheckBox::mousePressEvent(e);
}

void CheckBox::mouseReleaseEvent(QMouseEvent* e) {
  const MouseArgs a = mouseArgs(e, this);
  emit MouseUp(a.Button, a.Shift, a.X, a.Y);
  QCheckBox::mouseReleaseEvent(e);
}

}  // namespace gui
