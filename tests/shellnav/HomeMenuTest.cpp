// The home menu and the corner panel inside the real main window: each
// button shows its page through the strips' handlers, the alert and hover
// faces, the exit button, Esc, HOME and the connection picture.
#include <QTest>

#include "NavTestSupport.h"
#include "app/ModMainAvvio.h"
#include "ecu/ModBlck.h"
#include "gui/Image.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "shell/BarraPulsanti.h"
#include "shell/FRM_KVRConnected.h"
#include "shell/FRM_KVRMenu.h"
#include "shell/FRM_KVRMenuTop2.h"

using namespace navtest;

namespace {

// cacheKey identifies a pixmap's shared data, so this is true only when the button shows the very
// picture held by IMG_REF(k); an equal-looking copy loaded separately would not match.
bool stessaFaccia(const shell::FRM_KVRMenu* m, int pulsante, int k) {
  return m->BUT_Round(pulsante)->Picture().cacheKey() == m->IMG_REF(k)->Picture().cacheKey();
}

// Touches only bit 0x10 of the value, so the other flags in it stay as they are. The menu's face
// does not change here but at the next Timer2_Timer on the home page.
void impostaAllarmeDiagnosi(bool on) {
  BloccoEcu& b1 = ModBlck::BlocchiEcu[1];
  if (on) b1.Valori[37] |= 0x10; else b1.Valori[37] &= ~0x10;
}

}  // namespace

TEST_F(NavTest, HomePageAtStartShowsTheMenuAndTheCornerPanelWithoutStrips) {
  // The names come in the window's creation order, because formVisibili walks that list, so the
  // order of this vector matters too.
  EXPECT_EQ(formVisibili(), (std::vector<std::string>{"FRM_KVRMenu", "FRM_KVRLanguage", "FRM_KVRConnected"}));
  for (int k = 0; k < 8; ++k) {
    EXPECT_TRUE(menu()->BUT_Round(k)->isVisible()) << k;
    EXPECT_TRUE(stessaFaccia(menu(), k, menu()->FacciaDelPulsante(k, false))) << k;
    // Two null pictures have equal cache keys, so the face comparison above would also pass if no
    // picture had been loaded.
    EXPECT_FALSE(menu()->BUT_Round(k)->Picture().isNull()) << k;
  }
  EXPECT_EQ(angolo()->Fotogramma(), 5);  // offline until a link
}

TEST_F(NavTest, EveryHomeButtonShowsItsPageAndLatchesItsStripButton) {
  struct Caso {
    int pulsante;
    int32_t pagina;
    const char* form;
    const char* striscia;
  };
  // Button 7 is missing because it is the exit button and shows no page.
  const Caso casi[] = {
      {0, 17, "FRM_KVRCommutazione", "FRM_KVRMenuTopEx"}, {1, 0, "FRM_KVRMain", "FRM_KVRMenuTop2"},
      {2, 5, "FrmAutoTuning", "FRM_KVRMenuTop2"},         {3, 11, "FrmError", "FRM_KVRMenuTop2"},
      {4, 10, "FrmMisc", "FRM_KVRMenuTop2"},              {5, 21, "FRM_KVRLoadSave", "FRM_KVRMenuTop2"},
      {6, 13, "FrmFirmware", "FRM_KVRMenuTop2"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.pulsante);
    // Each click hides the menu, so every round must first go back to the home page to have a
    // visible button to press.
    mdi->SelezioneScheda(16);
    QTest::mouseClick(menu()->BUT_Round(c.pulsante), Qt::LeftButton);
    EXPECT_EQ(ModMain::SchedaCorrente, c.pagina);
    EXPECT_TRUE(visibile(c.form));
    EXPECT_TRUE(visibile(c.striscia));
    EXPECT_TRUE(visibile("FRM_KVRConnected"));
    EXPECT_FALSE(visibile("FRM_KVRMenu"));
    // Only button 0 leads to the parameter strip; the others lead to the main-sections strip.
    // Either way the latch has the home button's own index: button 3 opens page 11 and leaves only
    // BUT_Menu(3) latched.
    const shell::BarraPulsanti* s = c.pulsante == 0 ? topEx() : static_cast<shell::BarraPulsanti*>(top2());
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s->BUT_Menu(i)->Value(), i == c.pulsante) << i;
  }
}

