#pragma once
// The traffic log RxTx.TXT in the bridge's folder: one line per entry, the
// ms since the loop started, the label and the text; a frame of the PC (hex
// text starting "41") is preceded by its command name. Entries are buffered
// and written when the bridge flushes them (before an answer goes out and
// before the loop sleeps), when it ends, and when a signal ends it.
#include <ctime>
#include <string>

#include "platform/LogFile.h"

namespace bridge {

class TrafficLog {
 public:
  ~TrafficLog();
  // Keeps the previous log (Last_RxTx.TXT, or RxTx_YYYYMMDD_HHMMSS.TXT when
  // every log is kept), then opens a new RxTx.TXT and writes its header.
  bool apri(const std::string& cartella, bool accoda, double orologioMicros, std::time_t adesso);
  void chiudi();
  bool attivo() const { return file_.isOpen(); }
  // Writes the buffered entries to the file.
  void svuota() { file_.flush(); }
  void imposta(double tempoAvvio) { tempoAvvio_ = tempoAvvio; }

  // ScriviLog: label and text at the clock `ora`; nothing while closed.
  void ScriviLog(const std::string& etichetta, const std::string& testo, double ora);

 private:
  platform::LogFile file_;
  double tempoAvvio_ = 0;
};

// Copies RxTx.TXT of the folder to the kept name; failures are ignored.
void SalvaLogPrecedente(const std::string& cartella, bool accoda, std::time_t adesso);
// The kept log's name for a copy made at `adesso`.
std::string NomeLogPrecedente(bool accoda, std::time_t adesso);

}  // namespace bridge
