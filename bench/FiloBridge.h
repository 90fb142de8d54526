#pragma once
// What the benchmarks that time requests through the shipped bridge share:
// the wire they run on (38400 baud, the bridge's pause after each byte it
// sends, the simulated ECU's delay before it answers), the wire time of a
// request and its answer, the bridge's settings lines, and ecusim paced on
// that wire with the bridge started on it as the program starts it.
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "bench/Stage.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "platform/Process.h"
#include "platform/TextFile.h"
#include "platform/Wait.h"

namespace banco::filo {

namespace fs = std::filesystem;

inline constexpr long kBaud = 38400;
inline constexpr double kPausaByteUs = 500;
inline constexpr double kRitardoRispostaMs = 2;

// The bridge's SetCom.ini for this wire, `altre` lines after its own.
inline std::vector<std::string> Impostazioni(const std::vector<std::string>& altre = {}) {
  std::vector<std::string> righe = {"[Setport,BaudRate,Bit,StopBit,Parity]", std::to_string(kBaud) + ",8,0,0",
                                    "[AttesaByteTx_usec]", std::to_string(static_cast<long>(kPausaByteUs))};
  righe.insert(righe.end(), altre.begin(), altre.end());
  return righe;
}

// The wire time, in microseconds, of a request of `richiesta` bytes and of
// its answer of `risposta` bytes: ten bits a byte (start, 8 data, stop), the
// bridge's pause after each byte it sends, and the ECU's delay before it
// answers.
inline double LimiteUs(size_t richiesta, size_t risposta) {
  const double bit = 10.0 * 1e6 / kBaud;
  return static_cast<double>(richiesta) * (bit + kPausaByteUs) + static_cast<double>(risposta) * bit +
         kRitardoRispostaMs * 1000;
}

// ecusim paced on the wire, on a link in a private folder that PortMap.ini
// names as COM1, and the staged bridge started from a copy in that folder
// through ModPipe, with the staged block definitions loaded. The bridge,
// ecusim and the folder end with the object.
class Rig {
 public:
  // `nome`: the folder's prefix; `ecusim`: ecusim's further arguments;
  // `impostazioni`: the bridge's settings lines after the wire's own.
  bool Avvia(const std::string& nome, const std::vector<std::string>& ecusim = {},
             const std::vector<std::string>& impostazioni = {}) {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / (nome + "_" + std::to_string(rd()));
    fs::create_directories(dir_);
    const std::string link = (dir_ / "ecu").string();
    std::vector<std::string> argomenti = {"--defs", (Stage() / "bin" / "SetObd.ini").string(), "--link", link,
                                          "--set", "pace_baud=" + std::to_string(kBaud), "--set",
                                          "answer_delay_ms=" + std::to_string(static_cast<int>(kRitardoRispostaMs)),
                                          "--set", "rx_gap_ms=1000"};
    argomenti.insert(argomenti.end(), ecusim.begin(), ecusim.end());
    argomenti.push_back("--fast");
    if (!sim_.start((Stage() / "bin" / "ecusim").string(), argomenti)) {
      std::fprintf(stderr, "ecusim did not start\n");
      return false;
    }
    std::string uscita;
    if (!platform::waitUntil(
            [&] {
              uscita += sim_.read(sim_.bytesAvailable());
              return uscita.find("ECUSIM READY") != std::string::npos || !sim_.running();
            },
            20e6, sim_.readFd()) ||
        uscita.find("ECUSIM READY") == std::string::npos) {
      std::fprintf(stderr, "ecusim not ready: %s\n", uscita.c_str());
      return false;
    }
    platform::writeLines((dir_ / "SetCom.ini").string(), Impostazioni(impostazioni));
    platform::writeLines((dir_ / "PortMap.ini").string(), {"[COM1]", link});
    fs::copy_file(Stage() / "bin" / "Linkhop", dir_ / "Linkhop");
    ModPipe::AvviaBridgeDa((dir_ / "Linkhop").string());
    ModBlck::CaricaDefinizioniBlocchi((Stage() / "bin" / "SetObd.ini").string());
    ModBlck::AttesaPipeUsec = 7000000;
    return true;
  }

  // As the program connects: the accepted identifications, the connection
  // on COM1, then direct mode. False, said on stderr, when the ECU is not
  // found.
  bool Connetti() {
    std::string accettate;
    for (const auto& id : ModBlck::TabellaFirmware)
      if (!id.empty()) accettate += (accettate.empty() ? "" : "//") + id;
    ModPipe::InviaComando(10, accettate, ModBlck::AttesaPipeUsec);
    if (ModPipe::InviaComando(3, std::string(1, '\1'), ModBlck::AttesaPipeUsec) != 0 || ModPipe::StatoRisposta != 1) {
      std::fprintf(stderr, "no connection\n");
      return false;
    }
    ModPipe::InviaComando(4, std::string(1, '\2'), ModBlck::AttesaPipeUsec);
    return true;
  }

  ~Rig() {
    if (ModPipe::BridgeAttivo()) ModPipe::InviaComando(1, {}, 2000000);
    ModPipe::TerminaBridge();
    if (sim_.pid() > 0) sim_.kill(2000);
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

 private:
  fs::path dir_;
  platform::ChildProcess sim_;
};

}  // namespace banco::filo
