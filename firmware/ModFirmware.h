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
};

struct OpzioniAggiornamento {
  // The earlier edition sends none of the bridge's instructions 15 to 17.
  bool impostazioneLinea = true;
  // How many dated copies of the previous backup are kept beside it.
  int copieBackup = 5;
};

// The whole update in link state 6; the bridge is in direct mode.
Esito EseguiAggiornamento(VistaAggiornamento& vista, const OpzioniAggiornamento& opzioni = {});

// Erase of the zones the generation's firmware file fills (command 0x07
// with twice the pipe time-out). False when nothing could be marked.
bool EraseAllFlash(VistaAggiornamento& vista);
// One chunk: "%OK" when written or all 0xFF, "%KO" when its write failed.
std::string WriteMemoryToTab(int32_t indirizzo);

// Keeps the backup file that a new one is about to replace beside it under
// a dated name, and only the newest `copie` of those.
void ConservaBackup(const std::string& percorso, int copie);
// The dated copies kept beside the backup, newest first.
std::vector<std::string> CopieBackup(const std::string& percorso);

}  // namespace firmware
