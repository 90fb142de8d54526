#pragma once
// What the auto-tuning page's tests share: the page tests' main window
// (support/FinestraPagine.h) with the auto-tuning library and the pages it
// reaches registered, and a clock the test can drive.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QString>
#include <QTimer>

#include "autotuning/ModTaratura.h"
#include "integration/BridgeRig.h"
#include "support/ControlloEcusim.h"
#include "support/FinestraPagine.h"

class QWidget;
namespace autotuning {
class FrmAutoTuning;
}

namespace autotuningtest {

// The sections of a configuration dump that hold the ECU's configuration,
// each with its lines joined: the live data, the learning tables, the
// counters, the faults and the state of the car's codes (which the ECU
// alone writes, at key edges too) move on their own while the car runs.
std::map<std::string, std::string> ConfigurazioneEcu(const std::string& testo);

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

// The window above with ecusim on a pseudo-terminal and the real bridge on
// it, in `cartella`; `utente` is the timer a test plays the user with, on
// the auto-tuning page `p`.
class TaraturaSuEcusim : public FinestraTaraturaTest, public kvrtest::ControlloEcusim {
 public:
  // ecusim with the tests' car (fast trims, a warm engine at idle, gas that
  // goes about 14 % further than the template's map expects) and the LPG
  // template, plus `extra`; the bridge on it.
  void avviaAutoEBridge(const std::vector<std::string>& extra = {});
  // The run's own files in the test's tree: the fast parameters, and the
  // state files the run keeps its progress in.
  void fileDellaCorsa();
  // The user's timer stopped, the window closed, the bridge ended, and the
  // program's globals a run touches set back (a restore left pending too).
  void chiudiCorsa();
  // The ECU's working memory as a configuration file, followed by its state
  // file (the flash copy), whose sections are named "[flash ...]"; both are
  // written into `cartella` under `nome`.
  std::string statoEcu(const std::string& nome);
  // Entry n after the page's marker, in the language shown.
  QString voce(int n) const;
  // A click where the user presses the button.
  static void premi(QWidget* w);
  // `f` the first time only that `nome` is done.
  void una(const std::string& nome, const std::function<void()>& f) {
    if (fatti.insert(nome).second) f();
  }

  rig::Cartella cartella;
  rig::Ecusim ecu;
  QTimer utente;
  autotuning::FrmAutoTuning* p = nullptr;
  std::set<std::string> fatti;  // what the user's script has done
};

}  // namespace autotuningtest
