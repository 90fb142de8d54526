#pragma once
// What the auto-tuning page's tests share: the page tests' main window
// (support/FinestraPagine.h) with the auto-tuning library and the pages it
// reaches registered, and a clock the test can drive.
#include <functional>
#include <vector>

#include "autotuning/ModTaratura.h"
#include "support/FinestraPagine.h"

namespace autotuningtest {

// A clock that moves only when the test (or a wait) moves it; waits can run
// a callback so a test sees what the page does meanwhile.
class OrologioFinto : public ModTaratura::Ambiente {
 public:
  double Adesso() override { return adesso; }
  void Attendi(double microsecondi) override {
    attese.push_back(microsecondi);
    adesso += microsecondi;
    if (durante) durante();
  }
  msgbox::Answer Messaggio(const msgbox::Request& r) override { return msgbox::show(r); }

  double adesso = 1e6;
  std::vector<double> attese;
  std::function<void()> durante;
};

class FinestraTaraturaTest : public kvrtest::FinestraPagine {
 public:
  void Prepara();
  void Chiudi();
  // True: every form of the program joins the main window (the shell's
  // corner panel, strips and home menu, and every page library).
  bool tuttoIlProgramma = false;
};

}  // namespace autotuningtest
