// The two button strips and the earlier edition's strip inside the real main
// window: every button shows its page through the page switch, the pressed
// button latches and its caption blinks, Esc goes home, the captions come
// from the dictionary in both languages.
#include <QTest>

#include "NavTestSupport.h"
#include "ecu/ModBlck.h"
#include "gui/FormTimer.h"
#include "gui/Keyboard.h"
#include "gui/KqButton.h"
#include "shell/FRM_KVRMenu.h"
#include "shell/FRM_KVRMenuTop.h"
#include "shell/FRM_KVRMenuTop2.h"
#include "shell/FRM_KVRMenuTopEx.h"

using namespace navtest;

namespace {

// One click and what it must lead to. The mode matters only to the parameter strip's button 2, and
// the strip name stays empty in tables whose test does not read it.
struct Caso {
  int pulsante;
  uint8_t byte15;  // map mode in the configuration bytes
  int32_t pagina;
  const char* form;
  const char* striscia;  // the strip shown with the page
};

// A failed ASSERT leaves only this helper: the test is marked failed, but the caller goes on to
// its next line.
void clic(gui::KqButton* b) {
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->isVisible());
  QTest::mouseClick(b, Qt::LeftButton);
}

// Exactly button `latched` of the strip holds its latch.
void soloLatch(const shell::BarraPulsanti* s, int latched) {
  // Passing -1 matches no index and so demands that every button is released. The count comes from
  // the strip because the earlier edition has seven buttons, not eight.
  for (int i = 0; i < s->NumeroPulsanti(); ++i) EXPECT_EQ(s->BUT_Menu(i)->Value(), i == latched) << i;
}

}  // namespace

TEST_F(NavTest, EveryMainSectionButtonShowsItsPageWithItsStrip) {
  // The first seven rows match the home menu's buttons; button 7 opens the logger here, where the
  // home menu has its exit.
  const Caso casi[] = {
      {0, 0, 17, "FRM_KVRCommutazione", "FRM_KVRMenuTopEx"}, {1, 0, 0, "FRM_KVRMain", "FRM_KVRMenuTop2"},
      {2, 0, 5, "FrmAutoTuning", "FRM_KVRMenuTop2"},         {3, 0, 11, "FrmError", "FRM_KVRMenuTop2"},
      {4, 0, 10, "FrmMisc", "FRM_KVRMenuTop2"},              {5, 0, 21, "FRM_KVRLoadSave", "FRM_KVRMenuTop2"},
      {6, 0, 13, "FrmFirmware", "FRM_KVRMenuTop2"},          {7, 0, 1, "FrmLogger", "FRM_KVRMenuTop2"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.pulsante);
    mdi->SelezioneScheda(0);  // a page that shows the main-sections strip
    clic(top2()->BUT_Menu(c.pulsante));
    EXPECT_EQ(ModMain::SchedaCorrente, c.pagina);
    EXPECT_TRUE(visibile(c.form));
    EXPECT_TRUE(visibile(c.striscia));
    EXPECT_FALSE(visibile("FRM_KVRMenu"));
    // The latch is kept even when the strip is hidden, as after button 0, which brings up the
    // parameter strip instead.
    soloLatch(top2(), c.pulsante);
  }
  // Parametri went through the parameter strip: its first button latched,
  // the main-sections strip hidden.
  mdi->SelezioneScheda(0);
  // Moves the parameter strip's latch to button 3, so that finding it on button 0 afterwards can
  // only come from the click below.
  topEx()->BUT_Menu_Click(3);
  mdi->SelezioneScheda(0);
  clic(top2()->BUT_Menu(0));
  soloLatch(topEx(), 0);
  EXPECT_FALSE(visibile("FRM_KVRMenuTop2"));
}

TEST_F(NavTest, EveryParameterButtonShowsItsPageAndTheMapButtonFollowsTheMode) {
  // Button 2 is listed once per mode. With 0x04 set it opens page 2, whether or not 0x08 is set;
  // with 0x04 clear, 0x08 opens page 19 and 0x00 opens page 12.
  const Caso casi[] = {
      {0, 0, 17, "FRM_KVRCommutazione", ""}, {1, 0, 18, "FRM_KVRSensori", ""},
      {2, 0x00, 12, "FrmMatrix", ""},        {2, 0x08, 19, "FRM_KVRCarburazione", ""},
      {2, 0x0C, 2, "FrmRetta", ""},          {2, 0x04, 2, "FrmRetta", ""},
      {3, 0, 20, "FRM_KVRGestione", ""},     {4, 0, 14, "FRM_KVRLambda", ""},
      {5, 0, 7, "FrmObd", ""},               {6, 0, 22, "FRM_KVRDiagnosi", ""},
      {7, 0, 6, "FRM_KVRMap", ""},
  };
  // topEx() returns the common base type, so this confirms that the strip in that place is the
  // eight-button one.
  ASSERT_NE(dynamic_cast<shell::FRM_KVRMenuTopEx*>(topEx()), nullptr);
  for (const Caso& c : casi) {
    SCOPED_TRACE(testing::Message() << c.pulsante << " mode " << int(c.byte15));
    mdi->SelezioneScheda(17);
    // The map button picks its page from this byte when clicked, so the mode has to be written
    // before the click.
    ModBlck::ByteConfigurazione[15] = c.byte15;
    clic(topEx()->BUT_Menu(c.pulsante));
    EXPECT_EQ(ModMain::SchedaCorrente, c.pagina);
    EXPECT_TRUE(visibile(c.form));
    EXPECT_TRUE(visibile("FRM_KVRMenuTopEx"));
    EXPECT_FALSE(visibile("FRM_KVRMenuTop2"));
    soloLatch(topEx(), c.pulsante);
  }
}

