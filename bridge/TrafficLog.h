#pragma once
// The traffic log RxTx.TXT in the bridge's folder: one line per entry, the
// ms since the loop started, the label and the text; a frame of the PC (hex
// text starting "41") is preceded by its command name.
#include <cstdio>
#include <ctime>
#include <string>

namespace bridge {

class TrafficLog {
 public:
  ~TrafficLog();
  // Keeps the previous log (Last_RxTx.TXT, or RxTx_YYYYMMDD_HHMMSS.TXT when
  // every log is kept), then opens a new RxTx.TXT and writes its header.
  bool apri(const std::string& cartella, bool accoda, double orologioMicros, std::time_t adesso);
  void chiudi();
  bool attivo() const { return file_ != nullptr; }
  void imposta(double tempoAvvio) { tempoAvvio_ = tempoAvvio; }

  // ScriviLog: label and text at the clock `ora`; nothing while closed.
  void ScriviLog(const std::string& etichetta, const std::string& testo, double ora);

 private:
  std::FILE* file_ = nullptr;
  double tempoAvvio_ = 0;
};

// Copies RxTx.TXT of the folder to the kept name; failures are ignored.
void SalvaLogPrecedente(const std::string& cartella, bool accoda, std::time_t adesso);
// The kept log's name for a copy made at `adesso`.
std::string NomeLogPrecedente(bool accoda, std::time_t adesso);

}  // namespace bridge
