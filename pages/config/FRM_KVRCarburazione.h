#pragma once
// The simplified carburation page (page 19): every second row and column
// of the gas map as a 12 x 12 grid with the axes as headers, the working
// point marked over it with the deviation bars of the petrol time, the
// area the engine has reached, the flat-map switch, and the map's editing
// by steps, by value, by paste and by the one-step undo. Each edit writes
// the grid back into the whole map and asks for operation 11.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QPixmap>

#include "maps/ModificaMappa.h"
#include "pages/config/CalcoliCarburazione.h"
#include "pages/config/KitConfig.h"

namespace gui {
class FlexGrid;
class KqButton;
class CheckBox;
class ProgressBar;
class Label;
class TextBox;
}  // namespace gui

namespace config {

class FRM_KVRCarburazione : public PaginaConfig {
  Q_OBJECT

 public:
  explicit FRM_KVRCarburazione(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});
  ~FRM_KVRCarburazione() override;

  // ---- What the main window calls ----
  void CaricaLingua() override;
  void CaricaAssiInMatrice() override;
  void CambiaTipoGriglia(int32_t tipo) override;
  void CaricaMatriceInGriglia() override;
  void CaricaMatriceInTextEasy() override;
  void AbilitaTasti() override;
  void AggiornaXY() override;
  void AggiornaCursMappaSmall() override;
  void VisualizzaPuntoMatrice(int32_t riga, int32_t colonna) override;
  void Form_Resize() override;

  // ---- Editing ----
  void AggiornaUndo();
  void ReplaceUndo();
  // The grid back into MappaIniezione; false (the box shown, the map kept)
  // when a cell cannot be read.
  bool CaricaGrigliaInMatrice();
  void CmdUp_Click();
  void CmdDw_Click();
  void CmdUndo_Click();
  void CmdResetMap_Click();
  void CmdSwitch2Retta_Click();
  void CmdChgAxis_Click();
  void CmdTableComp_Click();
  void CmdAccelera_Click();
  void CmdExtraInj_Click();
  void CmdOBDMobile_Click();
  void ChkSpiana_Click();
  void GrdSmall_KeyUp(int& KeyCode, int Shift);
  void GrdSmall_Click();
  void IncollaGriglia();
  // Opens the axis editor (modal); a test puts its own stand-in here.
  std::function<void()> ApriEditorAssi;

  gui::FlexGrid* GrdSmall() const { return grid_; }
  int32_t ModoGriglia = 0;
  uint8_t TipoGriglia = 0;
  StatoPunto& Punto() { return punto_; }
  const Tolleranze& TolleranzeFinestra() const { return tolleranze_; }
  int32_t MaxRigaRaggiunta = 0, MaxColonnaRaggiunta = 0;
  // The selection last painted (row, end row, column, end column).
  std::array<int, 4> SelezioneDisegnata{-1, -1, -1, -1};
  int Ridisegni() const { return ridisegni_; }

 protected:
  void layoutHook() override { Form_Resize(); }

 private:
  void passo(gui::KqButton* tasto, bool su);
  void disabilitaModifica();
  void DisegnaSelezione();
  void RedrawFixed();
  void ColoraIlFontDelleCelle(int32_t maxRiga, int32_t maxColonna);
  void apriCompensa(int32_t vista);
  QString separatore() const;
  QPixmap immagineCella(const std::string& nome);

  gui::FlexGrid* grid_ = nullptr;
  gui::KqButton *cmdUp_ = nullptr, *cmdDw_ = nullptr, *cmdUndo_ = nullptr, *txtMat_ = nullptr;
  gui::CheckBox *chkSpiana_ = nullptr, *chkAudio_ = nullptr;
  gui::ProgressBar *progBen_ = nullptr, *progGas_ = nullptr;
  gui::Label* labPlusMinus_ = nullptr;
  gui::TextBox* txtValEasy_ = nullptr;
  std::unique_ptr<maps::CelleGriglia> celle_;
  StatoPunto punto_;
  Tolleranze tolleranze_;
  bool ricoloraCelle_ = false;
  int16_t aggiornamentoInCorso_ = 0;
  bool mouseSullaGriglia_ = false;
  bool disegnoSelezioneInCorso_ = false;
  bool dimensionamentoCelleInCorso_ = false;
  int ridisegni_ = 0;
  std::map<std::string, QPixmap> celleScalate_;
};

}  // namespace config
