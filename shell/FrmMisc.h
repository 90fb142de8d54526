#pragma once
// The settings page (page 10): the interface port among the ports found
// (each shown with its device path beside its number), a new search of
// every port, the program's language (which reloads the texts
// of every form), offline work and the replay of a recorded log, the PDF
// manuals, and a hidden service panel with the ECU's eight production-data
// values. It also composes the ECU information the firmware page shows, and
// sorts and shows the port list for the main window's port search.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ecu/ModBlckImmagine.h"  // ModBlck::TramaScritturaBlocco5, sent by operation 19
#include "mainwindow/PaginaMDI.h"
#include "platform/Ports.h"

namespace gui {
class KqButton;
class OptionButton;
class ListBox;
class CheckBox;
class Image;
class TextBox;
class Frame;
}  // namespace gui

namespace ModMain {
// 1 while the hidden service controls are shown (shared by the pages that
// have them; each page applies it only to its own controls).
inline int16_t ControlliNascostiVisibili = 0;
// The replay of a recorded log: the ECU answers (hex text) and their times
// in ms, both 0..k with element 0 unused, and the index played last.
inline std::vector<std::string> RisposteReplay;
inline std::vector<int32_t> TempiReplay;
inline int32_t IndiceReplay = 0;
}  // namespace ModMain

namespace shell {

// The answers of a data log (.vfl) or of the recording in progress: every
// line "time R hexanswer" becomes one sample, in file order, at indices 1..k
// (element 0 is an empty answer at time 0, as the replay starts after it).
struct DatiReplay {
  std::vector<std::string> risposte;
  std::vector<int32_t> tempi;
};
// Null when a time is not a 32-bit number or no line holds an answer.
std::optional<DatiReplay> LeggiLogReplay(const std::string& contenuto);

class FrmMisc : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FrmMisc(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});
  ~FrmMisc() override;

  // ---- Called by the main window and the language panel ----
  void CaricaLingua() override;
  void ElencaSelezionaLingue() override;
  // Lists the ports of the last search again, then marks QualeCom's.
  void SettaPortaDiComunicazione(int32_t QualeCom) override;
  void VisualizzaDatiCentralina(const std::string& Firmware, const std::string& FirmwareFile) override;
  void ElencaPorteDisponibili() override;
  void OtpSelLng_Click();
  void CmdSearchCom_Click();

  // ---- Event handlers ----
  void BUT_Lang_Click(int Index);
  void OptLng_Click(int Index);
  void OptCom_MouseDown(int Index, int Button, int Shift, double X, double Y);
  void BUT_PDF_Click();
  void CmdReplay_Click();
  void CmdRun_Click();
  void ImgSelLng_Click();
  void Text1_Change(int Index);
  void Text1_GotFocus(int Index);
  void Text1_KeyDown(int Index, int& KeyCode, int Shift);
  void Text1_KeyUp(int Index, int& KeyCode, int Shift);
  void Text1_LostFocus(int Index);
  void Form_KeyUp(int& KeyCode, int Shift) override;

  // Index of "[FrmMisc]" in language 0.
  int16_t OffsetDizionario = 0;
  // 1 while the page selects a port or language from code, 255 while it
  // fills the production-data fields, 0 otherwise.
  uint8_t CaricamentoInCorso = 0;
  QString TestoConfermato;
  QString TestoValido;
  // The ECU information last composed for the firmware page (title and the
  // six lines), as dictionary bytes.
  std::string TitoloInfo;
  std::string TestoInfo;

  // The replay file the user picks ("" = cancelled); tests set their own.
  std::function<QString(QWidget*)> ScegliFileReplay;
  // Opens a manual with the desktop's program; tests set their own.
  std::function<bool(const std::string&)> ApriDocumento;
  // The port table whose devices the port options show beside their numbers
  // (that of the program's folder, which the port search and the bridge
  // read); tests set their own.
  std::function<std::vector<platform::PortEntry>()> TabellaPorte;

  gui::ListBox* ListaPdf() const { return LST_PDF; }

 protected:
  void layoutHook() override;

 private:
  void costruisci();
  void ElencaManualiPdf(const QString& trova, const QString& escludi);
  void scriviPortCom(const std::string& riga);
  void confermaCampo(int Index);
  void adattaDidascaliePorte();

  gui::Frame* FrmLingua = nullptr;
  gui::Frame* FrmCom = nullptr;
  gui::Frame* FrmLotto = nullptr;
  gui::ListBox* LST_PDF = nullptr;
  gui::KqButton* BUT_PDF = nullptr;
  gui::CheckBox* OtpSelLng = nullptr;
  gui::Image* ImgSelLng = nullptr;
  // What each port option shows before it is fitted to the option's width:
  // "Com nn" (or "Usb") and the device path.
  struct DidascaliaPorta {
    QString numero;
    QString dispositivo;
  };
  std::array<DidascaliaPorta, 8> didascaliePorte_;
};

}  // namespace shell
