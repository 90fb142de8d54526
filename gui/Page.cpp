#include "gui/Page.h"

#include <QCloseEvent>
#include <QResizeEvent>
#include <algorithm>

#include "core/ClsLingue.h"
#include "core/CodePage.h"
#include "core/ModLingue.h"
#include "gui/AnsiText.h"
#include "gui/NumberText.h"
#include "gui/Rounding.h"

namespace gui {

Page::Page(const FormsEnvironment& env, DesignSize design, QWidget* parent)
    : QWidget(parent), env_(env), design_(design), size_(design), previous_(design),
      programDictionary_(ModMain::Dizionario),
      dictionary_(env.dictionary ? env.dictionary : &programDictionary_),
      texts_(dictionary_, {}) {
  const double dpi = logicalDpi(this);
  lastPixelSize_ = QSize(twipsToPixels(design.Width, dpi), twipsToPixels(design.Height, dpi));
  resize(lastPixelSize_);
}

Page::~Page() = default;

QWidget* Page::containerFor(const ControlSpec& desc) {
  if (desc.container.empty()) return this;
  Control* box = control(desc.container, desc.containerIndex);
  return box && box->widget() ? box->widget() : this;
}

void Page::registerControl(Control* c, const ControlSpec& desc) {
  controls_.push_back(c);
  c->applySpec(desc);
  if (QWidget* w = c->widget()) restackLayers(w->parentWidget());
}

Control* Page::control(const std::string& name, int index) const {
  for (Control* c : controls_)
    if (c->Name() == name && c->Index() == index) return c;
  return nullptr;
}

void Page::setGeometryTwips(double left, double top, double width, double height) {
  const double dpi = logicalDpi(this);
  const QRect px = toPixels({left, top, width, height}, dpi);
  move(px.topLeft());
  const bool changed = width != size_.Width || height != size_.Height;
  lastPixelSize_ = px.size();
  resize(px.size());
  // Qt delays the resize event of a hidden form; the page switch needs the
  // controls in place before it shows the form, so walk now.
  if (changed) resizeTo(width, height);
}

void Page::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The event of a size we set ourselves has already been handled.
  if (event->size() == lastPixelSize_) return;
  lastPixelSize_ = event->size();
  const double dpi = logicalDpi(this);
  resizeTo(pixelsToTwips(event->size().width(), dpi), pixelsToTwips(event->size().height(), dpi));
}

void Page::resizeTo(double width, double height) {
  // The size is the form's whatever the walk does; a nested resize (a layout
  // setting the form's own height) is not walked again.
  size_ = {width, height};
  if (!rule_.enabled || inResize_) return;
  if (rule_.skipWhenMinimised && window()->isMinimized()) return;
  // A zero previous size would divide by zero and a zero new size would make
  // the next one do so; the runtime raised an error there, we keep the boxes.
  if (previous_.Width <= 0 || previous_.Height <= 0 || width <= 0 || height <= 0) return;
  inResize_ = true;
  const float rx = static_cast<float>(width) / static_cast<float>(previous_.Width);
  const float ry = static_cast<float>(height) / static_cast<float>(previous_.Height);
  fontRatio_ = rx;
  // Fonts follow the smaller of the form's two ratios to its design size:
  // on a window wider than the design's shape the heights grow less than
  // the widths, and a caption laid out on two lines at the design size
  // would outgrow its label's height. Taken as the step from the size
  // reached, so a resize there and back leaves the fonts as they were.
  const auto scala = [this](double w, double h) {
    return std::min(w / design_.Width, h / design_.Height);
  };
  const float rf = static_cast<float>(scala(width, height) / scala(previous_.Width, previous_.Height));
  for (Control* c : controls_) scaleControl(*c, rx, ry, rf);
  previous_ = {roundHalfEven(width), roundHalfEven(height)};
  layoutHook();
  inResize_ = false;
  emit Resized();
}

void Page::scaleControl(Control& c, float rx, float ry, float rf) {
  if (rule_.skipTagZero && c.Tag() == "0") return;
  if (!rule_.forcedFamily.empty() && c.hasFont()) c.setFontName(rule_.forcedFamily);
  if (rule_.scaleFonts && c.hasFont() && !c.keepsFontOnResize()) {
    const float size = static_cast<float>(c.FontSize()) * rf;
    c.setFontSize(roundHalfEven(size));
  }
  if (!c.hasBox()) return;
  const TwipsRect& b = c.box();
  const double h = c.kind() == ControlKind::ComboBox ? b.Height : b.Height * ry;
  c.Move(b.Left * rx, b.Top * ry, b.Width * rx, h);
}

void Page::setMarker(const std::string& marker) { texts_ = SectionTexts(dictionary_, marker); }

QString Page::entry(int n) const { return dictText(*dictionary_, n); }

QString Page::captionFor(const CaptionSource& src, int lang) const {
  switch (src.from) {
    case CaptionSource::From::Marker:
      return dictText(*dictionary_, lang, texts_.base() + src.entry);
    case CaptionSource::From::Absolute:
      return dictText(*dictionary_, lang, src.entry);
    case CaptionSource::From::Fixed:
      return designCaption(fromAnsi(src.text));
    case CaptionSource::From::None:
      break;
  }
  return {};
}

void Page::CaricaLingua() {
  if (!texts_.marker().empty()) texts_.locate();
  // The current language is read once for the whole form.
  const int lang = dictionary_->IdLingua();
  for (Control* c : controls_) {
    const ControlSpec& s = c->desc();
    if (s.caption.from != CaptionSource::From::None) c->setCaptionText(captionFor(s.caption, lang));
    if (s.toolTip.from != CaptionSource::From::None) c->setToolTipText(captionFor(s.toolTip, lang));
  }
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

void Page::ApplicaFont(int charset, const std::string& name) {
  if (name.empty() || charset < 0 || charset > 255) return;
  // The face name is 8-bit text of the font file, in the set's code page.
  const std::string family = codepage::toUnicode(name, charset).toStdString();
  for (Control* c : controls_) {
    if (!c->hasFont() || c->ownFontProperties()) continue;
    c->setFontName(family);
  }
}

bool Page::unloadFromCode() {
  closingMode_ = 1;
  const bool closed = close();
  closingMode_ = 0;
  return closed;
}

void Page::closeEvent(QCloseEvent* event) {
  int cancel = 0;
  QueryUnload(cancel, closingMode_);
  if (cancel) event->ignore();
  else event->accept();
}

void Page::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && window() == this) emit Activate();
}

}  // namespace gui
