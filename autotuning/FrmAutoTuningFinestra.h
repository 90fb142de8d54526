#pragma once
// The main window as the auto-tuning run sees it (ModTaratura::FinestraTaratura).
#include <array>
#include <cstdint>
#include <string>

#include "autotuning/ModTaratura.h"

namespace autotuning {

class FinestraTaraturaMDI : public ModTaratura::FinestraTaratura {
 public:
  std::string Voce(int32_t n) const override;
  std::string VoceAssoluta(int32_t n) const override;
  std::string Titolo() const override;
  void AbilitaComandi(bool abilitati) override;
  void CaricaMappaNeiControlli() override;
  void MostraPaginaRisultato() override;
};

// The page id that shows a result stored in this mode (configuration byte
// 15): the line editor, the small map or the gas map.
int32_t PaginaDelRisultato(const std::array<uint8_t, 16>& byteConfigurazione);

// The one instance the program hands to the run.
FinestraTaraturaMDI& FinestraDelProgramma();

}  // namespace autotuning
