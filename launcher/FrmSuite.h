#pragma once
// The launcher window: one tile per command entry, the search log line, the
// progress bar with its stop button, the logo, background and key pictures,
// all placed once from the suite record.
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "gui/CheckBox.h"
#include "launcher/Impaginazione.h"
#include "launcher/ModSuite.h"
#include "launcher/StatoLanciatore.h"

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace launcher {

class FrmSuite : public QWidget {
  Q_OBJECT
 public:
  // `cartella`: the launcher's folder, where caption files are looked up.
  FrmSuite(const std::string& cartella, const DatiSuite& suite, const std::vector<ComandoSuite>& comandi,
           StatoLanciatore& stato);

  // Tiles, picture boxes and key boxes for entries 0..n, and the k key
  // frames loaded (a frame whose file is missing stays empty).
  void CreaLeCheckBox(int n, int k);
  // The whole layout, once; `cap` is the caption bar's height in twips.
  void ImpostaGraficaSuite(int32_t cap);

  // What the run loop changes.
  void ScriviLog(const std::string& testo);
  void TileInRicerca(int i);  // disabled, not bold, CMD_COLOR
  void TileAbilitato(int i, bool trovato);
  void AvviaBarra();
  void FermaBarra();
  bool BarraAttiva() const { return TMR_ProgBar.isActive(); }
  void AbilitaStop();
  // The stop button was pressed and the run loop has not confirmed it yet.
  bool StopInAttesa() const;
  int Comandi() const { return static_cast<int>(CHK_Command.size()); }

  // The handlers.
  void CHK_Command_Click(int i);
  void CHK_StopSearch_Click();
  void TMR_KeyAnimate_Timer();
  void TMR_ProgBar_Timer();

  // For tests and screenshots.
  QPushButton* Tile(int i) const { return CHK_Command.at(static_cast<size_t>(i)); }
  gui::CheckBox* Stop() const { return CHK_StopSearch; }
  QLabel* Log() const { return LAB_Logger; }
  QProgressBar* Barra() const { return ProgBar; }
  const Impaginazione& Posti() const { return posti_; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void StileTile(int i, int32_t sfondo, bool grassetto);
  void ImpostaFotoStop();
  QPixmap Misura(const std::string& file, int32_t& w, int32_t& h) const;

  std::string cartella_;
  const DatiSuite& suite_;
  const std::vector<ComandoSuite>& comandi_;
  StatoLanciatore& stato_;
  Impaginazione posti_;

  std::vector<QPushButton*> CHK_Command;
  std::vector<QLabel*> PIC_Command;
  std::vector<QLabel*> PIC_Key;
  std::vector<QPixmap> PIC_Key_Ref;
  gui::CheckBox* CHK_StopSearch = nullptr;
  QProgressBar* ProgBar = nullptr;
  QLabel* LAB_Logger = nullptr;
  QLabel* IMG_Logo = nullptr;
  QLabel* IMG_Back = nullptr;
  QFrame* SHP_Contorno = nullptr;
  QPixmap PIC_PLAY, PIC_STOP;
  QTimer TMR_KeyAnimate;
  QTimer TMR_ProgBar;
};

// A Windows colour value (red in the lowest byte) as a style-sheet colour.
QString ColoreWindows(int32_t valore);

}  // namespace launcher
