#pragma once
// The main live-data page (page id 0): three round gauges (engine speed,
// water temperature, gas pressure), two lambda-sensor indicators, a pair of
// injection-time bars per cylinder, the lamps of the gas ECU's corrections
// and the car's OBD fuel-system status and trims. The main window's display
// tick redraws it from the in-memory ECU image; it never talks to the ECU.
#include <array>
#include <cstdint>

#include "mainwindow/PaginaMDI.h"
#include "gui/Shape.h"

namespace gui {
class Label;
class ProgressBar;
}  // namespace gui

namespace shell {

// A correction lamp: a filled circle that remembers the colour it shows.
class Lampada : public gui::Shape {
 public:
  using gui::Shape::Shape;
  gui::BgrColor Colore() const { return colore_; }
  void setColore(gui::BgrColor c) {
    colore_ = c;
    setFillColor(c);
  }

 private:
  gui::BgrColor colore_ = 0;
};

class SlideIndicatore;
class Tachyonizer;

class FRM_KVRMain : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FRM_KVRMain(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});

  // ---- Public methods the main window calls ----
  void VisualizzazioneBarreTempoInj() override;
  void AggiornaStatoEcu() override;
  void CaricaLingua_Gen() override;
  // A language reload through the forms layer reloads the same texts.
  void CaricaLingua() override { CaricaLingua_Gen(); }
  void AggiornaScalaSonda() override;
  void AggiornaParametriObd() override;
  void AggiornaCorrezioniVarie() override;

  void Form_KeyUp(int& KeyCode, int Shift) override;

  // Lamp colours: acting, configured but idle, not configured.
  static constexpr gui::BgrColor kVerde = gui::RGB(128, 255, 128);
  static constexpr gui::BgrColor kAmbra = gui::RGB(255, 224, 128);
  static constexpr gui::BgrColor kGrigio = gui::RGB(192, 192, 192);

  // ---- Controls (read by the tests) ----
  Tachyonizer* TK_RPM = nullptr;
  Tachyonizer* TK_TRID = nullptr;
  Tachyonizer* TK_Press = nullptr;
  SlideIndicatore* SLD_Lambda1 = nullptr;
  SlideIndicatore* SLD_Lambda2 = nullptr;
  std::array<gui::ProgressBar*, 8> PRG_Ben{};
  std::array<gui::ProgressBar*, 8> PRG_Gas{};
  gui::Label* LBL_Main_B1_Val = nullptr;
  gui::Label* LBL_Main_B2_Val = nullptr;
  gui::Label* LBL_Fast_1_Val = nullptr;
  gui::Label* LBL_Slow_1_Val = nullptr;
  gui::Label* LBL_Fast_2_Val = nullptr;
  gui::Label* LBL_Slow_2_Val = nullptr;
  Lampada* SHP_TGas = nullptr;
  Lampada* SHP_TWater = nullptr;
  Lampada* SHP_PGas = nullptr;
  Lampada* SHP_SmagAcc = nullptr;
  Lampada* SHP_Extra = nullptr;
  Lampada* SHP_MinBenz = nullptr;
  Lampada* SHP_MaxBenz = nullptr;
  Lampada* SHP_Contributo = nullptr;
  Lampada* SHP_OBDAd = nullptr;

  int16_t InizioFrmGenerale() const { return InizioFrmGenerale_; }
  int16_t InizioFrmMapObd() const { return InizioFrmMapObd_; }
  int32_t LarghezzaPrecedente() const { return LarghezzaPrecedente_; }
  int32_t AltezzaPrecedente() const { return AltezzaPrecedente_; }

 protected:
  void layoutHook() override;
  void paintEvent(QPaintEvent* e) override;
  // Without the application's key preview the page still takes its keys.
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  void CostruisciControlli();
  void Form_Load();
  void ImpostaStrumenti();
  void ImpostaLambda(SlideIndicatore* s, const char* titolo);
  void ImpostaLambdaLive(SlideIndicatore* s, int32_t sensore, int32_t filtrato, int32_t disponibile,
                         int32_t tensione, int32_t trim);

  int32_t LarghezzaPrecedente_ = 0;
  int32_t AltezzaPrecedente_ = 0;
  int16_t InizioFrmGenerale_ = 0;
  int16_t InizioFrmMapObd_ = 0;
};

}  // namespace shell
