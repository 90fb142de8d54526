#pragma once
// The firmware page (page 13): the ECU's firmware against the image the
// program carries, whether an update is advised, and the update itself: the
// Update button asks the main window for the update state, Ok runs the
// update, Cancel leaves the state; a fourth button ends the program and
// starts the previous version.
#include <string>
#include <vector>

#include "ecu/ModBlckProcedure.h"
#include "firmware/ModFirmware.h"
#include "mainwindow/PaginaMDI.h"

namespace firmware {

class FrmFirmware : public mainwindow::PaginaMDI, public VistaAggiornamento {
  Q_OBJECT

 public:
  explicit FrmFirmware(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});

  void CaricaLingua() override;
  void CaricaVersioneCentralina(const std::string& firmware, const std::string& firmwareFile) override;

  void CmdUpdate_Click();
  void CmdOk_Click();
  void CmdCancel_Click();
  void CmdOldSW_Click();
  void Form_KeyUp(int& KeyCode, int Shift) override;

  // The last update's outcome (for the page's own tests).
  Esito UltimoEsito() const { return esito_; }
  QString Messaggio() const;

  // ---- VistaAggiornamento ----
  void TestoAvanzamento(int offset) override;
  void LarghezzaBarra(double twips) override;
  double Barra() const override;
  double LarghezzaTesto() const override;
  void MostraBarra(bool visibile) override;
  bool BarraVisibile() const override;
  void Disabilita() override;
  void AvvisoNessunIndirizzo() override;
  SceltaSospeso ScegliConfigurazione(const std::string& quando, const std::vector<std::string>& cambiate,
                                     bool senzaSeriale, const std::string& file) override;
  bool RiscriviSenzaSeriale(const std::string& quando, const std::string& file) override;

 protected:
  void hideEvent(QHideEvent* e) override;

 private:
  void costruisci();
  // Which file is refused and why, and what the ECU holds (E, as read).
  QString ImmagineRifiutata(const ModMain::ErroreImmagine& e, const std::string& F, const std::string& E) const;
  void messaggio(const QString& testo);
  void abilita(const char* nome, bool on);
  // The strips and the changeover panel the update switches off.
  void finestreEsterne(bool strisce, bool sezioni, bool commutatore);
  // The advice and the buttons for the ECU's firmware E against the image's F.
  void ConsigliaVersione(const std::string& E, const std::string& F, bool boot);
  // The outcome of an update for the message label.
  QString TestoEsito(const DettagliAggiornamento& d) const;
  // What the read-back of the vehicle's configuration found missing, one
  // line each; empty when the read-back found it whole or was not made.
  QString NonRecepito(const ModBlck::EsitoVerifica& v) const;
  // After a restore that did not go through: what the ECU holds.
  QString RestauroNonRiuscito(const DettagliAggiornamento& d) const;
  // After a stop once the ECU was asked into programming mode.
  QString DopoProgrammazione(const DettagliAggiornamento& d) const;
  // The head of the questions about a backup an interrupted update kept in
  // `file`, saved at `quando`: +62, the time, +63, +72 and the file, and +64
  // for a blank production record.
  QString DomandaSospeso(const std::string& quando, bool senzaSeriale, const std::string& file) const;
  // Sections of a configuration file in the user's words.
  QString Sezioni(const std::vector<std::string>& sezioni) const;

  Esito esito_ = Esito::Riuscito;
  // An update's outcome stays on the page, through the reconnection that
  // follows it, until the user moves on.
  bool esitoInVista_ = false;
  // The advice an update leaves while the backup it kept for the ECU is
  // pending (`sospeso_`): shown under the version advice, also after Cancel.
  QString avviso_;
  std::string sospeso_;
};

}  // namespace firmware
