// The launcher window on its own: the layout applied to the controls, the
// key animation on real frame pictures, the stop button's pictures and the
// tile click's port file.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include "LauncherFixture.h"
#include "launcher/FrmSuite.h"

using namespace launcher;
using namespace lancio;

namespace {

// A fresh folder and launcher state serve each test; Leggi fills suite and comandi, from which the
// test builds its window. Timer slots and clicks are called directly, so nothing waits for real
// time.
struct Finestra : ::testing::Test {
  CartellaProva dir;
  DatiSuite suite;
  std::vector<ComandoSuite> comandi;
  StatoLanciatore stato;
  // The files that the entries name are written before Launcher.ini is parsed. A failed ASSERT
  // here leaves only this helper, not the test that called it.
  void Leggi(const std::vector<std::string>& righe) {
    dir.Scrivi("Set.ini", {"[CRIPT PROTO]", "0"});
    dir.Scrivi("Prog", {"x"});
    dir.Scrivi("Launcher.ini", righe);
    ASSERT_TRUE(LeggiLauncherIni(dir / "Launcher.ini", suite, comandi));
  }
};

// Pictures go to disk before the ini is read and the window built. The first command is spelled
// out line by line because it needs its own picture and port file; the second takes what Voce
// supplies.
TEST_F(Finestra, LayoutPlacesTheControlsAndTheKeyCyclesOverItsFrames) {
  for (const char* nome : {"k0.png", "k1.png"}) {
    QImage im(8, 8, QImage::Format_RGB32);
    im.fill(nome[1] == '0' ? Qt::red : Qt::blue);
    ASSERT_TRUE(im.save(QString::fromStdString(dir / nome)));
  }
  QImage(10, 10, QImage::Format_RGB32).save(QString::fromStdString(dir / "pic.png"));
  Leggi(std::vector<std::string>{"[NAME]", "Shop", "[VER]", "V.9", "[PROG_BAR]", "7", "[KEY_FRAMES]", "2", "100",
                                 "40", "1", "k0.png", "k1.png"} +
        std::vector<std::string>{"[CMD_DATA_0]", "Set.ini", "Prog", "One", "1", "pic.png", "1", "{NULL}", "1",
                                 "PortCom.ini"} +
        Voce("[CMD_DATA_1]", "Set.ini", "Prog", "Two"));
  FrmSuite f(dir.p.string(), suite, comandi, stato);
  f.CreaLeCheckBox(1, 2);
  f.ImpostaGraficaSuite(300);
  EXPECT_EQ(f.windowTitle().toStdString(), "Shop - V.9 [V1.2.3]");
  const Impaginazione& p = f.Posti();
  for (int i = 0; i < 2; ++i) {
    const Rettangolo& r = p.comandi[static_cast<size_t>(i)].tile;
    // The layout counts in units of a fifteenth of a widget pixel, so an x of 150 puts the tile at
    // 10.
    EXPECT_EQ(f.Tile(i)->geometry(), QRect(r.x / 15, r.y / 15, r.w / 15, r.h / 15)) << i;
    EXPECT_FALSE(f.Tile(i)->isEnabled());
  }
  EXPECT_EQ(f.Tile(0)->text().toStdString(), "One");
  EXPECT_EQ(f.Barra()->orientation(), Qt::Vertical);
  // isVisibleTo asks whether the bar would show along with its window; isVisible would be false as
  // long as the window itself is not shown.
  EXPECT_TRUE(f.Barra()->isVisibleTo(&f));
  // The layout showed frame 0; the ticks cycle 1, 0, 1...
  EXPECT_EQ(stato.FotogrammaChiave, 0);
  f.TMR_KeyAnimate_Timer();
  EXPECT_EQ(stato.FotogrammaChiave, 1);
  f.TMR_KeyAnimate_Timer();
  EXPECT_EQ(stato.FotogrammaChiave, 0);
  // After a find the key climbs to the settle frame and stays.
  stato.AnimazioneChiave = false;
  f.TMR_KeyAnimate_Timer();
  // This second tick is the one that proves the key stays: while cycling, it would have gone from
  // 1 back to 0.
  f.TMR_KeyAnimate_Timer();
  EXPECT_EQ(stato.FotogrammaChiave, 1);
}

TEST_F(Finestra, StopButtonTogglesAndProgressTicks) {
  Leggi(std::vector<std::string>{"[PROG_BAR]", "1"} + Voce("[CMD_DATA_0]", "Set.ini", "Prog", "One"));
  FrmSuite f(dir.p.string(), suite, comandi, stato);
  f.CreaLeCheckBox(0, 0);
  f.ImpostaGraficaSuite(300);
  f.Stop()->click();
  EXPECT_FALSE(stato.RicercaAttiva);
  EXPECT_FALSE(f.Stop()->isEnabled());  // until the run loop confirms
  EXPECT_TRUE(f.StopInAttesa());
  // click() does nothing on a disabled button, so without this call the second click would leave
  // the search stopped.
  f.AbilitaStop();
  f.Stop()->click();
  EXPECT_TRUE(stato.RicercaAttiva);
  EXPECT_TRUE(stato.AnimazioneChiave);
  // Twenty ticks bring the bar to 20 and the next one wraps it to 0. Once the interface is found,
  // a single tick fills it from 0 to 20.
  for (int i = 0; i < 20; ++i) f.TMR_ProgBar_Timer();
  EXPECT_EQ(f.Barra()->value(), 20);
  f.TMR_ProgBar_Timer();
  EXPECT_EQ(f.Barra()->value(), 0);
  stato.InterfacciaTrovata = true;
  f.TMR_ProgBar_Timer();
  EXPECT_EQ(f.Barra()->value(), 20);
}

TEST_F(Finestra, TileClickWritesPortsUpTo100Only) {
  Leggi(Voce("[CMD_DATA_0]", "Set.ini", "Prog", "One", "1", " -p 1 "));
  struct Caso {
    int32_t porta;
    bool usb;
    std::string file;
  };
  // Ports 3 and 100 are written with a blank on both sides, 101 and -1 leave the old content
  // alone, and a find on USB writes 0 whatever the port number, here 2.
  const std::vector<Caso> casi = {{3, false, " 3 \r\n"}, {100, false, " 100 \r\n"}, {101, false, "old\r\n"},
                                  {-1, false, "old\r\n"}, {2, true, " 0 \r\n"}};
  for (const auto& c : casi) {
    dir.Scrivi("PortCom.ini", {"old"});
    // The state is local to the case, so an end flag or command line left by the case before
    // cannot satisfy the checks below.
    StatoLanciatore s;
    s.PortaTrovata = c.porta;
    s.TrovataSuUsb = c.usb;
    FrmSuite f(dir.p.string(), suite, comandi, s);
    f.CreaLeCheckBox(0, 0);
    f.ImpostaGraficaSuite(300);
    // Enabled by hand, as no search runs here and a click on a disabled tile would be ignored.
    f.Tile(0)->setEnabled(true);
    f.Tile(0)->click();
    EXPECT_EQ(dir.Leggi("PortCom.ini"), c.file) << c.porta;
    EXPECT_FALSE(f.Tile(0)->isEnabled());
    EXPECT_TRUE(s.FineCiclo);
    // Starting the program does not depend on the port file: these values are expected for 101 and
    // -1 too. The blanks around " -p 1 " are dropped, and the argument list is the same text split
    // at the blank.
    EXPECT_EQ(s.LineaComando, dir / "Prog" + " -p 1");
    EXPECT_EQ(s.ArgomentiDaAvviare, (std::vector<std::string>{"-p", "1"}));
  }
}

}  // namespace
