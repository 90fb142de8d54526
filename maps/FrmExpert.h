#pragma once
// The live-data dump: a small side window listing every decoded value of
// the live-data block by name, kept current by the main window's refresh,
// with a STOP toggle that freezes the list. It changes nothing.
#include <string>

#include "ecu/ModBlck.h"
#include "mainwindow/PaginaMDI.h"

namespace gui {
class KqButton;
class TextBox;
}  // namespace gui

namespace maps {

// The 54 lines "NAME: value" of block 1, CR LF between them; a value the
// block does not hold shows as 0.
std::string TestoDatiLive(const BloccoEcu& blocco1);

class FrmExpert : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FrmExpert(QWidget* owner = nullptr, const gui::FormsEnvironment& env = {});

  void AggiornaValori() override;
  void QueryUnload(int& Cancel, int UnloadMode) override;

  gui::KqButton* Check1() const { return check1_; }
  gui::TextBox* Text1() const { return text1_; }

  // The list follows the window's height.
  void Form_Resize() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  gui::KqButton* check1_ = nullptr;
  gui::TextBox* text1_ = nullptr;
};

}  // namespace maps
