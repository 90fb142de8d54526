#pragma once
// The first start's language choice: one option per dictionary language in
// two columns; releasing any mouse button over an option chooses that
// language and closes the dialog. The user cannot close it otherwise.
#include "gui/Page.h"

namespace gui {
class OptionButton;
}

namespace shell {

class FrmLingua : public gui::Page {
  Q_OBJECT

 public:
  explicit FrmLingua(QWidget* parent = nullptr);

  // Shows the dialog modally; returns once a language was chosen.
  static void Mostra();

  void Option1_MouseUp(int Index, int Button);
  void QueryUnload(int& Cancel, int UnloadMode) override;
  // The dialog's height in twips as the load computed it.
  double AltezzaTwips() const { return altezza_; }
  bool Scelta() const { return scelta_; }

 private:
  double altezza_ = 2730;
  bool scelta_ = false;
};

}  // namespace shell
