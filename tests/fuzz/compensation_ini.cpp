// The compensation page's INI lists from any configuration lines: the
// pressure table for any nominal pressure is either refused with a message
// or fifteen points read back within their ranges; the cells it writes give
// back sound block values and a frame of the one length the ECU takes (or
// none); the acceleration fills and the cell rules stay within their rows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ecu/ModBlck.h"
#include "maps/compensation/TabelleCompensazione.h"

using namespace maps::compensa;

namespace {

// Blocks 9 and 8 as their definitions code them: 32 values of two bytes
// and of one byte, signed.
BloccoEcu blocco(bool parole, size_t n) {
  BloccoEcu b;
  for (size_t i = 0; i < n; ++i) {
    b.TipiVariabili.push_back(parole ? "SW" : "SB");
    b.Posizioni.push_back(static_cast<int32_t>(6 + i * (parole ? 2 : 1)));
    b.Moltiplicatori.push_back(1);
  }
  b.Valori.assign(n, 0);
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int32_t nominale = static_cast<int32_t>(data[0] | (data[1] << 8)) - 1000;
  const size_t definiti = 20 + data[2] % 16;
  std::vector<std::string> righe{""};
  for (size_t i = 3; i < size; ++i) {
    if (data[i] == '\n')
      righe.emplace_back();
    else
      righe.back() += static_cast<char>(data[i]);
  }
  const TabellaPressione t = GeneraTabellaPressione(righe, nominale);
  if (!t.valida) {
    if (t.errore.empty()) std::abort();
    return 0;
  }
  CelleTabella celle;
  for (size_t k = 0; k < kPunti; ++k) {
    celle.asse[k] = t.asse[k];
    celle.correzione[k] = std::to_string(t.correzione[k]);
    if (ValoreAsse(Unita::Pressione, t.asse[k]) < -2147483 && nominale > 0) std::abort();
  }
  celle.abilitata = (data[2] & 1) != 0;
  for (int32_t selettore : {3, 1}) {
    const Tabella& tab = *TabellaDaSelettore(selettore);
    const bool parole = tab.blocco == 9;
    const BloccoEcu copia = CopiaDaCelle(tab, blocco(parole, definiti), celle);
    if (copia.Valori.size() < 32) std::abort();
    const std::string f = TramaScrittura(tab, copia);
    if (!f.empty()) {
      if (f.size() != (parole ? 69u : 37u) || static_cast<uint8_t>(f[3]) != tab.comando) std::abort();
      uint8_t x = 0;
      for (size_t i = 0; i + 1 < f.size(); ++i) x ^= static_cast<uint8_t>(f[i]);
      if (x != static_cast<uint8_t>(f.back())) std::abort();
    }
  }
  const double primo = ValoreCorrezione(celle.correzione[0]), ultimo = ValoreCorrezione(celle.correzione[14]);
  const auto p = RiempiPercentuali(primo, ultimo);
  for (int32_t v : p)
    if (v < -2147483647 || v > 2147483647) std::abort();
  const Tabella& smag = *TabellaDaSelettore(4);
  for (int32_t v : {-5000, 0, 19950, 30000}) {
    const int32_t passo = PassoCella(smag, 0, v, true, 1);
    if (passo < 0 || passo > 20000) std::abort();
    const double n = ValoreDaDialogo(*TabellaDaSelettore(3), 1, v, 1 + (data[2] % 3), static_cast<float>(nominale));
    if (n < -100000 || n > 100000) std::abort();
  }
  return 0;
}
