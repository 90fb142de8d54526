/*
 * Holds a control's box in twips, its font and its BGR colours, and pushes them to the Qt widget
 * that widget() returns. Move and the single-value font and colour setters store a changed value
 * and run the matching apply step; applySpec stores a whole table line first and then runs the
 * steps. FontWatch works the other way, bringing a family set on the widget from outside back into
 * font_. ZOrder and restackLayers keep the stacking of sibling controls.
 */
#include "gui/Control.h"

#include <QEvent>
#include <QFont>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/AnsiText.h"
#include "gui/Fonts.h"
#include "gui/NumberText.h"

namespace gui {

namespace {

// Tells the control when its widget's font changed from outside.
class FontWatch : public QObject {
 public:
  // The widget owns the watcher and deletes it; the control must stay alive for as long as font
  // events can arrive.
  FontWatch(QWidget* w, Control* c) : QObject(w), control_(c) { w->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FontChange) control_->adoptWidgetFamily();
    return false;
  }

 private:
  Control* control_;
};

}  // namespace

bool isGraphical(ControlKind kind) {
  switch (kind) {
    case ControlKind::Label:
    case ControlKind::Shape:
    case ControlKind::Line:
    case ControlKind::Image:
      return true;
    default:
      return false;
  }
}

void Control::setIdentity(std::string name, int index) {
  name_ = std::move(name);
  index_ = index;
  if (QWidget* w = widget()) {
    // Index 3 of "cmd" becomes "cmd(3)"; a negative index means a control outside an array and
    // leaves the bare name.
    w->setObjectName(QString::fromStdString(index < 0 ? name_ : name_ + "(" + std::to_string(index) + ")"));
  }
}

void Control::Move(double left, double top, double width, double height) {
  const TwipsRect next{left, top, width, height};
  if (next == box_) return;
  box_ = next;
  applyBox();
}

void Control::Move(double left, double top) { Move(left, top, box_.Width, box_.Height); }

void Control::setFontSize(double points) {
  if (points == font_.points) return;
  font_.points = points;
  applyFont();
}

void Control::setFontName(const std::string& family) {
  if (family == font_.family) return;
  font_.family = family;
  applyFont();
}

void Control::setFontBold(bool bold) {
  if (bold == font_.bold) return;
  font_.bold = bold;
  applyFont();
}

void Control::setFontStrikethru(bool on) {
  if (on == font_.strikethrough) return;
  font_.strikethrough = on;
  applyFont();
}

void Control::setFontSpec(const FontSpec& font) {
  font_ = font;
  applyFont();
}

void Control::setOwnFontProperties(bool own) {
  ownFont_ = own;
  // The core's ApplicaFont skips widgets marked so.
  if (QWidget* w = widget()) w->setProperty("kvrOwnFont", own);
}

void Control::adoptWidgetFamily() {
  const QWidget* w = widget();
  // applyFont's own setFont sends a FontChange that comes back here, and applyingFont_ keeps it
  // from being taken for an outside change.
  if (applyingFont_ || !w || !hasFont()) return;
  const std::string family = w->font().family().toStdString();
  // The widget carries the name faceName made of font_.family. Comparing in that form keeps the
  // original name until the widget really has another face; size and style are not taken over.
  if (family != faceName(font_.family).toStdString()) font_.family = family;
}

void Control::setForeColor(BgrColor c) {
  if (c == fore_) return;
  fore_ = c;
  applyColors();
}

void Control::setBackColor(BgrColor c) {
  if (c == back_) return;
  back_ = c;
  applyColors();
}

bool Control::Visible() const {
  const QWidget* w = widget();
  // isHidden asks for the widget's own flag; isVisible would also be false while the page around
  // it is not shown.
  return w ? !w->isHidden() : false;
}

bool Control::Enabled() const {
  const QWidget* w = widget();
  // This attribute marks a widget disabled by its own setEnabled, so a control inside a disabled
  // parent still counts as enabled.
  return w ? !w->testAttribute(Qt::WA_ForceDisabled) : false;
}

void Control::setToolTipText(const QString& text) {
  if (QWidget* w = widget()) w->setToolTip(plainToolTip(text));
}