TEST_F(NavTest, ExitRaisesTheQuitRequestUnlessAFirmwareUpdateRuns) {
  // In state 6 the exit click must be refused: no request is raised and Timer2 goes on running.
  ModMain::StatoConnessione = 6;
  QTest::mouseClick(menu()->BUT_Round(7), Qt::LeftButton);
  EXPECT_EQ(ModMain::RichiestaUscita, 0);
  EXPECT_TRUE(mdi->Timer2Abilitato());

  ModMain::StatoConnessione = 4;
  QTest::mouseClick(menu()->BUT_Round(7), Qt::LeftButton);
  EXPECT_EQ(ModMain::RichiestaUscita, 1);
  // The click only raises the request and stops Timer2. The window is still loaded at this point,
  // and it is the next Timer1_Timer that unloads it.
  EXPECT_FALSE(mdi->Timer2Abilitato());
  EXPECT_FALSE(mdi->Scaricato());
  mdi->Timer1_Timer();
  EXPECT_TRUE(mdi->Scaricato());
}

TEST_F(NavTest, AlertFacesFollowTheFaultBitAndTheFirmwareAdviceOnTheHomePageOnly) {
  EXPECT_EQ(menu()->BUT_Round(3)->Tag(), "0");
  EXPECT_EQ(menu()->BUT_Round(6)->Tag(), "0");
  impostaAllarmeDiagnosi(true);
  ModMain::AggiornamentoFirmwareSuggerito = -1;
  mdi->Timer2_Timer();
  EXPECT_EQ(menu()->BUT_Round(3)->Tag(), "1");
  EXPECT_EQ(menu()->BUT_Round(6)->Tag(), "1");
  // Alert faces have their own indexes: button 3 goes from its normal face 6 to 8, and button 6
  // from 13 to 15.
  EXPECT_TRUE(stessaFaccia(menu(), 3, 8));
  EXPECT_TRUE(stessaFaccia(menu(), 6, 15));

  // The pointer over the ECU button shows its pointer face; leaving it
  // brings the alert back.
  menu()->BUT_Round_MouseOnButton(6, true);
  EXPECT_TRUE(stessaFaccia(menu(), 6, 14));
  menu()->BUT_Round_MouseOnButton(6, false);
  EXPECT_TRUE(stessaFaccia(menu(), 6, 15));

  // On another page the Tags keep their state.
  mdi->SelezioneScheda(0);
  impostaAllarmeDiagnosi(false);
  ModMain::AggiornamentoFirmwareSuggerito = 0;
  mdi->Timer2_Timer();
  // Both causes are already gone, so a "1" here shows that a tick away from the home page does not
  // refresh the Tags.
  EXPECT_EQ(menu()->BUT_Round(3)->Tag(), "1");
  EXPECT_EQ(menu()->BUT_Round(6)->Tag(), "1");

  mdi->SelezioneScheda(16);
  mdi->Timer2_Timer();
  EXPECT_EQ(menu()->BUT_Round(3)->Tag(), "0");
  EXPECT_EQ(menu()->BUT_Round(6)->Tag(), "0");
  EXPECT_TRUE(stessaFaccia(menu(), 3, 6));
  EXPECT_TRUE(stessaFaccia(menu(), 6, 13));
}

