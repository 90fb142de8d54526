#pragma once
// What the configuration pages' window tests share: the page tests' main
// window (support/FinestraPagine.h) with the configuration pages and the map
// library's value-entry dialog registered, Yes/No boxes answered with
// `risposta`, and the tones recorded.
#include <utility>
#include <vector>

#include "support/FinestraPagine.h"

namespace configtest {

class PaginaTest : public kvrtest::FinestraPagine {
 public:
  void Prepara();
  void Chiudi();

  std::vector<std::pair<int, int>> toni;
  msgbox::Answer risposta = msgbox::Yes;
};

}  // namespace configtest
