// The programming of the largest firmware image of the data set through the
// shipped bridge and the simulated ECU at 38400 baud with the bridge's
// per-byte pause: the chunk writes of the update (every chunk that is not
// all 0xFF, as the update sends them) timed against the wire-time bound of
// their frames, pauses and answers. Target: ratio 1.3 at most. Prints the
// figures; asserts nothing.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/FiloBridge.h"
#include "core/FirmwareImage.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "firmware/ModFirmware.h"

using Clock = std::chrono::steady_clock;

int main() {
  msgbox::setSink([](const msgbox::Request&) { return msgbox::Ok; });
  banco::filo::Rig rig;
  if (!rig.Avvia("kvr_bench_fw", {}, {"[AttesaGlobale_usec]", "1000000"})) return 1;

  // The largest image of the data set, as the program loads it.
  ModMain::FileFirmwareMkc = (banco::Stage() / "bin" / "KvrQuillon_MKC.frh").string();
  ModMain::FileZoneFlashMkb = (banco::Stage() / "bin" / "Flash_MKB.ini").string();
  if (ModMain::LeggiIdFirmware(2) == ModMain::kIdFirmwareNonValido) {
    std::fprintf(stderr, "no image\n");
    return 1;
  }
  if (!rig.Connetti()) return 1;
  ModBlck::InviaComandoSemplice(0x06);
  ModBlck::InviaComandoSemplice(0x07);

  const int32_t inizio = ModMain::ZoneFlash[0][0];
  int chunk = 0;
  bool ok = true;
  const auto t0 = Clock::now();
  for (int32_t o = 0; o <= ModMain::DimensioneDatiFlash; o += firmware::kByteChunk) {
    if (firmware::ComponiChunk(inizio + o, ModMain::DatiFlash, inizio).tuttoFF) continue;
    ++chunk;
    ok &= firmware::WriteMemoryToTab(inizio + o) == "%OK";
  }
  const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
  const double bound = chunk * banco::filo::LimiteUs(137, 6);
  std::printf("firmware chunks: %d of 137 bytes (%s), %.1f ms, wire bound %.1f ms, ratio %.2f (target 1.30)\n", chunk,
              ok ? "all written" : "SOME FAILED", us / 1000, bound / 1000, us / bound);
  return ok ? 0 : 1;
}
