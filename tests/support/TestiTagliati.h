#pragma once
// Which captions of a form do not fit the place they are drawn in: a label's
// text (wrapped at its width when the label wraps), a button's caption or
// the item a drop-down list shows wider or taller than its place, measured
// in the font the control paints it in.
// One line per fault: "Form.Name(index) "text" needs WxH in WxH".
#include <QFontMetrics>
#include <QString>
#include <string>
#include <vector>

#include <QStyle>
#include <QStyleOptionComboBox>
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/OptionButton.h"
#include "gui/Page.h"

namespace kvrtest {

struct TestoTagliato {
  const gui::Control* controllo;
  std::string descrizione;
};

// The text laid out in `dove` as the control lays it out; true when it fits.
inline bool TestoEntra(const QFont& font, const QRect& dove, int flags, const QString& testo, QSize& serve) {
  const QRect r = QFontMetrics(font).boundingRect(dove, flags, testo);
  serve = r.size();
  return r.width() <= dove.width() && r.height() <= dove.height();
}

// The captions of one control that are cut; empty for a control that is
// hidden or draws no text.
inline std::vector<std::string> TestoTagliatoDi(const gui::Control& c, const QWidget& form) {
  auto* w = const_cast<gui::Control&>(c).widget();
  if (!w || !w->isVisibleTo(&form) || w->width() <= 0 || w->height() <= 0) return {};
  QRect dove;
  QString testo;
  int flags = 0;
  QFont font = w->font();
  if (auto* l = dynamic_cast<const gui::Label*>(&c)) {
    testo = l->text();
    dove = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    flags = static_cast<int>(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
  } else if (auto* b = dynamic_cast<const gui::KqButton*>(&c)) {
    if (b->Caption().isEmpty()) return {};
    testo = b->Caption();
    dove = b->captionRect();
    if (dove.isEmpty()) return {};
    flags = Qt::AlignCenter | Qt::TextWordWrap;
    font = b->captionFont();
  } else if (auto* k = dynamic_cast<const gui::CheckBox*>(&c)) {
    testo = k->Style() == 1 ? k->Caption() : k->text();
    dove = k->captionRect();
    flags = k->Style() == 1 ? Qt::AlignCenter | Qt::TextWordWrap : Qt::AlignLeft | Qt::AlignVCenter;
  } else if (auto* o = dynamic_cast<const gui::OptionButton*>(&c)) {
    testo = o->Style() == 1 ? o->Caption() : o->text();
    dove = o->captionRect();
    flags = o->Style() == 1 ? Qt::AlignCenter | Qt::TextWordWrap : Qt::AlignLeft | Qt::AlignVCenter;
  } else if (auto* cb = dynamic_cast<const gui::ComboBox*>(&c)) {
    // The item a drop-down list shows (an editable one shows it in its
    // edit field, which scrolls).
    if (cb->isEditable()) return {};
    testo = cb->currentText();
    QStyleOptionComboBox opt;
    opt.initFrom(cb);
    opt.editable = cb->isEditable();
    dove = cb->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, cb);
    flags = Qt::AlignLeft | Qt::AlignVCenter;
    font = cb->textFont();
  } else {
    return {};
  }
  if (testo.trimmed().isEmpty()) return {};
  QSize serve;
  if (TestoEntra(font, dove, flags, testo, serve)) return {};
  std::string nome = c.Name();
  if (c.Index() >= 0) nome += "(" + std::to_string(c.Index()) + ")";
  return {nome + " \"" + testo.toStdString() + "\" needs " + std::to_string(serve.width()) + "x" +
          std::to_string(serve.height()) + " in " + std::to_string(dove.width()) + "x" +
          std::to_string(dove.height()) + " (" + font.family().toStdString() + " " +
          std::to_string(font.pointSizeF()) + " pt)"};
}

// Every cut caption of the form, in table order.
inline std::vector<TestoTagliato> TestiTagliati(const gui::Page& form) {
  std::vector<TestoTagliato> out;
  for (const gui::Control* c : form.controls())
    for (std::string& d : TestoTagliatoDi(*c, form)) out.push_back({c, std::move(d)});
  return out;
}

}  // namespace kvrtest
