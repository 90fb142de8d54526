#pragma once
// The block table the logger's fuzz targets decode with: blocks 1, 2, 3 and
// 12 laid out as the shipped definitions lay them out (answer lengths 95,
// 17, 75 and 88 data bytes).
#include <string>
#include <vector>

#include "ecu/ModBlck.h"

namespace loggerfuzz {

inline std::string layout(int primo, int ultimo, const char* tipo) {
  std::string s;
  for (int p = primo; p <= ultimo;) {
    if (!s.empty()) s += ';';
    s += std::string(tipo) + "," + std::to_string(p) + ",1";
    p += tipo[1] == 'W' ? 2 : 1;
  }
  return s;
}

inline void CaricaBlocchi() {
  static bool fatto = false;
  if (fatto) return;
  fatto = true;
  struct B {
    int id;
    const char* richiesta;
    std::string valori;
  };
  const std::vector<B> blocchi = {
      {0, "4102032161", "UB,6,1"},
      {1, "4102030C4C", layout(6, 78, "UW") + ";" + layout(80, 100, "UB")},
      {2, "4102030D4D", layout(6, 22, "UB")},
      {3, "4102030E4E", layout(6, 80, "UB")},
  };
  std::vector<std::string> righe;
  for (int id = 0; id <= 12; ++id) {
    std::string richiesta = "4102030000", valori = "UB,6,1";
    for (const B& b : blocchi)
      if (b.id == id) richiesta = b.richiesta, valori = b.valori;
    if (id == 12) richiesta = "4102034404", valori = layout(6, 93, "UB");
    righe.insert(righe.end(), {"[MSG]", std::to_string(id), "B", richiesta, "0", "50", "10", valori, "0"});
  }
  ModBlck::CaricaDefinizioniBlocchiDaRighe(righe);
}

}  // namespace loggerfuzz
