#pragma once
// The firmware update: the comparison of the ECU's identification with the
// image's, the flash addresses of a firmware file, the 128-byte chunk frames
// and the whole update through the bridge, which carries the vehicle's
// configuration across (saved to bin/qn.tmp before the erase, written back
// once the new firmware answers).
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/FirmwareImage.h"
#include "firmware/CopieConfigurazione.h"

namespace firmware {

// ---- Identification ----

enum class Confronto {
  NessunaImmagine,   // no image, or no ECU identification
  EcuPiuVecchia,     // older major/minor, or the ECU waits in its boot loader
  EcuPiuNuova,       // newer major or minor
  BuildPiuVecchia,   // same version, older build date
  BuildPiuNuova,     // same version, newer build date
  StessaBuild,
};
Confronto ConfrontaVersioni(const std::string& ecu, const std::string& immagine, const std::string& identitaBoot);

// ---- Firmware source ----

// The image's identification checked against the accepted identification
// of the hardware generation: the words after the six version bytes (the
// product, the firmware family, the generation) must be the same; the
// version and the date may differ. An identification that could not be read
// gives the loader's reason.
ModMain::ErroreImmagine ControllaImmagine(const std::string& idImmagine, int32_t tipoHardware);
// Those words, joined by one blank ("KVRQ QN MKC").
std::string ParoleIdentificazione(const std::string& id);
// The identification that the block definitions accept for the generation;
// "" when they list none.
std::string IdentificazioneAttesa(int32_t tipoHardware);

// The load address (six hex digits) of every "S2" line; one "" entry when
// there is none.
std::vector<std::string> IndirizziDaRighe(const std::vector<std::string>& righe);
// The same from a firmware file (plain or encoded) or, when it does not
// exist, from the embedded image of the hardware generation.
std::vector<std::string> CaricaAdrFlash(const std::string& percorso);

// The zones the addresses fall into. `nessunIndirizzo` when the scan met an
// empty entry before any marked zone could be trusted (the list holds no
// address).
struct ZoneDaCancellare {
  std::array<bool, ModMain::kNumeroZoneFlash> marcate{};
  bool nessunIndirizzo = false;
  bool qualcuna() const;
};
ZoneDaCancellare ZoneDegliIndirizzi(const std::vector<std::string>& indirizzi, const ModMain::TabellaZone& zone);

// The firmware file of the hardware generation (1 MKB, 2 MKC, else MKA).
std::string FileFirmwareDelTipo(int32_t tipoHardware);

// ---- Chunk frame ----

inline constexpr int kByteChunk = 128;
struct Chunk {
  std::string trama;      // 137 bytes
  bool tuttoFF = true;    // nothing to send
};
// The chunk at `indirizzo` of an image that starts at `inizio`; bytes past
// the image read as 0xFF.
Chunk ComponiChunk(int32_t indirizzo, const std::vector<uint8_t>& dati, int32_t inizio);

// ---- The update ----

enum class Esito { Riuscito, ClasseA, ClasseB, ClasseC };

// The answers to the question about a kept backup. None is preselected that
// drops either configuration: the question stops by default.
enum class SceltaSospeso {
  Ferma,          // the update stops before anything is sent
  TieniEcu,       // the ECU keeps what it holds; the backup is retired to a dated copy
  RiscriviBackup  // the backup is written back after the update (what the ECU holds is saved first)
};

// What the update shows while it runs; the firmware page implements it, the
// tests record it.
class VistaAggiornamento {
 public:
  virtual ~VistaAggiornamento() = default;
  // Progress text: entry +n after "[Frm_Firmware]"; 0 empties it.
  virtual void TestoAvanzamento(int offset) { (void)offset; }
  virtual void LarghezzaBarra(double twips) { (void)twips; }
  virtual double Barra() const { return 0; }
  virtual double LarghezzaTesto() const { return 8490; }
  virtual void MostraBarra(bool visibile) { (void)visibile; }
  virtual bool BarraVisibile() const { return true; }
  // The page's buttons, the two strips and the changeover panel off.
  virtual void Disabilita() {}
  // The firmware source holds no address.
  virtual void AvvisoNessunIndirizzo() {}
  // An ECU that answers as its firmware while the backup an interrupted
  // update saved of it at `quando` is still kept in `file`, and it holds
  // changes made since (`cambiate`: the sections, in the order a load writes
  // them) or its production record is blank (`senzaSeriale`: the backup
  // cannot be told to be this ECU's). Nothing has been sent yet.
  virtual SceltaSospeso ScegliConfigurazione(const std::string& quando, const std::vector<std::string>& cambiate,
                                             bool senzaSeriale, const std::string& file) {
    (void)quando; (void)cambiate; (void)senzaSeriale; (void)file;
    return SceltaSospeso::Ferma;
  }
  // An ECU with a blank production record that has no configuration of its
  // own to keep (boot loader, older firmware): whether the backup saved at
  // `quando` is written back into it.
  virtual bool RiscriviSenzaSeriale(const std::string& quando, const std::string& file) {
    (void)quando; (void)file;
    return false;
  }
};

// What the update did with the vehicle's configuration, and whether it
// reached the ECU's flash.
enum class Configurazione {
  Nessuna,       // nothing written back (failed before, or no default file)
  Riportata,     // saved before the erase and written back
  DaSospeso,     // the backup an interrupted update left for this ECU
  Predefinita,   // the default configuration file
};
// What the ECU answered when it was asked for its identification.
enum class RispostaEcu {
  Nessuna,  // nothing (a cut cable, an ECU without power)
  Run,      // as its firmware
  Boot,     // as its boot loader, or waiting in programming mode
};

struct DettagliAggiornamento {
  Configurazione configurazione = Configurazione::Nessuna;
  bool flashToccata = false;  // the erase was sent: the old firmware may be gone
  bool boot = false;          // the ECU answered as its boot loader
  // The request into programming mode (0x06) went out: from then on the ECU
  // may wait in programming mode whatever its answer said.
  bool programmazione = false;
  // After a stop before the erase: nothing that changes the ECU was sent,
  // or the ECU was read answering as its firmware with the OBD flag given
  // back. Only then is the ECU said to be unchanged.
  bool ecuInvariata = false;
  // What the ECU answered after a stop, once something had been sent that
  // changes it (Nessuna when it was not asked).
  RispostaEcu dopo = RispostaEcu::Nessuna;
  // The request into programming mode went unanswered and the ECU then
  // answered as its firmware: it refused the programming mode.
  bool programmazioneRifiutata = false;
  // The OBD flag switched off for the update could not be given back (the
  // write or its read failed), though the ECU answered as its firmware.
  bool obdNonRimesso = false;
  // The ECU connected is not the one the page read (another serial number,
  // or a boot loader where a firmware answered, or the other way round):
  // the update stopped before anything that changes it was sent.
  bool ecuDiversa = false;
  // The user stopped the update at the question about a kept backup.
  bool fermato = false;
  // The firmware image read when the update started, refused: nothing sent.
  ModMain::ErroreImmagine immagine;
  // The pending backup of this ECU that could not be read or is not whole:
  // the update stopped before anything was sent, so that backup is never
  // lost unseen.
  std::string sospesoIlleggibile;
  // The backup of the ECU's configuration read back from the disk not
  // whole: the update stopped before the programming.
  std::string backupIllegibile;
  // The folder where the backup could not be written (read-only, full).
  std::string cartellaNonScrivibile;
  // The pending backup of this ECU that could not be written, in a folder
  // that takes other files: the update stopped before the programming.
  std::string sospesoNonScritto;
  // A pending backup that had to be retired to a dated copy and could not
  // be moved: before the programming it stops the update; after a restore
  // it is said beside the outcome.
  std::string sospesoNonRitirato;
  // The backup kept for this ECU after this update (it is written back by
  // the next update of the ECU); "" when none is kept.
  std::string sospeso;
  // After a restore that did not go through: the backup's copy that the
  // files page lists and opens ("" when none could be made).
  std::string copiaDaAprire;
  // After a restore that did not go through, what a read of the ECU found:
  // whether it could be read, and the sections of the vehicle's
  // configuration that it does not hold as saved, and whether those are
  // all as the new firmware came with them.
  bool ecuLetta = false;
  std::vector<std::string> nonComeSalvate;
  bool comePredefinita = false;
};

struct OpzioniAggiornamento {
  // The earlier edition sends none of the bridge's instructions 15 to 17.
  bool impostazioneLinea = true;
  // How many dated copies of the previous backup are kept beside it.
  int copieBackup = 5;
};

// The whole update in link state 6; the bridge is in direct mode.
Esito EseguiAggiornamento(VistaAggiornamento& vista, const OpzioniAggiornamento& opzioni = {},
                          DettagliAggiornamento* dettagli = nullptr);

// Erase of the zones the generation's firmware file fills (command 0x07
// with twice the pipe time-out). False when nothing could be marked.
// `inviata`, when given, tells whether the erase command went out.
bool EraseAllFlash(VistaAggiornamento& vista, bool* inviata = nullptr);

// ---- Backup left by an interrupted update (the rest in CopieConfigurazione.h) ----

// The connected ECU's pending backup, "" when it has none (or no serial to
// tie one to it); and the main window's hook that names it in the box of a
// file load the link cut.
std::string InSospesoEcuCollegata();
void InstallaAvvisoInSospeso();
// The vehicle's settings of a configuration file, section by section as a
// load writes them, in a form that compares what the ECU holds with a file:
// without what the ECU keeps or rewrites itself (live data, counters,
// faults, the OBD link's values, the installer archive, the samples it
// learns) nor what the update changes for the reflash (the OBD flag, the
// flag in block-2 value 9, the injector sequence it acquires again, its own
// values of block 15).
std::map<std::string, std::string> ImpostazioniVeicolo(const std::vector<std::string>& righe);
// The sections in which `ecu` differs from `backup` and from each of the
// default configurations: what was changed on the ECU after the backup was
// made, as neither a restore cut half way nor the firmware's own default
// configuration leaves it. In the order a load writes them.
std::vector<std::string> CambiateDopo(const std::map<std::string, std::string>& ecu,
                                      const std::map<std::string, std::string>& backup,
                                      const std::vector<std::map<std::string, std::string>>& predefinite);
// The sections of `a` that `b` does not hold alike, in that order.
std::vector<std::string> Differenze(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b);

// One chunk: "%OK" when written or all 0xFF, "%KO" when its write failed.
std::string WriteMemoryToTab(int32_t indirizzo);

}  // namespace firmware
