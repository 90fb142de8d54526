// Firmware images from arbitrary bytes, plain or encoded, over a zone file
// also taken from the input: the loader must never crash, never allocate
// past the 24-bit address space, and answer 38 bytes or the 36 "0".
//
// The same lines also give the update's flash address list and its zones,
// and chunk frames of the image: always one entry at least, always 137
// bytes a frame.
//
// Input: zone file bytes, a line "====", then the image bytes; without the
// separator the whole input is the image over one fixed zone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/FileCodificati.h"
#include "core/FirmwareImage.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "firmware/ModFirmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    msgbox::setSink([](const msgbox::Request&) { return msgbox::Ok; });
    return true;
  }();
  (void)quiet;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string zones = "H00FC0000 H00FFFFFF";
  std::string image = bytes;
  const size_t sep = bytes.find("\r\n====\r\n");
  if (sep != std::string::npos) {
    zones = bytes.substr(0, sep);
    image = bytes.substr(sep + 8);
  }
  ModMain::ZoneFlash = {};
  ModMain::DimensioneDatiFlash = 0;
  ModMain::IndirizzoIdFirmware = "00FFE000";
  if (!ModMain::ZoneFlashDaRighe(ModBlck::RigheTesto(zones), ModMain::ZoneFlash, ModMain::DimensioneDatiFlash)) {
    return 0;
  }
  const std::string id = ModMain::IdFirmwareDaRighe(ModBlck::RigheTesto(image));
  if (id.size() != 38 && id != ModMain::kIdFirmwareNonValido) std::abort();
  if (ModMain::DatiFlash.size() > static_cast<size_t>(ModMain::kMassimaDimensioneDatiFlash)) std::abort();
  ModMain::IdFirmwareDaRighe(ModCript::RigheRisorsa(image));
  const auto indirizzi = firmware::IndirizziDaRighe(ModBlck::RigheTesto(image));
  if (indirizzi.empty()) std::abort();
  firmware::ZoneDegliIndirizzi(indirizzi, ModMain::ZoneFlash);
  const int32_t inizio = ModMain::ZoneFlash[0][0];
  for (int64_t o : {int64_t{0}, int64_t{128}, int64_t{ModMain::DimensioneDatiFlash} - 64,
                    int64_t{ModMain::DimensioneDatiFlash}}) {
    // Only addresses a zone table can hold: a zone may end at the top.
    const int64_t indirizzo = inizio + o;
    if (indirizzo < INT32_MIN || indirizzo > INT32_MAX) continue;
    if (firmware::ComponiChunk(static_cast<int32_t>(indirizzo), ModMain::DatiFlash, inizio).trama.size() != 137)
      std::abort();
  }
  return 0;
}
