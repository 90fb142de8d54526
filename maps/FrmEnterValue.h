#pragma once
// The one small dialog through which every grid editor asks for a number and
// how to apply it to the chosen cells: add it, change the cells by that
// percentage, or set them to it. It knows nothing of grids: a caller sets
// the allowed ranges, shows it, waits until it has finished and applies the
// result to its own cells. Enter confirms, Esc or the close box cancels.
// Loaded at its first use and only hidden afterwards.
#include <cstdint>
#include <functional>

#include "mainwindow/PaginaMDI.h"

namespace gui {
class TextBox;
class OptionButton;
}  // namespace gui

namespace ModMain {
// The dialog's result: 0 cancelled, 1 add, 2 percent, 3 absolute, and the
// value typed (0 when cancelled).
inline int32_t TipoModificaInserita = 0;
inline float ValoreModificaInserito = 0.0f;
}  // namespace ModMain

namespace maps {

class FrmEnterValue : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FrmEnterValue(QWidget* owner = nullptr, const gui::FormsEnvironment& env = {});

  // 0 while the dialog runs; -1 once confirmed or cancelled.
  int16_t CloseMe = 0;
  int32_t MaxAdd = 0, MinAdd = 0, MaxPerc = 0, MinPerc = 0, MaxAbs = 0, MinAbs = 0;

  void SistemaSoglie(int32_t maxAdd, int32_t minAdd, int32_t maxPerc, int32_t minPerc, int32_t maxAbs,
                     int32_t minAbs);
  // The option captions in the current language, then the interface font.
  void CaricaLingua() override;

  gui::TextBox* TxtValue() const { return txtValue_; }
  gui::OptionButton* OptTipoOper(int index) const;

  // Enter in the text box or released on an option: the value checked and,
  // when sound, the result stored and the dialog finished.
  void Conferma();
  // Esc or the close box.
  void Annulla();
  // The text's check against the chosen operation's limits; shows what is
  // wrong and puts "0" back when it refuses.
  bool ControllaValore();

  void Form_KeyUp(int& KeyCode, int Shift) override;
  void QueryUnload(int& Cancel, int UnloadMode) override;

 private:
  void Form_Activate();
  void TxtValue_KeyPress(int& KeyAscii);
  int opzioneScelta() const;

  gui::TextBox* txtValue_ = nullptr;
};

// The allowed range of the value for each operation.
struct SoglieValore {
  int32_t MaxAdd, MinAdd, MaxPerc, MinPerc, MaxAbs, MinAbs;
};

struct ValoreInserito {
  int32_t tipo = 0;  // 0 cancelled, 1 add, 2 percent, 3 absolute
  float valore = 0.0f;
};

struct OpzioniValore {
  // The short beep when the user cancels (the map grids, the lambda grid).
  bool bipSeAnnullato = false;
  // The main window enabled only after the closing wait (the lambda grid).
  bool abilitaDopoAttesa = false;
};

// The callers' protocol: the limits set, the main window disabled, the
// dialog shown without modality over it and waited for while events are
// served, the main window enabled again and a further short wait, the
// dialog hidden. Returns the result it also leaves in TipoModificaInserita
// and ValoreModificaInserito.
ValoreInserito ChiediValore(const SoglieValore& soglie, const OpzioniValore& opzioni = {});

// The three operations on a cell holding `vecchio`: add gives vecchio +
// value, percent vecchio x (1 + value / 100), absolute the value; anything
// else leaves vecchio. Callers round and clamp in their own way.
double ApplicaModifica(double vecchio, int32_t tipo, double valore);

// The short beep of a cancelled edit (600 Hz, 100 ms); replaceable so tests
// can count it.
inline std::function<void()> SegnaleAcustico;
void Beep();

}  // namespace maps
