#pragma once
// The corner panel at the top left of the main window, on every page: the
// HOME button back to the home page and the connection picture, which the
// main window animates while it searches for the ECU; a click on the
// picture opens the Avanzate section (settings page).
#include "mainwindow/PaginaMDI.h"

namespace gui {
class Image;
class KqButton;
}  // namespace gui

namespace shell {

class FRM_KVRConnected : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FRM_KVRConnected(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});

  // Shows IMG_BUFFER(n) in IMG: 0 to 4 searching, 5 offline, 6 connected.
  void MostraFotogramma(int n) override;
  int Fotogramma() const { return fotogramma_; }

  void BUT_HOME_Click();
  void IMG_Click();

  gui::KqButton* BUT_HOME() const;
  gui::Image* IMG() const;
  gui::Image* IMG_BUFFER(int n) const;

 private:
  int fotogramma_ = -1;
};

}  // namespace shell
