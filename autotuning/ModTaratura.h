#pragma once
// The auto-tuning's shared state and the seams its steps run through.
//
// The run is sequential code: the driver calls six steps in order, each a
// loop of ECU reads, waits and flag checks. Everything a step touches beyond
// the ECU image goes through three small interfaces, so a test can run a
// step under a fake clock against a fake bridge and a fake page:
//   - Ambiente: the clock, the waits (which serve GUI events, so the page's
//     buttons set their flags meanwhile) and the message boxes;
//   - PaginaTaratura: the auto-tuning page's controls the run drives;
//   - FinestraTaratura: the few things of the main window the run uses
//     (button strips, the result page, the map grids, the dictionary).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/MessageBoxSink.h"
#include "ecu/ModBlck.h"
#include "mainwindow/GlobaliCollegamento.h"

namespace ModTaratura {

// ---- Run state ----

inline int32_t PassoCorrente = 0;           // step running, 1..6; 0 before step 1
inline int16_t AnnullaTaratura = 0;         // -1 after the page's Cancel
inline int16_t ConfermaTaratura = 0;        // -1 after the page's Ok; the steps clear it
inline int32_t TipoRisultatoTaratura = 255; // 0 line, 1 map, 2 easy, 255 not chosen
inline int32_t IniettoreTaratura = -1;      // row of TabellaIniettori, -1 none
inline int32_t CarburanteTaratura = 0;      // -1 while unknown, then 0 LPG or 32 CNG
inline int32_t ContatoreGiriInsufficienti = 0;
inline int32_t TBenzMin = 0;                // petrol time at idle, microseconds
inline int32_t TBenzMax = 0;                // petrol time at speed, microseconds
inline int32_t OffsetUgelli = 0;            // added to block 2 value 6 on the nozzle indicator
inline int32_t FattoreScalaCorrezione = 110;
// 1 when step 2 cleared that bit of block 2 value 2 and step 6 sets it again.
inline int32_t RipristinaBit08Blocco2 = 0;
inline int32_t RipristinaBit04Blocco2 = 0;
inline int32_t RipristinaBit10Blocco2 = 0;
// True from the user's Ok that stores the result until the run ends: from
// then on leaving the run is that Ok carried on, never a Cancel that would
// put the ECU back over the result it has just been given.
inline bool RisultatoConfermato = false;
// True once the user has left the run another way than its buttons (the
// page left, the window closed): nobody is there to press its Ok.
inline bool TaraturaLasciata = false;
// True from a run that ended with the link lost, its roll-back left to the
// next connection, until that roll-back has ended: the page then says how.
inline bool RipristinoInAttesa = false;

// ---- Step results ----

inline constexpr int32_t kPassoFatto = 0;
inline constexpr int32_t kPassoAnnullato = 1;
inline constexpr int32_t kGiriPersi = 2;
inline constexpr int32_t kQuadroSpento = 3;
inline constexpr int32_t kErroreComunicazione = 4;
inline constexpr int32_t kEsitoPasso5 = 5;
inline constexpr int32_t kEsitoPasso6 = 6;
inline constexpr int32_t kEsitoPasso8 = 8;
// The step stopped and told the user why in its own box (the driver adds
// no message of its own).
inline constexpr int32_t kFermatoConAvviso = 7;

// ---- Calibration parameters (one per key of the parameter file) ----

inline int32_t TempTaratura = 50;
inline int32_t RpmMinimi = 200;
inline double AttesaMinimoMs = 0;
inline int32_t NumCampioniMinimo = 0;
inline double FreqCampioniMinimoMs = 0;
inline uint8_t AttivaTuttiICil = 0;
inline uint8_t PassaABenzinaQuandoTariIlMinimo = 0;
inline int32_t RpmMassimo = 0;
inline int32_t DeltaVisualizzazioneRpmMax = 0;
inline double AttesaMassimoMs = 0;
inline int32_t NumCampioniMassimo = 0;
inline double FreqCampioniMassimoMs = 0;
inline double PrimaAttesaMs = 0;
inline double AttesaCorrInjMs = 0;
inline int32_t NumCampioniCorrInj = 0;
inline double FreqCampioniCorrInjMs = 0;
inline int32_t CicliInTolleranzaInj = 0;
inline int32_t MaxCicliNonInTolleranzaInj = 0;
inline int32_t TolleranzaCorrezioneInjPerc = 0;
inline int32_t StepCorrezioneInjPerc = 0;
inline int32_t MassimaCorrezioneInjUs = 0;
inline int32_t RpmRitornoMinimo = 0;
inline double AttesaRitornoMinimoMs = 0;
inline double AttesaCorrMinimoMs = 0;
inline int32_t NumCampioniCorrMinimo = 0;
inline double FreqCampioniCorrMinimoMs = 0;
inline int32_t CicliInTolleranzaMinimo = 0;
inline int32_t MaxCicliNonInTolleranzaMinimo = 0;
inline int32_t MaxCicliSottoTolleranza = 0;
inline int32_t TolleranzaCorrezioneMinimoPerc = 0;
inline int32_t StepCorrezioneMinimoPerc = 0;
inline int32_t MassimaCorrezioneMinimoUs = 0;
inline int32_t DisabilitaCentraggioCompensazione = 0;
inline int32_t MediaPressSohOffset = 50;
inline int32_t MediaRpmSohOffset = 100;

// The reader's verdict: ok, or the key whose value does not convert (or
// is a negative count) and the line it stands on (from 1).
struct EsitoParametri {
  bool ok = true;
  std::string chiave;
  int riga = 0;
};

// Reads the parameter lines (plain text already decoded) with the LPG value
// (metano false) or the CNG one. Nothing is stored unless every line that
// names a key converts: a half-read file never mixes into the run.
EsitoParametri LeggiParametriDaRighe(const std::vector<std::string>& righe, bool metano);
// The same from the file (plain or encoded); a missing file keeps every
// parameter but the two reader defaults.
EsitoParametri CaricaParametriTaratura(const std::string& percorso, bool metano);

// ---- The seams ----

class Ambiente {
public:
  virtual ~Ambiente() = default;
  // The microsecond clock.
  virtual double Adesso() = 0;
  // Waits while GUI events are served (the page's buttons keep working).
  virtual void Attendi(double microsecondi) = 0;
  virtual msgbox::Answer Messaggio(const msgbox::Request& richiesta) = 0;
};

// The auto-tuning page as the run drives it. Texts are 8-bit dictionary
// texts; colours are the page's business (enabled buttons take the active
// colour, disabled ones grey).
class PaginaTaratura {
public:
  virtual ~PaginaTaratura() = default;
  virtual void LampeggioInTaratura(bool spento) = 0;
  virtual void ImpostaMessaggio(const std::string& testo) = 0;  // LblCalMsg
  virtual std::string Messaggio() const = 0;
  virtual void MostraMessaggio(bool visibile) = 0;
  virtual bool MessaggioVisibile() const = 0;
  virtual void ImpostaPasso(const std::string& testo) = 0;  // LblCalStep
  virtual void ImpostaAvanzamento(int32_t valore) = 0;      // PRG_Avanzamento (0 = its minimum)
  virtual void MostraStatoTara(bool visibile) = 0;          // FrmStatoTara
  virtual void AbilitaStart(bool abilitato) = 0;
  virtual void AbilitaOk(bool abilitato) = 0;
  virtual void AbilitaAnnulla(bool abilitato) = 0;
  virtual void AbilitaTipoIniettore(bool abilitato) = 0;   // CmbTipoInj
  virtual void MostraSceltaIniettore(bool visibile) = 0;  // CmbTipoInj and LBL_Iniettore
  virtual int32_t TipoIniettoreScelto() const = 0;        // combo item, -1 none
  // The result-kind buttons: line and map together, easy on its own.
  virtual void MostraTipiRisultato(bool rettaEMappa, bool easy) = 0;
  virtual void LampeggiaCornice() = 0;   // Shape1's border swaps colour
  virtual void CorniceNormale() = 0;
  virtual void MostraUgelli(bool visibile) = 0;  // SLD_Ugelli
  virtual void ImpostaUgelli(const std::string& testo, double valore) = 0;
  virtual double ValoreUgelli() const = 0;
  virtual void VisualizzaTempiCampionamentoBenzina(int32_t tempo, bool live) = 0;
  virtual void VisualizzaTempiCampionamentoGas(int32_t tempo, bool live) = 0;
  virtual std::string DidascaliaStart() const = 0;
  virtual std::string DidascaliaOk() const = 0;
  virtual std::string DidascaliaAnnulla() const = 0;
};

class FinestraTaratura {
public:
  virtual ~FinestraTaratura() = default;
  // Entry n after "[Frm_AutoTuning]", and entry n from the dictionary's start.
  virtual std::string Voce(int32_t n) const = 0;
  virtual std::string VoceAssoluta(int32_t n) const = 0;
  // Entry n after the given section marker.
  virtual std::string VoceSezione(const std::string& marcatore, int32_t n) const = 0;
  virtual std::string Titolo() const = 0;  // the main window's caption
  // Both button strips and the changeover-switch panel.
  virtual void AbilitaComandi(bool abilitati) = 0;
  // The map just read back into the map editor's and the small map's grids
  // and the easy text.
  virtual void CaricaMappaNeiControlli() = 0;
  // The page that holds the result (line, small map or map).
  virtual void MostraPaginaRisultato() = 0;
};

// The seams in use. Unset, the run uses the real clock and waits, the
// common message box, and pages that do nothing.
Ambiente& Seam();
PaginaTaratura& Pagina();
FinestraTaratura& Finestra();
void ImpostaSeam(Ambiente* ambiente);
void ImpostaPagina(PaginaTaratura* pagina);
void ImpostaFinestra(FinestraTaratura* finestra);

// The auto-tuning's own warnings (entry n after "[Taratura_Avvisi]"), in
// English when the dictionary lacks them; and a warning box with them.
std::string Avviso(int32_t n);
void MostraAvviso(const std::string& testo);

// The user leaves the run without its buttons (the page left, the window
// closed): before the Ok that stores the result it is the run's Cancel,
// after it the run ends as that Ok.
void LasciaTaratura();

// Waits in milliseconds through the seam; a quit request (the main window
// closed) is the user leaving the run.
void AttendiMs(double millisecondi);

// ---- Run log ----

// Appends one statement (a line ended by CR LF) to the open run log; nothing
// while none is open.
void ScriviLog(const std::string& riga);
bool LogAperto();

// ---- Block helpers of the steps ----

// Reads block n from the ECU into the image; true when a sound answer came
// with the ECU linked.
bool LeggiBlocco(size_t n);
// Encodes the block and sends it with the write command. Returns the link
// client's result (0 sent and answered).
int ScriviBlocco(const BloccoEcu& blocco, int32_t comando);
// A write fails a step only while the link is reported up: with the link
// down the next read fails and says so.
bool ScritturaFallita(int esito);
// Sends an ECU command with its data bytes; the link client's result.
int InviaComandoEcu(int32_t comando, const std::string& dati = {});
// Reads the 16 configuration bytes (0x31) into ByteConfigurazione. An answer
// too short to hold them is a communication failure, never data.
bool LeggiByteConfigurazione();
// Bridge mode (instruction 4): 0 normal, 2 direct; true when answered.
bool ImpostaModoBridge(uint8_t modo);

// Live conditions from the image.
bool QuadroAcceso();    // block 1 value 37 bit 0
int32_t Giri();         // block 1 value 32
int32_t Valore(size_t blocco, size_t indice);

// The progress display: "entry 44 (absolute) n %" and the bar at the step.
void ScriviAvanzamento();
// The nozzle indicator's text for block 2 value 6 against reference time R.
std::string TestoUgelli(int32_t valore6, int32_t riferimento, int32_t tipoRisultato);
// The nozzle indicator refresh (text and value) with reference time R.
void AggiornaUgelli(int32_t riferimento);

// True in the earlier edition of the program.
bool EdizionePrecedente();

// ---- The steps, in run order; each returns its result code ----

int32_t TuningPreparazione();
int32_t TuningImpostaParametri();
int32_t TuningCampionaMinimo();
int32_t TuningCampionaMassimo();
int32_t TuningTaraIniettori();
int32_t TuningTaraAlMinimo();

// The steps the driver calls, in order (tests put their own in).
using PassoTaratura = int32_t (*)();
inline PassoTaratura PassiCorsa[6] = {TuningPreparazione,    TuningImpostaParametri, TuningCampionaMinimo,
                                      TuningCampionaMassimo, TuningTaraIniettori,    TuningTaraAlMinimo};

// The run driver (the main window calls it in link state 7).
void EseguiAutoTuning();

// True when the image, as the roll-back read it back, holds the copies from
// before the run in every value the run changes: only then is the ECU said
// to be put back.
bool RipristinoVerificato();
// What the page says of a roll-back: put back, or not put back and left to
// the next connection.
std::string TestoRipristino(bool rimesso);
// The page's idle prompt ("... press <Start>").
std::string InvitoAvvio();
// The box of a roll-back left pending with the ECU not as before the run,
// naming the file that holds its configuration from before.
void AvvisaRipristinoNonRiuscito();

}  // namespace ModTaratura
