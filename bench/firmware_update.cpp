// The programming of the largest firmware image of the data set through the
// shipped bridge and the simulated ECU at 38400 baud with the bridge's
// per-byte pause: the chunk writes of the update (every chunk that is not
// all 0xFF, as the update sends them) timed against the wire-time bound of
// their frames, pauses and answers. Target: ratio 1.3 at most. Prints the
// figures; asserts nothing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/FirmwareImage.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "firmware/ModFirmware.h"
#include "platform/Process.h"
#include "platform/Pty.h"
#include "ecu/ModBlckProcedure.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr long kBaudFw = 38400;
constexpr double kPausaByteUs = 500;
constexpr double kRitardoRispostaMs = 2;

fs::path StageFw() {
  const char* s = std::getenv("KVR_STAGE");
  if (s) return s;
  return fs::canonical("/proc/self/exe").parent_path().parent_path() / "stage";
}

void Righe(const fs::path& p, const std::vector<std::string>& righe) {
  std::ofstream f(p, std::ios::binary);
  for (const auto& r : righe) f << r << "\r\n";
}

}  // namespace

int main() {
  msgbox::setSink([](const msgbox::Request&) { return msgbox::Ok; });
  std::random_device rd;
  const fs::path dir = fs::temp_directory_path() / ("kvr_bench_fw_" + std::to_string(rd()));
  fs::create_directories(dir);
  const std::string link = (dir / "ecu").string();

  platform::ChildProcess sim;
  if (!sim.start((StageFw() / "bin" / "ecusim").string(),
                 {"--defs", (StageFw() / "bin" / "SetObd.ini").string(), "--link", link, "--set",
                  "pace_baud=" + std::to_string(kBaudFw), "--set",
                  "answer_delay_ms=" + std::to_string(static_cast<int>(kRitardoRispostaMs)), "--set", "rx_gap_ms=1000",
                  "--fast"})) {
    std::fprintf(stderr, "ecusim did not start\n");
    return 1;
  }
  std::string uscita;
  const auto fine = Clock::now() + std::chrono::seconds(20);
  while (uscita.find("ECUSIM READY") == std::string::npos && Clock::now() < fine) {
    if (sim.bytesAvailable() == 0) platform::waitReadable({sim.readFd()}, 100);
    uscita += sim.read(4096);
  }
  Righe(dir / "SetCom.ini", {"[Setport,BaudRate,Bit,StopBit,Parity]", std::to_string(kBaudFw) + ",8,0,0",
                             "[AttesaByteTx_usec]", std::to_string(static_cast<long>(kPausaByteUs)),
                             "[AttesaGlobale_usec]", "1000000"});
  Righe(dir / "PortMap.ini", {"[COM1]", link});
  fs::copy_file(StageFw() / "bin" / "Linkhop", dir / "Linkhop");
  ModPipe::AvviaBridgeDa((dir / "Linkhop").string());
  ModBlck::CaricaDefinizioniBlocchi((StageFw() / "bin" / "SetObd.ini").string());
  ModBlck::AttesaPipeUsec = 7000000;

  // The largest image of the data set, as the program loads it.
  ModMain::FileFirmwareMkc = (StageFw() / "bin" / "KvrQuillon_MKC.frh").string();
  ModMain::FileZoneFlashMkb = (StageFw() / "bin" / "Flash_MKB.ini").string();
  if (ModMain::LeggiIdFirmware(2) == ModMain::kIdFirmwareNonValido) {
    std::fprintf(stderr, "no image\n");
    return 1;
  }
  std::string accettate;
  for (const auto& id : ModBlck::TabellaFirmware)
    if (!id.empty()) accettate += (accettate.empty() ? "" : "//") + id;
  ModPipe::InviaComando(10, accettate, ModBlck::AttesaPipeUsec);
  if (ModPipe::InviaComando(3, std::string(1, '\1'), ModBlck::AttesaPipeUsec) != 0 || ModPipe::StatoRisposta != 1) {
    std::fprintf(stderr, "no connection\n");
    return 1;
  }
  ModPipe::InviaComando(4, std::string(1, '\2'), ModBlck::AttesaPipeUsec);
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
  const double bit = 10.0 * 1e6 / kBaudFw;
  const double perChunk = 137 * (bit + kPausaByteUs) + 6 * bit + kRitardoRispostaMs * 1000;
  const double bound = chunk * perChunk;
  std::printf("firmware chunks: %d of 137 bytes (%s), %.1f ms, wire bound %.1f ms, ratio %.2f (target 1.30)\n", chunk,
              ok ? "all written" : "SOME FAILED", us / 1000, bound / 1000, us / bound);

  ModPipe::InviaComando(1, {}, 2000000);
  ModPipe::TerminaBridge();
  sim.kill(2000);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return ok ? 0 : 1;
}