TEST_F(NavTest, LatchedButtonClickedAgainStaysLatchedAndSelectsAgain) {
  mdi->SelezioneScheda(0);
  clic(top2()->BUT_Menu(3));
  // Reached another way, the page leaves the latch as it was.
  mdi->SelezioneScheda(1);
  // The latch records the last button pressed, not the page on show: page 1 belongs to button 7,
  // yet button 3 stays latched.
  soloLatch(top2(), 3);
  clic(top2()->BUT_Menu(3));
  EXPECT_EQ(ModMain::SchedaCorrente, 11);
  soloLatch(top2(), 3);

  // The same on the parameter strip: button 1 opens page 18, page 20 is then reached without its
  // button 3, and a second press of button 1 must bring 18 back.
  mdi->SelezioneScheda(18);
  clic(topEx()->BUT_Menu(1));
  mdi->SelezioneScheda(20);
  clic(topEx()->BUT_Menu(1));
  EXPECT_EQ(ModMain::SchedaCorrente, 18);
  soloLatch(topEx(), 1);

  // An index outside the strip releases every button and selects nothing.
  top2()->BUT_Menu_Click(8);
  // Still the page from the parameter strip's last click: valid indexes are 0 to 7, so 8 must not
  // move it.
  EXPECT_EQ(ModMain::SchedaCorrente, 18);
  soloLatch(top2(), -1);
}

TEST_F(NavTest, AtStartOnlyTheParameterStripHasALatchAndBothBlinkEvery100ms) {
  soloLatch(topEx(), 0);
  soloLatch(top2(), -1);
  // The cast gives both list elements the same pointer type, which the braced list needs.
  for (shell::BarraPulsanti* s : {static_cast<shell::BarraPulsanti*>(top2()), topEx()}) {
    EXPECT_TRUE(s->TMR()->Enabled());
    EXPECT_EQ(s->TMR()->Interval(), 100);
  }
}

TEST_F(NavTest, LatchedCaptionBlinksBlackRedOrangeAndAReleasedOneTurnsBlack) {
  // Colours keep red in the lowest byte, so plain 255 is red and this orange is 255 + 176*256 +
  // 112*65536 = 7385343.
  const gui::BgrColor arancio = gui::RGB(255, 176, 112);
  // The test ticks the strips itself, from black.
  for (shell::BarraPulsanti* s : {static_cast<shell::BarraPulsanti*>(top2()), topEx()}) {
    // With the real timer running, a tick during a click could shift the colours expected below.
    // The loop then brings a cycle that has already started back to black.
    s->TMR()->setEnabled(false);
    while (s->ColoreLampeggio() != 0) s->TMR_Timer();
  }
  mdi->SelezioneScheda(0);
  clic(top2()->BUT_Menu(2));
  mdi->SelezioneScheda(0);
  // One colour per tick from black. The list stops on orange so that button 2 is still coloured
  // when the next click releases it.
  const gui::BgrColor attesi[] = {255, arancio, 0, 255, arancio};
  for (gui::BgrColor atteso : attesi) {
    top2()->TMR_Timer();
    EXPECT_EQ(top2()->BUT_Menu(2)->ForeColor(), atteso);
    EXPECT_EQ(top2()->BUT_Menu(5)->ForeColor(), 0u);
  }
  clic(top2()->BUT_Menu(5));  // leaves page 21 with the strip shown
  // Releasing a button does not repaint its caption; the old colour stays until the next tick.
  EXPECT_EQ(top2()->BUT_Menu(2)->ForeColor(), arancio);
  top2()->TMR_Timer();
  EXPECT_EQ(top2()->BUT_Menu(2)->ForeColor(), 0u);
  // The colour cycle belongs to the strip, not to the button: the tick after orange is black, so
  // the newly latched button turns red only one tick later.
  EXPECT_EQ(top2()->BUT_Menu(5)->ForeColor(), 0u);  // the cycle went back to black
  top2()->TMR_Timer();
  EXPECT_EQ(top2()->BUT_Menu(5)->ForeColor(), 255u);
  // The hidden parameter strip blinks its latched caption all the same.
  ASSERT_FALSE(visibile("FRM_KVRMenuTopEx"));
  // This strip has not ticked since it was brought to black, so its first tick gives red, on the
  // button 0 latched since the start.
  topEx()->TMR_Timer();
  EXPECT_EQ(topEx()->BUT_Menu(0)->ForeColor(), 255u);
}

