// The read-back of a whole configuration load (the LPG template, every
// section operation 18 writes) through the shipped bridge and the simulated
// ECU at 38400 baud with the bridge's per-byte pause, timed against the
// wire-time bound of what it reads: its request frames with their pauses,
// the answers and the ECU's answer delay. Target: ratio 1.1 at most. Prints
// the figures; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Breve.h"
#include "core/FileCodificati.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "platform/Process.h"
#include "platform/Pty.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr long kBaudRilettura = 38400;
constexpr double kPausaByteRiletturaUs = 500;
constexpr double kRitardoRiletturaMs = 2;

fs::path StageRilettura() {
  const char* s = std::getenv("KVR_STAGE");
  if (s) return s;
  return fs::canonical("/proc/self/exe").parent_path().parent_path() / "stage";
}

void RigheRilettura(const fs::path& p, const std::vector<std::string>& righe) {
  std::ofstream f(p, std::ios::binary);
  for (const auto& r : righe) f << r << "\r\n";
}

}  // namespace

int main() {
  msgbox::setSink([](const msgbox::Request&) { return msgbox::Ok; });
  std::random_device rd;
  const fs::path dir = fs::temp_directory_path() / ("kvr_bench_readback_" + std::to_string(rd()));
  fs::create_directories(dir);
  const std::string link = (dir / "ecu").string();
  const fs::path stage = StageRilettura();
  const std::string modello = (stage / "lng" / "06 LPG_ZR100-MAPPA.xqn").string();

  platform::ChildProcess sim;
  if (!sim.start((stage / "bin" / "ecusim").string(),
                 {"--defs", (stage / "bin" / "SetObd.ini").string(), "--link", link, "--seed", modello, "--set",
                  "pace_baud=" + std::to_string(kBaudRilettura), "--set",
                  "answer_delay_ms=" + std::to_string(static_cast<int>(kRitardoRiletturaMs)), "--set", "rx_gap_ms=1000",
                  "--set", "engine=manual", "--set", "key=off", "--fast"})) {
    std::fprintf(stderr, "ecusim did not start\n");
    return 1;
  }
  std::string uscita;
  const auto fine = Clock::now() + std::chrono::seconds(20);
  while (uscita.find("ECUSIM READY") == std::string::npos && Clock::now() < fine) {
    if (sim.bytesAvailable() == 0) platform::waitReadable({sim.readFd()}, 100);
    uscita += sim.read(4096);
  }
  RigheRilettura(dir / "SetCom.ini", {"[Setport,BaudRate,Bit,StopBit,Parity]", std::to_string(kBaudRilettura) + ",8,0,0",
                                      "[AttesaByteTx_usec]", std::to_string(static_cast<long>(kPausaByteRiletturaUs))});
  RigheRilettura(dir / "PortMap.ini", {"[COM1]", link});
  fs::copy_file(stage / "bin" / "Linkhop", dir / "Linkhop");
  ModPipe::AvviaBridgeDa((dir / "Linkhop").string());
  ModBlck::CaricaDefinizioniBlocchi((stage / "bin" / "SetObd.ini").string());
  ModBlck::AttesaPipeUsec = 7000000;
  ModMain::FileDefaultGpl = modello;
  ModMain::TipoHardware = 2;
  ModMain::EcuVerNewMka = ModMain::EcuVerDatiIn = ModMain::EcuVer2ndGen = -1;

  std::string accettate;
  for (const auto& id : ModBlck::TabellaFirmware)
    if (!id.empty()) accettate += (accettate.empty() ? "" : "//") + id;
  ModPipe::InviaComando(10, accettate, ModBlck::AttesaPipeUsec);
  if (ModPipe::InviaComando(3, std::string(1, '\1'), ModBlck::AttesaPipeUsec) != 0 || ModPipe::StatoRisposta != 1) {
    std::fprintf(stderr, "no connection\n");
    return 1;
  }
  ModPipe::InviaComando(4, std::string(1, '\2'), ModBlck::AttesaPipeUsec);
  // The image a connection reads, as far as the load's preparation uses it.
  for (size_t n : {3, 5, 15}) ModBlck::LeggiBloccoDaEcu(n);
  if (ModBlck::InviaComandoSemplice(0x21, std::string(54, '\0')) == 0 && ModPipe::UltimaRisposta.size() > 6)
    ModBlck::BlocchiEcu[0].RispostaGrezza = ModPipe::UltimaRisposta.substr(5, ModPipe::UltimaRisposta.size() - 6);

  // The load's writes, sent once: every read-back then finds them.
  ModMain::OperazioneRichiesta = 18;
  const ModMain::PianoCaricamento piano = ModMain::PreparaCaricamento(ModBlck::LeggiFileTesto(modello), modello, false);
  if (!piano.valido) {
    std::fprintf(stderr, "template refused: %s\n", piano.motivo.c_str());
    return 1;
  }
  std::vector<ModBlck::ScritturaInviata> inviate;
  for (const auto& v : piano.voci) {
    if (v.tipo != ModMain::VoceCaricamento::Tipo::Trama) continue;
    if (ModBlck::InviaTramaEcu(v.trama) != 0) {
      std::fprintf(stderr, "write refused\n");
      return 1;
    }
    inviate.push_back({v.trama, 0});
  }

  // The wire bound of the read-back: each request and its answer.
  const double bit = 10.0 * 1e6 / kBaudRilettura;
  double bound = 0;
  int letture = 0;
  size_t byteLetti = 0;
  for (const auto& s : inviate) {
    const std::string richiesta = ModBlck::RichiestaDiRilettura(s.trama);
    if (richiesta.empty()) continue;
    if (ModBlck::InviaTramaEcu(richiesta) != 0) {
      std::fprintf(stderr, "read-back refused\n");
      return 1;
    }
    ++letture;
    byteLetti += ModPipe::UltimaRisposta.size();
    bound += static_cast<double>(richiesta.size()) * (bit + kPausaByteRiletturaUs) +
             static_cast<double>(ModPipe::UltimaRisposta.size()) * bit + kRitardoRiletturaMs * 1000;
  }

  const int giri = banco::Volte(20);
  std::vector<double> tempi;
  bool uguale = true;
  for (int i = 0; i < giri; ++i) {
    ModBlck::EsitoVerifica esito;
    const auto t0 = Clock::now();
    uguale &= ModBlck::VerificaScritture(inviate, esito);
    tempi.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  std::sort(tempi.begin(), tempi.end());
  const double mediana = tempi[tempi.size() / 2];
  std::printf("configuration read-back: %d reads, %zu bytes read (%s), median of %d %.1f ms, wire bound %.1f ms, ratio %.2f "
              "(target 1.10)\n",
              letture, byteLetti, uguale ? "all as written" : "SOME DIFFER", giri, mediana / 1000, bound / 1000,
              mediana / bound);

  ModPipe::InviaComando(1, {}, 2000000);
  ModPipe::TerminaBridge();
  sim.kill(2000);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return uguale ? 0 : 1;
}
