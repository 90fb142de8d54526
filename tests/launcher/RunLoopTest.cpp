// The whole launcher offscreen: start-up, search, find, click, port file and
// the start of the program, against the real simulated ECU on a
// pseudo-terminal of the test's port table and against fake USB devices.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <functional>

#include "LauncherFixture.h"
#include "core/MessageBoxSink.h"
#include "fakeusb/FakeFtdi.h"
#include "launcher/FrmSuite.h"
#include "launcher/ModMain.h"
#include "platform/Wait.h"
#include "support/TestStage.h"

using namespace launcher;
using namespace lancio;

namespace {

using Orologio = std::chrono::steady_clock;

// The program a tile starts: it writes its folder and arguments.
const char kProgramma[] = "#!/bin/sh\nprintf '%s|' \"$PWD\" \"$@\" > started.txt\n";

// A test writes its files, then hands Esegui an action that plays the user. Main blocks while the
// window lives, so the action runs from a timer inside Main's event loop, and what is left
// afterwards (files, boxes, `avviato`) is checked once Esegui returns.
struct GiroLanciatore : ::testing::Test {
  CartellaProva dir;
  std::vector<std::string> box;
  QString screenshots;

  void SetUp() override {
    // Written as raw bytes because Scrivi ends lines with CR LF, and a carriage return after
    // /bin/sh would keep the script from running.
    dir.ScriviByte("prog.sh", kProgramma);
    fs::permissions(dir.p / "prog.sh", fs::perms::owner_all);
    // Message boxes are recorded and answered at once with their default button, so none waits for
    // a user.
    msgbox::setSink([this](const msgbox::Request& r) {
      box.push_back(r.text);
      return msgbox::defaultAnswer(r.buttons);
    });
    screenshots = kvrtest::CartellaFoto();
  }
  void TearDown() override {
    // The sink captures this fixture and has to go before the fixture does.
    msgbox::setSink({});
    platform::setFtdiBackend(nullptr);
  }

  void ScriviLauncher(const std::vector<std::string>& voci, uint8_t progBar = 1) {
    // The suite keys come before the entries, so a broken entry in `voci` could not cut them off.
    dir.Scrivi("Launcher.ini", std::vector<std::string>{"[NAME]", "Test Suite", "[VER]", "V.1", "[PROG_BAR]",
                                                        std::to_string(progBar), "[PROG_HEIGHT]", "20", "[BORDER]",
                                                        "10", "[CMD_COLOR_RIGHTONE]", "32768", "[PROG_BAR_FORE_COLOR]", "32768"} +
                                   voci);
  }

  // Runs the launcher; `azione` is called every 20 ms with it until Main
  // returns. Returns the time from the last action to the end of Main.
  double Esegui(const std::function<void(Lanciatore&)>& azione, Lanciatore*& uscita) {
    OpzioniLanciatore o;
    o.porte = {dir.p.string(), dir / "dev", dir / "tty"};
    o.attesaAvvioUsec = 100000;
    Lanciatore l(o);
    // Valid only while Main runs: it is set to null again below, before the launcher goes out of
    // scope.
    uscita = &l;
    QTimer t;
    Orologio::time_point ultima = Orologio::now();
    const Orologio::time_point limite = Orologio::now() + std::chrono::seconds(90);
    QObject::connect(&t, &QTimer::timeout, [&] {
      // Past 90 s the test is marked failed and the window closed, so that Main can return and the
      // run does not hang.
      if (l.Finestra() && !l.Stato().FineCiclo && Orologio::now() > limite) {
        ADD_FAILURE() << "the launcher did not come to the expected state";
        l.Finestra()->close();
        return;
      }
      // The window may not exist yet on the first ticks, and after the loop's end no further
      // action may be played on it.
      if (l.Finestra() && !l.Stato().FineCiclo) {
        azione(l);
        // Taken after the action, so it ends up marking the action that finished the loop; later
        // ticks leave it alone.
        ultima = Orologio::now();
      }
    });
    t.start(20);
    l.Main();
    t.stop();
    // Copied while the launcher still exists, for the checks after Esegui.
    avviato = l.ProgrammaAvviato();
    uscita = nullptr;
    return std::chrono::duration<double>(Orologio::now() - ultima).count();
  }
  bool avviato = false;

