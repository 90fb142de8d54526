#pragma once
// The OBD mini-map window: the OBD correction table as a 15 x 8 grid with
// the engine's cell marked, the three load bands beside it, the trims and
// loop status of both banks, and the buttons that open a table file and
// write it, save the ECU, clear the table and copy the grid.
#include <functional>
#include <string>

#include "mainwindow/PaginaMDI.h"

namespace gui {
class FlexGrid;
class FormTimer;
class KqButton;
class Label;
class Shape;
}  // namespace gui

namespace adaptive {

mainwindow::PaginaMDI* CreaFrmMappetta(QWidget* owner);

// The file dialogs (save true: the save dialog); the chosen name, empty when
// cancelled. Tests put their own in place.
inline std::function<std::string(bool salva, const std::string& filtro, const std::string& cartella)> ScegliFile;

class FrmMappetta : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FrmMappetta(QWidget* owner, const gui::FormsEnvironment& env = {});
  ~FrmMappetta() override;

  void AggiornaVariabiliMappettaSatellite() override;
  void AggiornaGrigliaMappetta(const std::string& tabella);
  void AggiornaParametriObdMappettaSatellite();
  void DisponiRegioniCarico() override;
  void CaricaLingua() override;
  void CmdMappaOpen_Click();
  void CmdMappaSave_Click();
  void CmdMappaReset_Click();
  void CmdClipMatrix_Click();
  void Timer1_Timer();
  void Form_Activate();
  void Form_Resize() override;

  gui::FlexGrid* Griglia() const { return grid_; }
  int32_t ColonnaCursore = 1, RigaCursore = 1;
  // A chosen file whose operation waits for a free slot.
  const std::string& FileInAttesa() const { return fileInAttesa_; }

 protected:
  void layoutHook() override;

 private:
  double ProssimaRichiestaTabella = 0;
  std::string UltimaTabellaMostrata;
  int BaseTesti = 0;
  gui::FlexGrid* grid_ = nullptr;
  // 38 or 8 with its file, waiting for the slot.
  int32_t operazioneInAttesa_ = 0;
  std::string fileInAttesa_;
  bool costruito_ = false;
};

}  // namespace adaptive
