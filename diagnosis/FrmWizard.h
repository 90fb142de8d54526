#pragma once
// The guided diagnosis wizard: a small stay-on-top window that runs one
// procedure at a time as a step machine. The main window's 100 ms tick calls
// TMR_Wizard_Proc while WizardAttivo is -1; the buttons only set flags that
// the next tick serves, so the window never blocks and never talks to the
// ECU itself: it queues operations and reads their results from the image.
//
// Procedures 4 and 6 put the ECU into test settings (block 15). Every way
// out of them writes the saved values back first, and the window closes only
// once the image shows that the ECU took them; a refused restore keeps the
// window open and Exit tries again. When the program ends meanwhile, the
// values are written back directly, or the user is told they could not be.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "ecu/ModBlck.h"
#include "mainwindow/PaginaMDI.h"

namespace gui {
class KqButton;
class Label;
class ProgressBar;
}  // namespace gui

namespace diagnosis {

// The warning beep of the wizard; tests make it silent (or count it).
inline std::function<void()> SuonaAvviso;

class FrmWizard : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FrmWizard(QWidget* owner = nullptr, const gui::FormsEnvironment& env = {});
  ~FrmWizard() override;

  // ---- Set by the starter before the window is shown ----
  int16_t Step = 0;
  QString TitleDia;
  // -1 when the procedure passed.
  int16_t Res = 0;
  // Non-zero lets the window close.
  int16_t AbletoExit = 0;

  void ImpostaStep(int16_t s) override { Step = s; }
  void TMR_Wizard_Proc() override;
  void CaricaLingua() override;
  void QueryUnload(int& Cancel, int UnloadMode) override;
  // The program ends: the test settings go back to the ECU directly, or the
  // user is told they could not; the window may then close.
  void PreparaChiusuraProgramma();

  void CMD_Si_Click() { PremutoSi = -1; }
  void CMD_No_Click() { PremutoNo = -1; }
  void CMD_Ex_Click() { PremutoEsci = -1; }

  // ---- What tests and the screenshots look at ----
  QString Istruzione() const;
  const QString& Tag() const { return tag_; }
  gui::KqButton* CmdSi() const { return cmdSi_; }
  gui::KqButton* CmdNo() const { return cmdNo_; }
  gui::KqButton* CmdEx() const { return cmdEx_; }
  int32_t Contatore() const { return contatore_; }
  // True while the ECU may hold test settings this window must put back.
  bool ValoriDaRipristinare() const { return cambiati_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  enum class Fine { Abbandono, Verdetto };

  void Form_Load();
  void pulsanti(bool si, bool no, bool esci);
  void mostra(const QString& testo);
  void avviso(const QString& motivo);
  void progresso(int32_t valore);
  QString due(double v) const;
  QString testoChiave() const;
  QString testoPressione() const;
  QString erroreTest(uint8_t stato) const;

  // The ends of a procedure.
  void chiudi();
  void termina(int indice, int32_t stato, const QString& testo, bool conclusa);
  void abbandona(int indice, int testo) { termina(indice, 2, T(testo), false); }
  void verdetto(int indice, bool conclusa) { termina(indice, Res == -1 ? 0 : 1, tag_, conclusa); }

  // Block-15 test settings of procedures 4 and 6.
  std::vector<ParametroScrittura> modificheRipristino() const;
  bool ripristinoConfermato() const;
  void ripristinaPoi(int indice, Fine fine);
  bool serviRipristino(bool libera);

  void passo10(bool libera);
  void passoMisura(int passo);
  void passo20();
  void passo30();
  void passo31(bool libera);
  void passo40(bool libera);
  void passo41(bool libera);
  void passo50();
  void passo52(bool libera);
  void passo60(bool libera);
  void passo61(bool libera);
  void passo150();
  void passo151();
  void passo152(bool libera);

  gui::Label* txtIstruzioni_ = nullptr;
  gui::KqButton* cmdEx_ = nullptr;
  gui::KqButton* cmdNo_ = nullptr;
  gui::KqButton* cmdSi_ = nullptr;
  gui::ProgressBar* progBar_ = nullptr;

  bool caricato_ = false;
  QString tag_;
  int16_t PremutoSi = 0, PremutoNo = 0, PremutoEsci = 0;
  int32_t contatore_ = 0;
  int32_t Indice = 0;
  int64_t Somma = 0, Somma2 = 0, Somma3 = 0;
  int16_t RipetiRichiesta = 0;
  int32_t ValoreSalvato32 = 0, ValoreSalvato33 = 0;
  std::array<int32_t, 8> StatiCilindroSalvati{};
  ParametroScrittura modificaMap_;
  // The live conditions of this tick.
  bool chiave_ = false, motore_ = false, gas_ = false;

  // The test settings were queued and not yet seen put back; the restore
  // that waits for the queue, and the end it leads to.
  bool cambiati_ = false;
  bool ripristinoInCorso_ = false;
  bool ripristinoFallito_ = false;
  bool ripristinoDaCollegato_ = false;
  int fineIndice_ = 0;
  Fine fine_ = Fine::Abbandono;
};

}  // namespace diagnosis
