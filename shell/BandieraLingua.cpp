/*
 * Shows a language on a button as its flag, or as its name when no picture loads, and hands the
 * name back to the caller.
 */
#include "shell/BandieraLingua.h"

#include <QPixmap>
#include <string>

#include "core/ClsLingue.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "gui/KqButton.h"

namespace shell {

namespace {

// A language's flag at the size of the kit buttons.
QPixmap bandiera(const std::string& percorso) {
  if (percorso.empty()) return {};
  QPixmap p(QString::fromStdString(percorso));
  if (p.isNull()) return {};
  return p.scaledToWidth(32, Qt::SmoothTransformation);
}

}  // namespace

QString MostraLinguaSuPulsante(gui::KqButton* pulsante, int lingua) {
  const QString nome = ModLingue::TestoInterfaccia(ModMain::Dizionario.NomeLingua(lingua));
  const QPixmap icona = bandiera(ModLingue::IconaLingua(lingua));
  // Each branch also empties what the other fills, so a button given another language keeps no old
  // caption beside a flag and no old flag beside a name.
  if (!icona.isNull()) {
    pulsante->setPicture(icona);
    pulsante->setPictureLayout(gui::KqButton::PictureAlone);
    pulsante->setCaption(QString());
  } else {
    pulsante->setPicture(QPixmap());
    pulsante->setCaption(nome);
  }
  pulsante->setToolTipText(nome);
  return nome;
}

}  // namespace shell
