#pragma once
// The home menu (page 16): eight large picture buttons with their titles for
// the program's sections and for leaving it. It only dispatches: the section
// buttons go through the strips' click handlers, so the matching strip
// button is latched as if chosen there, and the exit button asks the main
// window to close. The Diagnosi button shows an alert face while the ECU
// reports stored faults, the ECU button while a firmware update is advised.
#include <array>

#include "mainwindow/PaginaMDI.h"

namespace gui {
class Image;
class KqButton;
class Label;
class Shape;
}  // namespace gui

namespace shell {

class FRM_KVRMenu : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FRM_KVRMenu(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});

  // The eight titles from "[Start_KVR_FRM_MENU]", then the interface font.
  void CaricaLingua() override;
  // Brings the alert faces of the Diagnosi and ECU buttons up to date.
  void AggiornaIcone() override;

  void BUT_Round_Click(int Index);
  // The pointer entered (true) or left (false) button Index; called from
  // code with false to draw the button's normal face.
  void BUT_Round_MouseOnButton(int Index, bool OnButton);

  gui::KqButton* BUT_Round(int i) const;
  gui::Label* LAB_Title(int i) const;
  gui::Image* IMG_REF(int k) const;
  // The IMG_REF picture button Index shows for this pointer state and Tag.
  int FacciaDelPulsante(int Index, bool OnButton) const;

 protected:
  void Form_KeyUp(int& KeyCode, int Shift) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  gui::Shape* SHP_Contorno = nullptr;
};

}  // namespace shell
