#pragma once
// The firmware page (page 13): the ECU's firmware against the image the
// program carries, whether an update is advised, and the update itself: the
// Update button asks the main window for the update state, Ok runs the
// update, Cancel leaves the state; a fourth button ends the program and
// starts the previous version.
#include <string>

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

 private:
  void costruisci();
  // Which file is refused and why, and what the ECU holds (E, as read).
  QString ImmagineRifiutata(const ModMain::ErroreImmagine& e, const std::string& F, const std::string& E) const;
  void messaggio(const QString& testo);
  void abilita(const char* nome, bool on);
  // The strips and the changeover panel the update switches off.
  void finestreEsterne(bool strisce, bool sezioni, bool commutatore);

  Esito esito_ = Esito::Riuscito;
};

}  // namespace firmware
