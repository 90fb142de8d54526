/*
 * Draws a push, latching or option button and turns the user's mouse and key actions into its
 * signals. A user's click reaches userClicked(), which moves the latch first and then emits Click,
 * while setValue() from code changes the latch without Click. Property setters ignore an unchanged
 * value and otherwise ask for a repaint through repaintIfDrawing(), which DelayDrawing() can hold
 * back. Painting takes its geometry from contentRect(), pictureRect() and captionRect(), each
 * built on the one before, and its font from captionFont(), which remembers its last result.
 */
#include "gui/KqButton.h"

#include <QPainter>
#include <QIcon>
#include <QPainterPath>

#include "gui/Fonts.h"
#include "gui/MouseArgs.h"

namespace gui {

KqButton::KqButton(QWidget* parent) : QAbstractButton(parent), Control(ControlKind::KqButton) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  // `clicked` comes only from the user (mouse release inside, Space); the
  // latch moves before the page's Click handler reads Value.
  connect(this, &QAbstractButton::clicked, this, &KqButton::userClicked);
}

// The fitted font needs no reset here, as captionFont() compares the caption itself.
void KqButton::setCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  repaintIfDrawing();
}

// In option mode only latching touches the other buttons; releasing from code can leave the whole
// group released.
void KqButton::setValue(bool value) {
  if (value == value_) return;
  value_ = value;
  if (value_ && mode_ == Option) releaseOthers();
  repaintIfDrawing();
}

// The cache key tells whether both pixmaps share the same contents, so no pixels are compared.
void KqButton::setPicture(const QPixmap& picture) {
  if (picture.cacheKey() == picture_.cacheKey()) return;
  picture_ = picture;
  repaintIfDrawing();
}

void KqButton::setPictureLayout(PictureLayout layout) {
  if (layout == layout_) return;
  layout_ = layout;
  repaintIfDrawing();
}

// A plain flag, not a counter: after two calls with true, one call with false resumes drawing.
void KqButton::DelayDrawing(bool delay) {
  if (delay == delay_) return;
  delay_ = delay;
  if (!delay_) update();
}

void KqButton::setDisabledLook(bool on) {
  if (on == disabledLook_) return;
  disabledLook_ = on;
  repaintIfDrawing();
}

void KqButton::repaintIfDrawing() {
  if (!delay_) update();
}

void KqButton::applyFont() {
  Control::applyFont();
  repaintIfDrawing();
}

bool KqButton::hitButton(const QPoint& pos) const { return rect().contains(pos); }

// Clicking an option that is already latched leaves it latched but still emits Click.
void KqButton::userClicked() {
  if (mode_ == Latching) setValue(!value_);
  else if (mode_ == Option) setValue(true);
  emit Click();
}

// A group is the option-mode buttons with the same parent and the same Name(). The setValue(false)
// calls do not come back here, because only a latched value does.
void KqButton::releaseOthers() {
  if (!parentWidget()) return;
  for (KqButton* b : parentWidget()->findChildren<KqButton*>(Qt::FindDirectChildrenOnly)) {
    if (b != this && b->Name() == Name() && b->mode_ == Option) b->setValue(false);
  }
}

// MouseDown goes out before Qt marks the button as down, so a handler still sees the unpressed
// state.
void KqButton::mousePressEvent(QMouseEvent* e) {
  const MouseArgs a = mouseArgs(e, this);
  emit MouseDown(a.Button, a.Shift, a.X, a.Y);
  // Qt grabs the mouse for the pressed button, so the release comes back
  // here even when the pointer left the button.
  QAbstractButton::mousePressEvent(e);
}

// The base call is what leads to clicked, so MouseUp comes before Click and its handler still
// reads the old Value.
void KqButton::mouseReleaseEvent(QMouseEvent* e) {
  const MouseArgs a = mouseArgs(e, this);
  emit MouseUp(a.Button, a.Shift, a.X, a.Y);
  QAbstractButton::mouseReleaseEvent(e);
}

void KqButton::enterEvent(QEnterEvent* e) {
  QAbstractButton::enterEvent(e);
  hover_ = true;
  emit MouseOnButton(true);
  repaintIfDrawing();
}

