#pragma once
// The main window: creates every page form once, lays out its frame of
// header bar, page area and bottom strip, switches pages by page id, and
// drives the program with two timers: Timer1 (50 ms) serves the request
// flags and acts on the link state, Timer2 (100 ms) redraws the visible page
// and the strips from the in-memory ECU image.
#include <QPointer>
#include <QMainWindow>
#include <QPixmap>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ecu/ModBlckProcedure.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/PaginaMDI.h"
#include "gui/Dictionary.h"

namespace ModMain {
struct ControlloFileConfigurazione;
}

namespace mainwindow {

struct OpzioniMDIFrm {
  // Factories of the page forms by name; a form without one gets a bare page.
  RegistroPagine pagine;
  // Side windows created at their first use (expert window, floating OBD
  // window, mini-map, wizard, scan tool, replay, adaptation dialog, ...).
  RegistroPagine finestreLaterali;
  // The program icon of the build, which the splash holds.
  std::function<QPixmap()> IconaProgramma;
  // Tells the splash to fade out (the end of the load).
  std::function<void()> AvviaDissolvenzaSplash;
  // The dictionary; null = the program's own.
  const gui::TextSource* dizionario = nullptr;
  // False: the timers keep their Enabled state but never fire (tests call
  // the ticks themselves).
  bool timerReali = true;
};

// The 120 cells of a map file's "[TRisult]" line (operation 38) when the
// line is a whole, sound answer frame of the correction table.
bool CelleRisultatoDaRiga(const std::string& riga, std::string& celle);

// The operation codes that change the ECU's configuration (those whose
// run marks the installer archive's record).
bool ModificaLaConfigurazione(int32_t codice);
// The operation codes whose edit offline is in the image and in no file:
// those, and the adaptive page's result map and lock mask (72, 71), which
// the page puts into the image before it asks for their writes.
bool ModificaOffline(int32_t codice);

class MDIFrm : public QMainWindow {
  Q_OBJECT

 public:
  explicit MDIFrm(OpzioniMDIFrm opzioni = {});
  ~MDIFrm() override;

  // The loaded main window; null before the load and after the unload.
  static MDIFrm* Istanza();

  // ---- Life cycle and layout ----
  void MDIForm_Load();
  // Cancel: set to 1 to refuse. UnloadMode: 0 the user's close (close box,
  // home menu's exit button), 1 from code, 2 logout, 3 terminated.
  void MDIForm_QueryUnload(int& Cancel, int UnloadMode);
  void MDIForm_Resize();
  void ResizaFormPese();
  void AbilitaDisabilitaForm(int16_t Stato);
  // Enables the forms again once no pop-up holds them disabled
  // (PaginaMDI::TrattieniPagine).
  void RestituisciPagine();
  void AbilitaTastiNautici();
  // Unloads the window from code (the quit request's path).
  void ScaricaDaCodice();
  bool Scaricato() const { return scaricato_; }

  // ---- Leaving a firmware update ----
  // The ways off the firmware page and the update's link state: a page
  // switch, a request to the link or the ECU (the flags the link's tick
  // serves, those a lost bridge raises, an operation a panel queues), the
  // end of the program.
  enum class ViaUscita { Pagina, Richiesta, Uscita };
  // The one check every way off a firmware update goes through. While an
  // update holds the link (state 6) nothing leaves the firmware page or the
  // state until the update lets go (its success or the user's Cancel), so
  // its outcome stays on the page; a switch to the firmware page itself
  // (`pagina` 13) is no way off. With the ECU left without firmware the end
  // of the program asks the user first; a confirmed end is not asked again.
  bool ViaConsentita(ViaUscita via, int32_t pagina = -1);

  // ---- Page switching ----
  void SelezioneScheda(int32_t id);
  // The map page of the current mode: 2 line, 19 small map, 12 full map.
  static int32_t PaginaMappaDelModo();

