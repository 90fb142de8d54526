#pragma once
// What check boxes and option buttons have in common: the runtime's Value
// beside Qt's check state (kept by us, so Qt never changes it behind the
// page's back), Click raised by the control only when Value really changes
// and whoever changed it (the user or code, even while disabled), MouseDown
// and MouseUp in twips, the caption shown as written, and the graphical
// style: a button face sunk while Value is 1, with an optional picture, and
// pictures of its own for the pressed and the disabled box.
//
// `QtButton` is QCheckBox or QRadioButton; the two controls derive from the
// two instances and declare the runtime's signals themselves (a template
// cannot carry signals).
#include <QPixmap>
#include <QRect>
#include <QString>

#include "gui/Control.h"

class QMouseEvent;
class QPaintEvent;

namespace gui {

struct MouseArgs;

template <class QtButton>
class ChoiceButton : public QtButton, public Control {
 public:
  QWidget* widget() override { return this; }

  QString Caption() const { return caption_; }
  void setCaption(const QString& caption);
  void setCaptionText(const QString& text) override { setCaption(text); }
  // Style 1: a button face, sunk while Value is 1, with an optional picture.
  int Style() const { return graphical_ ? 1 : 0; }
  void setStyle(int style);
  void setPicture(const QPixmap& picture);
  // Shown instead of Picture while Value is 1, and while disabled (the
  // disabled one wins); a null picture leaves Picture in its place.
  void setDownPicture(const QPixmap& picture);
  void setDisabledPicture(const QPixmap& picture);

  // Pixels the caption may take: the box's width past the indicator (the
  // whole box in the graphical style). Pages fit long captions to it.
  int captionWidth() const;
  // Where the caption is drawn: beside the indicator, or inside the face in
  // the graphical style (under its picture).
  QRect captionRect() const;

 protected:
  ChoiceButton(QWidget* parent, ControlKind kind);

  int shownValue() const { return value_; }
  // Puts a new Value on the box without any Qt signal; false when it holds
  // that value already (then nothing is to be raised).
  bool showValue(int value);

  // The runtime's mouse events, raised before Qt acts on the press.
  virtual void raiseMouseDown(const MouseArgs& a) = 0;
  virtual void raiseMouseUp(const MouseArgs& a) = 0;

  void paintEvent(QPaintEvent* e) override;
  // The graphical style is one face: a click anywhere on it counts, not only
  // on the spot where Qt's hidden indicator would be.
  bool hitButton(const QPoint& pos) const override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void applyColors() override;

 private:
  // The picture of the state shown: disabled, pressed, or the plain one.
  const QPixmap& shownPicture() const;

  QString caption_;
  QPixmap picture_, downPicture_, disabledPicture_;
  int value_ = 0;
  bool graphical_ = false;
};

}  // namespace gui