  std::string AttendiAvvio() {
    // The started program runs on its own. The shell creates the file before printf fills it, so
    // existing is not enough and the content is waited for too.
    platform::waitUntil([&] { return fs::exists(dir.p / "started.txt") && !dir.Leggi("started.txt").empty(); }, 10e6);
    return dir.Leggi("started.txt");
  }
  void Salva(QWidget* w, const char* nome) { EXPECT_TRUE(w->grab().save(screenshots + "/" + nome)) << nome; }
};

std::vector<std::string> LinkObd() {
  return std::vector<std::string>{"[CRIPT PROTO]", "0", "[AttesaGlobale_usec]", "300000"} + IdentificazioniObd() +
         RisposteBoot();
}

TEST_F(GiroLanciatore, FindsTheEcuOnComAndHandsOverOnAClick) {
  Ecusim sim;
  ASSERT_TRUE(sim.Avvia());
  platform::PseudoTerminal muto;
  ASSERT_TRUE(muto.open());
  // COM1 is absent, COM2 silent and COM3 the simulated ECU, hence the port number 3 below.
  ScriviPortMap(dir, {dir / "dev/ttyUSB7", muto.slavePath(), sim.pty});
  dir.Scrivi("Link.ini", LinkObd());
  ScriviLauncher(Voce("[CMD_DATA_0]", "Link.ini", "prog.sh", "Obd", "1", " --x  \"a b\" ", "PortCom.ini"));
  bool vistaRicerca = false, cliccato = false;
  std::string logRicerca;
  Lanciatore* l = nullptr;
  double dopo = Esegui(
      [&](Lanciatore& la) {
        FrmSuite* f = la.Finestra();
        // Visible and with tiles: before that, Tile(0) would have nothing to return.
        if (!f->isVisible() || f->Comandi() == 0) return;
        // Taken once, while the search still runs; the text is kept in a variable because the find
        // replaces it.
        if (!vistaRicerca && la.Stato().RicercaAttiva && !la.Stato().InterfacciaTrovata &&
            f->Log()->text().contains("SEARCH")) {
          vistaRicerca = true;
          logRicerca = f->Log()->text().toStdString();
          EXPECT_FALSE(f->Tile(0)->isEnabled());
          Salva(f, "launcher-searching.png");
        }
        if (!cliccato && la.Stato().InterfacciaTrovata) {
          EXPECT_EQ(f->Log()->text().toStdString(), "-- FOUND COM [Obd] --");
          EXPECT_TRUE(f->Tile(0)->isEnabled());
          EXPECT_TRUE(f->Tile(0)->font().bold());
          EXPECT_EQ(la.Stato().PortaTrovata, 3);
          // The bar shows full within a tick.
          if (f->Barra()->value() != f->Barra()->maximum()) return;
          Salva(f, "launcher-found.png");
          cliccato = true;
          f->Tile(0)->click();
        }
      },
      l);
  EXPECT_TRUE(vistaRicerca);
  EXPECT_EQ(logRicerca, " -- SEARCH COM [Obd] -- ");
  ASSERT_TRUE(cliccato);
  // Slightly under the 2 s, as the clock is read on either side of the wait.
  EXPECT_GE(dopo, 1.9) << "the program starts 2 s after the loop";
  // The number is written with a blank on each side, which also tells a file written by the
  // launcher from one written by a test.
  EXPECT_EQ(dir.Leggi("PortCom.ini"), " 3 \r\n");
  EXPECT_TRUE(avviato);
  // printf repeats its format for each argument, giving the folder first. The quotes kept "a b"
  // together as one argument, and the blanks around the arguments made no empty ones.
  EXPECT_EQ(AttendiAvvio(), dir.p.string() + "|--x|a b|");
  EXPECT_TRUE(box.empty());
}

TEST_F(GiroLanciatore, StopThenClickLeavesThePortFileAlone) {
  platform::PseudoTerminal muto;
  ASSERT_TRUE(muto.open());
  ScriviPortMap(dir, {muto.slavePath()});
  dir.Scrivi("Link.ini", LinkObd());
  // A file with known content, so that an unwanted write would show; the launcher would write
  // blanks around the number.
  dir.Scrivi("PortCom.ini", {"5"});
  ScriviLauncher(Voce("[CMD_DATA_0]", "Link.ini", "prog.sh", "Obd"));
  int passo = 0;
  Lanciatore* l = nullptr;
  Esegui(
      [&](Lanciatore& la) {
        FrmSuite* f = la.Finestra();
        if (!f->isVisible() || f->Comandi() == 0) return;
        if (passo == 0 && f->Log()->text().contains("SEARCH")) {
          // The click only asks for the stop. The button stays disabled until the running probe is
          // over, and its return together with the STOP text shows that the search has ended.
          f->Stop()->click();  // during a probe
          EXPECT_FALSE(f->Stop()->isEnabled());
          passo = 1;
        } else if (passo == 1 && f->Log()->text() == " -- STOP -- ") {
          EXPECT_TRUE(f->Stop()->isEnabled());
          EXPECT_TRUE(f->Tile(0)->isEnabled());
          // Without a find the tiles are enabled all the same, and -1 is what keeps the click from
          // writing a port.
          EXPECT_EQ(la.Stato().PortaTrovata, -1);
          f->Tile(0)->click();
          passo = 2;
        }
      },
      l);
  EXPECT_EQ(passo, 2);
  EXPECT_EQ(dir.Leggi("PortCom.ini"), "5\r\n");
  EXPECT_TRUE(avviato);
  // The "{NULL}" arguments of Voce add nothing after the folder.
  EXPECT_EQ(AttendiAvvio(), dir.p.string() + "|");
}

TEST_F(GiroLanciatore, CloseDuringAProbeStartsNothing) {
  platform::PseudoTerminal muto;
  ASSERT_TRUE(muto.open());
  ScriviPortMap(dir, {muto.slavePath()});
  dir.Scrivi("Link.ini", LinkObd());
  ScriviLauncher(Voce("[CMD_DATA_0]", "Link.ini", "prog.sh", "Obd"));
  bool chiusa = false;
  Lanciatore* l = nullptr;
  Esegui(
      [&](Lanciatore& la) {
        FrmSuite* f = la.Finestra();
        // Waits for the search text, so the window is closed while the silent port is being
        // probed.
        if (!chiusa && f->isVisible() && f->Log()->text().contains("SEARCH COM")) {
          f->close();
          // The window disappears at once, even though the probe under way has not returned yet.
          EXPECT_FALSE(f->isVisible());
          chiusa = true;
        }
      },
      l);
  EXPECT_TRUE(chiusa);
  EXPECT_FALSE(avviato);
  EXPECT_FALSE(fs::exists(dir.p / "PortCom.ini"));
  EXPECT_FALSE(fs::exists(dir.p / "started.txt"));
}

TEST_F(GiroLanciatore, UsbFindOfTheSecondDeviceWritesTheUsbInterface) {
  ScriviPortMap(dir, {});
  // Entry 0 accepts only the other product; entry 1 the boot loader too.
  dir.Scrivi("Other.ini", {"[CRIPT PROTO]", "0", "[AttesaGlobale_usec]", "50000", "[FIRMWARE]", "4142434445464748494A4B4C205831205832"});
  // Has no [FIRMWARE] list, so only the fault answers can make this entry match.
  dir.Scrivi("Link.ini", std::vector<std::string>{"[CRIPT PROTO]", "0", "[AttesaGlobale_usec]", "50000"} + RisposteBoot());
  // Entry 1's line 3 names a caption file: the tile shows its caption, the
  // log line the name as written.
  dir.Scrivi("cap.txt", {"# caption", "Gas ECU"});
  ScriviLauncher(Voce("[CMD_DATA_0]", "Other.ini", "prog.sh", "First") +
                 Voce("[CMD_DATA_1]", "Link.ini", "prog.sh", "cap.txt", "1", "{NULL}", "Second.ini"));
  fakeusb::FakeFtdiBackend f;
  // Device 0 gets no responder and stays silent, so the find has to be device 1.
  f.devices.resize(2);
  auto contati = std::make_shared<size_t>(0);
  f.devices[1].responder = [contati](uint8_t) {
    // Answers after every 59 bytes, the frame length of mode 0. The count runs across entries: the
    // device also answers the probe for entry 0, which does not accept that answer.
    if (++*contati % 59 != 0) return std::string();
    return std::string("\x42\x01\x04\x21\x00\x66", 6);
  };
  platform::setFtdiBackend(std::make_unique<fakeusb::FakeFtdiBackend>(std::move(f)));
  std::vector<std::string> log;
  bool cliccato = false;
  Lanciatore* l = nullptr;
  Esegui(
      [&](Lanciatore& la) {
        FrmSuite* fr = la.Finestra();
        if (fr->Comandi() < 2) return;
        const std::string t = fr->Log()->text().toStdString();
        // Only changes are kept, so the last element is the final text however many ticks went by.
        if (log.empty() || log.back() != t) log.push_back(t);
        if (!cliccato && la.Stato().InterfacciaTrovata) {
          // Only the tile of the entry that matched is opened for the click; after a stop the
          // tiles need no match.
          EXPECT_FALSE(fr->Tile(0)->isEnabled());
          EXPECT_TRUE(fr->Tile(1)->isEnabled());
          EXPECT_EQ(la.Stato().PortaTrovata, 1);
          EXPECT_EQ(fr->Tile(1)->text().toStdString(), "Gas ECU");
          cliccato = true;
          fr->Tile(1)->click();
        }
      },
      l);
  ASSERT_TRUE(cliccato);
  EXPECT_EQ(log.back(), "-- FOUND USB [cap.txt] --");
  // The file gets 0 for USB and not the device index, which was 1. It goes to the port file named
  // by entry 1, so the PortCom.ini of entry 0 is not created.
  EXPECT_EQ(dir.Leggi("Second.ini"), " 0 \r\n");
  EXPECT_FALSE(fs::exists(dir.p / "PortCom.ini"));
}

TEST_F(GiroLanciatore, MissingCommandListIsAConfigFileError) {
  Lanciatore* l = nullptr;
  // The action does nothing: the launcher reports the missing file and returns by itself.
  Esegui([](Lanciatore&) {}, l);
  EXPECT_EQ(box, (std::vector<std::string>{"CONFIG FILE ERROR"}));
  EXPECT_FALSE(avviato);
}

TEST_F(GiroLanciatore, ProgramThatCannotStartIsReported) {
  platform::PseudoTerminal muto;
  ASSERT_TRUE(muto.open());
  ScriviPortMap(dir, {muto.slavePath()});
  dir.Scrivi("Link.ini", LinkObd());
  // The file has to exist, or its entry would be filtered out and the start never tried.
  dir.Scrivi("notexec", {"x"});  // exists, but cannot run
  ScriviLauncher(Voce("[CMD_DATA_0]", "Link.ini", "notexec", "Obd"));
  bool fermato = false, cliccato = false;
  Lanciatore* l = nullptr;
  Esegui(
      [&](Lanciatore& la) {
        FrmSuite* f = la.Finestra();
        if (f->Comandi() == 0 || !f->isVisible()) return;
        if (!fermato) {
          // Stopping the search is the short way to an enabled tile, as the silent port would
          // never give a find.
          f->Stop()->click();
          fermato = true;
        } else if (!cliccato && f->Tile(0)->isEnabled()) {
          f->Tile(0)->click();
          cliccato = true;
        }
      },
      l);
  EXPECT_FALSE(avviato);
  ASSERT_EQ(box.size(), 1u);
  // The text of the box comes partly from the system, so only the program's name is looked for.
  EXPECT_NE(box[0].find("notexec"), std::string::npos);
}

}  // namespace
