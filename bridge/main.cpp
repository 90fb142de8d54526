// Linkhop: the bridge between the main program's pipes and the ECU's port.
#include "bridge/Bridge.h"
#include "platform/EventPoll.h"
#include "platform/System.h"

int main() {
  platform::ignoreBrokenPipe();
  const std::string cartella = platform::executableFolder();
  auto porte = bridge::creaPorteReali(cartella);
  bridge::Bridge b(cartella, *porte, platform::kStandardInput, platform::kStandardOutput);
  return b.Main();
}
