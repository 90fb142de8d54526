#pragma once
// What the button strips above the page area share: a control array
// BUT_Menu of latching buttons, the blink timer TMR that makes the latched
// button's caption go black, red, orange, the outline, the background and
// the way back to the home page on Esc. Each strip adds its buttons, its
// texts and the page each button selects.
#include <string>

#include "mainwindow/PaginaMDI.h"

namespace gui {
class FormTimer;
class KqButton;
class Shape;
}  // namespace gui

namespace mainwindow {
class MDIFrm;
}

namespace shell {

class BarraPulsanti : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  // Latches button Index (releasing the others) and selects its page; called
  // by the buttons and from code.
  void BUT_Menu_Click(int Index) override = 0;

  // Every 100 ms, also while the strip is hidden.
  void TMR_Timer();

  gui::KqButton* BUT_Menu(int i) const;
  int NumeroPulsanti() const { return pulsanti_; }
  int32_t ColoreLampeggio() const { return ColoreLampeggio_; }
  gui::FormTimer* TMR() const { return TMR_; }

 protected:
  BarraPulsanti(const std::string& nome, int pulsanti, QWidget* parent, const gui::FormsEnvironment& env);

  struct Pulsante {
    double left;
    double top;
    double width;
    const char* didascalia;  // the design caption, replaced from the dictionary
    gui::CaptionSource testo;
    const char* carattere = "Comic Sans MS";
  };
  // Adds BUT_Menu(index) as the table line gives it: 615 twips high, rounded,
  // bold 9.75 points, button-face colour, black caption.
  gui::KqButton* aggiungiPulsante(int index, const Pulsante& p);
  // The outline over the whole form and the blink timer, after the buttons.
  void completaTabella();

  // Writes each button's latch: the pressed one True, the others False.
  // `soloSeDiverso` writes a button only when its Value differs.
  void latch(int Index, bool soloSeDiverso);
  // The main window's page switch; nothing before the main window exists.
  static void Seleziona(int32_t id);
  // The page button Index selects (-1 for none).
  virtual int32_t PaginaDelClic(int Index) const = 0;
  // False when the main window keeps its page (a firmware update holds it):
  // the strip's latches must then stay as they were.
  bool ClicConsentito(int Index) const;
  static mainwindow::MDIFrm* Finestra();

  // Esc (27) goes back to the home page on the strips that have it.
  bool escAllaHome = true;
  void Form_KeyUp(int& KeyCode, int Shift) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  int pulsanti_;
  int32_t ColoreLampeggio_ = 0;
  gui::FormTimer* TMR_ = nullptr;
  gui::Shape* SHP_Contorno_ = nullptr;
};

// The parameter strip the main window holds (MenuParametri): the form in the
// slot "FRM_KVRMenuTopEx", which is the earlier edition's strip in that
// build; null when the slot holds no strip.
BarraPulsanti* MenuParametri();

// The entry after a strip's section marker in language 0; without the
// marker UboundVoci + 1, beyond the last entry, so every caption is empty.
int PosizioneSezione(const gui::TextSource& dizionario, const std::string& marcatore);

// The common look of the navigation forms: light grey back colour and the
// mid-grey outline of SHP_Contorno.
void ImpostaColoriNavigazione(mainwindow::PaginaMDI& form, gui::Shape* contorno);
gui::Shape* AggiungiContorno(mainwindow::PaginaMDI& form, int index, int larghezzaBordo);

}  // namespace shell
