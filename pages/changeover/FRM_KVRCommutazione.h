#pragma once
// The changeover and system-configuration page (page 17): fuel and
// configuration template, cylinders, coils and rpm signal, the changeover
// conditions, heaters and services, the engine options, the delay table by
// temperature and the hidden raw-flag panel. Every choice becomes a
// pending-edit list (or the block-6 frame) and one operation code at once;
// the page shows only what the ECU image holds.
//
// Refreshes never write: the loading flag is a depth, so a refresh served
// inside another (a box's wait, a nested call) keeps every handler quiet
// until the outermost one ends.
#include <optional>
#include <string>
#include <vector>

#include "gui/Repeater.h"
#include "mainwindow/PaginaMDI.h"

namespace gui {
class ComboBox;
class CheckBox;
class FlexGrid;
class Label;
class Shape;
class TextBox;
class Frame;
}  // namespace gui

namespace changeover {

class FRM_KVRCommutazione : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FRM_KVRCommutazione(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});

  // ---- What the main window calls ----
  void RiempiCmbSwtch(const std::vector<std::string>& righe);
  void AggiornaSelezioni(bool Tutte = true) override;
  void CaricaLingua() override;
  void PredisponiSensibilita();
  void MonitorRiscInj() override;
  void RiempiComboCommutazione() override;
  void Form_KeyUp(int& KeyCode, int Shift) override;

  bool CaricamentoInCorso() const { return caricamento_ > 0; }
  int OffsetLingua() { return texts().base(); }
  const std::vector<int32_t>& ValoriSensibilita() const { return valoriSensibilita_; }

  // ---- Controls, by name, for other forms and the tests ----
  gui::ComboBox* Cmb(const std::string& nome) const;
  gui::CheckBox* Chk(const std::string& nome, int indice) const;
  gui::FlexGrid* GrdTemp() const { return grdTemp_; }
  QString Didascalia(const std::string& nome) const;
  uint32_t ColoreLampadaRiscaldamento() const { return coloreLampada_; }

  // ---- Handlers (a click on the control ends here) ----
  void CmbNumCilindri_Click();
  void CmbInjx12FiloRpm_Click();
  void CmbTipoInj_Click();
  void CmbTipoAlim_Click();
  void cmbMultiAir_Click();
  void CmbConfSistema_Click();
  void CMDRettas_Click();
  void CmdTempRiscalda_Click();
  void CmdSwtchRitardo_Click();
  // Lays the delay grid out in its box.
  void ResizaGriglia();
  void CMD_Close_Click();
  void CmbSwtchRitardo_Click();
  void GrdTemp_KeyDown(int KeyCode, int Shift, bool autoRipetuto = false);
  void GrdTemp_KeyUp(int KeyCode);

  // The fuel-choice dialog: the template file chosen, "" when none. Empty
  // (no dialog yet): the page redraws.
  std::function<std::string()> SceltaAlimentazione;

 protected:
  void layoutHook() override;

 private:
  void costruisci();
  gui::ComboBox* combo(const std::string& nome, double x, double y, double w, bool visibile = true);
  gui::Label* etichetta(const std::string& nome, double x, double y, double w, int voce);
  bool guardia() const;
  void accoda(int32_t codice);
  void rifiuta(int voceGenerale);
  std::optional<double> valoreSelezionato(gui::ComboBox* c) const;
  static void selezionaPrimoAlmeno(gui::ComboBox* c, double x, int da = 0, double scala = 1.0);
  static void selezionaPrimoUguale(gui::ComboBox* c, double x, int da = 0, double scala = 1.0);
  static void selezionaBit(gui::ComboBox* c, bool bit);
  void collegaSemplice(const std::string& nome, std::function<void()> azione);
  int32_t rpmMostrato() const;
  void mostraRitardi();
  void accodaTramaRitardi();
  void riempiServizi();
  void riempiMultiAir();
  void passoGriglia(int shift);

  int caricamento_ = 0;
  bool avvisoMultiAir_ = false;
  int tastoGriglia_ = 0;
  uint32_t coloreLampada_ = 0xC0C0C0;
  gui::Repeater ripetitore_;
  std::vector<int32_t> valoriSensibilita_;
  QString testiVecchiaSensibilita_[2];
  QString testiFiloRpm_[3];
  gui::FlexGrid* grdTemp_ = nullptr;
};

}  // namespace changeover
