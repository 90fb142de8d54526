// Offline, the changeover edits reach the image as they reach the ECU
// online (blocks 3 and 15 for 57, 2, 3 and 15 for 25, the whole cylinder
// change for 13, the block-6 frame for 14); a language change runs the
// forms' own reloads in both orders.
#include <gtest/gtest.h>

#include "CommutazioneSupport.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlckImmagine.h"
#include "gui/ComboBox.h"
#include "mainwindow/GlobaliFinestra.h"
#include "pages/changeover/FRM_KVRCommutazione.h"
#include "shell/RegistroLingua.h"

using namespace cotest;

namespace {

// Offline changeover edits are checked by their effect on the ECU image in memory. Picking a list
// entry on the page must raise one operation number, and a single timer tick must then apply it
// and set the number back to 0. The request is one shared variable, so every edit is run before
// the next is made. The language test uses the plain CommutazioneTest fixture and runs the
// registry's reload steps instead.
class Offline : public CommutazioneTest {
 protected:
  void SetUp() override {
    CommutazioneTest::SetUp();
    ModMain::StatoConnessione = 4;
    mdi->SelezioneScheda(17);
    // Drops whatever opening page 17 requested, so the number a test reads comes from its own
    // edit.
    ModMain::OperazioneRichiesta = 0;
  }
  void esegui() {
    ModMain::StatoConnessione = 4;
    mdi->Timer1_Timer();
    EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  }
};

TEST_F(Offline, EditsReachTheImageAsOnline) {
  auto* p = pagina();
  p->Cmb("cmbMultiAir")->setListIndex(1);
  ASSERT_EQ(ModMain::OperazioneRichiesta, 57);
  esegui();
  EXPECT_EQ(ModBlck::ValoreBlocco(15, 5) & 0x40, 0x40);
  EXPECT_EQ(p->Cmb("cmbMultiAir")->ListIndex(), 1);

  p->Cmb("CmbServizi")->setListIndex(1);
  ASSERT_EQ(ModMain::OperazioneRichiesta, 25);
  esegui();
  EXPECT_EQ(ModBlck::ValoreBlocco(3, 33) & 0x08, 0x08);
  EXPECT_EQ(p->Cmb("CmbServizi")->ListIndex(), 1);

  // The 9 is planted so that the 0 found after the cylinder change proves value 20 was cleared.
  Valore(3, 20, 9);
  p->Cmb("CmbNumCilindri")->setListIndex(5);
  ASSERT_EQ(ModMain::OperazioneRichiesta, 13);
  esegui();
  EXPECT_EQ(ModBlck::ValoreBlocco(3, 1), 6);
  // Integer division: 15000000 / 1996 gives 7515.
  EXPECT_EQ(ModBlck::ValoreBlocco(3, 3), 15000000 / 1996);
  EXPECT_EQ(ModBlck::ValoreBlocco(3, 20), 0);
  EXPECT_EQ(p->Cmb("CmbSwtchRpm")->Text().toStdString(), "2000");  // about the rpm shown before

  p->CmdSwtchRitardo_Click();
  p->Cmb("CmbSwtchRitardo")->setListIndex(3);
  ASSERT_EQ(ModMain::OperazioneRichiesta, 14);
  esegui();
  // Taken from the entry's own text in seconds; the block-6 frame carries milliseconds, the same
  // figure in values 1 and 15.
  const int32_t secondi = std::stoi(p->Cmb("CmbSwtchRitardo")->List(3).toStdString());
  EXPECT_EQ(ModBlck::ValoreBlocco(6, 1), secondi * 1000);
  EXPECT_EQ(ModBlck::ValoreBlocco(6, 15), secondi * 1000);
}

TEST_F(CommutazioneTest, LanguageChangeRunsTheFormsOwnReloadsInBothOrders) {
  for (const auto* ordine : {&shell::RegistroLingua::OrdineImpostazioni(), &shell::RegistroLingua::OrdinePannello()}) {
    Lingua(1);
    const auto fatti = shell::RegistroLingua::Esegui(*ordine, mdi.get());
    for (const char* passo : {"FRM_KVRCommutazione.CaricaLingua", "FRM_KVRCommutazione.RiempiCmbSwtch",
                              "FrmInjSetPopUp.CaricaLingua", "FrmSeqInj.CaricaLingua"})
      EXPECT_NE(std::find(fatti.begin(), fatti.end(), passo), fatti.end()) << passo;
    // The old sensitivity list follows the language too.
    EXPECT_EQ(pagina()->Cmb("CmbSogliaTensRpmOLD")->List(0).toStdString(), "Bassa");
    EXPECT_EQ(pagina()->Cmb("CmbMonoFuel")->List(0).toStdString(), "Disattivo");
    // Reloading in language 0 makes the second order start from English; with Italian still
    // showing, its text checks would pass without a reload.
    Lingua(0);
    shell::RegistroLingua::Esegui(*ordine, mdi.get());
    EXPECT_EQ(pagina()->Cmb("CmbSogliaTensRpmOLD")->List(0).toStdString(), "Low");
  }
}

}  // namespace
