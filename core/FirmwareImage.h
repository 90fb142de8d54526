#pragma once
// The firmware image the ECU should run, for each hardware generation: an
// S-record file (plain or encoded) in bin, or else an image embedded in the
// program. It becomes the flash image DatiFlash (255 where no record writes)
// over the flash zones of the generation's zone file, and gives the
// firmware's 38-byte identification, which the program compares with the
// ECU's own.
//
// The whole image is checked before its identification is given: every
// line a well-formed record with a good checksum (or the identification
// address line), no data record that starts inside the flash zones and runs
// out of them (one that starts outside is passed over, as the loader does),
// and the end record present. An image that fails gives the identification of 36 "0"
// and leaves the reason in UltimoDifettoImmagine, so a damaged, cut or
// foreign file is never offered for flashing and the page can say why.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ModMain {

inline constexpr int kNumeroZoneFlash = 14;
using TabellaZone = std::array<std::array<int32_t, 2>, kNumeroZoneFlash>;

// Zone k: start ZoneFlash[k][0] and end ZoneFlash[k][1], both included; a
// zone whose start or end is 0 is empty. Zone 0's start is the address of
// DatiFlash[0].
inline TabellaZone ZoneFlash{};
inline int32_t DimensioneDatiFlash = 0;
// Indexes 0..DimensioneDatiFlash.
inline std::vector<uint8_t> DatiFlash;

// S2 addresses are 24-bit: no image can be larger than that space.
inline constexpr int32_t kMassimaDimensioneDatiFlash = 0x1000000;

// The identification when the image cannot give one.
inline const std::string kIdFirmwareNonValido(36, '0');

// What is wrong with a firmware image.
enum class DifettoImmagine {
  Nessuno,
  FileMancante,              // no file and no embedded image
  NonRecord,                 // a line that is no record of an S2 image
  RecordDanneggiato,         // wrong byte count, checksum or hex digits
  FuoriZona,                 // a data record that runs out of the flash zones
  FineMancante,              // no end record: the file is cut short
  NessunRecord,              // no data record in the flash zones (an empty file)
  ZoneIllegibili,            // the zone file cannot be read
  IdentificazioneIllegibile, // nothing readable at the identification address
  AltroProdotto,             // another product's or generation's image
};
struct ErroreImmagine {
  DifettoImmagine difetto = DifettoImmagine::Nessuno;
  std::string file;  // the firmware file; "" for the embedded image
  int riga = 0;      // 1-based line of the record at fault, 0 for none
  bool valida() const { return difetto == DifettoImmagine::Nessuno; }
};
// The outcome of the last LeggiIdFirmware.
inline ErroreImmagine UltimoDifettoImmagine;
// The lines of the image the last LeggiIdFirmware accepted (none when it
// refused one): the zones an update erases come from the very lines that
// built the DatiFlash it writes, never from a second read of the file.
inline std::vector<std::string> RigheImmagineFirmware;

// The whole-image check over image lines, against the zones.
ErroreImmagine VerificaRigheFirmware(const std::vector<std::string>& righe, const TabellaZone& zone);

// The lines of a firmware file's bytes: encoded or plain, CR LF or LF ends.
std::vector<std::string> RigheFirmware(const std::string& bytes);

// Rebuilds the zones, DatiFlash and possibly IndirizzoIdFirmware for the
// generation (0 MKA, 1 MKB, 2 MKC); returns the 38-byte identification, or 36
// "0" when the image cannot be read.
std::string LeggiIdFirmware(int32_t tipoHardware);

// The loader's steps 3 to 6 on image lines already read, over the zones and
// size already set.
std::string IdFirmwareDaRighe(const std::vector<std::string>& righe);

// Reads the zone file. Nothing changes when it cannot be read (true). A file
// that lists more than 14 zones or holds a malformed line gives false. A
// file that is read replaces the whole table: zones it does not list become
// empty, so zones of another generation's file never linger.
bool LeggiZoneFlash(const std::string& percorso, TabellaZone& zone, int32_t& dimensione);
bool ZoneFlashDaRighe(const std::vector<std::string>& righe, TabellaZone& zone, int32_t& dimensione);

// Sizes DatiFlash to 0..dimensione (nothing for a negative size), keeping its
// bytes when asked, else filling with 255. False (and nothing done) for a
// size beyond the 24-bit address space.
bool DimensionaDatiFlash(int32_t dimensione, bool mantieni);

// True when the address lies in a non-empty zone, both ends included.
bool IndirizzoInZona(int32_t indirizzo, const TabellaZone& zone);

// Checks an "S2" line: byte count matching the line, hex digits only, and
// the checksum (ones' complement of the byte sum); gives the load address and
// the data bytes. Trailing blanks are allowed.
bool LeggiRecordS2(const std::string& riga, int32_t& indirizzo, std::string& dati);

}  // namespace ModMain

namespace ModCript {

// The decoded lines of an embedded firmware image (Qt resource
// ":/FW/<id>"); false when the program carries none with that id.
bool CaricaRisorsaFirmware(std::vector<std::string>& righe, const std::string& id, const std::string& tipo = "FW");
// The lines of such a resource from its bytes: every line ended by CR LF is
// decoded (a line that does not decode becomes empty); bytes after the last
// CR LF are dropped.
std::vector<std::string> RigheRisorsa(const std::string& bytes);

}  // namespace ModCript
