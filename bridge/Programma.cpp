// The bridge program's run: the real ports of its own folder, the client's
// pipes on its standard input and output.
#include "bridge/Bridge.h"
#include "platform/EventPoll.h"
#include "platform/LogFile.h"
#include "platform/System.h"

namespace bridge {

int EseguiProgramma() {
  platform::ignoreBrokenPipe();
  // A bridge ended from outside (its client's ending, a crash) still leaves
  // its traffic log complete.
  platform::flushLogsOnSignals();
  const std::string cartella = platform::executableFolder();
  auto porte = creaPorteReali(cartella);
  Bridge b(cartella, *porte, platform::kStandardInput, platform::kStandardOutput);
  return b.Main();
}

}  // namespace bridge
