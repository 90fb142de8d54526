#pragma once
// A sound player that records what the page plays, in place of the
// system's for the time of a test (CI machines have no sound device).
#include <string>
#include <vector>

#include "platform/LettoreSuoni.h"

namespace kvrtest {

class LettoreRegistrato : public platform::LettoreSuoni {
 public:
  LettoreRegistrato() { platform::impostaLettoreSuoni(this); }
  ~LettoreRegistrato() override { platform::impostaLettoreSuoni(nullptr); }
  bool Riproduci(const std::string& file) override {
    const auto p = file.rfind('/');
    suonati.push_back(p == std::string::npos ? file : file.substr(p + 1));
    return true;
  }
  std::vector<std::string> suonati;
};

}  // namespace kvrtest
