/*
 * Loads an S-record firmware image, checks it against the flash zones and returns the 38
 * characters of identification it holds. LeggiIdFirmware sets the order: lines from disk or from
 * the built-in resource, then the zone table, then VerificaRigheFirmware, and last
 * IdFirmwareDaRighe, which fills the shared DatiFlash. That buffer is indexed by address minus the
 * start of the first zone, so ZoneFlash and DimensioneDatiFlash must be set before it is filled.
 * RigheImmagineFirmware receives the lines at the end of a successful run, while
 * UltimoDifettoImmagine keeps the reason an image was refused.
 */
#include "core/FirmwareImage.h"

#include <QFile>
#include <algorithm>
#include <cctype>

#include "core/FileCodificati.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "platform/TextFile.h"
#include "platform/Wait.h"

namespace ModMain {

namespace {

std::string senzaBlankFinali(const std::string& s) {
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t' || s[n - 1] == '\r' || s[n - 1] == '\n')) --n;
  return s.substr(0, n);
}

// An empty text, or one with a sign, blank or prefix, is refused here before InteroEsadecimale
// sees it.
bool esadecimale(const std::string& s, int64_t& v) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return ModGlobFunct::InteroEsadecimale(s, v);
}

}  // namespace

bool IndirizzoInZona(int32_t indirizzo, const TabellaZone& zone) {
  for (const auto& z : zone) {
    // A row with 0 at either end counts as unused; in the others both end addresses belong to the
    // zone.
    if (z[0] == 0 || z[1] == 0) continue;
    if (z[0] <= indirizzo && indirizzo <= z[1]) return true;
  }
  return false;
}

// The size is the distance from first to last address, so the buffer takes one byte more: 0x1000
// to 0x1FFF gives 0xFFF and 4096 bytes. A negative size answers true and one at the limit or above
// answers false, both leaving the buffer alone. With mantieni the old bytes stay and added ones
// are 0; otherwise every byte becomes 0xFF, like erased flash.
bool DimensionaDatiFlash(int32_t dimensione, bool mantieni) {
  if (dimensione < 0) return true;
  if (dimensione >= kMassimaDimensioneDatiFlash) return false;
  if (mantieni) {
    DatiFlash.resize(static_cast<size_t>(dimensione) + 1, 0);
  } else {
    DatiFlash.assign(static_cast<size_t>(dimensione) + 1, 0xFF);
  }
  return true;
}

// Rows are gathered in a local table and handed over once all have passed, so a false answer
// leaves zone and dimensione unchanged. Rows not listed become 0, which IndirizzoInZona skips.
bool ZoneFlashDaRighe(const std::vector<std::string>& righe, TabellaZone& zone, int32_t& dimensione) {
  TabellaZone lette{};
  int n = 0;
  for (const std::string& raw : righe) {
    platform::pumpEvents();
    const std::string riga = senzaBlankFinali(raw);
    if (ModGlobFunct::Trim(riga).empty()) continue;
    if (n >= kNumeroZoneFlash || riga.size() < 9) return false;
    int64_t start = 0, end = 0;
    // The start is the 8 digits after the first character, the end the last 8 characters:
    // "-00001000,00001FFF" gives 0x1000 and 0x1FFF.
    if (!esadecimale(riga.substr(1, 8), start) || !esadecimale(riga.substr(riga.size() - 8), end)) return false;
    if (start > INT32_MAX || end > INT32_MAX) return false;
    lette[static_cast<size_t>(n)] = {static_cast<int32_t>(start), static_cast<int32_t>(end)};
    ++n;
  }
  if (n == 0) return true;  // nothing listed: the table stays as it was
  zone = lette;
  // Gaps between zones count too: 0x1000-0x1FFF followed by 0x4000-0x4FFF gives 0x3FFF. The first
  // row must therefore hold the lowest start and the last row the highest end.
  dimensione = static_cast<int32_t>(static_cast<int64_t>(lette[static_cast<size_t>(n - 1)][1]) - lette[0][0]);
  return true;
}

// A file that is missing or cannot be read within 1 MiB is no failure: the zones already in force
// stay. False means its rows were read and refused.
bool LeggiZoneFlash(const std::string& percorso, TabellaZone& zone, int32_t& dimensione) {
  if (!ModGlobFunct::EsisteFile(percorso)) return true;
  const auto bytes = platform::readFileBytes(percorso, 1u << 20);
  if (!bytes) return true;
  return ZoneFlashDaRighe(ModBlck::RigheTesto(*bytes), zone, dimensione);
}

