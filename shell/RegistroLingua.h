#pragma once
// The one list of the text reloads a language change runs: every page,
// strip and side window reloads its texts (and its lists of dictionary
// items) in a fixed order, from the settings page or from the language
// panel. A step is "Form.Method". A step "Form.CaricaLingua" or
// "Form.CaricaLingua_Gen" calls that method of the form the main window
// holds (a side window is created for it); any step can be taken over by the
// form that owns it, and the steps of other methods (lists of dictionary
// items, the diagnosis tables) run only once their form has joined. Forms
// that do not exist are skipped.
//
// Order: a form that copies a caption of another form reloads after it, so
// it never copies a text of the old language (the changeover page copies
// the injection-management page's LblMonoFuel, so that page comes first).
#include <QPointer>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QObject;

namespace mainwindow {
class MDIFrm;
}

namespace shell {

class RegistroLingua {
 public:
  using Azione = std::function<void()>;

  // The steps of the settings page's language change.
  static const std::vector<std::string>& OrdineImpostazioni();
  // The steps of the language panel's change (the same steps, another order).
  static const std::vector<std::string>& OrdinePannello();

  // A form takes a step over with its own action; the action leaves with its
  // owner. A second registration of the same step replaces the first.
  static void Registra(const std::string& passo, QObject* proprietario, Azione azione);
  static void Rimuovi(const std::string& passo);

  // Runs the steps in order against the forms of the main window (null: the
  // loaded one). Returns the steps that ran.
  static std::vector<std::string> Esegui(const std::vector<std::string>& ordine,
                                         mainwindow::MDIFrm* mdi = nullptr);
  // The steps the last run ran (what the tests look at).
  static const std::vector<std::string>& UltimiPassi();

 private:
  struct Voce {
    QPointer<QObject> proprietario;
    Azione azione;
  };
  static std::map<std::string, Voce>& voci();
  static bool eseguiPasso(const std::string& passo, mainwindow::MDIFrm* mdi);
};

}  // namespace shell
