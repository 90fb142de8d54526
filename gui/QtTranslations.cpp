/*
 * Swaps the application's installed Qt translator for the one matching the dictionary's current
 * language.
 */
#include "gui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include "core/ClsLingue.h"

namespace gui {

bool applyQtTranslations(const ClsLingue& dizionario) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  // One translation at a time: the one of the language before goes first.
  static QPointer<QTranslator> installata;
  // The QPointer turns null if the application, its parent, has already deleted the translator, so
  // it is never deleted twice.
  if (installata) {
    QCoreApplication::removeTranslator(installata);
    delete installata;
  }
  const QString sigla = QString::fromStdString(dizionario.Sigla(dizionario.IdLingua())).trimmed().toLower();
  // The earlier translator is already gone here, so a failure leaves Qt's built-in texts.
  if (sigla.isEmpty()) return false;
  auto* traduzione = new QTranslator(app);
  if (!traduzione->load(QStringLiteral("qtbase_") + sigla, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete traduzione;
    return false;
  }
  QCoreApplication::installTranslator(traduzione);
  installata = traduzione;
  return true;
}

}  // namespace gui