void Control::ZOrder(int position) {
  QWidget* w = widget();
  if (!w || !w->parentWidget()) return;
  // With siblings at 0, 2 and -1, position 0 gives serial 3 and any other position gives -2. The
  // control's own serial is left out, so repeated calls do not climb.
  long extreme = 0;
  for (QObject* o : w->parentWidget()->children()) {
    auto* c = dynamic_cast<Control*>(o);
    if (!c || c == this) continue;
    extreme = position == 0 ? std::max(extreme, c->zSerial_) : std::min(extreme, c->zSerial_);
  }
  zSerial_ = position == 0 ? extreme + 1 : extreme - 1;
  restackLayers(w->parentWidget());
}

void Control::applySpec(const ControlSpec& desc) {
  desc_ = desc;
  setIdentity(desc.name, desc.index);
  tag_ = desc.tag;
  font_ = desc.font;
  fore_ = desc.foreColor;
  back_ = desc.backColor;
  box_ = desc.box;
  if (desc.caption.from == CaptionSource::From::Fixed) setCaptionText(designCaption(fromAnsi(desc.caption.text)));
  applyFlags(desc.visible, desc.enabled);
  // A spec may be applied again; the check keeps a single watcher per control.
  if (QWidget* w = widget(); w && !fontWatch_) {
    fontWatch_ = new FontWatch(w, this);
  }
  applyFont();
  applyColors();
  applyBox();
}

void Control::applyFlags(bool visible, bool enabled) {
  if (QWidget* w = widget()) {
    w->setVisible(visible);
    w->setEnabled(enabled);
  }
}

void Control::applyBox() {
  if (!hasBox()) return;
  QWidget* w = widget();
  if (!w) return;
  w->setGeometry(toPixels(box_, logicalDpi(w)));
}

QFont Control::qtFont() const {
  const QWidget* w = widget();
  // Starting from the widget's font keeps its family when font_ names none, and its size when
  // points is not positive.
  QFont f = w ? w->font() : QFont();
  if (!font_.family.empty()) f.setFamily(faceName(font_.family));
  // Qt refuses sizes below 1 point; the twips box still shrinks.
  if (font_.points > 0) f.setPointSizeF(std::max(1.0, font_.points));
  f.setBold(font_.bold);
  f.setItalic(font_.italic);
  f.setUnderline(font_.underline);
  f.setStrikeOut(font_.strikethrough);
  return f;
}

void Control::applyFont() {
  QWidget* w = widget();
  if (!w || !hasFont()) return;
  applyingFont_ = true;
  w->setFont(qtFont());
  applyingFont_ = false;
}

void Control::applyColors() {
  QWidget* w = widget();
  if (!w) return;
  QPalette pal = w->palette();
  if (back_ != kNoColor) {
    const QColor c = fromBgr(back_);
    // Widgets take their background from different roles: labels from Window, edit fields from
    // Base, buttons from Button. The text roles below are set together for the same reason.
    pal.setColor(QPalette::Window, c);
    pal.setColor(QPalette::Base, c);
    pal.setColor(QPalette::Button, c);
  }
  if (fore_ != kNoColor) {
    const QColor c = fromBgr(fore_);
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::Text, c);
    pal.setColor(QPalette::ButtonText, c);
  }
  w->setPalette(pal);
}

void restackLayers(QWidget* container) {
  if (!container) return;
  std::vector<Control*> list;
  for (QObject* o : container->children()) {
    if (auto* c = dynamic_cast<Control*>(o); c && c->widget()) list.push_back(c);
  }
  // Stable: controls of equal z keep their creation (table) order.
  std::stable_sort(list.begin(), list.end(), [](Control* a, Control* b) {
    const bool ga = isGraphical(a->kind()), gb = isGraphical(b->kind());
    // Graphical controls sort first and so end up lowest: a label with serial 5 stays under a
    // button with serial 0.
    if (ga != gb) return ga;
    return a->zSerial() < b->zSerial();
  });
  // Each raise() puts its widget above all siblings, so the last in the list ends on top.
  for (Control* c : list) c->widget()->raise();
}

}  // namespace gui