TEST_F(NavTest, EscOnEitherStripShowsTheHomePage) {
  // Esc must give the same result whether the button's key reaches the form by itself or the
  // application-wide filter sees it first.
  for (bool anteprima : {false, true}) {
    SCOPED_TRACE(anteprima ? "with the application's key preview" : "without it");
    gui::KeyPreviewFilter filtro;
    if (anteprima) qApp->installEventFilter(&filtro);
    for (int pagina : {0, 17}) {
      mdi->SelezioneScheda(pagina);
      shell::BarraPulsanti* s = pagina == 0 ? static_cast<shell::BarraPulsanti*>(top2()) : topEx();
      gui::KqButton* b = s->BUT_Menu(1);
      b->setFocus();
      QTest::keyClick(b, Qt::Key_Escape);
      EXPECT_EQ(ModMain::SchedaCorrente, 16);
      EXPECT_TRUE(visibile("FRM_KVRMenu"));
      EXPECT_FALSE(visibile("FRM_KVRMenuTop2"));
      EXPECT_FALSE(visibile("FRM_KVRMenuTopEx"));
    }
    // Other keys do nothing.
    mdi->SelezioneScheda(0);
    QTest::keyClick(top2()->BUT_Menu(1), Qt::Key_A);
    EXPECT_EQ(ModMain::SchedaCorrente, 0);
    // Removed at the end of the round so that the filter does not act on later tests.
    if (anteprima) qApp->removeEventFilter(&filtro);
  }
}

