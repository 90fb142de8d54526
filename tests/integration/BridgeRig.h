#pragma once
// The real Linkhop as a child on pipes, in a fresh folder of its own, and
// the real ecusim on a pseudo-terminal that the folder's PortMap.ini names
// as COM1.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/Packets.h"
#include "core/FileCodificati.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "platform/Process.h"
#include "platform/Pty.h"

namespace rig {

namespace fs = std::filesystem;

inline fs::path Stage() {
  const char* s = std::getenv("KVR_STAGE");
  return s ? fs::path(s) : fs::current_path() / "stage";
}

// The test-only bridge program: Linkhop with the fake USB devices of
// KVR_FAKE_FTDI, built beside the test programs.
inline fs::path LinkhopFinto() { return fs::canonical("/proc/self/exe").parent_path() / "LinkhopFake"; }

inline std::string LeggiFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

inline std::string PrimaRiga(const fs::path& p) {
  std::string s = LeggiFile(p);
  return s.substr(0, s.find("\r\n"));
}

inline void ScriviRighe(const fs::path& p, const std::vector<std::string>& righe) {
  std::ofstream f(p, std::ios::binary);
  for (const auto& r : righe) f << r << "\r\n";
}

inline uint8_t Xor(const std::string& s) { return ModBlck::CalcolaXor(s); }
inline std::string Richiesta(uint8_t cmd, const std::string& payload = {}) {
  return ModBlck::ComponiPacchetto(0x41, 0x02, cmd, payload);
}

// The accepted identifications as the main program sends them: the
// [FIRMWARE] entries of the block-definition file joined by "//".
inline std::string IdentificazioniAccettate() {
  ModBlck::BlockDefinitions defs;
  ModBlck::parseBlockDefinitions(ModBlck::LeggiFileTesto((Stage() / "bin" / "SetObd.ini").string()), defs);
  std::string testo;
  for (const auto& id : defs.TabellaFirmware) {
    if (id.empty()) continue;
    if (!testo.empty()) testo += "//";
    testo += id;
  }
  return testo;
}

// Waits until `fd` has data or `ms` passed.
inline bool Attendi(int fd, int ms) {
  auto r = platform::waitReadable({fd}, ms);
  return !r.empty() && r[0];
}

struct Cartella {
  fs::path p;
  Cartella() {
    std::random_device rd;
    p = fs::temp_directory_path() / ("kvr_linkhop_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(p);
  }
  ~Cartella() {
    std::error_code ec;
    fs::remove_all(p, ec);
  }
};

class Ecusim {
 public:
  bool avvia(const std::vector<std::string>& extra = {}) {
    // A loaded machine may pause the bridge between two bytes of a frame
    // longer than a real ECU's gap limit.
    // The port is named by a link of our own: a pseudo-terminal number freed
    // when this simulator ends is soon taken by another test's, which a
    // bridge still naming it would then reach.
    link_ = (dir_.p / "ecu").string();
    std::vector<std::string> args = {"--defs", (Stage() / "bin" / "SetObd.ini").string(), "--set", "rx_gap_ms=1000",
                                     "--link", link_};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!p_.start((Stage() / "bin" / "ecusim").string(), args)) return false;
    std::string out;
    auto fine = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (out.find("ECUSIM READY") == std::string::npos && std::chrono::steady_clock::now() < fine) {
      if (p_.bytesAvailable() == 0) Attendi(p_.readFd(), 100);
      out += p_.read(4096);
      if (!p_.running() && p_.bytesAvailable() == 0) break;
    }
    if (out.find("ECUSIM PTY ") == std::string::npos || out.find("ECUSIM READY") == std::string::npos) return false;
    pty = link_;
    return true;
  }
  ~Ecusim() { ferma(); }
  // Ends the simulator, for a test that starts another on the same rig.
  void ferma() {
    if (p_.pid() > 0) p_.kill(2000);
    std::error_code ec;
    if (!link_.empty()) fs::remove(link_, ec);
  }
  std::string pty;

 private:
  Cartella dir_;
  std::string link_;
  platform::ChildProcess p_;
};

class Linkhop {
 public:
  Cartella dir;

