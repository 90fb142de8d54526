// The navigation with every shell form that has joined the main window (the
// live page, the dashboard strip, the settings page, the language panel),
// so a real page behind a button is reached the same way as a stand-in.
#include <QTest>

#include "NavTestSupport.h"
#include "ecu/ModBlck.h"
#include "gui/KqButton.h"
#include "shell/BarraPulsanti.h"
#include "shell/FRM_KVRConnected.h"
#include "shell/FRM_KVRMenu.h"
#include "shell/FRM_KVRMenuTop2.h"

using namespace navtest;

namespace {

// Where a button should lead: the page id that becomes current and the name of the form that must
// then be visible.
struct Meta {
  int32_t pagina;
  const char* form;
};

}  // namespace

// Clicks real buttons in a main window made with all the joined forms, and checks the page id and
// the visible form after each click.
class AllFormsTest : public NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    // Set ahead of Crea() so that the choice is in place when the window is made.
    tutteLeForm = true;
    Crea();
  }
  // Goes to page da first, because the button has to be visible there before it can be clicked. A
  // failed ASSERT leaves only this helper; the calling loop goes on to the next button, and its
  // trace names the one that failed.
  void verifica(gui::KqButton* b, int32_t da, const Meta& m) {
    mdi->SelezioneScheda(da);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isVisible());
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(ModMain::SchedaCorrente, m.pagina);
    EXPECT_TRUE(visibile(m.form)) << m.form;
    EXPECT_TRUE(visibile("FRM_KVRConnected"));
  }
};

TEST_F(AllFormsTest, EveryHomeAndStripButtonShowsItsPage) {
  // Set explicitly because the configuration bytes are global and could hold values from an
  // earlier test.
  ModBlck::ByteConfigurazione[15] = 0;
  const Meta home[7] = {{17, "FRM_KVRCommutazione"}, {0, "FRM_KVRMain"}, {5, "FrmAutoTuning"}, {11, "FrmError"},
                        {10, "FrmMisc"}, {21, "FRM_KVRLoadSave"}, {13, "FrmFirmware"}};
  // Row k of the table belongs to button k, so the order of the rows matters. Each click starts
  // again from the home page, 16.
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(testing::Message() << "home " << k);
    verifica(menu()->BUT_Round(k), 16, home[k]);
  }
  const Meta sezioni[8] = {{17, "FRM_KVRCommutazione"}, {0, "FRM_KVRMain"}, {5, "FrmAutoTuning"},
                           {11, "FrmError"}, {10, "FrmMisc"}, {21, "FRM_KVRLoadSave"},
                           {13, "FrmFirmware"}, {1, "FrmLogger"}};
  // These clicks start from page 0, where the sections strip is shown.
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(testing::Message() << "sections " << k);
    verifica(top2()->BUT_Menu(k), 0, sezioni[k]);
  }
  const Meta parametri[8] = {{17, "FRM_KVRCommutazione"}, {18, "FRM_KVRSensori"}, {12, "FrmMatrix"},
                             {20, "FRM_KVRGestione"}, {14, "FRM_KVRLambda"}, {7, "FrmObd"},
                             {22, "FRM_KVRDiagnosi"}, {6, "FRM_KVRMap"}};
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(testing::Message() << "parameters " << k);
    // The parameters strip is reached from page 17 instead.
    verifica(topEx()->BUT_Menu(k), 17, parametri[k]);
  }
  mdi->SelezioneScheda(18);
  QTest::mouseClick(angolo()->BUT_HOME(), Qt::LeftButton);
  EXPECT_EQ(ModMain::SchedaCorrente, 16);
  EXPECT_TRUE(visibile("FRM_KVRMenu"));
  EXPECT_TRUE(visibile("FRM_KVRLanguage"));
}
