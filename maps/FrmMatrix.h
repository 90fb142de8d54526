#pragma once
// The gas map page (page 12): the map as a grid of 23 injection-time rows
// by 24 rpm columns with the axes as headers, the ECU's working point
// marked in it, the correction bar, and the map's editing: steps, values
// through the value-entry dialog, the load bands, undo and the clipboard.
// Each edit changes the cells, copies them into the map and asks the main
// window for operation 11, which writes what changed.
#include <cstdint>
#include <functional>
#include <memory>

#include <QFont>
#include <QPixmap>
#include <QString>

#include "mainwindow/PaginaMDI.h"
#include "maps/ModificaMappa.h"

namespace gui {
class FlexGrid;
class KqButton;
class CheckBox;
class PictureBox;
class Shape;
class Label;
class Line;
}  // namespace gui

namespace maps {

// The correction bar's value from the two smoothed on-times (state A and
// state B, -1 for no reading); the readings are updated in place.
struct LettureBarra {
  int32_t A = 0, B = 0;
};
int32_t ValoreBarraCorrezione(LettureBarra& letture, bool chiave, int32_t alimentazione, int32_t risInj,
                              int32_t tempoOn);

// The grid's font size for a column width in twips: the larger the wider,
// but never so large that an injection-time header ("10,8") is cut.
int DimensioneCaratteriGriglia(double larghezzaColonna, const QFont& carattere, const QString& separatore, double dpi);

class FrmMatrix : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FrmMatrix(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});
  ~FrmMatrix() override;

  uint8_t TipoMat = 0;  // 0 band view, 1 free view, 2 free view for page 7

  // ---- What the main window calls ----
  void CambiaTipoGriglia(int32_t tipo) override;
  void CaricaLingua() override;
  void CaricaAssiInMatrice() override;
  void CaricaMatriceInGriglia() override;
  void AbilitaTasti() override;
  void AggiornaCursMappa() override;
  void VisualizzaPuntoMatrice(int32_t x, int32_t y) override;
  void Form_Resize() override;

  void ColoraMatriceVuota();
  void ColoraMatriceFascie(int y1, int y2, int32_t sel);

  // ---- The undo copy ----
  void AggiornaUndo();
  void ReplaceUndo();
  // Undo is offered once an edit took its copy, and only while the map is
  // the one that edit (or the last undo) left: a map replaced as a whole
  // (read, file, axes, map and line switch) withdraws it.
  bool UndoOfferto() const;

  // ---- Editing ----
  void CmdUp_Click();
  void CmdDw_Click();
  void CmdUndo_Click();
  void GrdInj_Click();
  void GrdInj_KeyUp(int& KeyCode, int Shift);
  void ChkSIM_Click();
  void Chk64_Click();
  void IncollaDaAppunti();
  // The buttons that lead to the other editors.
  void CmdSwictMap_Click();
  void CmdChgAxis_Click();
  void CmdTableComp_Click();
  // The axis editor (the page installs its own; a caller may replace it).
  std::function<void()> ApriEditorAssi;
  void Form_KeyUp(int& KeyCode, int Shift) override;

  int32_t StatoSelezione() const { return statoSelezione_; }
  void setStatoSelezione(int32_t s) { statoSelezione_ = s; }
  gui::FlexGrid* GrdInj() const { return grid_; }
  int32_t CellaCursoreX() const { return cellaX_; }
  int32_t CellaCursoreY() const { return cellaY_; }
  // An Enter edit or paste whose write was refused (an operation pending)
  // waits here for a free refresh.
  bool ScritturaInAttesa() const { return scritturaInAttesa_; }
  // The grid's cells into MappaIniezione (every edit does it; the offline
  // save does it again while this page is shown).
  void copiaGrigliaInMappa();
  LettureBarra& Letture() { return letture_; }

 protected:
  void layoutHook() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The adaptation guard of every map edit; false drops the edit.
  bool modificaConsentita();
  void passo(gui::KqButton* tasto, bool su);
  void disabilitaModifica();
  void chiediScrittura(bool marcaSeRifiutata);
  void segnaDopoModifica();
  void DisponiBarraCorrezione();
  QString separatore() const;

  gui::FlexGrid* grid_ = nullptr;
  gui::KqButton *cmdUp_ = nullptr, *cmdDw_ = nullptr, *cmdUndo_ = nullptr;
  gui::CheckBox *chkSim_ = nullptr, *chk64_ = nullptr;
  int32_t statoSelezione_ = 0;
  int16_t bloccaClickCheck_ = 0;
  int32_t puntoX_ = 0, puntoY_ = 0, cellaX_ = 0, cellaY_ = 0;
  LettureBarra letture_;
  bool layoutInCorso_ = false;
  bool scritturaInAttesa_ = false;
  bool dopoModificaNota_ = false;
  ModBlck::MappaGas dopoModifica_{};
  std::unique_ptr<CelleGriglia> celle_;
  QPixmap cursore_;  // the live cursor's marker
};

}  // namespace maps
