#pragma once
// The injection-management page (page 20, and 15 under the injector
// sequence pop-up): the low-rpm and high-rpm strategies with their lists,
// the four strategy lamps, the injection-timing status, and the frame of
// advanced parameters (dead times, mono-fuel, hysteresis, maximum duty).
// Every choice goes out at once: switch bytes by operation 28, block 2 by
// 27, block 3 by 7, block 15 by 54.
#include <array>
#include <cstdint>

#include "ecu/ModBlck.h"
#include "pages/config/CalcoliGestione.h"
#include "pages/config/KitConfig.h"

namespace gui {
class ComboBox;
class KqButton;
}  // namespace gui

namespace config {

class FRM_KVRGestione : public PaginaConfig {
  Q_OBJECT

 public:
  explicit FRM_KVRGestione(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});

  void CaricaLingua() override;
  void RiempiCmbSwtch(const std::vector<std::string>& righe);
  void SettaDeffoInit();
  void AggiornaSelezioni(bool Tutte = true) override;
  void AggiornaStatoEcu_FrmParam() override;

  // ---- Handlers ----
  void optionHigh_Click(int Index);
  void optionLow_Click(int Index);
  void CmbByte_Click(const std::string& nome, int indice);
  void CmbNumIniettateRientro_Click();
  void CmbTempoMortoGas_Click();
  void CmbGenerale_Click(const std::string& nome);
  void CMDAdvanced_Click();
  void CmdSeqInj_Click();

  gui::ComboBox* Combo(const std::string& nome, int indice = -1) const;
  const Preset& Presets() const { return preset_; }
  // The fill colour lamp k was last given.
  gui::BgrColor ColoreSpia(int k) const { return coloriSpie_[static_cast<size_t>(k & 3)]; }
  int32_t IndiceFrmParam = 0;
  QString QualificaAnticipoA, QualificaAnticipoB;

 private:
  bool rifiuta() const;
  void scriviByte(const std::function<void(ModBlck::Configurazione16&)>& modifica);
  void mostraValoreByte(gui::ComboBox* c, ScalaByte s, uint8_t valore, bool troncata);
  void metteSpunta(const std::string& nome, int spunta);

  bool aggiornamentoInCorso_ = false;
  Preset preset_;
  std::array<gui::BgrColor, 4> coloriSpie_{};
};

}  // namespace config
