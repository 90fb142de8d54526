#pragma once
// The line editor (page 2): the line of ratios drawn as gas time against
// petrol time with its nine points, the readouts of each point, alfa and
// offset, the step buttons that move them while held, the live markers of
// where the engine runs, and the switch back to the map. Edits change the
// points; the line goes to the ECU as operation 24 once a burst of edits
// is over.
#include <QTimer>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mainwindow/PaginaMDI.h"
#include "maps/line/GraficoRetta.h"

namespace gui {
class Frame;
class KqButton;
class Label;
class Line;
class Repeater;
class Shape;
class TextBox;
}  // namespace gui

namespace maps {

class FrmRetta : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FrmRetta(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});
  ~FrmRetta() override;

  // ---- What the main window calls ----
  void CaricaLingua() override;
  void Ridisponi_TabMod() override;
  void CalcolaPuntiDaTabellaCorrezioni() override;
  void DeselezionaPuntiMod() override;
  void VisualizzaPuntoInjTimeMod() override;
  void Form_KeyUp(int& KeyCode, int Shift) override;

  // ---- The plot ----
  void InizVarMod();
  void DisegnaGrafico();
  void DisponiMatriceModDefault();
  void PlottaMatricePuntiMod(bool Cinema);
  void DisponiZonaDiMinimaAperura();
  void PlottaRettaRiferimento();
  const linea::GeometriaGrafico& Geometria() const { return geo_; }

  // ---- Readouts and selection ----
  void AggiornaStatoPuntoMod();
  void SelezionaPuntoMod(int k);
  int16_t GetSelPunto() const;
  void TxtXPos_Click(int Index);
  void TxtYPos_Click(int Index);
  void TxtALfaPos_Click();
  void TxtOffsetPos_Click();
  void LblPntMod_Click(int Index);

  // ---- Editing ----
  // MouseDown and MouseUp of the eight step buttons.
  void PremiPulsante(linea::Pulsante b, int Shift = 0);
  void RilasciaPulsante(linea::Pulsante b);
  bool PulsantePremuto() const;
  // The 200 ms tick: the point buttons' enabling and the due line write.
  void Timer1_Timer();
  double ScadenzaScrittura() const { return scadenza_; }
  void CmdReset_Click();
  void CmdResetLine_Click();
  void CmdSwitch2Mappa_Click();
  // The three buttons that open the compensation page in a view.
  void ApriCompensazioni(int32_t vista);
  bool MostraPuntiVettore() const { return mostraPunti_; }

 protected:
  void layoutHook() override;

 private:
  void passo(linea::Pulsante b);
  // Operation 24 now, or as soon as the queue is free.
  void chiediScrittura();
  void colora(gui::Label* l, bool selezionato);
  gui::Label* etichetta(int k) const;
  gui::Shape* marcatore(int s) const;

  linea::GeometriaGrafico geo_;
  linea::BarraRiferimento barra_;
  std::array<float, 16> storicoBenzina_{}, storicoGas_{};
  double mezzaL0_ = 0, mezzaA0_ = 0, mezzaL1_ = 0, mezzaA1_ = 0;
  double scadenza_ = 0;
  bool mostraPunti_ = false;
  std::string tagMorto_;
  bool scritturaInSospeso_ = false;
  linea::Pulsante premuto_ = linea::Pulsante::Su;
  int selezionePremuto_ = -1;
  gui::Frame* frmMod_ = nullptr;
  gui::Frame* ctrl_ = nullptr;
  gui::Repeater* ripetitore_ = nullptr;
  QTimer timer1_;
  std::vector<gui::Shape*> punti_;
  std::vector<gui::Label*> etichette_;
  std::vector<gui::Line*> segmenti_;
  std::vector<gui::Shape*> marcatori_;
  gui::Line* rifLinea_ = nullptr;
  gui::Shape* minOpen_ = nullptr;
  gui::Shape* rifTB_ = nullptr;
  gui::Label* lblMinOn_ = nullptr;
};

}  // namespace maps