namespace {

// Address bytes of each record type; 0 for no record type.
size_t byteIndirizzo(char tipo) {
  switch (tipo) {
    case '0': case '1': case '5': case '9': return 2;
    case '2': case '6': case '8': return 3;
    case '3': case '7': return 4;
    default: return 0;
  }
}

// Any S-record: byte count matching the line, hex digits only and the
// checksum (ones' complement of the byte sum).
bool leggiRecord(const std::string& rigaGrezza, int64_t& indirizzo, std::string& dati) {
  const std::string riga = senzaBlankFinali(rigaGrezza);
  const size_t nAdr = riga.size() >= 2 && riga[0] == 'S' ? byteIndirizzo(riga[1]) : 0;
  // Type and count take 4 characters, then come address and checksum: an S2 record needs at least
  // 4 + 2 * (3 + 1) = 12. This also ensures that bytes[0] and the address bytes exist below.
  if (nAdr == 0 || riga.size() < 4 + 2 * (nAdr + 1) || riga.size() % 2 != 0) return false;
  std::string hex = riga.substr(2);
  for (char c : hex) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  const std::string bytes = ModGlobFunct::HexInStringa(hex);
  const size_t count = static_cast<unsigned char>(bytes[0]);
  // The count covers address, data and checksum, but not itself.
  if (count != bytes.size() - 1 || count < nAdr + 1) return false;
  unsigned sum = 0;
  for (size_t i = 0; i + 1 < bytes.size(); ++i) sum += static_cast<unsigned char>(bytes[i]);
  // In "S9030000FC" the bytes before the last add up to 0x03, and the complement's low byte is
  // 0xFC.
  if (static_cast<unsigned char>(bytes.back()) != (~sum & 0xFFu)) return false;
  indirizzo = 0;
  for (size_t i = 0; i < nAdr; ++i) indirizzo = (indirizzo << 8) | static_cast<unsigned char>(bytes[1 + i]);
  dati = bytes.substr(1 + nAdr, bytes.size() - 2 - nAdr);
  return true;
}

}  // namespace

bool LeggiRecordS2(const std::string& riga, int32_t& indirizzo, std::string& dati) {
  if (riga.compare(0, 2, "S2") != 0) return false;
  int64_t a = 0;
  if (!leggiRecord(riga, a, dati)) return false;
  // An S2 address has 3 bytes, at most 0xFFFFFF, so the narrowing loses nothing.
  indirizzo = static_cast<int32_t>(a);
  return true;
}

// Stops at the first faulty line and reports it counted from 1. A lack of data or of an end record
// shows only after the loop, so those two faults set no line.
ErroreImmagine VerificaRigheFirmware(const std::vector<std::string>& righe, const TabellaZone& zone) {
  ErroreImmagine e;
  auto difetto = [&e](DifettoImmagine d, size_t i) {
    e.difetto = d;
    e.riga = static_cast<int>(i) + 1;
    return e;
  };
  bool dati = false, fine = false;
  for (size_t i = 0; i < righe.size(); ++i) {
    const std::string riga = senzaBlankFinali(righe[i]);
    if (riga.empty()) continue;
    // Tested before the end-record check, so the key and its value may also follow the end record.
    if (riga == "[AdrFrmwarEcu]") {
      ++i;  // its value line: read by the loader
      continue;
    }
    // Anything after the end record is not the firmware the loader builds.
    const char tipo = riga.size() >= 2 && riga[0] == 'S' ? riga[1] : '\0';
    if (fine || byteIndirizzo(tipo) == 0) return difetto(DifettoImmagine::NonRecord, i);
    int64_t indirizzo = 0;
    std::string contenuto;
    if (!leggiRecord(riga, indirizzo, contenuto)) return difetto(DifettoImmagine::RecordDanneggiato, i);
    // The loader stores a data record by its first address and passes over
    // one that starts outside the zones (it is never flashed), so only a
    // record that starts inside and runs out of them is at fault.
    if (tipo == '2' && IndirizzoInZona(static_cast<int32_t>(indirizzo), zone)) {
      // Every byte is tested, not just the last, so a record that bridges a gap between two zones
      // is caught as well.
      for (size_t k = 1; k < contenuto.size(); ++k)
        if (!IndirizzoInZona(static_cast<int32_t>(indirizzo + static_cast<int64_t>(k)), zone))
          return difetto(DifettoImmagine::FuoriZona, i);
      dati = true;
    }
    fine = tipo == '7' || tipo == '8' || tipo == '9';
  }
  if (!dati) e.difetto = DifettoImmagine::NessunRecord;
  else if (!fine) e.difetto = DifettoImmagine::FineMancante;
  return e;
}

std::vector<std::string> RigheFirmware(const std::string& bytes) {
  // Split as the configuration files are (CR LF or LF alone, plain or
  // encoded), so a file copied through another system reads the same in
  // both; an S-record may trail blanks that are no part of it.
  std::vector<std::string> righe = ModBlck::RigheDaByte(bytes);
  // IdFirmwareDaRighe compares the key line exactly, so a trailing blank left here would hide the
  // key from it.
  for (std::string& r : righe) r = senzaBlankFinali(r);
  return righe;
}

