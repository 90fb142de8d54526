// The live-data dump: its list byte for byte, STOP freezing it, the close
// box ending the refresh, and the window opened from the live page's keys
// through the real main window.
#include <gtest/gtest.h>

#include <QPointer>

#include "core/MessageBoxSink.h"
#include "ecu/ModBlck.h"
#include "gui/KqButton.h"
#include "gui/TextBox.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "maps/FrmExpert.h"
#include "shell/RegistroForm.h"
#include "support/TableDictionary.h"

void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o);

namespace {

TEST(FrmExpertTesto, EveryValueByNameInItsOrder) {
  BloccoEcu b;
  b.Valori.assign(54, 0);
  for (size_t i = 0; i < 54; ++i) b.Valori[i] = static_cast<int32_t>(i * 10);
  b.Valori[7] = 512;
  b.Valori[42] = -5;
  const std::string t = maps::TestoDatiLive(b);
  EXPECT_EQ(t.substr(0, t.find("\r\n")), "RIS_INJ_N0: 512");
  EXPECT_NE(t.find("\r\nRIS_INJ_N7: 0\r\nTIME_ON_INJ_N0: 150\r\n"), std::string::npos);
  EXPECT_NE(t.find("\r\nTIME_INJ_COR_N7: 240\r\nPERIOD_GM: 320\r\n"), std::string::npos);
  EXPECT_NE(t.find("\r\nTEMP: -5\r\n"), std::string::npos);
  EXPECT_EQ(t.substr(t.size() - 17), "\r\nFLAG01_OBD: 530");  // no CR LF after the last line
  size_t righe = 1;
  for (size_t p = t.find("\r\n"); p != std::string::npos; p = t.find("\r\n", p + 2)) ++righe;
  EXPECT_EQ(righe, 54u);
  // A shorter block shows its missing values as 0.
  b.Valori.resize(10);
  EXPECT_EQ(maps::TestoDatiLive(b).substr(maps::TestoDatiLive(b).size() - 13), "FLAG01_OBD: 0");
}

QString primaRiga(const maps::FrmExpert* w) {
  QString t = w->Text1()->Text();
  t.replace("\r\n", "\n");
  return t.section('\n', 0, 0);
}

class FrmExpertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msgbox::setSink([](const msgbox::Request&) { return msgbox::Ok; });
    salvato = ModBlck::BlocchiEcu;
    if (ModBlck::BlocchiEcu.size() < 2) ModBlck::BlocchiEcu.resize(2);
    ModBlck::BlocchiEcu[1].Valori.assign(54, 3);
    dizionario.languages = {std::vector<std::string>(10, "-")};
    mainwindow::OpzioniMDIFrm o;
    o.timerReali = false;
    o.dizionario = &dizionario;
    RegistraPagine_maps(o);
    shell::RegistraFormDatiLive(o);
    mdi = std::make_unique<mainwindow::MDIFrm>(o);
    mdi->resize(1200, 800);
    mdi->MDIForm_Load();
    mdi->show();
  }
  void TearDown() override {
    mdi.reset();
    ModBlck::BlocchiEcu = salvato;
    ModMain::FinestraEspertoAperta = 0;
    msgbox::setSink({});
  }
  std::vector<BloccoEcu> salvato;
  kvrtest::TableDictionary dizionario;
  std::unique_ptr<mainwindow::MDIFrm> mdi;
};

TEST_F(FrmExpertTest, OpenedFromTheLivePageRefreshedUntilStoppedAndClosed) {
  // Shift, Ctrl and Alt held while X is released on the live page.
  mainwindow::PaginaMDI* live = mdi->Form("FRM_KVRMain");
  ASSERT_NE(live, nullptr);
  int x = 88;
  live->Form_KeyUp(x, 7);
  EXPECT_EQ(ModMain::FinestraEspertoAperta, -1);
  QPointer<maps::FrmExpert> w = dynamic_cast<maps::FrmExpert*>(mdi->FinestraCaricata("FrmExpert"));
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->height(), mdi->height());
  EXPECT_EQ(w->windowTitle(), "Data");
  w->AggiornaValori();
  EXPECT_TRUE(primaRiga(w) == "RIS_INJ_N0: 3");

  w->Check1()->setValue(true);  // STOP
  ModBlck::BlocchiEcu[1].Valori[7] = 99;
  w->AggiornaValori();
  EXPECT_TRUE(primaRiga(w) == "RIS_INJ_N0: 3");
  w->Check1()->setValue(false);
  w->AggiornaValori();
  EXPECT_TRUE(primaRiga(w) == "RIS_INJ_N0: 99");

  EXPECT_TRUE(w->close());
  EXPECT_EQ(ModMain::FinestraEspertoAperta, 0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(w);  // unloaded: the next opening builds it anew, STOP up
  maps::FrmExpert* nuova = dynamic_cast<maps::FrmExpert*>(mdi->Finestra("FrmExpert"));
  ASSERT_NE(nuova, nullptr);
  EXPECT_FALSE(nuova->Check1()->Value());
}

}  // namespace
