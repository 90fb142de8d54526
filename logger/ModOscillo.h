#pragma once
// The data logger's plain code: the recording file, the channel and
// variable files, the decoder of saved logs, the text export, and the
// arithmetic and drawing of the oscilloscope view on any drawing surface.
// Nothing here knows a widget, so the page, the tests, the fuzz targets and
// the benchmarks share it.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ecu/ModBlck.h"

namespace ModOscillo {

// ---- Channels and variables ----

struct CanaleLogger {
  int32_t Id = 0;
  int32_t IdVariabile = 0;
  int16_t Visibile = -1;
  int32_t Colore = 0;
  int32_t OffsetPercento = 0;
  int32_t ZoomPercento = 100;
  float Scala = 0;
  std::string Unita;
  std::string Didascalia;
};

struct VariabileLogger {
  std::string Nome;  // "name for every language,name for language 1"
  int32_t Id = 0;
  float Scala = 0;  // 1 / the file's divisor
  std::string Unita;
};

inline constexpr int kCanali = 8;

// The eight channels as the page starts them.
std::vector<CanaleLogger> CanaliPredefiniti();

// The channel settings file. A missing file leaves the channels as they are;
// a file with fewer than eight blocks leaves the missing channels at what
// they held (the page always keeps eight), and a field whose line is not a
// number keeps its value.
void LeggiSettaggiCanali(const std::string& percorso, std::vector<CanaleLogger>& canali);
void LeggiSettaggiCanaliDaTesto(const std::string& testo, std::vector<CanaleLogger>& canali);
std::string TestoSettaggiCanali(const std::vector<CanaleLogger>& canali);
bool ScriviSettaggiCanali(const std::string& percorso, const std::vector<CanaleLogger>& canali);

// The variable list. A missing file leaves the list as it is; a variable
// whose Id or divisor is not a number, or whose divisor is 0, is skipped.
void LeggiElencoVariabili(const std::string& percorso, std::vector<VariabileLogger>& variabili);
void LeggiElencoVariabiliDaTesto(const std::string& testo, std::vector<VariabileLogger>& variabili);

// Element k of the ","-separated name, "" when there is none.
std::string NomeInLingua(const std::string& nome, int k);
// k of the names for a language: 1 for language 1, else 0.
inline int IndiceNome(int idLingua) { return idLingua == 1 ? 1 : 0; }

// Scale, unit and caption of each channel from the variable of its
// IdVariabile (the last of equal Ids wins; no match leaves scale 0, no unit
// and no caption).
void LegaCanali(std::vector<CanaleLogger>& canali, const std::vector<VariabileLogger>& variabili, int k);
void ScegliVariabile(CanaleLogger& canale, const VariabileLogger& variabile, int k);

// ---- Recording file ----

inline constexpr const char* kComandoBlocco1 = "CMD_READ_MEM1";
inline constexpr const char* kComandoBlocco12 = "CMD_READ_OBD_DATA";
inline constexpr const char* kPrefissoBlocco1 = "4201630C00";
inline constexpr const char* kPrefissoBlocco12 = "42015C4400";

// The header and the first record of a new recording: the last block-1
// answer decoded before it, at t = 0 (an empty R line when none was).
std::string InizioFileLogger(double inizioMs, const std::string& dataOra, const std::string& rispostaBlocco1);

// Opens Logger.tmp for the recording (replacing an earlier one) and writes
// its first lines; resets the rings and the recording state. False, and
// nothing changed but a closed file, when the file cannot be written.
bool AvviaRegistrazione(const std::string& percorso, double inizioMs, const std::string& dataOra);
// Ends the recording: state 2, the file complete and closed.
void FermaRegistrazione();

// Copies a recording into `destinazione` through a temporary file of the
// target's folder renamed over it, so a failure never leaves half a log in
// place of a good one. False when nothing was copied.
bool TrascriviFileLogger(const std::string& sorgente, const std::string& destinazione);

// The path a log is saved to: a name typed without an extension gets the
// log's, so the file is found again by the open dialog's filter and its
// snapshot is named as every log's ("walk1" is saved as "walk1.vfl").
std::string PercorsoLogSalvato(const std::string& scelto);

// ---- Decoding a saved log ----

// 9 elements a sample: time, then the eight channels' raw values.
using Campioni = std::vector<int32_t>;
// 9 elements a sample: time, block-12 values 26, 27, 30, 34, 38, 42 (the
// last four in percent), value 0, and 0.
using CampioniObd = std::vector<int32_t>;

// Called at the second block-1 record and every 2001 after it with the line
// reached and the index of the last line: the page moves its bar and pumps
// events there.
using Avanzamento = std::function<void(size_t riga, size_t ultima)>;

// Decodes the log's text (split at CR LF only) with the block layouts of
// `blocco1` and `blocco12` (working copies are taken). Both arrays end with
// the same length; a log without a sound record gives one 0 element each.
void DecodificaTestoLogger(Campioni& campioni, CampioniObd& obd, const std::string& testo,
                           const std::vector<CanaleLogger>& canali, const BloccoEcu& blocco1,
                           const BloccoEcu& blocco12, const Avanzamento& avanzamento = {});
// The same from a file, with the image's blocks 1 and 12.
void DecodificaFileLogger(Campioni& campioni, CampioniObd& obd, const std::string& percorso,
                          const std::vector<CanaleLogger>& canali, const Avanzamento& avanzamento = {});

// Fuel trim in percent from its raw block-12 value.
int32_t TrimPercento(int32_t grezzo);

// ---- Export ----

std::string IntestazioneEsportazione(const std::vector<CanaleLogger>& canali);
// Header and one line per whole sample, CR LF each.
std::string TestoEsportazione(const Campioni& campioni, const CampioniObd& obd,
                              const std::vector<CanaleLogger>& canali);

// ---- View arithmetic ----

struct StatoVista {
  int32_t ScalaTempo = 100;  // twips per 100 ms: 100, 50, 20, 10
  double TempoInizioVista = 0;
  int32_t IndiceInizioVista = 0;
  int32_t MargineSinistro = 150;
  int32_t FineAsseTempi = 0;
  // Points of the drawn traces (the file view's x, or the live sweep's x and
  // ring slot).
  std::vector<int32_t> XPunti{150};
  std::vector<int32_t> SlotPunti{0};
  int32_t NumeroPunti = 0;
  int32_t XRunMode = 150;
  int32_t XMarcatoreRunMode = 150;
};

inline constexpr double kAltezzaFreccia = 225;
inline constexpr int32_t kPassoPuntini = 225;

int32_t XDaTempo(double t, const StatoVista& v);
double TempoDaX(double x, const StatoVista& v);
// The channel's zero line for a plot of height `altezza`.
double Y0Canale(const CanaleLogger& c, double altezza);
double YDaValore(double y0, int32_t zoomPercento, int32_t valore);

// Time scale buttons: the new scale.
int32_t ScalaZoomIn(int32_t scala);
int32_t ScalaZoomOut(int32_t scala);
// A channel's vertical zoom by the variable it shows.
int32_t ZoomCanaleIn(int32_t zoom, int32_t idVariabile);
int32_t ZoomCanaleOut(int32_t zoom, int32_t idVariabile);
// Zero-line heights.
inline int32_t AltezzaSu(int32_t o) { return o > 0 ? o - 1 : o; }
inline int32_t AltezzaGiu(int32_t o) { return o < 98 ? o + 1 : o; }
void ReimpostaAltezze(std::vector<CanaleLogger>& canali);

// Paging: the new start time and first element.
void PaginaAvanti(StatoVista& v, const Campioni& campioni);
void PaginaIndietro(StatoVista& v, const Campioni& campioni);
// The scroll bar's maximum for the decoded samples (one step, 10 samples).
int32_t MassimoScorrimento(const Campioni& campioni);
// "h'mm" of the time of element `indice` (nothing when it does not exist).
std::string TestoScorrimento(const Campioni& campioni, int64_t indice);

// "Time: m's"ms".
std::string TestoTempo(int64_t T);

// One label of the time axis.
struct EtichettaAsse {
  double x;
  std::string testo;
};

// The OBD read-out (four lines) from block-12 values 26, 27, 30, 34, 38,
// 42 and 0, with the page's four texts (+15 to +18).
std::string TestoObd(const std::array<int32_t, 7>& v, const std::array<std::string, 4>& testi);

// A channel's read-out: caption, zoom, value with its scale and unit.
std::string TestoCanale(const CanaleLogger& c, int32_t grezzo, const std::string& separatore);

// ---- Drawing ----

class Tela {
 public:
  virtual ~Tela() = default;
  virtual void Pulisci() = 0;
  virtual void Linea(double x1, double y1, double x2, double y2, int32_t colore) = 0;
  virtual void Punto(double x, double y, int32_t colore) = 0;
  // A filled rectangle.
  virtual void Riquadro(double x1, double y1, double x2, double y2, int32_t colore) = 0;
  virtual double Larghezza() const = 0;
  virtual double Altezza() const = 0;
};

// The time axis (ticks, line and labels in the file view; only its right end
// otherwise). Sets FineAsseTempi and returns the labels.
std::vector<EtichettaAsse> DisegnaAsseTempi(Tela& tela, StatoVista& v, const Campioni& campioni, bool vistaFile,
                                            const std::string& separatore);

// The file view's redraw: dotted zero lines, axis, traces from the start
// element. `pompa` is called on the first pass and every tenth. Returns true
// when the data ended before the axis did (no next page).
struct EsitoDisegno {
  bool fineDati = false;
  std::vector<EtichettaAsse> etichette;
};
EsitoDisegno DisegnaTracce(Tela& tela, StatoVista& v, const Campioni& campioni,
                           const std::vector<CanaleLogger>& canali, bool vistaFile, const std::string& separatore,
                           const std::function<void()>& pompa = {});

// The live sweep's newest sample from the rings.
void DrawLineeRunMode(Tela& tela, StatoVista& v, const std::vector<CanaleLogger>& canali,
                      const std::vector<BloccoEcu>& anello, int32_t indiceRunMode, int16_t runModeCompleto);
void PlottaPuntiniRunTime(Tela& tela, StatoVista& v, const std::vector<CanaleLogger>& canali);

// Newest and previous ring slot for the next-slot index.
std::array<int32_t, 2> SlotRecenti(int32_t indiceRunMode);

// What the cursor at x reads.
struct Lettura {
  bool trovata = false;
  std::array<int32_t, 8> grezzi{};
  int64_t T = 0;
  std::array<int32_t, 7> obd{};
};
Lettura LetturaFile(double x, const StatoVista& v, const Campioni& campioni, const CampioniObd& obd,
                    const std::vector<CanaleLogger>& canali);
Lettura LetturaLive(double x, const StatoVista& v, const std::vector<BloccoEcu>& anello,
                    const std::vector<BloccoEcu>& anelloObd, const std::vector<CanaleLogger>& canali,
                    double inizioMs);

}  // namespace ModOscillo
