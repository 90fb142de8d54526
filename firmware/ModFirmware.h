#pragma once
// The firmware update: the comparison of the ECU's identification with the
// image's, the flash addresses of a firmware file, the 128-byte chunk frames
// and the whole update through the bridge, which carries the vehicle's
// configuration across (saved to bin/qn.tmp before the erase, written back
// once the new firmware answers).
#include <array>
#include <cstdint>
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
  // An ECU that answers as its firmware while an interrupted update's backup
  // of it, saved at `quando`, is still kept: true keeps what the ECU holds
  // now, false writes that backup back. `senzaSeriale`: the production
  // record is blank, so the backup cannot be told to be this ECU's.
  virtual bool TieniConfigurazioneEcu(const std::string& quando, bool senzaSeriale) {
    (void)quando; (void)senzaSeriale;
    return true;
  }
  // An ECU with a blank production record that has no configuration of its
  // own to keep (boot loader, older firmware): whether the backup saved at
  // `quando` is written back into it.
  virtual bool RiscriviSenzaSeriale(const std::string& quando) {
    (void)quando;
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
  // After a restore that did not go through: the backup's copy that the
  // files page lists and opens ("" when none could be made).
  std::string copiaDaAprire;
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

// One chunk: "%OK" when written or all 0xFF, "%KO" when its write failed.
std::string WriteMemoryToTab(int32_t indirizzo);

}  // namespace firmware
