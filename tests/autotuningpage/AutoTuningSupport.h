#pragma once
// What the auto-tuning page's tests share: the main window with the
// auto-tuning library registered, the program's own dictionary from the
// staged tree (its language kept in a file of the test's own), the message
// boxes recorded, a clock the test can drive, and the screenshots.
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "autotuning/ModTaratura.h"
#include "core/MessageBoxSink.h"
#include "mainwindow/MDIFrm.h"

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

class FinestraTaraturaTest {
 public:
  void Prepara();
  void Chiudi();
  static void Valore(int blocco, int indice, int32_t v);
  void Lingua(int lingua);
  static bool Fotografa(QWidget* w, const std::string& nome);

  std::function<std::unique_ptr<mainwindow::MDIFrm>(const mainwindow::OpzioniMDIFrm&)> crea;
  std::unique_ptr<mainwindow::MDIFrm> mdi;
  std::vector<msgbox::Request> scatole;

 private:
  QTemporaryDir cartella_;
  std::string separatore_;
};

}  // namespace autotuningtest
