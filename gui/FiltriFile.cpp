#include "gui/FiltriFile.h"

#include <QStringList>
#include <iterator>

#include "core/ClsLingue.h"
#include "gui/AnsiText.h"
#include "gui/Dictionary.h"

namespace gui {

namespace {

const char* const kMarcatore = "[FiltriFile]";
// The names the dialogs showed before they came from the dictionary.
const char* const kNomiRiserva[] = {"", "Config Files", "Text Files", "View Files", "Mod Files", "Map Files",
                                    "All Files"};

}  // namespace

QString NomeTipoFile(TipoFile tipo, const TextSource* d) {
  static const DizionarioTexts programma(ModMain::Dizionario);
  const TextSource& diz = d ? *d : programma;
  const int n = static_cast<int>(tipo);
  const QString t = fromAnsi(textAfterMarker(diz, kMarcatore, n));
  if (!t.isEmpty()) return t;
  return n > 0 && n < static_cast<int>(std::size(kNomiRiserva)) ? QString::fromLatin1(kNomiRiserva[n]) : QString();
}

QString FiltroDialogo(std::initializer_list<FiltroFile> filtri, const TextSource* d) {
  QStringList voci;
  // "*" is every file here: "*.*" would leave out the names without a point.
  for (const FiltroFile& f : filtri)
    voci << NomeTipoFile(f.tipo, d) + QStringLiteral(" (") +
                (f.tipo == TipoFile::Tutti ? QStringLiteral("*") : f.modelli) + QStringLiteral(")");
  return voci.join(QStringLiteral(";;"));
}

}  // namespace gui
