#pragma once
// The axis editor: a modal dialog with both axes of the gas map in a
// two-column grid, one chooser per key point of each axis, and the buttons
// that apply the axes (resampling the map onto them and posting operation
// 23), load the default axes, set a predefined injection-time axis, spread
// one axis evenly or cancel. Each opening builds it anew; each closing
// unloads it. Left without applying, it puts back the axes the map lies on.
#include <QPointer>
#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "ecu/ModBlckImmagine.h"
#include "gui/Page.h"
#include "maps/AssiMappa.h"

namespace gui {
class ComboBox;
class FlexGrid;
class KqButton;
class Label;
}  // namespace gui

namespace maps {

// Where the dump of the last axis change goes: the program's folder unless
// set (tests point it at their own folder).
inline std::filesystem::path CartellaFileDebug;

class FrmChangeAxis : public gui::Page {
  Q_OBJECT

 public:
  explicit FrmChangeAxis(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});
  ~FrmChangeAxis() override;

  // Loads the dialog, shows it modally and returns once it is closed.
  static void Mostra(QWidget* owner, const gui::FormsEnvironment& env);
  // The dialog open now, if any.
  static FrmChangeAxis* Aperto();

  void CaricaLingua() override;
  void QueryUnload(int& Cancel, int UnloadMode) override;

  // ---- The grid and the axes ----
  void InizializzaDati();
  void AggiornaAssiDaGriglia();
  void SpianaAssi();
  void AdattaScala(int ultimaRiga, int colonna);
  bool TrovaErroriAssi();
  void CaricaComboAssi();

  // ---- Handlers ----
  void CmdOk_Click();
  void CmdDefault_Click();
  void CmdAnnulla_Click();
  void CmdReducto_Click(int Index);
  void CmdAutoscaleX_Click();
  void CmdAutoscaleY_Click();
  void CmbRPM_Click(int Index);
  void CmbTINJ_Click(int Index);
  void MSFGAssi_EnterCell();
  void MSFGAssi_KeyPress(int& KeyAscii);
  void MSFGAssi_KeyUp(int& KeyCode, int Shift);
  void MSFGAssi_LeaveCell();

  gui::FlexGrid* MSFGAssi() const { return grid_; }
  gui::ComboBox* CmbRPM(int k) const { return cmbRpm_[static_cast<size_t>(k)]; }
  gui::ComboBox* CmbTINJ(int k) const { return cmbTinj_[static_cast<size_t>(k)]; }
  const AsseTInjByte& AsseTInjPrecedente() const { return vecchioTInj_; }
  const AsseRpmByte& AsseRpmPrecedente() const { return vecchioRpm_; }

 private:
  void InizializzaGrafica();
  void RiempiLeCombo();
  void PredisponiAssiDef();
  void PreparaVettori();
  void confermaCella(int riga, int colonna);
  void sceltaChiave(bool rpm, int Index);
  void applica();
  void ripristinaApertura(bool mappa);
  QString numeroCella(int riga, int colonna) const;
  std::string titolo() const;

  gui::FlexGrid* grid_ = nullptr;
  std::array<gui::ComboBox*, 12> cmbRpm_{};
  std::array<gui::ComboBox*, 12> cmbTinj_{};
  bool riempimento_ = false;
  bool concluso_ = false;  // the image is settled: applied or put back
  bool vettoriCambiati_ = false;
  AsseTInjByte vecchioTInj_{};
  AsseRpmByte vecchioRpm_{};
  // The image as the editor found it, for a close without applying.
  std::array<uint8_t, 128> vettoreRpmApertura_{};
  std::array<uint8_t, 180> vettoreTInjApertura_{};
  ModBlck::Mappa mappaApertura_{};
  std::vector<int32_t> indiciStandard_, indiciRidotti_;
};

}  // namespace maps