  // ---- Timers ----
  void Timer1_Timer();
  void Timer2_Timer();
  void AggiornaIconaConnessione();
  bool Timer1Abilitato() const { return timer1Abilitato_; }
  bool Timer2Abilitato() const { return timer2Abilitato_; }
  void AbilitaTimer1(bool on);
  void AbilitaTimer2(bool on);
  // The frame the corner panel shows (0..4 searching, 5 offline, 6 connected).
  int FotogrammaMostrato() const { return fotogrammaMostrato_; }

  // ---- Image procedures ----
  void AzzeraDatiRealTime();
  void AggiornaCilindriAbilitati();
  void RipristinaByteConfigurazione();
  void CaricaFileConfigurazione(int32_t& CodiceOperazione, std::string& NomeFile);

  // ---- The link ----
  // Port search, connection, identification and full read of the ECU
  // (MDIFrmLink.cpp); the firmware check after a connection; the live-data
  // poll (MDIFrmPoll.cpp); the restore after an interrupted auto-tuning
  // (MDIFrmRipristino.cpp); the OBD initialisation of operation 20
  // (MDIFrmObd.cpp). Virtual so that tests of the link state machine can
  // script them.
  virtual void CercaPortaEConnetti();
  virtual void VerificaVersioneFirmware(const std::string& atteso, const std::string& identificazione);
  virtual void EseguiOperazione();
  virtual void LeggiDatiCiclici();
  virtual void RinviaRisultatiTuning();
  virtual void EseguiAutoTuning();

  // ---- Operation executor (MDIFrmEsecutore.cpp) and its ECU procedures ----
  // Pending-edit block writes (MDIFrmScritture.cpp): read the block, apply
  // its list, write it whole, read it back. -1 when every exchange
  // succeeded, else 0; only the records that were written leave the list.
  int16_t ScriviBlocco2();
  int16_t ScriviBlocco3();
  int16_t ScriviBlocco12();
  int16_t ScriviBlocco14();
  int16_t ScriviBlocco15();
  int16_t ScriviBlocco17();
  // SoloLettura -1: only reads block 19 back.
  int16_t ScriviBlocco19(int16_t SoloLettura);
  int16_t ScriviBlocco20();
  // Where the last of these writes stopped: before anything was sent (the
  // ECU did not answer, or the list names a value the block lacks), at the
  // write (the ECU did not take it), at the read-back (sent, not
  // confirmed), at the mode given back to the bridge (written and read
  // back), at a read-back that differs from what was sent, at a silence
  // that may have been a restart; Nessuno after a good write and after a
  // read on its own.
  enum class PassoFallito { Nessuno, PrimaDellInvio, Scrittura, Rilettura, Ripristino, NonRecepita, Riavvio };
  PassoFallito UltimaScritturaFallita() const { return passoFallito_; }
  // What the last of these writes found after a restart: whether this
  // write took, and the earlier edits the restart took away.
  const ModBlck::EsitoVerifica& UltimaVerificaBlocco() const { return verificaBlocco_; }
  // The in-memory image on the visible page's lists and fields: after a
  // write that did not take, and after a full read, a page must not go on
  // showing values the ECU does not hold.
  void MostraImmagineSullaPagina();
  // After a connection's full read: a map write the link cut before its
  // read-back is compared with the map just read, and a box names exactly
  // the pieces the ECU does not hold.
  void AvvisoMappaRiletta();
  // The same for a configuration load the link cut once something of it
  // went out: the ECU is put back on what it held before, read back, and a
  // box says what it runs on.
  void AvvisoCaricamentoRiletto();
  // Single-purpose procedures (MDIFrmProcedure.cpp).
  int16_t SalvaInFlashELeggiBlocco5(const std::string& trama);
  int32_t LeggiBlocco10();
  int16_t LeggiBlocco18();
  int16_t LeggiOBDInfoError();
  // 0 when the file's adaptation table is in the ECU as written;
  // kTabellaNonRecepita when read back otherwise or after a restart
  // (UltimaVerificaBlocco says what), another code when a request failed.
  static constexpr int32_t kTabellaNonRecepita = 5;
  int32_t LeggiMappeVcmRpmDafileEScarica(const std::string& percorso);
  // The OBD initialisation of operation 20 (its own file; virtual so that
  // tests of the executor can stand in for its blocking run).
  virtual void InizializzaObd();

