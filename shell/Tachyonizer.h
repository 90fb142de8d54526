#pragma once
// The round needle gauge: a dial circle, seven ticks with their scale
// numbers on a 252-degree arc, a needle whose colour tells the zone the value
// lies in, a large value text and two caption lines. It knows nothing of the
// ECU: the host gives the value that moves the needle (TK_ValOre) and,
// separately, the text to print (TK_ValCha).
//
// The parts are kept as boxes and end points in twips, as designed on a
// 6000 x 6000 square; the control paints them itself. Every formula reads the
// twips, never the pixels.
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>

#include "gui/Control.h"

namespace shell {

class Tachyonizer : public QWidget, public gui::Control {
  Q_OBJECT

 public:
  // A line part (ticks, needle), end points in twips; width in pixels.
  struct Linea {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    int32_t Spessore = 1;
    gui::BgrColor Colore = 0;
  };
  // A label part: centred text sized to the text around its centre.
  struct Etichetta {
    QString Testo;
    double Left = 0, Top = 0, Width = 0, Height = 0;
    std::string FontNome = "Tahoma";
    double FontSize = 8;  // whole points, as shown
    bool FontBold = false;
    gui::BgrColor Colore = 0;
  };
  // The dial circle.
  struct Cerchio {
    double Left = 0, Top = 0, Width = 0, Height = 0;
    int32_t SpessoreBordo = 3;
    gui::BgrColor ColoreBordo = 0;
    gui::BgrColor ColoreInterno = gui::RGB(255, 255, 255);
    bool Visibile = true;
    bool Trasparente = false;
  };

  explicit Tachyonizer(QWidget* parent = nullptr);
  QWidget* widget() override { return this; }

  // ---- Public members ----
  void Aggiorna_Parametri_Visuali();
  void RiposizionaScala();
  void PlottaVal();

  // ---- Properties ----
  float TK_ValOre() const { return valOre_; }
  void setTK_ValOre(float v);
  int32_t TK_ValMin() const { return valMin_; }
  void setTK_ValMin(int32_t v) { valMin_ = v; }
  int32_t TK_ValMax() const { return valMax_; }
  void setTK_ValMax(int32_t v) { valMax_ = v; }
  float TK_Val2ND() const { return val2_; }
  void setTK_Val2ND(float v) { val2_ = v; }
  float TK_Val3RD() const { return val3_; }
  void setTK_Val3RD(float v) { val3_ = v; }
  const QString& TK_ValCha() const { return valCha_; }
  void setTK_ValCha(const QString& t);
  const QString& TK_Dida1() const { return dida1_; }
  void setTK_Dida1(const QString& t);
  const QString& TK_Dida2() const { return dida2_; }
  void setTK_Dida2(const QString& t);
  gui::BgrColor TK_Colore1() const { return colore1_; }
  void setTK_Colore1(gui::BgrColor c) { colore1_ = c; }
  gui::BgrColor TK_Colore2() const { return colore2_; }
  void setTK_Colore2(gui::BgrColor c) { colore2_ = c; }
  gui::BgrColor TK_Colore3() const { return colore3_; }
  void setTK_Colore3(gui::BgrColor c) { colore3_ = c; }
  int32_t TK_Bordo_Scala() const { return bordoScala_; }
  void setTK_Bordo_Scala(int32_t v) { bordoScala_ = v; }
  gui::BgrColor TK_Colore_Scala() const { return coloreScala_; }
  void setTK_Colore_Scala(gui::BgrColor c) { coloreScala_ = c; }
  bool TK_Cerchio_Visible() const { return cerchioVisibile_; }
  void setTK_Cerchio_Visible(bool v) { cerchioVisibile_ = v; }
  bool TK_Cerchio_Trasparente() const { return cerchioTrasparente_; }
  void setTK_Cerchio_Trasparente(bool v) { cerchioTrasparente_ = v; }
  int32_t TK_Cerchio_SpessoreBordo() const { return cerchioSpessore_; }
  void setTK_Cerchio_SpessoreBordo(int32_t v) { cerchioSpessore_ = v; }
  gui::BgrColor TK_Cerchio_ColoreBordo() const { return cerchioBordo_; }
  void setTK_Cerchio_ColoreBordo(gui::BgrColor c) { cerchioBordo_ = c; }
  gui::BgrColor TK_Cerchio_ColoreInterno() const { return cerchioInterno_; }
  void setTK_Cerchio_ColoreInterno(gui::BgrColor c) { cerchioInterno_ = c; }
  bool TK_Tachione_Trasparente() const { return tachioneTrasparente_; }
  void setTK_Tachione_Trasparente(bool v) { tachioneTrasparente_ = v; }
  gui::BgrColor TK_Tachione_ColoreSfondo() const { return tachioneSfondo_; }
  void setTK_Tachione_ColoreSfondo(gui::BgrColor c) { tachioneSfondo_ = c; }
  int32_t TK_Indicatore_Spessore() const { return indicatoreSpessore_; }
  void setTK_Indicatore_Spessore(int32_t v) { indicatoreSpessore_ = v; }
  gui::BgrColor TK_ScalFont_Colore() const { return scalColore_; }
  void setTK_ScalFont_Colore(gui::BgrColor c) { scalColore_ = c; }
  const std::string& TK_ScalFont_Nome() const { return scalNome_; }
  void setTK_ScalFont_Nome(const std::string& n) { scalNome_ = n; }
  bool TK_ScalFont_Bold() const { return scalBold_; }
  void setTK_ScalFont_Bold(bool b) { scalBold_ = b; }
  gui::BgrColor TK_CommFont_Colore() const { return commColore_; }
  void setTK_CommFont_Colore(gui::BgrColor c) { commColore_ = c; }
  const std::string& TK_CommFont_Nome() const { return commNome_; }
  void setTK_CommFont_Nome(const std::string& n) { commNome_ = n; }
  bool TK_CommFont_Bold() const { return commBold_; }
  void setTK_CommFont_Bold(bool b) { commBold_ = b; }
  gui::BgrColor TK_MainFont_Colore() const { return mainColore_; }
  void setTK_MainFont_Colore(gui::BgrColor c) { mainColore_ = c; }
  const std::string& TK_MainFont_Nome() const { return mainNome_; }
  void setTK_MainFont_Nome(const std::string& n) { mainNome_ = n; }
  bool TK_MainFont_Bold() const { return mainBold_; }
  void setTK_MainFont_Bold(bool b) { mainBold_ = b; }