TEST_F(NavTest, CaptionsComeFromTheDictionaryInBothLanguages) {
  struct Lingua {
    int id;
    std::vector<QString> sezioni;
    std::vector<QString> parametri;
  };
  const Lingua lingue[] = {
      {0,
       {"Parameters", "Monitor", "Auto tuning", "Diagnosis", "Advanced", "Files", "ECU", "Logger"},
       {"Changeover", "Sensors", "Mixture", "Petrol", "Lambda", "OBD", "Diagnosis",
        "Adaptive"}},
      {1,
       {"Parametri", "Monitor", "Autotuning", "Diagnosi", "Avanzate", "File", "Centralina", "Logger"},
       {"Passaggio", "Sensori", "Miscela", "Benzina", "Lambda", "OBD", "Diagnosi",
        "Adattativa"}},
  };
  mdi->SelezioneScheda(17);
  for (const Lingua& l : lingue) {
    SCOPED_TRACE(l.id);
    // In the second round this is "Changeover", which must survive CaricaLingua and become
    // "Passaggio" only after the page switch.
    const QString primaParametri = topEx()->BUT_Menu(0)->Caption();
    lingua(l.id);
    // As the language handlers do: the strips reload, the main-sections
    // captions change at once; the parameter strip waits for the switch.
    top2()->CaricaLingua();
    topEx()->CaricaLingua();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(top2()->BUT_Menu(i)->Caption(), l.sezioni[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(topEx()->BUT_Menu(0)->Caption(), primaParametri);
    // Selecting the current page again is enough to renew the parameter strip's captions; no other
    // page has to be visited.
    mdi->SelezioneScheda(ModMain::SchedaCorrente);
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(topEx()->BUT_Menu(i)->Caption(), l.parametri[static_cast<size_t>(i)]) << i;
  }
}

TEST(NavStrip, WithoutItsSectionTheCaptionsAreEmpty) {
  mwtest::TableDictionary d;
  // The only section is one the strips do not look for, so their search runs through the whole
  // table without a match.
  d.languages = {{"KVR", "[Other]", "x", "y"}};
  gui::FormsEnvironment env;
  env.dictionary = &d;
  shell::FRM_KVRMenuTop2 top2(nullptr, env);
  shell::FRM_KVRMenuTopEx topEx(nullptr, env);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(top2.BUT_Menu(i)->Caption().isEmpty()) << i;
  // A search without a match leaves the position one past the last entry.
  EXPECT_EQ(topEx.PosLingua(), d.UboundVoci() + 1);
}

TEST(NavStrip, MinimisedStripKeepsItsLayout) {
  shell::FRM_KVRMenuTop2 s;
  s.showMinimized();
  const gui::TwipsRect prima = s.BUT_Menu(3)->box();
  s.setGeometryTwips(0, 0, 6000, 375);
  // While the strip is minimised a new size must not move its buttons, or the layout would be
  // squeezed to the minimised height.
  EXPECT_EQ(s.BUT_Menu(3)->box(), prima);
  s.showNormal();
  s.setGeometryTwips(0, 0, 6000, 750);
  // The new size halves the layout: 4529 / 2 = 2264.5 for the left edge, and 9.75 / 2 = 4.875,
  // which becomes 5, for the font.
  EXPECT_DOUBLE_EQ(s.BUT_Menu(3)->Left(), 4529.0 / 2);
  EXPECT_DOUBLE_EQ(s.BUT_Menu(3)->FontSize(), 5);  // 9.75 / 2 rounded
}

// ---- The earlier edition's strip in the parameter strip's place ----

class EarlierEditionTest : public NavTest {
 protected:
  // The base SetUp must run first, since it saves the variant that TearDown restores. It also
  // builds a window for the old variant, so Crea runs again to build one with the earlier strip.
  void SetUp() override {
    NavTest::SetUp();
    ModMain::VarianteCorrente = ModMain::Variante::EdizionePrecedente;
    Crea();
  }
  // Null when the strip in that place is of another type, so the tests can tell that the variant
  // took effect.
  shell::FRM_KVRMenuTop* strip() const { return dynamic_cast<shell::FRM_KVRMenuTop*>(topEx()); }
};

TEST_F(EarlierEditionTest, SevenButtonsShowTheirFormsThroughThePageSwitch) {
  ASSERT_NE(strip(), nullptr);
  EXPECT_EQ(strip()->NumeroPulsanti(), 7);
  // Only indexes 0 to 6 exist here; one past the end gives null instead of a button.
  EXPECT_EQ(strip()->BUT_Menu(7), nullptr);
  // Here mode 0x00 opens page 19 just as 0x08 does, where the current strip opens page 12; 0x04
  // still opens page 2.
  const Caso casi[] = {
      {0, 0, 17, "FRM_KVRCommutazione", ""}, {1, 0, 18, "FRM_KVRSensori", ""},
      {2, 0x00, 19, "FRM_KVRCarburazione", ""}, {2, 0x08, 19, "FRM_KVRCarburazione", ""},
      {2, 0x04, 2, "FrmRetta", ""},          {3, 0, 20, "FRM_KVRGestione", ""},
      {4, 0, 14, "FRM_KVRLambda", ""},       {5, 0, 7, "FrmObd", ""},
      {6, 0, 22, "FRM_KVRDiagnosi", ""},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(testing::Message() << c.pulsante << " mode " << int(c.byte15));
    mdi->SelezioneScheda(17);
    ModBlck::ByteConfigurazione[15] = c.byte15;
    clic(strip()->BUT_Menu(c.pulsante));
    EXPECT_EQ(ModMain::SchedaCorrente, c.pagina);
    EXPECT_TRUE(visibile(c.form));
    soloLatch(strip(), c.pulsante);
  }
  // The home menu's Parametri reaches it as the parameter strip.
  mdi->SelezioneScheda(16);
  clic(menu()->BUT_Round(0));
  EXPECT_EQ(ModMain::SchedaCorrente, 17);
  soloLatch(strip(), 0);
}

TEST_F(EarlierEditionTest, CaptionsFromThePageSwitchFontForcedOnResizeNoEsc) {
  mdi->SelezioneScheda(17);
  EXPECT_EQ(strip()->BUT_Menu(0)->Caption(), "Changeover");
  EXPECT_EQ(strip()->BUT_Menu(6)->Caption(), "Diagnosis");
  // A different font is set first so that the resize has something to put back.
  strip()->BUT_Menu(1)->setFontName("Arial");
  strip()->setGeometryTwips(1470, 120, 9000, 750);
  EXPECT_EQ(strip()->BUT_Menu(1)->FontName(), "Comic Sans MS");
  QTest::keyClick(strip()->BUT_Menu(1), Qt::Key_Escape);
  // Unlike the other two strips, this one ignores Esc and the page stays.
  EXPECT_EQ(ModMain::SchedaCorrente, 17);
  strip()->TMR()->setEnabled(false);
  while (strip()->ColoreLampeggio() != 0) strip()->TMR_Timer();
  strip()->TMR_Timer();
  strip()->TMR_Timer();
  // Two ticks from black give red and then orange; the number is the same orange, RGB(255, 176,
  // 112), as on the other strips.
  EXPECT_EQ(strip()->BUT_Menu(0)->ForeColor(), 7385343u);
}
