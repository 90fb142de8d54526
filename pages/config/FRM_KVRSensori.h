#pragma once
// The sensors page (page 18): the gas-level sensor with its four
// thresholds, their calibration from the live reading and the band lamps;
// the temperature sensor with the minimum gas temperature; the pressure
// sensor, the turbo setting and the end of gas by pressure. Each choice
// writes block 3 (operation 7) or block 15 (operation 54) at once.
#include <array>
#include <cstdint>

#include "ecu/ModBlck.h"
#include "ecu/ModBlckTipi.h"
#include "pages/config/KitConfig.h"

namespace gui {
class ComboBox;
class ScrollBar;
class Label;
class KqButton;
class Shape;
}  // namespace gui

namespace config {

class FRM_KVRSensori : public PaginaConfig {
  Q_OBJECT

 public:
  explicit FRM_KVRSensori(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});

  void CaricaLingua() override;
  void RiempiCmbSwtch(const std::vector<std::string>& righe);
  void AggiornaSelezioni(bool Tutte = true) override;
  void CaricaSoglieLivello() override;
  void CaricaLivelliAttuale() override;

  // ---- Handlers ----
  void CMD_SENSORI_Click(int Index);
  void CmbTurbo_Click();
  void CmbFineGas_Click();
  void CmbSwtchBar_Click();
  void CmbSwtchDelayPress_Click();
  void CmbTipoSensTemp_Click();
  void CmbTipoSensMap_Click();
  void CmbMinTempGas_Click();
  void CmbDeltaMinTempGas_Click();
  void CmbTipoLev_Click(int Index);
  void CmdLevDef_Click(int Index);
  void CmdMinimo_Click();
  void CmdMassimo_Click();
  void HScrLevel_Change(int Index);

  bool LivelloBloccato() const { return livelloBloccato_ != 0; }
  gui::ComboBox* Combo(const std::string& nome, int indice = -1) const;

 private:
  // The names the level-sensor lists show for the rows of `tabella`.
  std::vector<std::string> NomiSensoriLivello(const std::vector<ModelloSensoreLivello>& tabella) const;
  const std::vector<ModelloSensoreLivello>& tabellaGenerazione() const;
  int rigaCorrente() const;
  void calibra(bool massimo);
  void accoda3(std::vector<ParametroScrittura> lista);
  void accoda15(std::vector<ParametroScrittura> lista);
  bool rifiuta() const;

  int16_t aggiornamentoInCorso_ = 0;
  int16_t livelloBloccato_ = 0;
  std::array<QString, 3> titoli_;
};

}  // namespace config
