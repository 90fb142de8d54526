#pragma once
// The one interface through which the main window drives its pages, strips,
// panels and side windows: every public method that the page switch, the
// display refresh and the offline operations call. A form overrides the
// methods it has; the others do nothing, so a form whose library a program
// (or a test) leaves out is a bare page that shows and does nothing.
//
// Controls that the page switch shows, hides or enables are found by name in
// the form's control table; a form without them is simply left alone.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "gui/Page.h"

class QWidget;

namespace mainwindow {

class PaginaMDI : public gui::Page {
  Q_OBJECT

 public:
  PaginaMDI(const std::string& nome, gui::DesignSize design, QWidget* parent = nullptr,
            const gui::FormsEnvironment& env = {});

  // The form's name as the program knows it ("FrmLogger").
  const std::string& NomeForm() const { return nome_; }

  // ---- Texts and lists ----
  virtual void CaricaLingua_Gen() {}
  virtual void ElencaSelezionaLingue() {}
  virtual void RiempiComboCommutazione() {}
  // Dictionary position of the first text after the parameter strip's marker.
  virtual int PosLingua() const;

  // ---- Preparation by the page switch ----
  virtual void AggiornaScalaSonda() {}
  virtual void VisualizzaIlGiusto() {}
  virtual void AggiornaSelezioni(bool Tutte = true) { (void)Tutte; }
  virtual void AggiornaStato() {}
  virtual void CaricaSoglieLivello() {}
  virtual void SettaPortaDiComunicazione(int32_t porta) { (void)porta; }
  // Settings page: its port buttons from the port list just rebuilt.
  virtual void ElencaPorteDisponibili() {}
  // Button strips: latches button Index and selects its page.
  virtual void BUT_Menu_Click(int Index) { (void)Index; }
  virtual void VisualizzaDatiCentralina(const std::string& firmware, const std::string& firmwareFile) {
    (void)firmware; (void)firmwareFile;
  }
  virtual void CaricaVersioneCentralina(const std::string& firmware, const std::string& firmwareFile) {
    (void)firmware; (void)firmwareFile;
  }
  virtual void AggiornaAbilitazioni() {}
  virtual void CaricaAssiInMatrice() {}
  virtual void CambiaTipoGriglia(int32_t tipo) { (void)tipo; }
  virtual void AggiornaTabelledaVettori() {}
  virtual void RidisegnaCompensazioni() {}
  virtual void PresettaLaFinestra() {}
  virtual void AzzeraRiferimenti() {}
  virtual void AggiornaSelezioniObd() {}
  virtual void AggiornaSelezioniCicliche() {}
  virtual void AggiornaSelezioniUnaTantum() {}
  virtual void ImpostaAssiMappetta() {}
  virtual void VisualizzaExperz(bool mostra) { (void)mostra; }
  virtual void VisualizzaTarget(bool mostra) { (void)mostra; }

  // ---- Periodic refresh (display tick) ----
  virtual void VisualizzazioneBarreTempoInj() {}
  virtual void AggiornaStatoEcu() {}
  virtual void AggiornaParametriObd() {}
  virtual void AggiornaCorrezioniVarie() {}
  virtual void AggiornaRealTime() {}
  virtual void AggiornaIniettorame() {}
  virtual void RichiediAggiornamentoBlocco3() {}
  virtual void AggiornaTempiInj() {}
  virtual void VisualizzaDatiTune() {}
  virtual void GestioneMAP() {}
  virtual void AggiornaVisualizzazione() {}
  virtual void AggiornaVisualizzazioni(bool Tutto) { (void)Tutto; }
  virtual void VisualizzaPuntoTabella() {}
  virtual void VisualizzaErrori() {}
  virtual void RichiediAggiornamentoErrori() {}
  virtual void AggiornaVisualizzazioniLambda() {}
  virtual void AggiornaIcone() {}
  virtual void MonitorRiscInj() {}
  virtual void CaricaLivelliAttuale() {}
  virtual void AggiornaStatoEcu_FrmParam() {}
  virtual void VisulizzaBarraVariabili() {}
  virtual void VisualizzaStatoCommutatore() {}
  virtual void AggiornaXY() {}
  virtual void AggiornaCursMappa() {}
  virtual void AggiornaCursMappaSmall() {}
  virtual void VisualizzaPuntoMatrice(int32_t x, int32_t y) { (void)x; (void)y; }
  virtual void VisualizzaPuntoInjTimeMod() {}

  // ---- After offline operations ----
  virtual void CalcolaPuntiDaTabellaCorrezioni() {}
  virtual void Ridisponi_TabMod() {}
  virtual void DeselezionaPuntiMod() {}
  virtual void AbilitaTasti() {}
  virtual void ApriFileLogger() {}
  virtual void DisponiRegioniCarico() {}
  virtual void CmdInfoMinDiff_Click() {}
  virtual void CmdInfoTarget_Click() {}

  // ---- After online operations ----
  virtual void Form_Resize() {}
  virtual void AggiornaElencoErroriSelettiviOBD() {}
  // The map grids (GrdInj, GrdSmall) and the easy-mode cell (txtValEasy)
  // from MappaIniezione.
  virtual void CaricaMatriceInGriglia() {}
  virtual void CaricaMatriceInTextEasy() {}
  // Installer archive window: its rows from the archive table.
  virtual void AggiornaInfo() {}

  // ---- Side windows ----
  virtual void AggiornaOBDMobile() {}
  virtual void AggiornaValori() {}
  virtual void AggiornaVariabiliMappettaSatellite() {}
  virtual void TMR_Wizard_Proc() {}
  // Wizard: the step its next show starts from.
  virtual void ImpostaStep(int16_t Step) { (void)Step; }
  virtual void Lampeggio() {}
  virtual void GestioneRichieste() {}

  // ---- The user closing the program: a page holding edits that only it
  // keeps asks first; false keeps the program open ----
  virtual bool UscitaConsentita() { return true; }

  // ---- Corner panel: shows frame n (0..4 searching, 5 offline, 6 connected) ----
  virtual void MostraFotogramma(int n) { (void)n; }

  // ---- Compensation tables: the page id they were opened from, and the
  // view the opening button asked for (0 tables, 2 acceleration, 3 sensitivity) ----
  int32_t Parito = 0;
  int32_t Visualizza = 0;

  // ---- Controls found by name (missing controls are skipped) ----
  void MostraControllo(const std::string& nome, int indice, bool visibile);
  void AbilitaControllo(const std::string& nome, int indice, bool abilitato);
  void BarraControllo(const std::string& nome, int indice, bool barrato);
  void SelezionaOpzione(const std::string& nome, int indice);
  void DidascaliaControllo(const std::string& nome, int indice, const QString& testo);

  // ---- Pop-ups over a page ----
  // Disables the live page, both strips, the changeover-switch panel and the
  // editing pages for as long as this form stays shown. Whatever hides it
  // then (a page switch from HOME or a strip, its close box, Esc, the link
  // selecting another page) gives them back, so no way out can leave the
  // program greyed.
  void TrattieniPagine();
  bool TrattienePagine() const { return trattiene_; }

 protected:
  void hideEvent(QHideEvent* e) override;

 private:
  std::string nome_;
  bool trattiene_ = false;
};

// Creates a form as a child of the main window's page area.
using FabbricaPagina = std::function<PaginaMDI*(QWidget* areaPagine)>;

// Factories by form name; a name without one gets a bare PaginaMDI.
using RegistroPagine = std::map<std::string, FabbricaPagina>;

}  // namespace mainwindow
