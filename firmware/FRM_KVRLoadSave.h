#pragma once
// The configuration-files page (page 21): saves the whole ECU configuration
// as a file named after the vehicle, opens a saved file (from the list of
// saved files or anywhere through the file dialog), deletes saved files and
// restores a default configuration template. A hidden service button dumps
// the in-memory image to a text file. The page never talks to the ECU: it
// names the file and queues operation 8 (save) or 18 (open, restore), which
// the main window carries out; offline it writes a save at once from the
// image.
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "mainwindow/PaginaMDI.h"

namespace gui {
class ComboBox;
class KqButton;
class ListBox;
class TextBox;
}  // namespace gui

namespace firmware {

class FRM_KVRLoadSave : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FRM_KVRLoadSave(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});

  void CaricaLingua() override;
  void VisualizzaReset();

  // The file dialogs (save true: save dialog); the path chosen, empty when
  // cancelled. Tests answer them.
  std::function<QString(QWidget* owner, bool salva, const QString& filtro)> ScegliFile;

  // ---- Event handlers ----
  void CmdSave_Click();
  void CmdSave_ON_Click();
  void CmdApriTutto_Click();
  void CmdApriTutto_ON_Click();
  void CmdRipristinaTutto_Click();
  void CmdRipristinaTutto_ON_Click();
  void CmdOk_Click();
  void CmdCerca_Click();
  void LstFile_Click();
  void CmdCancelFile_Click();
  void CmbAlim_Click();
  void CmdReset_Click();
  void CmdExport_Click();
  void Form_KeyUp(int& KeyCode, int Shift) override;

  // The panel open: 0 none, 1 save, 2 open, 3 restore.
  int PannelloAperto() const;
  uint8_t ModalitaArchivio = 0;

 private:
  void costruisci();
  void MostraPannello(int modo);
  void PreparaArchivio();
  void ElencaFile(const QString& costruttore);
  void filtroTasti(int& KeyAscii);
  QString voceMisc(int n) const;
  // Queues the operation; a refused one is said, and false.
  bool accoda(int32_t codice);
  // Offline the file written at once, and the title; online the save
  // queued. False when nothing will be saved (said).
  bool salva(const std::string& percorso, const std::string& nome);
  // Whether a configuration can go to (`carica`) or come from the ECU now;
  // when not, the user is told why and nothing is queued.
  bool ecuPronta(bool carica);
  void messaggio(int voce, int stile);

  uint8_t CompilazioneInCorso = 0;
  std::vector<std::string> ElencoCostruttori;
  // A character typed in a vehicle field that a file name cannot hold was
  // left out since the panel opened: the save says what the file is called.
  bool carattereTolto_ = false;
};

}  // namespace firmware