// Replays the data records into a buffer of 0xFF, later records overwriting earlier ones, then
// takes 38 bytes at the identification address. The last key in the lines sets that address;
// without one, IndirizzoIdFirmware keeps its earlier value.
std::string IdFirmwareDaRighe(const std::vector<std::string>& righe) {
  // Zones that end before they start leave no image to fill.
  if (DimensioneDatiFlash < 0) {
    DatiFlash.clear();
    return kIdFirmwareNonValido;
  }
  if (!DimensionaDatiFlash(DimensioneDatiFlash, false)) return kIdFirmwareNonValido;
  const int64_t base = ZoneFlash[0][0];
  for (size_t i = 0; i < righe.size(); ++i) {
    const std::string& riga = righe[i];
    if (riga == "[AdrFrmwarEcu]") {
      if (i + 1 >= righe.size()) return kIdFirmwareNonValido;  // cut off after its key
      IndirizzoIdFirmware = righe[++i];
      continue;
    }
    if (riga.compare(0, 2, "S2") != 0) continue;
    int32_t indirizzo = 0;
    std::string dati;
    if (!LeggiRecordS2(riga, indirizzo, dati)) return kIdFirmwareNonValido;
    if (!IndirizzoInZona(indirizzo, ZoneFlash)) continue;
    const int64_t primo = indirizzo - base;
    // The zone test covered the first byte alone, so the whole span is checked before the copy.
    // With base 0x1000, 16 bytes at 0x1010 fill offsets 16 to 31.
    if (primo < 0 || primo + static_cast<int64_t>(dati.size()) > static_cast<int64_t>(DatiFlash.size())) {
      return kIdFirmwareNonValido;
    }
    std::copy(dati.begin(), dati.end(), DatiFlash.begin() + primo);
  }
  int64_t adr = 0;
  if (!esadecimale(ModGlobFunct::Trim(IndirizzoIdFirmware), adr)) return kIdFirmwareNonValido;
  const int64_t idx = adr - base;
  // All 38 characters must lie inside the buffer; an address nearer to its end is refused.
  if (idx < 0 || idx + 38 > static_cast<int64_t>(DatiFlash.size())) return kIdFirmwareNonValido;
  return std::string(DatiFlash.begin() + idx, DatiFlash.begin() + idx + 38);
}

std::string LeggiIdFirmware(int32_t tipoHardware) {
  std::string file, risorsa, zone;
  switch (tipoHardware) {
    case 0: file = FileFirmwareMka; risorsa = RisorsaFirmwareMka; zone = FileZoneFlash; break;
    case 1: file = FileFirmwareMkb; risorsa = RisorsaFirmwareMkb; zone = FileZoneFlashMkb; break;
    case 2: file = FileFirmwareMkc; risorsa = RisorsaFirmwareMkc; zone = FileZoneFlashMkb; break;
    default: return kIdFirmwareNonValido;
  }
  ErroreImmagine& e = UltimoDifettoImmagine;
  e = {};
  RigheImmagineFirmware.clear();
  std::vector<std::string> righe;
  // A readable file on disk takes precedence over the built-in resource; when the resource is
  // used, e.file stays empty.
  const auto bytes = ModGlobFunct::EsisteFile(file) ? platform::readFileBytes(file) : std::nullopt;
  if (bytes) {
    e.file = file;
    righe = RigheFirmware(*bytes);
  } else if (!ModCript::CaricaRisorsaFirmware(righe, risorsa)) {
    e.file = file;
    e.difetto = DifettoImmagine::FileMancante;
    return kIdFirmwareNonValido;
  }
  if (!LeggiZoneFlash(zone, ZoneFlash, DimensioneDatiFlash)) {
    e.difetto = DifettoImmagine::ZoneIllegibili;
    return kIdFirmwareNonValido;
  }
  // The check returns a new record without a file name, and assigning it replaces all of e, so the
  // name is carried across.
  const std::string nome = e.file;
  e = VerificaRigheFirmware(righe, ZoneFlash);
  e.file = nome;
  if (!e.valida()) return kIdFirmwareNonValido;
  const std::string id = IdFirmwareDaRighe(righe);
  // An address no record writes reads as erased flash: no identification.
  if (id == kIdFirmwareNonValido || id == std::string(38, '\xFF')) {
    e.difetto = DifettoImmagine::IdentificazioneIllegibile;
    return kIdFirmwareNonValido;
  }
  RigheImmagineFirmware = std::move(righe);
  return id;
}

}  // namespace ModMain

namespace ModCript {

// Every line is decoded, the first included, as no marker line is expected; one that fails to
// decode stays as an empty line. Text after the last CR LF is dropped, and without any CR LF the
// result is a single empty line.
std::vector<std::string> RigheRisorsa(const std::string& bytes) {
  std::vector<std::string> righe;
  size_t start = 0;
  for (;;) {
    const size_t pos = bytes.find("\r\n", start);
    if (pos == std::string::npos) break;
    std::string testo;
    DecriptaRiga(bytes.substr(start, pos - start), testo);
    righe.push_back(std::move(testo));
    start = pos + 2;
  }
  if (righe.empty()) righe.emplace_back();
  return righe;
}

// Looks the image up in the Qt resources under the folder tipo; righe is replaced only once the
// resource has opened.
bool CaricaRisorsaFirmware(std::vector<std::string>& righe, const std::string& id, const std::string& tipo) {
  if (id.empty()) return false;
  QFile f(QString::fromStdString(":/" + tipo + "/" + id));
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray data = f.readAll();
  righe = RigheRisorsa(std::string(data.constData(), static_cast<size_t>(data.size())));
  return true;
}

}  // namespace ModCript
