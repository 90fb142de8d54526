// Random request streams through the bridge's packet reader and dispatcher:
// every request is answered with one well-formed answer, whatever came.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bridge/Bridge.h"
#include "bridge/Packets.h"
#include "tests/bridge/FakeLine.h"

namespace {

struct Banco {
  bridgetest::CartellaTemp dir;
  bridgetest::FakeEcu ecu;
  bridgetest::Banco banco{dir.str()};
  Banco() { banco.porte.com[1] = &ecu; }
};

void Veloce(bridge::Bridge& b) {
  // The fuzzer looks for crashes and malformed answers, not for waits.
  b.Imp.AttesaByteTxUsec = 0;
  b.Imp.AttesaGlobaleUsec = 0;
  b.Imp.IdleUsec = 0;
  b.Imp.NumResend = 0;
  b.AttesaRispostaUsec = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Banco* banco = new Banco;
  bridge::Bridge& b = *banco->banco.b;
  std::string input(reinterpret_cast<const char*>(data), size);
  bridge::RequestReader lettore;
  // The first byte chooses how the stream is cut into reads.
  size_t passo = size ? 1 + static_cast<uint8_t>(input[0]) % 64 : 1;
  for (size_t i = 1; i < input.size(); i += passo) {
    lettore.aggiungi(input.substr(i, passo));
    std::string r;
    while (lettore.prossima(r)) {
      size_t prima = banco->banco.risposte.size();
      Veloce(b);
      b.ServiRichiesta(r);
      if (banco->banco.risposte.size() != prima + 1) std::abort();
      const std::string& a = banco->banco.risposte.back();
      if (a.size() < 8 || static_cast<unsigned char>(a[0]) * 256u + static_cast<unsigned char>(a[1]) != a.size())
        std::abort();
      bridge::Richiesta c = bridge::ScomponiRichiesta(r);
      if (c.risultato == bridge::kLunghezzaErrata && a[2] != 0) std::abort();
    }
  }
  std::string resto = lettore.prendiTutto();
  if (!resto.empty()) b.ServiRichiesta(resto);
  banco->banco.risposte.clear();
  b.FineBridge = false;
  return 0;
}
