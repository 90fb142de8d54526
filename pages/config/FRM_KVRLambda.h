#pragma once
// The lambda page (page 14): the lambda sensor model, the kinds of the two
// lambda signals, the lambda filter, the four emulation levels and the two
// live outputs; and the ECU's emulation of the lambda signal: its switch,
// its delay and its 4 x 12 table with the two axes and the live cell.
// Block 3 value 38 goes out with operation 41, block 11 with 40, the
// emulation switch in block 2 with 27.
#include <array>
#include <cstdint>
#include <optional>

#include "ecu/ModBlck.h"
#include "gui/Repeater.h"
#include "pages/config/KitConfig.h"

namespace gui {
class ComboBox;
class FlexGrid;
class TextBox;
}  // namespace gui

namespace config {

class FRM_KVRLambda : public PaginaConfig {
  Q_OBJECT

 public:
  explicit FRM_KVRLambda(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});

  void CaricaLingua() override;
  void RiempiCmbSwtch(const std::vector<std::string>& righe);
  void AggiornaSelezioni(bool Tutte = true) override;
  void AggiornaVisualizzazioniLambda() override;

  // ---- Handlers ----
  void CmbSondaSel_Click();
  void CmbSonda_Click(int quale);  // 1, 2 or 3 (the filter)
  void CmbAbilEmula_Click();
  void CmbRitardo_Click();
  void Livello_KeyUp(gui::TextBox* box, int KeyCode);
  void Livello_LostFocus(gui::TextBox* box);
  void Griglia_KeyDown(gui::FlexGrid* g, int KeyCode, int Shift);
  void Griglia_KeyUp(gui::FlexGrid* g, int KeyCode);

  gui::ComboBox* Combo(const std::string& nome) const;
  gui::TextBox* Livello(const std::string& nome) const;
  gui::FlexGrid* Griglia(const std::string& nome) const;
  bool Offset() const;
  double ValorePrecedente = 0;
  int32_t NumRigheEmul = 4, NumColonneEmul = 12;
  bool RipetizioneAttiva() const { return ripetitore_.active(); }

 protected:
  void layoutHook() override { DimensionaGriglieEmulazione(); }

 private:
  void DimensionaGriglieEmulazione();
  void SegnaLivelloModificato(gui::TextBox* box);
  void RipristinaColoriLivello(gui::TextBox* box);
  void EvidenziaCella(gui::FlexGrid* g);
  void RipristinaColori(gui::FlexGrid* g);
  void passoGriglia(gui::FlexGrid* g, int shift);
  void fineGriglia(gui::FlexGrid* g);
  std::vector<ParametroScrittura> tabellaIntera() const;
  int posizioneModello() const;

  int16_t aggiornamentoInCorso_ = 0;
  bool ridisegnoInCorso_ = false;
  bool su_ = true;
  gui::FlexGrid* grigliaRipetuta_ = nullptr;
  gui::Repeater ripetitore_;
};

}  // namespace config
