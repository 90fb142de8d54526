/*
 * Each opening of the log closes the file in use, copies it under its kept name and only then
 * starts a new RxTx.TXT with a header line. Entries are appended to that file with times relative
 * to the start time set through imposta. The destructor closes the file too.
 */
#include "bridge/TrafficLog.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "bridge/Hex.h"
#include "ecu/ModBlck.h"

namespace bridge {

namespace fs = std::filesystem;

TrafficLog::~TrafficLog() { chiudi(); }

std::string NomeLogPrecedente(bool accoda, std::time_t adesso) {
  if (!accoda) return "Last_RxTx.TXT";
  std::tm t{};
  localtime_r(&adesso, &t);
  char buf[64];
  std::strftime(buf, sizeof buf, "RxTx_%Y%m%d_%H%M%S.TXT", &t);
  return buf;
}

void SalvaLogPrecedente(const std::string& cartella, bool accoda, std::time_t adesso) {
  std::error_code ec;
  fs::path log = fs::path(cartella) / "RxTx.TXT";
  // With no earlier log, as on a first run, nothing is copied.
  if (!fs::is_regular_file(log, ec)) return;
  fs::copy_file(log, fs::path(cartella) / NomeLogPrecedente(accoda, adesso), fs::copy_options::overwrite_existing, ec);
}

bool TrafficLog::apri(const std::string& cartella, bool accoda, double orologioMicros, std::time_t adesso) {
  chiudi();
  SalvaLogPrecedente(cartella, accoda, adesso);
  if (!file_.open((fs::path(cartella) / "RxTx.TXT").string())) return false;
  std::tm t{};
  localtime_r(&adesso, &t);
  char data[64];
  std::strftime(data, sizeof data, "%d/%m/%Y %H:%M:%S", &t);
  char riga[160];
  // The clock is turned from microseconds to whole milliseconds: 1234567 gives 1235.
  std::snprintf(riga, sizeof riga, "0 TimerApi_uSec %.0f Now %s\r\n", std::nearbyint(orologioMicros / 1000.0), data);
  file_.append(riga);
  file_.flush();
  return true;
}

void TrafficLog::chiudi() { file_.close(); }

void TrafficLog::ScriviLog(const std::string& etichetta, const std::string& testo, double ora) {
  if (!file_.isOpen()) return;
  std::string righe;
  if (testo.size() >= 2 && HexInStringa(testo.substr(0, 2)) == "\x41") {
    // The command is the frame's fourth byte, hex characters 6 and 7: "41010322" gives 0x22. A
    // text under eight characters has none and passes -1.
    std::string cmd = HexInStringa(testo.size() >= 8 ? testo.substr(6, 2) : std::string());
    righe += ModBlck::NomeComando(cmd.empty() ? -1 : static_cast<unsigned char>(cmd[0])) + "\r\n";
  }
  char ms[32];
  std::snprintf(ms, sizeof ms, "%.0f", std::nearbyint((ora - tempoAvvio_) / 1000.0));
  righe += std::string(ms) + " " + etichetta + testo + "\r\n";
  file_.append(righe);
}

}  // namespace bridge
