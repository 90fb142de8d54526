#pragma once
// LED-bar indicator: one value between a minimum and a maximum shown on a
// row of 15 round LEDs, lit as a bar that grows from the centre LED towards
// the value, with a narrow cursor standing on the LED that holds the value.
// The band look replaces the LEDs by five fixed colour bands (red, yellow,
// green, yellow, red) under the cursor. A title sits above the row and three
// texts (left end, value, right end) below it.
//
// The control raises no events and keeps nothing: its page sets every
// property in code, the look, texts and range first and the value last. The
// LEDs and the cursor move only when the value is set, so a new range shows
// at the next value.
//
// It is a control of its page's table (a windowed one, like the runtime's
// user controls): the page's resize walk moves it, and the control then lays
// its own parts out. Its fonts are its own properties, so the page's
// interface font leaves them alone.
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>

#include "gui/Control.h"

namespace shell {

class SlideIndicatore : public QWidget, public gui::Control {
  Q_OBJECT

 public:
  explicit SlideIndicatore(QWidget* parent = nullptr);
  QWidget* widget() override { return this; }

  // Design size of the control, in twips.
  static constexpr double kLarghezzaDisegno = 7380;
  static constexpr double kAltezzaDisegno = 1380;
  static constexpr int kNumeroLed = 15;
  static constexpr int kLedCentrale = 7;

  // ---- Properties (get and let) ----
  // The value: clamped to [SL_ValMin, SL_ValMax] (the minimum tested first;
  // not a number becomes the minimum), then the LEDs and the cursor move.
  float SL_ValOre() const { return valOre_; }
  void setSL_ValOre(float valore);
  // The range: whole numbers (a fraction is rounded, halves to even), kept
  // as single-precision values; nothing moves until the next SL_ValOre.
  int32_t SL_ValMin() const;
  void setSL_ValMin(double valore);
  int32_t SL_ValMax() const;
  void setSL_ValMax(double valore);

  // Texts of the title, of the left and right end labels and of the value label.
  QString SL_STRTit() const { return strTit_; }
  void setSL_STRTit(const QString& testo);
  QString SL_STRLef() const { return strLef_; }
  void setSL_STRLef(const QString& testo);
  QString SL_STRRig() const { return strRig_; }
  void setSL_STRRig(const QString& testo);
  QString SL_STRVal() const { return strVal_; }
  void setSL_STRVal(const QString& testo);

  // Fonts of the title and of the three lower labels.
  gui::BgrColor SL_TITLEFont_Colore() const { return titoloColore_; }
  void setSL_TITLEFont_Colore(gui::BgrColor colore);
  std::string SL_TITLEFont_Nome() const { return titoloNome_; }
  void setSL_TITLEFont_Nome(const std::string& nome);
  bool SL_TITLEFont_Bold() const { return titoloBold_; }
  void setSL_TITLEFont_Bold(bool bold);
  gui::BgrColor SL_OTHERFont_Colore() const { return altriColore_; }
  void setSL_OTHERFont_Colore(gui::BgrColor colore);
  std::string SL_OTHERFont_Nome() const { return altriNome_; }
  void setSL_OTHERFont_Nome(const std::string& nome);
  bool SL_OTHERFont_Bold() const { return altriBold_; }
  void setSL_OTHERFont_Bold(bool bold);

  // Colours of the background strip, of the outer frame's fill and of both borders.
  gui::BgrColor SL_BACK_Color() const { return backColor_; }
  void setSL_BACK_Color(gui::BgrColor colore);
  gui::BgrColor SL_BARRA_Color() const { return barraColor_; }
  void setSL_BARRA_Color(gui::BgrColor colore);
  gui::BgrColor SL_BORDER_Color() const { return borderColor_; }
  void setSL_BORDER_Color(gui::BgrColor colore);

  // True: the 15 LEDs; false: the five colour bands.
  bool SL_LambTy() const { return lambTy_; }
  void setSL_LambTy(bool led);
  // True: the background strip is shown.
  bool SL_ShpBkVis() const { return shpBkVis_; }
  void setSL_ShpBkVis(bool visibile);

  // ---- The parts as drawn (places in twips inside the control) ----
  struct Forma {
    gui::TwipsRect box;
    gui::BgrColor bordo = 0;
    gui::BgrColor riempimento = 0;
    bool visibile = true;
  };
  struct Etichetta {
    gui::TwipsRect box;
    QString caption;
    std::string nomeFont;
    double dimensioneFont = 0;  // the size shown (whole points after a resize)
    bool bold = false;
    gui::BgrColor colore = 0;
    int allineamento = 0;  // 0 left, 1 right, 2 centre
  };
  const Forma& SHP_BORDER() const { return bordo_; }
  const Forma& SHP_BACK() const { return sfondo_; }
  const Forma& SHP_IND(int k) const { return led_.at(static_cast<size_t>(k)); }
  const Forma& SHP_COLBAR(int k) const { return bande_.at(static_cast<size_t>(k)); }
  const Forma& SHP_CURSOR() const { return cursore_; }
  const Etichetta& LBL_TITLE() const { return titolo_; }
  const Etichetta& LAB_LEFT() const { return sinistra_; }
  const Etichetta& LAB_CENTER() const { return centro_; }
  const Etichetta& LAB_RIGHT() const { return destra_; }
  // True while LED k shows its lit colours.
  bool LedAcceso(int k) const;
  // The unrounded font sizes the next resize scales.
  float DimensioneFontTitolo() const { return dimensioneFontTitolo_; }
  float DimensioneFontAltri() const { return dimensioneFontAltri_; }

  // The control's own size event: every part and both font sizes follow the
  // ratio of the new to the last size. Public for the host and the tests.
  void UserControl_Resize(double larghezza, double altezza);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void applyBox() override;
  void applyColors() override { update(); }

 private:
  void UserControl_Initialize();
  void ApplicaAspetto();
  void AggiornaIndicatore();
  void ImpostaLed(int k, bool acceso);

  float valOre_ = 0;
  float valMin_ = 0;
  float valMax_ = 0;
  QString strTit_, strLef_, strRig_, strVal_;
  gui::BgrColor titoloColore_ = 0;
  std::string titoloNome_ = "Arial";
  bool titoloBold_ = true;
  gui::BgrColor altriColore_ = 0;
  std::string altriNome_ = "Arial";
  bool altriBold_ = false;
  gui::BgrColor backColor_ = 0xFFFFFF;
  gui::BgrColor barraColor_ = 0xFFFFFF;
  gui::BgrColor borderColor_ = 0;
  bool lambTy_ = true;
  bool shpBkVis_ = true;

  int32_t LarghezzaPrecedente = 0;
  int32_t AltezzaPrecedente = 0;
  float dimensioneFontTitolo_ = 0;
  float dimensioneFontAltri_ = 0;

  Forma bordo_, sfondo_, cursore_;
  std::array<Forma, kNumeroLed> led_{};
  std::array<Forma, 5> bande_{};
  Etichetta titolo_, sinistra_, centro_, destra_;
};

}  // namespace shell
