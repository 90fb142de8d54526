#pragma once
// The fixture of the settings-page and language-panel tests: the real main
// window (link procedures scripted, ticks driven by the test) with the real
// settings page and language panel, every other form a spy that records its
// text reloads, and the product's generated dictionary in both languages.
// Paths the pages write (PortCom.ini, font.con, the manuals) live in a
// temporary folder.
#include <gtest/gtest.h>

#include <QPoint>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "core/ClsLingue.h"
#include "core/MessageBoxSink.h"
#include "mainwindow/MainWindowTestSupport.h"
#include "platform/Ports.h"

class QAbstractButton;

namespace shell {
class FrmMisc;
class FRM_KVRLanguage;
}  // namespace shell

namespace settest {

// Where a check box or option button takes a click whatever its font and the
// page's scale: the middle of its indicator. A fixed point near the corner
// falls outside the box's click area once the page is scaled up.
QPoint puntoDiClic(const QAbstractButton* b);

// The port table the settings page shows its devices from in these tests:
// COM1 a USB serial adapter, COM3 a Bluetooth link, COM7 a device named by
// its long /dev/serial/by-id path.
std::vector<platform::PortEntry> tabellaPorteProva();

// A spy that also records its text reloads ("Form.CaricaLingua").
class SpiaLingua : public mwtest::PaginaSpia {
 public:
  using PaginaSpia::PaginaSpia;
  void CaricaLingua() override {
    r("CaricaLingua");
    PaginaSpia::CaricaLingua();
  }
};

class SetTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void Crea();

  shell::FrmMisc* misc() const;
  shell::FRM_KVRLanguage* pannello() const;
  std::string percorso(const std::string& nome) const;
  std::string leggi(const std::string& nome) const;
  // The recorded reload steps (CaricaLingua, CaricaLingua_Gen and the
  // registered list reloads) since the last clear.
  std::vector<std::string> ricaricamenti() const;

  std::unique_ptr<mwtest::MDIFrmProva> mdi;
  std::vector<msgbox::Request> scatole;
  QTemporaryDir cartella;
  ClsLingue salvato;
  std::string salvatiPercorsi[5];
};

}  // namespace settest
