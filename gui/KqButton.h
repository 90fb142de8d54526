#pragma once
// The owner-drawn button of most pages: caption, colours, a picture alone or
// beside the caption, a rounded face, and a latched Value in latching and
// option modes. Click is raised by the user only; setting Value from code
// raises nothing (pages call their handler themselves where they need it).
#include <QAbstractButton>
#include <QFont>
#include <QPixmap>

#include "gui/Control.h"

namespace gui {

class KqButton : public QAbstractButton, public Control {
  Q_OBJECT

 public:
  enum Mode { Push = 0, Latching = 1, Option = 2 };
  enum PictureLayout { PictureAlone = 0, PictureLeft = 1, PictureTop = 2 };

  explicit KqButton(QWidget* parent = nullptr);
  QWidget* widget() override { return this; }

  QString Caption() const { return caption_; }
  void setCaption(const QString& caption);
  void setCaptionText(const QString& text) override { setCaption(text); }

  bool Value() const { return value_; }
  // Latches or releases from code, without Click. In option mode latching
  // releases the other elements of the array.
  void setValue(bool value);

  Mode ButtonMode() const { return mode_; }
  void setButtonMode(Mode mode) { mode_ = mode; }

  const QPixmap& Picture() const { return picture_; }
  void setPicture(const QPixmap& picture);
  void setPictureLayout(PictureLayout layout);

  // Suspends drawing while a page sets many properties, then draws once.
  void DelayDrawing(bool delay);
  // Disabled controls normally draw greyed; overlay markers keep their look.
  void setDisabledLook(bool on);
  // Where the caption is drawn (wrapped at its width, centred); empty when
  // the picture stands alone.
  QRect captionRect() const;
  // The font the caption is painted in: the button's own, made smaller (to
  // no less than two thirds of it) while the caption would not fit its
  // place, so a long dictionary text is never cut.
  QFont captionFont() const;

 signals:
  void Click();
  void MouseDown(int Button, int Shift, double X, double Y);
  void MouseUp(int Button, int Shift, double X, double Y);
  void MouseOnButton(bool over);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void applyColors() override { repaintIfDrawing(); }
  void applyFont() override;
  bool hitButton(const QPoint& pos) const override;

 private:
  QRect contentRect() const;
  QRect pictureRect() const;
  void userClicked();
  void releaseOthers();
  void repaintIfDrawing();

  QString caption_;
  QPixmap picture_;
  PictureLayout layout_ = PictureLeft;
  Mode mode_ = Push;
  bool value_ = false;
  bool hover_ = false;
  bool delay_ = false;
  bool disabledLook_ = true;
  // The last fitted font and what it was fitted for.
  mutable QFont fitted_, fittedFrom_;
  mutable QString fittedCaption_;
  mutable QSize fittedSize_;
};

}  // namespace gui