TEST_F(NavTest, PointerFacesOfEveryButton) {
  // The pairs do not simply follow 2*k: indexes 8 and 15 are the alert faces of buttons 3 and 6,
  // so button 4 starts at 9 and button 7 at 16. Eight pairs and two alerts make the 18 faces
  // compared below.
  const int normale[8] = {0, 2, 4, 6, 9, 11, 13, 16};
  const int sopra[8] = {1, 3, 5, 7, 10, 12, 14, 17};
  for (int k = 0; k < 8; ++k) {
    menu()->BUT_Round_MouseOnButton(k, true);
    EXPECT_TRUE(stessaFaccia(menu(), k, sopra[k])) << k;
    menu()->BUT_Round_MouseOnButton(k, false);
    EXPECT_TRUE(stessaFaccia(menu(), k, normale[k])) << k;
  }
  // Every face is a picture of its own.
  for (int a = 0; a < 18; ++a)
    for (int b = a + 1; b < 18; ++b)
      EXPECT_NE(menu()->IMG_REF(a)->Picture().toImage(), menu()->IMG_REF(b)->Picture().toImage()) << a << " " << b;
}

TEST_F(NavTest, HomeTitlesComeFromTheDictionaryInBothLanguages) {
  const std::vector<QString> en = {"Parameters", "Monitor", "Auto tuning", "Diagnosis",
                                   "Advanced",   "Files", "ECU", "Exit"};
  const std::vector<QString> it = {"Parametri", "Monitor", "Autotuning", "Diagnosi",
                                   "Avanzate",  "File", "Centralina", "Uscita"};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(menu()->LAB_Title(k)->Caption(), en[static_cast<size_t>(k)]) << k;
  // This switches only the dictionary; the titles change when CaricaLingua reads it again.
  lingua(1);
  menu()->CaricaLingua();
  for (int k = 0; k < 8; ++k) EXPECT_EQ(menu()->LAB_Title(k)->Caption(), it[static_cast<size_t>(k)]) << k;
}

TEST_F(NavTest, EscOnTheHomePageSelectsItAgain) {
  // The window already shows the home page, so a visible menu alone would prove nothing. The
  // out-of-range 99 can become 16 only if Esc really selects the page.
  ModMain::SchedaCorrente = 99;
  QTest::keyClick(menu()->BUT_Round(2), Qt::Key_Escape);
  EXPECT_EQ(ModMain::SchedaCorrente, 16);
  EXPECT_TRUE(visibile("FRM_KVRMenu"));
}

TEST_F(NavTest, CornerPanelGoesHomeAndItsPictureOpensTheAdvancedSection) {
  mdi->SelezioneScheda(18);
  QTest::mouseClick(angolo()->BUT_HOME(), Qt::LeftButton);
  EXPECT_EQ(ModMain::SchedaCorrente, 16);
  EXPECT_TRUE(visibile("FRM_KVRMenu"));
  // The picture is clicked from the home page and must act like home button 4: page 10, with the
  // main-sections strip's button 4 latched.
  QTest::mouseClick(angolo()->IMG(), Qt::LeftButton);
  EXPECT_EQ(ModMain::SchedaCorrente, 10);
  EXPECT_TRUE(visibile("FrmMisc"));
  EXPECT_TRUE(visibile("FRM_KVRMenuTop2"));
  EXPECT_TRUE(top2()->BUT_Menu(4)->Value());
}

TEST_F(NavTest, ConnectionPictureCyclesWhileSearchingThenShowsOfflineOrConnected) {
  // The picture moves one step for every six Timer2 ticks, so one call of this helper is one step.
  auto seiTick = [this] {
    for (int i = 0; i < 6; ++i) mdi->Timer2_Timer();
  };
  // Checks the picture really on show, which could differ from the number Fotogramma reports.
  auto mostra = [this](int n) {
    return angolo()->IMG()->Picture().cacheKey() == angolo()->IMG_BUFFER(n)->Picture().cacheKey();
  };
  ModMain::StatoConnessione = 0;
  // The panel starts at the offline picture 5, so the first step enters the cycle at 0. After 4 it
  // returns to 0, never reaching 5 or 6 while the search lasts.
  for (int n : {0, 1, 2, 3, 4, 0}) {
    seiTick();
    EXPECT_EQ(angolo()->Fotogramma(), n);
    EXPECT_TRUE(mostra(n)) << n;
  }
  ModMain::StatoConnessione = 4;
  seiTick();
  EXPECT_TRUE(mostra(5));
  ModMain::StatoConnessione = 2;
  seiTick();
  EXPECT_TRUE(mostra(6));
}