  // Settings lines on top of logging on; `comPty` becomes COM1.
  void configura(const std::vector<std::string>& impostazioni, const std::string& comPty = {}) {
    // Generous answer wait, so a loaded machine does not look like a silent
    // ECU; a test's own lines come later and win.
    std::vector<std::string> righe = {"[LOG]", "1", "[AttesaGlobale_usec]", "1000000"};
    righe.insert(righe.end(), impostazioni.begin(), impostazioni.end());
    ScriviRighe(dir.p / "SetCom.ini", righe);
    if (!comPty.empty()) ScriviRighe(dir.p / "PortMap.ini", {"[COM1]", comPty});
  }
  // Starts the shipped bridge, or another build of it (`programma`) under
  // its own name, from a copy in the folder.
  bool avvia(const fs::path& programma = Stage() / "bin" / "Linkhop") {
    const fs::path copia = dir.p / programma.filename();
    fs::copy_file(programma, copia, fs::copy_options::overwrite_existing);
    buffer_.clear();
    return p_.start(copia.string(), {}, dir.p.string());
  }
  ~Linkhop() {
    if (p_.pid() > 0 && p_.running()) p_.kill(2000);
  }
  void invia(const std::string& bytes) { ASSERT_TRUE(p_.write(bytes)); }
  // One answer packet (length high byte first); empty when none came in time.
  std::string risposta(int ms = 60000) {
    auto fine = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      if (buffer_.size() >= 2) {
        size_t n = static_cast<unsigned char>(buffer_[0]) * 256u + static_cast<unsigned char>(buffer_[1]);
        if (n >= 8 && buffer_.size() >= n) {
          std::string a = buffer_.substr(0, n);
          buffer_.erase(0, n);
          return a;
        }
      }
      if (std::chrono::steady_clock::now() >= fine) return {};
      if (p_.bytesAvailable() == 0) {
        if (!p_.running() && p_.bytesAvailable() == 0) return {};
        Attendi(p_.readFd(), 50);
      }
      buffer_ += p_.read(65536);
    }
  }
  std::string chiedi(uint8_t istruzione, const std::string& payload = {}, int ms = 60000) {
    invia(bridge::ComponiRichiesta(istruzione, payload));
    return risposta(ms);
  }
  // Connects on COM1 after giving the accepted identifications.
  std::string connetti(uint8_t porta = 1) {
    chiedi(10, IdentificazioniAccettate());
    return chiedi(3, std::string(1, static_cast<char>(porta)));
  }
  bool terminato(int ms) {
    auto fine = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (p_.running()) {
      if (std::chrono::steady_clock::now() >= fine) return false;
      Attendi(p_.readFd(), 50);
      p_.read(65536);
    }
    return true;
  }
  int codiceUscita() const { return p_.exitCode(); }
  // Ends the bridge from outside, as the main program does at its end
  // (SIGTERM, then SIGKILL after a grace period).
  void termina() { p_.kill(5000); }
  void chiudiIngresso() { p_.closeInput(); }
  std::string log() const { return LeggiFile(dir.p / "RxTx.TXT"); }

 private:
  platform::ChildProcess p_;
  std::string buffer_;
};

inline int Stato(const std::string& a) { return a.size() >= 8 ? static_cast<unsigned char>(a[3]) : -1; }
inline int Modo(const std::string& a) { return a.size() >= 8 ? static_cast<unsigned char>(a[5]) : -1; }
inline int Porta(const std::string& a) { return a.size() >= 8 ? static_cast<unsigned char>(a[6]) : -1; }
inline int Risultato(const std::string& a) { return a.size() >= 8 ? static_cast<unsigned char>(a[7]) : -1; }
inline int Istruzione(const std::string& a) { return a.size() >= 8 ? static_cast<unsigned char>(a[2]) : -1; }
inline std::string Payload(const std::string& a) { return a.size() > 8 ? a.substr(8) : std::string(); }

// Starts the shipped bridge from a copy in `cartella` (so its traffic log and
// port file stay there), with COM1 on the simulated ECU's terminal, and sets
// it up as the main program does: accepted identifications, then polling
// mode. False when any step fails.
// `impostazioni`: further settings lines (a test's fewer resends).
// A request a fixture needs before its test can start, insisted on as the
// program's connection insists: on a loaded machine the simulated ECU can
// answer later than the bridge waits, and the bridge then closes the port,
// so the port is connected again and the request sent once more.
inline int Insisti(const std::function<int()>& richiesta, uint8_t porta = 1, int tentativi = 4) {
  int r = richiesta();
  for (int i = 1; r != 0 && i < tentativi; ++i) {
    if (ModPipe::InviaComando(3, std::string(1, static_cast<char>(porta)), ModBlck::AttesaPipeUsec) != 0 ||
        ModPipe::StatoRisposta != 1)
      continue;
    r = richiesta();
  }
  return r;
}

// Connects the bridge to the ECU on a port, insisting as above: 0 once the
// ECU is linked.
inline int Connetti(uint8_t porta) {
  return Insisti(
      [porta] {
        const int r = ModPipe::InviaComando(3, std::string(1, static_cast<char>(porta)), ModBlck::AttesaPipeUsec);
        return r != 0 ? r : (ModPipe::StatoRisposta == 1 ? 0 : -1);
      },
      porta);
}

inline bool AvviaBridgeSuCom1(const fs::path& cartella, const std::string& pty,
                              const std::vector<std::string>& impostazioni = {}) {
  std::vector<std::string> righe = {"[LOG]", "1", "[AttesaGlobale_usec]", "300000"};
  righe.insert(righe.end(), impostazioni.begin(), impostazioni.end());
  ScriviRighe(cartella / "SetCom.ini", righe);
  ScriviRighe(cartella / "PortMap.ini", {"[COM1]", pty});
  fs::copy_file(Stage() / "bin" / "Linkhop", cartella / "Linkhop", fs::copy_options::overwrite_existing);
  ModPipe::AvviaBridgeDa((cartella / "Linkhop").string());
  ModBlck::AttesaPipeUsec = 7000000;
  ModMain::StatoConnessione = 0;
  return ModPipe::InviaComando(10, IdentificazioniAccettate(), ModBlck::AttesaPipeUsec) == 0 && Connetti(1) == 0;
}

}  // namespace rig
