#pragma once
// The OBD initialisation's status window: a small tool window over the main
// window with a cancel (later close) button, a lamp of two filled rectangles
// and the text of the step. The initialisation drives it; the window itself
// only raises the cancel flag and refuses to be closed from its title bar.
#include "mainwindow/PaginaMDI.h"

namespace gui {
class KqButton;
class Label;
class Shape;
}  // namespace gui

namespace mainwindow {

class FrmInitObd : public PaginaMDI {
  Q_OBJECT

 public:
  explicit FrmInitObd(QWidget* owner, const gui::FormsEnvironment& env = {});

  void CmdAnnulla_Click();
  void QueryUnload(int& Cancel, int UnloadMode) override;

  // The lamp's colours: the outer and the inner rectangle.
  void ColoriStato(bool riuscito);
  void MostraStato(bool visibile);
  bool StatoVisibile() const;
  void Titolo(const QString& testo);
  void Pulsante(const QString& testo);

  gui::KqButton* CmdAnnulla() const { return CmdAnnulla_; }
  gui::Label* LblTitolo() const { return LblTitolo_; }

 private:
  gui::KqButton* CmdAnnulla_ = nullptr;
  gui::Shape* ShpBack_ = nullptr;
  gui::Shape* ShpStato_ = nullptr;
  gui::Label* LblTitolo_ = nullptr;
  bool statoVisibile_ = true;
};

}  // namespace mainwindow
