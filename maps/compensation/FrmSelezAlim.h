#pragma once
// The fuel-feed choice: a small modal dialog that lists the configuration
// templates, preselects the one the ECU's configuration comes from, and
// leaves the chosen template's file in FileConfigurazioneDaCaricare (empty
// when cancelled, closed, nothing chosen or the file gone). Made anew at
// each opening. Its callers: the compensation page's restore, the
// changeover page's fuel list and the firmware page's restore panel.
#include <functional>
#include <string>

#include "gui/Page.h"

namespace gui {
class KqButton;
class Label;
class ListBox;
}  // namespace gui

namespace maps {

// The template the ECU's configuration comes from: the first whose
// identifier equals block 15 value 47, -1 when none does. The changeover
// page's template list selects by the same rule.
int IndiceModelloDiSistema();

class FrmSelezAlim : public gui::Page {
  Q_OBJECT

 public:
  FrmSelezAlim(QWidget* owner, const gui::FormsEnvironment& env);

  // Shows the dialog modally over `owner` and returns when it has closed.
  static void Scegli(QWidget* owner, const gui::TextSource& dizionario);
  // Called with the dialog once it is shown (tests answer it from here).
  static inline std::function<void(FrmSelezAlim&)> AllApertura;

  gui::ListBox* CmbAlim() const { return lista_; }
  void Command1_Click();
  void CmdAnnulla_Click();
  void Form_KeyUp(int& KeyCode, int Shift) override;
  void QueryUnload(int& Cancel, int UnloadMode) override;
  bool Chiuso() const { return chiuso_; }

 private:
  void Form_Load();
  void chiudi();

  gui::ListBox* lista_ = nullptr;
  bool chiuso_ = false;
};

}  // namespace maps
