// The hand-over end to end: in a private copy of the staged tree, the
// launcher finds the simulated ECU with the shipped Launcher.ini, a click on
// the main product's tile starts the real main program, and that program
// connects to the ECU on the port the launcher wrote.
#include <gtest/gtest.h>

#include <QTimer>
#include <QPushButton>

#include "LauncherFixture.h"
#include "core/MessageBoxSink.h"
#include "launcher/FrmSuite.h"
#include "launcher/ModMain.h"
#include "platform/Process.h"
#include "platform/Wait.h"

using namespace launcher;
using namespace lancio;

namespace {

size_t Risposte(const std::string& log) {
  size_t n = 0;
  for (size_t p = log.find("R 42"); p != std::string::npos; p = log.find("R 42", p + 1)) ++n;
  return n;
}

TEST(Consegna, ClickStartsTheMainProgramConnectedToTheEcu) {
  CartellaProva radice;
  const fs::path base = radice.p / "inst", bin = base / "bin";
  fs::create_directories(bin);
  for (const auto& e : fs::directory_iterator(Stage() / "bin")) {
    const std::string nome = e.path().filename().string();
    if (e.is_regular_file() && nome != "PortMap.ini" && nome != "PortCom.ini")
      fs::copy_file(e.path(), bin / nome, fs::copy_options::copy_symlinks);
  }
  fs::copy(Stage() / "lng", base / "lng", fs::copy_options::recursive);
  std::ofstream(base / "lng" / "dqn.con", std::ios::binary) << "0\r\n";
  fs::create_directories(radice.p / "home" / "Documents");
  // The program started inherits these: it keeps its files in the test's
  // folder and draws offscreen.
  qputenv("HOME", QByteArray::fromStdString((radice.p / "home").string()));
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((radice.p / "home" / ".config").string()));

  Ecusim sim;
  const std::string log = radice / "ecusim.log";
  ASSERT_TRUE(sim.Avvia({"--log", log}));
  std::ofstream(bin / "PortMap.ini", std::ios::binary) << "[COM1]\r\n" << sim.pty << "\r\n";
  fs::create_directories(radice.p / "dev");
  fs::create_directories(radice.p / "tty");

  std::vector<std::string> box;
  msgbox::setSink([&](const msgbox::Request& r) {
    box.push_back(r.text);
    return msgbox::defaultAnswer(r.buttons);
  });
  OpzioniLanciatore o;
  o.porte = {bin.string(), radice / "dev", radice / "tty"};
  o.attesaAvvioUsec = 100000;
  Lanciatore l(o);
  bool cliccato = false;
  QTimer t;
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  QObject::connect(&t, &QTimer::timeout, [&] {
    FrmSuite* f = l.Finestra();
    if (!cliccato && f && std::chrono::steady_clock::now() > limite) {
      f->close();  // no find: end the launcher, the test fails below
      return;
    }
    if (!cliccato && f && f->Comandi() > 0 && l.Stato().InterfacciaTrovata) {
      EXPECT_TRUE(f->Tile(0)->isEnabled());
      cliccato = true;
      f->Tile(0)->click();
    }
  });
  t.start(20);
  l.Main();
  t.stop();
  msgbox::setSink({});
  ASSERT_TRUE(cliccato);
  EXPECT_TRUE(box.empty());
  EXPECT_EQ(radice.Leggi("inst/bin/PortCom.ini"), " 1 \r\n");
  ASSERT_TRUE(l.ProgrammaAvviato());
  const auto pid = static_cast<pid_t>(l.PidAvviato());
  ASSERT_GT(pid, 0);
  // The launcher's own probe got one answer; the main program's connection
  // and full read get many more.
  const size_t dopoLanciatore = Risposte(radice.Leggi("ecusim.log"));
  const bool connesso =
      platform::waitUntil([&] { return Risposte(radice.Leggi("ecusim.log")) >= dopoLanciatore + 5; }, 60e6);
  platform::endProcess(pid, 3000);
  EXPECT_TRUE(connesso) << radice.Leggi("ecusim.log").substr(0, 2000);
}

}  // namespace
