// Random bytes through the answer checks of a transaction, the
// identification check and the settings reader.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bridge/Bridge.h"
#include "bridge/LinkSettings.h"

// Takes the first half of the input as an answer and the rest as its request, then reuses the
// whole input as configuration lines; a broken relation aborts, which the fuzzer records as a
// crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string s(reinterpret_cast<const char*>(data), size);
  size_t meta = s.size() / 2;
  std::string risposta = s.substr(0, meta), richiesta = s.substr(meta);

  bool completa = bridge::RispostaCompletaDi(risposta);
  if (completa && risposta.size() < 3) std::abort();
  std::string motivo;
  if (!bridge::VerificaEsitoDi(risposta, richiesta, motivo) && motivo.empty()) std::abort();
  bridge::ControlloIdentificazione(risposta, richiesta);
  // A boot answer must pass identification whatever request it is paired with.
  if (bridge::RispostaBoot(risposta) && !bridge::ControlloIdentificazione(risposta, richiesta)) std::abort();

  std::vector<std::string> righe;
  size_t start = 0;
  // Going on to i == size pushes the last line even without a closing LF: "a\nb" gives "a" and
  // "b", and empty input gives one empty line.
  for (size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || s[i] == '\n') {
      righe.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  bridge::ImpostazioniLinea imp;
  std::vector<bridge::MessaggioCiclico> messaggi;
  bridge::LeggiConfigurazioneDaRighe(righe, imp, messaggi);
  // Even lines without one usable setting must leave at least one message and no negative wait.
  if (messaggi.empty() || imp.AttesaGlobaleUsec < 0 || imp.IdleUsec < 0 || imp.AttesaByteTxUsec < 0) std::abort();
  return 0;
}
