#pragma once
// The floating OBD window, always on top and outside the main window: the
// three correction bar stacks (bar view), or the map of which petrol sample
// cells hold a sample (table view), which asks to be closed once more than
// ten do. It asks for the sample tables every 2 s while shown.
#include <array>

#include "mainwindow/PaginaMDI.h"
#include "obd/PilaBarre.h"

namespace gui {
class Label;
class Shape;
}  // namespace gui

namespace obd {

class Frm_OBD_Mobile : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit Frm_OBD_Mobile(QWidget* owner = nullptr, const gui::FormsEnvironment& env = {});

  void Sbiancante();
  void CaricaLingua() override;
  void AggiornaOBDMobile() override;
  void QueryUnload(int& Cancel, int UnloadMode) override;

  PilaBarre& Pila(int banda) { return pile_[static_cast<size_t>(banda)]; }
  double ProssimaLettura() const { return ProssimaLetturaTabelle; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void VisualizzaTabellaCorrezioni();
  void VisualizzaCellaCampione(bool campione, int colonna, int riga);

  double ProssimaLetturaTabelle = 0;
  std::array<PilaBarre, 3> pile_{};
};

}  // namespace obd