  // ---- Configuration files (MDIFrmConfigurazione.cpp) ----
  // Text n after "[MDIFrm_File]" in the current language, in English when
  // the dictionary lacks the section: a failed load or the question about
  // offline edits must be said in any case.
  std::string TestoFile(int n) const;
  // The box of a configuration file its check refused whole: the reason,
  // that nothing was written (into the ECU when `collegato`, else into the
  // image the pages show), the file and the section.
  void AvvisoFileRifiutato(const ModMain::ControlloFileConfigurazione& controllo, const std::string& percorso,
                           bool collegato) const;
  // The save dialog of the question about offline edits: the chosen path,
  // empty when cancelled. Tests answer it.
  std::function<QString(QWidget* owner)> ScegliFileModificheOffline;
  // What would drop the image's offline edits that no file holds: a
  // connection's full read, the end of the program, a whole file opened.
  enum class Sostituzione { LetturaCompleta, Uscita, ApriFile };
  // Offers those edits for saving first. False when the image must stay
  // (the user chose to save and the save did not happen).
  bool SostituzioneConsentita(Sostituzione s);
  // The title of the link state with the name of the file the image holds
  // (SuffissoTitolo); the offline form carries the offline mark.
  void AggiornaTitolo();
  // A firmware update begins: it writes the ECU's configuration itself, so
  // the title names no file, and a load still queued is dropped with a word.
  void LasciaCaricamentoPerAggiornamento();

  // ---- The forms ----
  // A page form by name; null for a name the window does not hold.
  PaginaMDI* Form(const std::string& nome) const;
  // A side window, created at its first use; null without a factory.
  PaginaMDI* Finestra(const std::string& nome);
  // The side window when it exists; never creates it.
  PaginaMDI* FinestraCaricata(const std::string& nome) const;
  // The area the pages live in.
  QWidget* AreaPagine() const { return area_; }
  const gui::TextSource& Dizionario() const { return *dizionario_; }

  // The names of the page forms in the order of their creation.
  static const std::vector<std::string>& OrdineCreazione();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void azioneOffline(int32_t codice);
  void ricostruisciDaTrama(int blocco, std::string& trama, size_t minimo, uint8_t L, uint8_t C);
  QString voce(int entry) const;
  void mostra(const std::string& nome, bool visibile);
  double larghezzaTwips() const;
  double altezzaTwips() const;

  OpzioniMDIFrm opzioni_;
  std::unique_ptr<gui::TextSource> dizionarioProprio_;
  const gui::TextSource* dizionario_ = nullptr;
  QWidget* area_ = nullptr;
  std::map<std::string, PaginaMDI*> forms_;
  // A side window may close and delete itself (or be deleted by its owner):
  // the guarded pointer then reads null and the next call builds it anew.
  std::map<std::string, QPointer<PaginaMDI>> laterali_;
  QTimer timer1_;
  QTimer timer2_;
  bool timer1Abilitato_ = false;
  bool timer2Abilitato_ = false;
  int Timer1InCorso = 0;
  int Timer2InCorso = 0;
  uint8_t ContatoreLetture = 0;
  int32_t ContatoreIcona = 0;
  uint8_t FotogrammaIcona = 0;
  int fotogrammaMostrato_ = -1;
  bool caricato_ = false;
  bool scaricato_ = false;
  bool chiusuraDaCodice_ = false;
  PassoFallito passoFallito_ = PassoFallito::Nessuno;
  ModBlck::EsitoVerifica verificaBlocco_;
  // The update has let go of the link (its success or the user's Cancel):
  // state 6 lasts until the next tick's connection, which may now leave it.
  bool aggiornamentoConcluso_ = false;
  // The user agreed to end the program with the ECU left without firmware.
  bool uscitaConfermata_ = false;
  // A display tick saw the quit request and stopped for good; a quit the
  // user then declined must start it again.
  bool timer2Fermato_ = false;
  // The file the title names, for an open refused before it replaced the image.
  std::string suffissoMostrato_;
};

}  // namespace mainwindow
