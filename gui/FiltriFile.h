#pragma once
// The kinds of file the program's file dialogs offer, named in the language
// chosen: every dialog builds its filter here, so that none shows English
// names beside buttons in Italian.
#include <QString>
#include <initializer_list>

namespace gui {

class TextSource;

enum class TipoFile { Configurazione = 1, Testo = 2, Registrazione = 3, Esportazione = 4, Mappe = 5, Tutti = 6 };

struct FiltroFile {
  TipoFile tipo;
  // The patterns, blank-separated ("*.cqn", "*.tun *.cqn"); every file for
  // TipoFile::Tutti whatever is given.
  QString modelli;
};

// The kind's name in the dictionary's current language; `d` null: the
// program's dictionary.
QString NomeTipoFile(TipoFile tipo, const TextSource* d = nullptr);

// A dialog's filter list, "Name (patterns);;Name (patterns)".
QString FiltroDialogo(std::initializer_list<FiltroFile> filtri, const TextSource* d = nullptr);

}  // namespace gui
