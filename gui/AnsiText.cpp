#include "gui/AnsiText.h"

#include "core/ModLingue.h"

namespace gui {

QString fromAnsi(const std::string& bytes) { return ModLingue::TestoInterfaccia(bytes); }

std::string toAnsi(const QString& text) { return ModLingue::TestoProdotto(text); }

QString plainToolTip(const QString& text) {
  if (text.isEmpty()) return text;
  // "<qt>" forces rich text; escaped text inside it shows as written.
  QString html = text.toHtmlEscaped();
  html.replace('\n', "<br>");
  return "<qt>" + html + "</qt>";
}

QString withoutMnemonic(const QString& text) {
  QString out = text;
  out.replace('&', "&&");
  return out;
}

}  // namespace gui
