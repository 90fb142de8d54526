/*
 * Keeps a value within a range and paints it as a bar inside a grey frame. The setters store a
 * change and request a repaint; paintEvent works out the filled length from the range and draws it
 * whole or in segments.
 */
#include "gui/ProgressBar.h"

#include <QPainter>
#include <cmath>

namespace gui {

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent), Control(ControlKind::ProgressBar) {}

void ProgressBar::setMin(double v) {
  if (v == min_) return;
  min_ = v;
  // The value is pulled up to a raised minimum, as setMax pulls it down to a lowered maximum.
  value_ = std::max(value_, min_);
  update();
}

void ProgressBar::setMax(double v) {
  if (v == max_) return;
  max_ = v;
  value_ = std::min(value_, max_);
  update();
}

void ProgressBar::setValue(double v) {
  // Widen the range first: with a maximum of 100, a value of 150 is dropped, not clamped.
  if (v < min_ || v > max_ || v == value_) return;
  value_ = v;
  update();
}

void ProgressBar::setOrientation(int orientation) { if (orientation != orientation_) { orientation_ = orientation; update(); } }
void ProgressBar::setScrolling(int scrolling) { if (scrolling != scrolling_) { scrolling_ = scrolling; update(); } }
void ProgressBar::setBarColor(BgrColor c) { if (c != bar_) { bar_ = c; update(); } }

void ProgressBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect frame = rect().adjusted(0, 0, -1, -1);
  p.fillRect(rect(), fromBgr(BackColor() == kNoColor ? vbButtonFace : BackColor()));
  p.setPen(QColor(128, 128, 128));
  p.drawRect(frame);
  const double span = max_ - min_;
  if (span <= 0) return;
  const QRect inner = rect().adjusted(2, 2, -2, -2);
  const double part = std::clamp((value_ - min_) / span, 0.0, 1.0);
  const bool vertical = orientation_ == 1;
  // With a range of 0 to 100, a value of 25 and 200 pixels inside, the length is 50.
  const int length = static_cast<int>(std::lround((vertical ? inner.height() : inner.width()) * part));
  QRect bar = inner;
  // QRect's bottom is its last row, so with bottom 101 and length 25 the top is 77, giving rows 77
  // to 101.
  if (vertical) bar.setTop(inner.bottom() - length + 1);
  else bar.setWidth(length);
  if (length <= 0) return;
  const QColor c = fromBgr(bar_);
  if (scrolling_ == 1) {
    p.fillRect(bar, c);
    return;
  }
  // Segments a little taller than wide, with one-pixel gaps.
  const int across = vertical ? inner.width() : inner.height();
  // A bar 15 pixels across gets segments of 10.
  const int seg = std::max(3, across * 2 / 3);
  for (int at = 0; at < length; at += seg + 2) {
    // The last segment is cut at the filled length: for 30 pixels, segments of 10 start at 0, 12
    // and 24, the last 6 long.
    const int len = std::min(seg, length - at);
    if (vertical) p.fillRect(inner.left(), inner.bottom() - at - len + 1, inner.width(), len, c);
    else p.fillRect(inner.left() + at, inner.top(), len, inner.height(), c);
  }
}

}  // namespace gui
