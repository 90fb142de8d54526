// The port-search strip: its moving bar, its texts, and STOP ending a search
// of the real main window into offline work.
#include <QTest>
#include <QTimer>

#include "NavTestSupport.h"
#include "platform/Wait.h"
#include "gui/FormTimer.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/ProgressBar.h"
#include "shell/FRM_KVRPortSearch.h"

using namespace navtest;

TEST_F(NavTest, PortSearchBarRunsToItsMaximumThenStartsAgain) {
  gui::ProgressBar* barra = ricerca()->PRG();
  EXPECT_EQ(barra->Min(), 0);
  EXPECT_EQ(barra->Max(), 50);
  EXPECT_FALSE(ricerca()->TMR()->Enabled());
  EXPECT_EQ(ricerca()->TMR()->Interval(), 100);
  barra->setValue(49);
  ricerca()->TMR_Timer();
  EXPECT_EQ(barra->Value(), 50);
  ricerca()->TMR_Timer();
  EXPECT_EQ(barra->Value(), 0);
  ricerca()->TMR_Timer();
  EXPECT_EQ(barra->Value(), 1);
}

TEST_F(NavTest, PortSearchTextsStayInTheLanguageOfTheStart) {
  EXPECT_EQ(ricerca()->BUT_STOP()->Caption(), "STOP");
  EXPECT_EQ(ricerca()->LAB_MSG()->Caption(), "Searching the ECU on ");
  lingua(1);
  // A language change reloads the pages, never this strip.
  mdi->SelezioneScheda(16);
  EXPECT_EQ(ricerca()->LAB_MSG()->Caption(), "Searching the ECU on ");
  // A strip loaded in Italian reads the Italian entries.
  gui::FormsEnvironment env;
  env.dictionary = &mdi->Dizionario();
  shell::FRM_KVRPortSearch italiano(nullptr, env);
  EXPECT_EQ(italiano.LAB_MSG()->Caption(), "Ricerca centralina su ");
}

TEST_F(NavTest, PortSearchScalesItsBoxesButNotItsFonts) {
  shell::FRM_KVRPortSearch* s = ricerca();
  s->setGeometryTwips(0, 0, 11835, 1755);
  s->setGeometryTwips(0, 0, 11835 * 2, 1755);
  EXPECT_NEAR(s->BUT_STOP()->Width(), 2535.0 * 2, 0.01);  // single-precision ratio
  EXPECT_DOUBLE_EQ(s->BUT_STOP()->FontSize(), 18);
  EXPECT_DOUBLE_EQ(s->LAB_MSG()->FontSize(), 14.25);
}

TEST_F(NavTest, StopDuringTheSearchEndsItIntoOfflineWork) {
  // The search as the main window runs it: the strip shown with its timer
  // on, the port's message written, then event-pumping waits until STOP.
  std::vector<QString> messaggi;
  bool visibileDurante = false;
  bool timerDurante = false;
  mdi->cerca = [&] {
    shell::FRM_KVRPortSearch* s = ricerca();
    s->show();
    s->AbilitaControllo("TMR", -1, true);
    ModMain::RichiestaOffline = 0;
    s->DidascaliaControllo("LAB_MSG", -1, s->entry(48) + s->entry(45) + QStringLiteral("1"));
    QTimer::singleShot(0, s, [&, s] {
      messaggi.push_back(s->LAB_MSG()->Caption());
      visibileDurante = s->isVisible();
      timerDurante = s->TMR()->Enabled();
      QTest::mouseClick(s->BUT_STOP(), Qt::LeftButton);
      QTest::mouseClick(s->BUT_STOP(), Qt::LeftButton);  // a second press changes nothing
    });
    // Bounded only so that a broken STOP cannot hang the test.
    platform::waitUntil([] { return ModMain::RichiestaOffline == 1; }, 20e6);
    s->hide();
    s->AbilitaControllo("TMR", -1, false);
  };
  ModMain::RichiestaConnessione = 1;
  mdi->Timer1_Timer();
  EXPECT_EQ(messaggi, (std::vector<QString>{"Searching the ECU on COM 1"}));
  EXPECT_TRUE(visibileDurante);
  EXPECT_TRUE(timerDurante);
  EXPECT_EQ(ModMain::StatoConnessione, 4);
  EXPECT_EQ(ModMain::RichiestaOffline, 0);
  EXPECT_FALSE(visibile("FRM_KVRPortSearch"));
  EXPECT_TRUE(mdi->windowTitle().contains("OFFLINE"));
  // The firmware check after a search runs only when the search connected.
  EXPECT_EQ(mdi->chiamate, (std::vector<std::string>{"CercaPortaEConnetti"}));
}
