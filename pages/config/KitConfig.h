#pragma once
// What the four configuration pages share: the page base (Esc to the home
// menu, the markers looked up in language 0 or in the current language,
// the caret-less focus sink), the lists filled from a "|" text with each
// item's number kept beside its text, and the selection rules.
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "gui/PictureStore.h"
#include "mainwindow/PaginaMDI.h"

namespace gui {
class ComboBox;
}

namespace config {

// The item's number as the list was filled (never its shown text parsed
// back); none for an item that is no number.
std::optional<double> NumeroVoce(const gui::ComboBox* c, int i);

// The first item whose number satisfies the rule, -1 when none.
int PrimaVoce(const gui::ComboBox* c, const std::function<bool(double)>& regola);
inline int PrimaUguale(const gui::ComboBox* c, double v) {
  return PrimaVoce(c, [v](double n) { return n == v; });
}
inline int PrimaAlmeno(const gui::ComboBox* c, double v) {
  return PrimaVoce(c, [v](double n) { return n >= v; });
}

// Fills a list from a "|" text (numbers divided by `divisore` when not 0).
void RiempiDaLista(gui::ComboBox* c, const std::string& lista, int32_t divisore = 0);

// The pictures the pages draw at run time: cell backgrounds, the buttons'
// glyphs, the OK mark and the show and hide arrows.
const gui::PictureStore& ImmaginiConfig();

class PaginaConfig : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  PaginaConfig(const std::string& nome, QWidget* parent, const gui::FormsEnvironment& env);

  // Esc, wherever the focus is on the page, shows the home menu.
  void Form_KeyUp(int& KeyCode, int Shift) override;

 protected:
  // The marker's entry number; one past the last entry when it is missing,
  // so every text after it is empty.
  int Marcatore(const std::string& marcatore, bool linguaCorrente) const;
  // Entry `n` of the current language.
  QString Voce(int n) const;
  std::string VoceByte(int n) const;
  // A catalogue model's name in the page's language: the dictionary names
  // the product's models by id (id k at entry k + 1 after `marcatore`, for
  // the first `nominati` ids); a model it does not name keeps the
  // configuration INI's name.
  std::string NomeModello(const std::string& marcatore, int32_t nominati, int32_t id,
                          const std::string& nomeIni) const;
  // The two-item list of absolute entries 19 (off) and 18 (on).
  void RiempiSpentoAcceso(gui::ComboBox* c) const;
  // The read-only caption box that takes the focus after a refresh.
  void DaiFuocoA(const std::string& nome);
  // The page's back colour.
  void ColoreSfondo(gui::BgrColor c);
  // The common box of a failed list fill.
  void ErroreConfig(const std::string& contesto) const;

  gui::ControlSpec Spec(gui::ControlKind kind, const std::string& nome, double l, double t, double w, double h,
                        int indice = -1) const;
};

}  // namespace config
