#pragma once
// The compensation page (page 8): the five compensation tables as grids
// with their enable switches and live markers, the acceleration table's
// fills, return speed and monitor panel, the extra-injection sensitivity
// slider, and the restore of a template's tables. It opens over the page
// that called it, in one of three views. Edits rebuild the prepared write
// frames and go to the ECU as operation 15, one table at a time; an edit
// made while another operation is pending waits and goes out when the
// queue frees, and a refill never overwrites a table still waiting.
#include <QTimer>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "mainwindow/PaginaMDI.h"
#include "maps/compensation/TabelleCompensazione.h"

namespace gui {
class CheckBox;
class ComboBox;
class FlexGrid;
class Label;
class Repeater;
class ScrollBar;
class Shape;
class Slider;
}  // namespace gui

namespace maps {

class FrmCompensa : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FrmCompensa(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});
  ~FrmCompensa() override;

  // ---- What the main window calls ----
  void CaricaLingua() override;
  void AggiornaTabelledaVettori() override;
  void RidisegnaCompensazioni() override;
  void RichiediAggiornamentoBlocco3() override;
  void VisualizzaPuntoTabella() override;
  void Form_KeyUp(int& KeyCode, int Shift) override;
  void QueryUnload(int& Cancel, int UnloadMode) override;
  // Fits the grids' rows and columns; moves nothing.
  void Form_Resize() override;

  // ---- The tables ----
  void AggiornaVettoridaTabelle();
  void AggiornaCheckBox(gui::CheckBox* c);
  void RiempiComboSwitch(const std::vector<std::string>& righe);
  void CmbPressure_Click();
  void CmbRpmSoh_Click();
  void cmbVacSoh_Click();
  void CmdRipristinaTutto_Click();
  int32_t GetCorrezioneMultiAir(int32_t pressione, int32_t rpm) const;
  bool RegolaMultiAir() const;

  // ---- Page controls ----
  void Interruttore_Click(int32_t selettore);
  void CmbSmagAcc_Click();
  void CmdAutoMinMaxSmagPerc_Click();
  void CmdAutoMinMaxSmagTInj_Click();
  void HSC_Correzione_Change();
  void HSC_Permanenza_Change();
  // Mouse or key released on the slider.
  void SldBadBit_Rilascio();

  // ---- Grid editing ----
  void Griglia_KeyDown(gui::FlexGrid* g, int KeyCode, int Shift);
  void Griglia_KeyUp(gui::FlexGrid* g, int KeyCode, int Shift);
  void EvidenziaCella(gui::FlexGrid* g);
  void RipristinaCella(gui::FlexGrid* g);
  bool PassoInCorso() const;

  gui::FlexGrid* Griglia(int32_t selettore) const;
  gui::CheckBox* Interruttore(int32_t selettore) const;
  // Tables edited but not yet handed to operation 15, and the one handed.
  const std::set<int32_t>& TabelleInAttesa() const { return inAttesa_; }
  int32_t LarghezzaColonna() const { return larghezzaColonna_; }
  int32_t LarghezzaPrimaColonna() const { return larghezzaPrimaColonna_; }
  int32_t RigaSelezionata = -1, ColonnaSelezionata = -1;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void Form_Load();
  void Form_Activate();
  // An edited table: its frame goes out as soon as the queue is free.
  void scriviTabella(int32_t selettore);
  void inviaInAttesa();
  void passoTasto(gui::FlexGrid* g, bool piu, int shift);
  void fineTasto(gui::FlexGrid* g);
  void riempiLineareSmag(bool percentuali);
  void ripristinaRitorno();
  std::vector<double> vociNumeriche(const gui::ComboBox* c) const;
  int32_t valoreBlocco(size_t b, int i) const;

  bool aggiornamentoInCorso_ = false;
  int layoutInCorso_ = 0;
  int32_t colonnaAttiva_ = 0;
  int32_t larghezzaColonna_ = 643, larghezzaPrimaColonna_ = 857;
  std::string testoAbilitato_, testoDisabilitato_;
  std::set<int32_t> inAttesa_;
  int32_t inviata_ = 0;
  gui::FlexGrid* grigliaPasso_ = nullptr;
  gui::Repeater* ripetitore_ = nullptr;
  QTimer coda_;
};

}  // namespace maps
