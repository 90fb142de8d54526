#pragma once
// The rig of the link tests: a private copy of the staged runtime tree, the
// real bridge on pipes, the simulated ECU on a pseudo-terminal named as COM1
// in PortMap.ini, and a loaded main window of stand-in pages whose timer
// ticks the tests drive.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/MessageBoxSink.h"
#include "mainwindow/MDIFrm.h"
#include "platform/Process.h"
#include "platform/Pty.h"
#include "gui/Dictionary.h"

namespace linkrig {

namespace fs = std::filesystem;

fs::path Stage();

// Entry n reads "E<n>"; the link's own section lies at kMarcatore.
class Dizionario : public gui::TextSource {
 public:
  static constexpr int kMarcatore = 400;
  int IdLingua() const override { return 0; }
  std::string VoceDizionario(int lang, int entry) const override;
  int UboundVoci() const override { return kMarcatore + 10; }
};

class Ecusim {
 public:
  ~Ecusim();
  bool avvia(const fs::path& cartella, const std::vector<std::string>& extra);
  // The control command's answer line ("OK ..." or "ERR ...").
  std::string chiedi(const std::string& comando);
  // The value of "get B:V"; nullopt when not answered.
  std::optional<long long> valore(const std::string& bv);
  // The path the port table names: the simulator's symlink to its current
  // pseudo-terminal, there only while the line is plugged in.
  std::string porta;

 private:
  platform::ChildProcess p_;
  platform::LineSocketClient client_;
};

class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The simulated ECU on COM1, the preferred port.
  void AvviaEcu(const std::vector<std::string>& extra = {});
  void AvviaBridge();
  // Loads the main window (which raises the connect request); `registra`
  // adds real forms in place of stand-ins.
  void CreaFinestra();
  std::function<void(mainwindow::OpzioniMDIFrm&)> registra;
  // One link tick; true when the ECU is then connected and idle.
  bool Tick();
  // Link ticks, as the timer gives them, until `fatto` holds or the window
  // has unloaded, within `secondi` of wall time: what a tick sees of a
  // process that died or an ECU that stopped depends on when the system
  // tells it, not on a count of ticks. True when `fatto` held.
  bool TickFinche(const std::function<bool()>& fatto, double secondi = 60);
  bool Mostrato(const std::string& testo) const;

  QTemporaryDir tmp;
  fs::path base, bin;
  Ecusim ecu;
  Dizionario dizionario;
  std::unique_ptr<mainwindow::MDIFrm> mdi;
  std::vector<msgbox::Request> scatole;
  // Ends a search that never finds the ECU, so no test can hang.
  QTimer guardiano;
};

}  // namespace linkrig
