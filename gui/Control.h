#pragma once
// One control of a form as its control table gives it: kind, name and index,
// box in twips, caption source, font, colours, Tag, visible and enabled. The
// box is kept in double twips; the widget only ever gets it rounded to whole
// pixels, and every formula of a page reads the twips box.
#include <QString>
#include <string>

#include "gui/Colors.h"
#include "gui/Twips.h"

class QObject;
class QWidget;
class QFont;

namespace gui {

enum class ControlKind {
  KqButton, FlexGrid, ComboBox, ListBox, CheckBox, OptionButton, TextBox, Label,
  Shape, Line, Image, PictureBox, Frame, ProgressBar, ScrollBar, Slider, Timer,
};

// The runtime draws graphical controls beneath windowed ones, whatever their
// z-order; the layer keeps that rule (a label never covers a button).
bool isGraphical(ControlKind kind);

// Where a control's caption comes from.
struct CaptionSource {
  enum class From { None, Marker, Absolute, Fixed };
  From from = From::None;
  int entry = 0;     // offset after the form's marker, or absolute entry
  std::string text;  // fixed text, Windows-1252 bytes

  static CaptionSource offset(int n) { return {From::Marker, n, {}}; }
  static CaptionSource absolute(int n) { return {From::Absolute, n, {}}; }
  static CaptionSource fixed(std::string t) { return {From::Fixed, 0, std::move(t)}; }
};

struct FontSpec {
  std::string family;   // empty: no font of its own (lines, shapes, timers)
  double points = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
};

// One line of a control table.
struct ControlSpec {
  ControlKind kind = ControlKind::Label;
  std::string name;
  int index = -1;  // -1: not an element of a control array
  TwipsRect box;
  CaptionSource caption;
  CaptionSource toolTip;
  FontSpec font;
  BgrColor foreColor = kNoColor;
  BgrColor backColor = kNoColor;
  std::string tag;
  bool visible = true;
  bool enabled = true;
  // Name (and index) of the container control; empty = the form itself.
  std::string container;
  int containerIndex = -1;
};

class Control {
 public:
  explicit Control(ControlKind kind) : kind_(kind) {}
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // The widget that shows the control (nullptr for a timer).
  virtual QWidget* widget() = 0;
  const QWidget* widget() const { return const_cast<Control*>(this)->widget(); }

  ControlKind kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  int Index() const { return index_; }
  void setIdentity(std::string name, int index);

  const std::string& Tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }

  // The box in twips. Lines and timers have none (the resize walk skips them).
  virtual bool hasBox() const { return kind_ != ControlKind::Line && kind_ != ControlKind::Timer; }
  const TwipsRect& box() const { return box_; }
  double Left() const { return box_.Left; }
  double Top() const { return box_.Top; }
  double Width() const { return box_.Width; }
  double Height() const { return box_.Height; }
  void Move(double left, double top, double width, double height);
  void Move(double left, double top);
  void setLeft(double v) { Move(v, box_.Top, box_.Width, box_.Height); }
  void setTop(double v) { Move(box_.Left, v, box_.Width, box_.Height); }
  void setWidth(double v) { Move(box_.Left, box_.Top, v, box_.Height); }
  void setHeight(double v) { Move(box_.Left, box_.Top, box_.Width, v); }
  void setBox(const TwipsRect& box) { Move(box.Left, box.Top, box.Width, box.Height); }

  // Font: controls without one (shapes, lines, images, timers) answer false.
  bool hasFont() const { return !font_.family.empty() || font_.points > 0; }
  const FontSpec& fontSpec() const { return font_; }
  double FontSize() const { return font_.points; }
  void setFontSize(double points);
  const std::string& FontName() const { return font_.family; }
  void setFontName(const std::string& family);
  bool FontBold() const { return font_.bold; }
  void setFontBold(bool bold);
  void setFontStrikethru(bool on);
  void setFontSpec(const FontSpec& font);
  // Controls that keep a font of their own (the gauges) refuse ApplicaFont.
  bool ownFontProperties() const { return ownFont_; }
  void setOwnFontProperties(bool own);
  // A control whose font the page fits itself (the resize leaves it).
  bool keepsFontOnResize() const { return keepFontOnResize_; }
  void setKeepsFontOnResize(bool keep) { keepFontOnResize_ = keep; }

  BgrColor ForeColor() const { return fore_; }
  BgrColor BackColor() const { return back_; }
  void setForeColor(BgrColor c);
  void setBackColor(BgrColor c);

  // The runtime's own Visible and Enabled flags (not those inherited from a
  // hidden or disabled container).
  bool Visible() const;
  bool Enabled() const;

  // The table's visible and enabled flags (a timer has no widget to take them).
  virtual void applyFlags(bool visible, bool enabled);

  // The caption and tooltip as a form's text load sets them.
  virtual void setCaptionText(const QString& text) { (void)text; }
  virtual void setToolTipText(const QString& text);

  // A face set on the widget from outside (the core's ApplicaFont walks the
  // widgets of a form) becomes the control's own, so a later resize keeps it.
  void adoptWidgetFamily();

  // ZOrder 0 brings the control in front within its layer, 1 sends it back.
  void ZOrder(int position = 0);
  long zSerial() const { return zSerial_; }

  // Applies a table line: identity, box, font, colours, Tag, flags.
  void applySpec(const ControlSpec& desc);
  const ControlSpec& desc() const { return desc_; }

 protected:
  // Puts the twips box on the widget; custom boxes (lines) override.
  virtual void applyBox();
  // Puts the font on the widget.
  virtual void applyFont();
  // Puts the colours on the widget; self-painted controls just repaint.
  virtual void applyColors();
  // The font the widget is drawn with.
  QFont qtFont() const;

 private:
  ControlKind kind_;
  ControlSpec desc_;
  std::string name_;
  int index_ = -1;
  std::string tag_;
  TwipsRect box_;
  FontSpec font_;
  bool ownFont_ = false;
  bool keepFontOnResize_ = false;
  bool applyingFont_ = false;
  QObject* fontWatch_ = nullptr;
  BgrColor fore_ = kNoColor;
  BgrColor back_ = kNoColor;
  long zSerial_ = 0;
};

// Restacks the controls inside `container`: graphical ones behind windowed
// ones, each layer in its z-order.
void restackLayers(QWidget* container);

}  // namespace gui
