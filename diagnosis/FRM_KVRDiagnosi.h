#pragma once
// The diagnosis procedures page (page 22, and page 3 with the injector
// set-up pop-up over it): six guided procedures that run in the wizard and
// the test of each gas injector, each row with the car conditions it needs
// and, for the procedures, the outcome of the last run; beside them the live
// key, engine and fuel state. The page never talks to the ECU: its clicks
// arm a request that its 100 ms refresh queues once the queue is free.
#include <array>
#include <cstdint>

#include "mainwindow/PaginaMDI.h"

namespace mainwindow {
struct OpzioniMDIFrm;
}

namespace gui {
class KqButton;
class Label;
class PictureBox;
class ScrollBar;
}  // namespace gui

namespace diagnosis {

class FRM_KVRDiagnosi : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FRM_KVRDiagnosi(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});

  void CaricaLingua() override;
  void PredisponiDiagnosi();
  void AggiornaStato() override;
  void AggiornaRealTime() override;
  void AggiornaIniettorame() override;
  void RichiediAggiornamentoBlocco3() override;

  void cmd_diagexec_Click(int Index);
  void CmdSwtchRitardo_Click();
  void VScrollamelo_Change();
  void Form_KeyUp(int& KeyCode, int Shift) override;

  // The wizard's outcome text.
  void ImpostaSuggerimento(const QString& testo);
  QString Suggerimento() const;
  // The injector row whose test waits for the queue (-1 none).
  int32_t PulsanteInAttesa() const { return PulsanteIniettoreInAttesa; }

  // The pictures the page copies from (tests compare with them).
  static QPixmap Riferimento(int indice);
  static QPixmap Risultato(int indice);

 private:
  // Copies picture and tooltip of a reference when the tooltip differs.
  static void copia(gui::PictureBox* destinazione, const gui::PictureBox* sorgente);

  gui::ScrollBar* scroll_ = nullptr;
  gui::PictureBox* scorrevole_ = nullptr;
  int32_t PulsanteIniettoreInAttesa = -1;
  double ProssimaLetturaBlocco3 = 0;
};

// Page 22 and the wizard join the main window's registry; the page's two
// language steps join the language change. `ambiente` gives a window the
// main window's dictionary.
void RegistraDiagnosi(mainwindow::OpzioniMDIFrm& o, gui::FormsEnvironment (*ambiente)(QWidget*));

}  // namespace diagnosis
