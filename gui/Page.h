#pragma once
// The base of every page, strip, pop-up and panel: a design size in twips,
// the control table, the proportional resize, the dictionary texts and the
// interface font, and the form-level keyboard preview.
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "gui/Control.h"
#include "gui/Dictionary.h"
#include "gui/FormsEnvironment.h"

namespace gui {

// Design sizes of the forms, in twips.
struct DesignSize {
  double Width = 12000;
  double Height = 7005;
};
inline constexpr DesignSize kPageSize{12000, 7005};
inline constexpr DesignSize kStripSize{12000, 750};
inline constexpr DesignSize kDashboardSize{11835, 1755};
inline constexpr DesignSize kCornerPanelSize{1500, 750};
inline constexpr DesignSize kSwitchPanelSize{1350, 1500};
inline constexpr DesignSize kLanguagePanelSize{13095, 750};
inline constexpr DesignSize kBusyIndicatorSize{3570, 705};

// How a form follows its size. The standard rule scales every control's
// left and width by the width ratio, top and height by the height ratio and
// font size by the step of the smaller of the form's two ratios to its
// design size, rounded; a few forms change it.
struct ResizeRule {
  bool enabled = true;             // the corner panel never resizes
  bool scaleFonts = true;          // port-search strip, language panel: off
  bool skipWhenMinimised = true;   // the language panel treats it like any size
  bool skipTagZero = false;        // language panel: controls tagged "0" stay
  std::string forcedFamily;        // the earlier edition's strip
};

class Page : public QWidget {
  Q_OBJECT

 public:
  Page(const FormsEnvironment& env, DesignSize design, QWidget* parent = nullptr);
  ~Page() override;

  const FormsEnvironment& environment() const { return env_; }

  // --- control table -----------------------------------------------------
  // Creates a control from its table line; table order is kept for the
  // resize walk and for ApplicaFont.
  template <class T>
  T* add(const ControlSpec& desc) {
    auto* c = new T(containerFor(desc));
    registerControl(c, desc);
    return c;
  }
  const std::vector<Control*>& controls() const { return controls_; }
  Control* control(const std::string& name, int index = -1) const;
  template <class T>
  T* get(const std::string& name, int index = -1) const {
    return dynamic_cast<T*>(control(name, index));
  }
  // Elements of a control array in index order.
  template <class T>
  std::vector<T*> array(const std::string& name) const {
    std::vector<T*> out;
    for (Control* c : controls_)
      if (c->Name() == name && c->Index() >= 0)
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
  }
  // A new element of a control array at run time, with element 0's look,
  // hidden; it is never destroyed before the form.
  template <class T>
  T* Load(const std::string& name, int index) {
    Control* first = control(name, 0);
    if (!first || control(name, index)) return nullptr;
    ControlSpec desc = first->desc();
    desc.index = index;
    desc.visible = false;
    desc.box = first->box();
    desc.font = first->fontSpec();
    return add<T>(desc);
  }

  // --- size in twips -----------------------------------------------------
  DesignSize designSize() const { return design_; }
  double ScaleWidth() const { return size_.Width; }
  double ScaleHeight() const { return size_.Height; }
  // The size the last resize walk started from (whole twips).
  DesignSize previousSize() const { return previous_; }
  // Places the form in twips and runs the resize at once, even while the form
  // is hidden (Qt would only resize it when shown).
  void setGeometryTwips(double left, double top, double width, double height);
  ResizeRule& resizeRule() { return rule_; }
  // The width ratio of the last resize (1 at load): the pages' RapportoLarghezza.
  float RapportoLarghezza() const { return fontRatio_; }

  // The proportional resize to a new size in twips: incremental from the
  // sizes reached, never recomputed from the design size.
  void resizeTo(double width, double height);

  // --- texts -------------------------------------------------------------
  // The form's section marker; texts are found after it.
  void setMarker(const std::string& marker);
  SectionTexts& texts() { return texts_; }
  const TextSource& dictionary() const { return *dictionary_; }
  // Text n after the marker in the current language.
  QString T(int offset) const { return texts_.text(offset); }
  // Absolute entry of the current language.
  QString entry(int n) const;
  // Fills captions and tooltips from the table's caption column, then applies
  // the interface font (ModLingue::NomeFont and CharsetFont). Forms extend it
  // with their lists and extra texts.
  virtual void CaricaLingua();
  // Sets the family of every control in table order, keeping size and bold;
  // nothing for an empty name or a character set outside 0..255.
  void ApplicaFont(int charset, const std::string& name);

  // --- keyboard ----------------------------------------------------------
  bool KeyPreview() const { return keyPreview_; }
  void setKeyPreview(bool on) { keyPreview_ = on; }
  // Seen first by a form with KeyPreview; set the code to 0 to swallow it.
  virtual void Form_KeyDown(int& KeyCode, int Shift) { (void)KeyCode; (void)Shift; }
  virtual void Form_KeyUp(int& KeyCode, int Shift) { (void)KeyCode; (void)Shift; }
  virtual void Form_KeyPress(int& KeyAscii) { (void)KeyAscii; }

  // --- closing -----------------------------------------------------------
  // Unload modes: 0 the user's close, 1 from code, 2 logout, 3 terminated.
  virtual void QueryUnload(int& Cancel, int UnloadMode) { (void)Cancel; (void)UnloadMode; }
  // Closes from code (mode 1); false when the form refused.
  bool unloadFromCode();

 signals:
  // Form_Activate: the window became the active window.
  void Activate();
  void Resized();

 protected:
  // The form's own layout after the walk (and its guard against the nested
  // resize a layout of its own height raises).
  virtual void layoutHook() {}
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QWidget* containerFor(const ControlSpec& desc);
  void registerControl(Control* c, const ControlSpec& desc);
  void scaleControl(Control& c, float rx, float ry, float rf);
  QString captionFor(const CaptionSource& src, int lang) const;

  FormsEnvironment env_;
  DesignSize design_;
  DesignSize size_;
  DesignSize previous_;
  ResizeRule rule_;
  float fontRatio_ = 1.0f;
  QSize lastPixelSize_;
  bool inResize_ = false;
  bool keyPreview_ = false;
  int closingMode_ = 0;
  std::vector<Control*> controls_;
  DizionarioTexts programDictionary_;
  const TextSource* dictionary_;
  SectionTexts texts_;
};

}  // namespace gui