void KqButton::leaveEvent(QEvent* e) {
  QAbstractButton::leaveEvent(e);
  hover_ = false;
  emit MouseOnButton(false);
  repaintIfDrawing();
}

// Pressing shifts the contents by one pixel but keeps their size, so the fitted font stays valid.
QRect KqButton::contentRect() const {
  QRect content = rect().adjusted(4, 3, -4, -3);
  if (isDown()) content.translate(1, 1);
  return content;
}

// The picture shrinks to fit but is not enlarged: 100 by 60 pixels in a content area of 40 by 30
// becomes 40 by 24.
QRect KqButton::pictureRect() const {
  const QRect content = contentRect();
  const QSize ps = picture_.size().scaled(content.size().boundedTo(picture_.size()), Qt::KeepAspectRatio);
  QRect pr(QPoint(0, 0), ps);
  if (caption_.isEmpty() || layout_ == PictureAlone) pr.moveCenter(content.center());
  else if (layout_ == PictureTop) pr.moveTopLeft({content.center().x() - ps.width() / 2, content.top()});
  else pr.moveTopLeft({content.left(), content.center().y() - ps.height() / 2});
  return pr;
}

// QRect's bottom() and right() are the last pixels inside, so the caption starts after a gap of
// one pixel under the picture or three beside it.
QRect KqButton::captionRect() const {
  QRect content = contentRect();
  if (picture_.isNull() || caption_.isEmpty()) return content;
  if (layout_ == PictureAlone) return {};
  const QRect pr = pictureRect();
  if (layout_ == PictureTop) content.setTop(pr.bottom() + 2);
  else content.setLeft(pr.right() + 4);
  return content;
}

QFont KqButton::captionFont() const {
  const QRect place = captionRect();
  const QFont base = font();
  // Only the size of the place counts, not its position, since the fit does not depend on where
  // the text stands.
  if (caption_ == fittedCaption_ && place.size() == fittedSize_ && base == fittedFrom_) return fitted_;
  const QFont f = fittedFont(base, place, Qt::AlignCenter | Qt::TextWordWrap, caption_);
  fitted_ = f;
  fittedFrom_ = base;
  fittedCaption_ = caption_;
  fittedSize_ = place.size();
  return f;
}

void KqButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Here "enabled" means drawn as enabled: a disabled button without the disabled look counts too.
  const bool enabled = isEnabled() || !disabledLook_;
  const bool sunk = isDown() || value_;
  QColor face = fromBgr(BackColor() == kNoColor ? vbButtonFace : BackColor());
  if (sunk) face = face.darker(118);
  else if (hover_ && enabled) face = face.lighter(108);
  // The half-pixel inset puts a one-pixel outline on pixel centres, so it stays sharp and inside
  // the widget.
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // Small buttons get a smaller radius: a height of 16 leaves 15 after the inset, hence 3.75
  // instead of 6.
  const qreal radius = std::min<qreal>(6.0, std::min(r.width(), r.height()) / 4);
  QPainterPath path;
  path.addRoundedRect(r, radius, radius);
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, sunk ? face.darker(108) : face.lighter(112));
  g.setColorAt(1, sunk ? face.lighter(104) : face.darker(108));
  p.fillPath(path, g);
  p.setPen(QPen(face.darker(sunk ? 170 : 145), value_ ? 2 : 1));
  p.drawPath(path);
  if (hasFocus()) {
    p.setPen(QPen(face.darker(200), 1, Qt::DotLine));
    p.drawRoundedRect(r.adjusted(3, 3, -3, -3), radius, radius);
  }

  if (!picture_.isNull()) {
    const QRect pr = pictureRect();
    if (enabled) p.drawPixmap(pr, picture_);
    else p.drawPixmap(pr, QIcon(picture_).pixmap(pr.size(), QIcon::Disabled));
  }
  if (caption_.isEmpty() || (layout_ == PictureAlone && !picture_.isNull())) return;
  p.setFont(captionFont());
  QColor text = fromBgr(ForeColor() == kNoColor ? vbButtonText : ForeColor());
  if (!enabled) text = fromBgr(vbGrayText);
  p.setPen(text);
  // Painted as plain text: no mnemonic, "&" shows as written.
  p.drawText(captionRect(), Qt::AlignCenter | Qt::TextWordWrap, caption_);
}

}  // namespace gui