  // ---- The parts, as they stand (read by tests and by the painter) ----
  const Cerchio& SHP_CIRCLE() const { return cerchio_; }
  const Linea& LINE_SCALA(int k) const { return tacche_.at(static_cast<size_t>(k)); }
  const Etichetta& LAB_SCALE(int k) const { return scala_.at(static_cast<size_t>(k)); }
  const Linea& LINE_MAIN() const { return ago_; }
  // The hub's colour follows the needle's; its border width is 10 pixels.
  gui::BgrColor ColoreCentro() const { return coloreCentro_; }
  const Etichetta& LAB_VALUE() const { return valore_; }
  const Etichetta& LAB_1() const { return riga1_; }
  const Etichetta& LAB_2() const { return riga2_; }
  // Writes of the three texts and of the needle colour since creation: a
  // refresh that changes nothing must write nothing.
  int ScrittureTesti() const { return scrittureTesti_; }
  int ScrittureColore() const { return scrittureColore_; }
  // The angle in whole degrees of a value on the present scale.
  int32_t Angolo(double v) const;

 protected:
  void applyBox() override;
  void paintEvent(QPaintEvent*) override;

 private:
  void UserControl_Initialize();
  void UserControl_Resize();
  QPointF punto(double cx, double cy, int32_t angolo, double raggio) const;
  void scriviTesto(Etichetta& e, const QString& testo);
  void adattaAlTesto(Etichetta& e) const;

  // Properties (defaults as the control starts).
  float valOre_ = 1500;
  int32_t valMin_ = 0;
  int32_t valMax_ = 3000;
  float val2_ = 1000;
  float val3_ = 2000;
  QString valCha_ = QStringLiteral("1500");
  QString dida1_ = QStringLiteral("RPM (x100)");
  QString dida2_;
  gui::BgrColor colore1_ = gui::RGB(255, 0, 0);
  gui::BgrColor colore2_ = gui::RGB(255, 0, 0);
  gui::BgrColor colore3_ = gui::RGB(255, 0, 0);
  int32_t bordoScala_ = 3;
  gui::BgrColor coloreScala_ = 0;
  bool cerchioVisibile_ = true;
  bool cerchioTrasparente_ = false;
  int32_t cerchioSpessore_ = 3;
  gui::BgrColor cerchioBordo_ = 0;
  gui::BgrColor cerchioInterno_ = gui::RGB(255, 255, 255);
  bool tachioneTrasparente_ = true;
  gui::BgrColor tachioneSfondo_ = gui::RGB(255, 255, 255);
  int32_t indicatoreSpessore_ = 3;
  gui::BgrColor scalColore_ = 0;
  std::string scalNome_ = "Arial";
  bool scalBold_ = false;
  gui::BgrColor commColore_ = 0;
  std::string commNome_ = "Arial";
  bool commBold_ = false;
  gui::BgrColor mainColore_ = 0;
  std::string mainNome_ = "Arial";
  bool mainBold_ = true;

  // Private state.
  int32_t larghezzaRif_ = 6000;
  int32_t altezzaRif_ = 6000;
  float fontScala_ = 15.75f;
  float fontDida_ = 14.25f;
  float fontValore_ = 32.25f;
  int32_t lunghezzaAgo_ = 0;
  int32_t raggioInizioAgo_ = 0;

  // Parts.
  Cerchio cerchio_;
  std::array<Linea, 7> tacche_{};
  std::array<Etichetta, 7> scala_{};
  Linea ago_;
  gui::BgrColor coloreCentro_ = gui::RGB(255, 0, 0);
  Etichetta valore_;
  Etichetta riga1_;
  Etichetta riga2_;
  bool inizializzato_ = false;
  int scrittureTesti_ = 0;
  int scrittureColore_ = 0;
};

}  // namespace shell
