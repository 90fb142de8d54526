// The management page with the real main window: its lists from the staged
// configuration INI, the image shown by each rule, the strategies' writes
// with their presets, the lists that write switch bytes and blocks, the gas
// dead time's question, the lamps, the timing status, the advanced frame
// and the captions in both languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>

#include "ConfigPagineSupport.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "gui/ComboBox.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/Shape.h"
#include "pages/config/FRM_KVRGestione.h"
#include "support/TestiTagliati.h"

namespace {

using configtest::PaginaTest;

class GestioneTest : public ::testing::Test, public PaginaTest {
 protected:
  void SetUp() override {
    Prepara();
    ModBlck::ByteConfigurazione = {};
    ModBlck::ByteConfigurazione[15] = 0x40;
    ModBlck::ByteConfigurazione[8] = 37;
    ModBlck::ByteConfigurazione[0] = 45;
    ModBlck::ByteConfigurazione[9] = 39;
    ModBlck::ByteConfigurazione[1] = 40;
    ModBlck::ByteConfigurazione[6] = 20;
    ModBlck::ByteConfigurazione[7] = 24;
    Valore(2, 2, 0x80);
    Valore(3, 1, 4);
    Valore(3, 33, 0);
    Valore(3, 34, 250);
    Valore(15, 0, 1250);
    Valore(15, 1, 192);
    Valore(15, 2, 100);
    Valore(15, 5, 1);
    for (int i = 0; i < 4; ++i) Valore(15, 6 + i, i);
    Valore(15, 74, 750);
    Valore(15, 75, 4800);
    Valore(15, 76, 3);
    Valore(15, 77, 0);
    p = kvrtest::MostraPagina<config::FRM_KVRGestione>(*mdi, 20, "FRM_KVRGestione");
    ASSERT_NE(p, nullptr);
  }
  void TearDown() override { Chiudi(); }
  void scegli(const char* nome, int i, int indice = -1) {
    ModMain::OperazioneRichiesta = 0;
    p->Combo(nome, indice)->setListIndex(i);
  }
  config::FRM_KVRGestione* p = nullptr;
};

TEST_F(GestioneTest, ShowsTheImageByEachListsRule) {
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(p->Combo("CmbSwtchIsteresi")->Text(), "300");  // first at least 250
  EXPECT_EQ(p->Combo("CmbMonoFuel")->ListIndex(), 1);
  EXPECT_EQ(p->Combo("cmb_maxduty_time")->ListIndex(), 2);
  EXPECT_EQ(p->Combo("cmb_maxduty_isteresi")->ListIndex(), -1);  // 100 is no multiple of 96
  EXPECT_EQ(p->Combo("cmb_maxp_isteresi_rpm")->ListCount(), 16);
  EXPECT_EQ(p->Combo("cmb_maxp_isteresi_tinj")->ListCount(), 51);
  EXPECT_EQ(p->Combo("cmb_maxp_isteresi_tinj")->Text(), "4800");
  EXPECT_EQ(p->Combo("cmbGiriDa", 0)->ListIndex(), -1);
  EXPECT_EQ(p->Combo("cmbGiriDa", 0)->Text(), "3700");
  EXPECT_EQ(p->Combo("cmbGiriFine", 0)->Text(), "4500");
  EXPECT_EQ(p->Combo("cmbTempoInjBen", 0)->Text(), "9,984");
  EXPECT_EQ(p->Combo("CmbTempoMortoBenz")->Text(), "1,28");
  EXPECT_EQ(p->Combo("CmbTempoMortoGas")->ListIndex(), -1);
  EXPECT_EQ(p->Combo("CmbTempoMortoGas")->Text(), "1,25");
  EXPECT_EQ(p->Combo("cmbGiriMinimo")->Text(), "1000");
  EXPECT_EQ(p->Combo("cmbGiriA")->Text(), "1200");
  EXPECT_EQ(p->Combo("CmbNumIniettateRientro")->Text(), "3");
  // Maximum power: its copies enabled, the button latched with the tick.
  EXPECT_TRUE(p->Combo("cmbGiriDa", 0)->isEnabled());
  EXPECT_FALSE(p->Combo("cmbGiriDa", 1)->isEnabled());
  EXPECT_FALSE(p->Combo("cmbValoreContr")->isEnabled());
  EXPECT_TRUE(p->get<gui::KqButton>("optionHigh", 1)->Value());
  EXPECT_TRUE(p->get<gui::KqButton>("optionLow", 0)->Value());
  EXPECT_FALSE(p->Combo("cmbGiriMinimo")->isEnabled());
  EXPECT_EQ(p->get<gui::Label>("LblStatoAnticipoVal")->Caption(), "found (in phase)");
  Valore(3, 33, 2);
  Valore(15, 6, 1);
  Valore(15, 7, 0);
  p->AggiornaSelezioni();
  EXPECT_FALSE(p->Combo("CmbSwtchIsteresi")->isEnabled());
  EXPECT_EQ(p->get<gui::Label>("LblStatoAnticipoVal")->Caption(), "found (anticipated)");
}

TEST_F(GestioneTest, StrategiesWriteTheSwitchBytesWithTheirPresets) {
  ModMain::OperazioneRichiesta = 0;
  p->optionHigh_Click(2);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 28);
  const auto& w = ModBlck::ByteConfigurazioneScrittura;
  EXPECT_EQ(w[15], 0x80);
  EXPECT_EQ(w[8], 20);
  EXPECT_EQ(w[0], 50);
  EXPECT_EQ(w[9], 31);
  EXPECT_EQ(w[1], 40);
  ModMain::OperazioneRichiesta = 0;
  p->optionLow_Click(2);
  EXPECT_EQ(w[15], 0x60);
  EXPECT_EQ(w[8], 37);
  // Refused while pending and during a refresh.
  ModBlck::ByteConfigurazioneScrittura = {};
  p->optionHigh_Click(0);
  EXPECT_EQ(w[15], 0);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 28);
}

TEST_F(GestioneTest, ListsWriteTheirBytesAndBlocks) {
  scegli("cmbGiriMinimo", 5);  // 1100 rpm
  EXPECT_EQ(ModMain::OperazioneRichiesta, 28);
  EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[6], 22);
  EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[7], 26);
  scegli("cmbGiriA", 2);  // 1500
  EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[7], 30);
  scegli("cmbTempoInjBen", 1, 0);  // 8.96 ms
  EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[9], 35);
  scegli("CmbTempoMortoBenz", 4, -1);  // 1.28 ms
  EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[1], 40);
  scegli("cmbGiriFine", 7, 0);
  EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[0], 65);
  auto una = [](const std::vector<ParametroScrittura>& l, int32_t v, int32_t i, int32_t m) {
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].Valore, v);
    EXPECT_EQ(l[0].Indice, i);
    EXPECT_EQ(l[0].Maschera, m);
  };
  scegli("CmbMonoFuel", 0);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 27);
  una(ModBlck::ModificheBlocco2, 0, 2, 128);
  scegli("cmb_maxduty_enter", 0);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 54);
  una(ModBlck::ModificheBlocco15, 0, 5, 1);
  scegli("cmb_maxduty_isteresi", 50);
  una(ModBlck::ModificheBlocco15, 4800, 2, 0);
  scegli("CmbSwtchIsteresi", 4);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 7);
  una(ModBlck::ModificheBlocco3, 400, 34, 0);
  scegli("CmbNumIniettateRientro", 3);
  una(ModBlck::ModificheBlocco15, 4, 76, 0);
  // The gas dead time asks first; No puts the list back on the image.
  risposta = msgbox::No;
  scegli("CmbTempoMortoGas", 4);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(p->Combo("CmbTempoMortoGas")->Text(), "1,25");
  risposta = msgbox::Yes;
  scegli("CmbTempoMortoGas", 4);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 54);
  una(ModBlck::ModificheBlocco15, 1280, 0, 0);
  // A click while an operation is pending queues nothing.
  ModBlck::ModificheBlocco15 = {};
  p->Combo("cmb_maxduty_time")->setListIndex(5);
  EXPECT_TRUE(ModBlck::ModificheBlocco15.empty());
}

TEST_F(GestioneTest, LampsAdvancedFrameAndLanguage) {
  ModBlck::ByteConfigurazione[15] = 0x50;
  Valore(1, 37, 0x20);
  p->AggiornaStatoEcu_FrmParam();
  EXPECT_TRUE(p->control("ImgMaxMinCon", 0)->Visible());
  EXPECT_TRUE(p->control("ImgMaxMinCon", 1)->Visible());
  EXPECT_FALSE(p->control("ImgMaxMinCon", 2)->Visible());
  EXPECT_EQ(p->ColoreSpia(1), gui::RGB(128, 255, 128));
  EXPECT_EQ(p->ColoreSpia(0), gui::RGB(192, 192, 192));
  EXPECT_FALSE(p->control("FRM_ADV")->Visible());
  p->CMDAdvanced_Click();
  EXPECT_TRUE(p->control("FRM_ADV")->Visible());
  mdi->SelezioneScheda(16);
  mdi->SelezioneScheda(20);
  EXPECT_TRUE(p->control("FRM_ADV")->Visible());
  EXPECT_EQ(p->get<gui::Label>("FrmAltiRPM")->Caption(), "High rpm strategy");
  Lingua(1);
  mdi->SelezioneScheda(20);
  EXPECT_EQ(p->get<gui::Label>("FrmAltiRPM")->Caption(), "Strategia ad alti giri");
  EXPECT_EQ(p->Combo("CmbMonoFuel")->List(0), "Disattivo");
  EXPECT_EQ(p->get<gui::Label>("LblStatoAnticipoVal")->Caption(), "trovata (in fase)");
}

}  // namespace

namespace {

// The page laid out as the program lays it out on a screen of 1152 x 864:
// first at the size of its design, then in the maximised window. Every
// caption fits its place in both languages, the petrol dead time's "(ms)"
// included, which the font rounded up at that width wrapped onto a second
// line cut in half.
TEST_F(GestioneTest, EveryCaptionFitsAt1152x864InEitherLanguage) {
  // The interface font the program takes when no font was chosen.
  const std::string font = ModLingue::NomeFont;
  ModLingue::NomeFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family().toStdString();
  for (int lingua : {1, 0}) {
    SCOPED_TRACE(lingua);
    Lingua(lingua);
    for (QSize misura : {QSize((12000 + 345) / 15, (7005 + 3225) / 15), QSize(1152, 864)}) {
      mdi->resize(misura);
      mdi->SelezioneScheda(20);
      QApplication::processEvents();
    }
    for (const auto& t : kvrtest::TestiTagliati(*p)) ADD_FAILURE() << t.descrizione;
  }
  ModLingue::NomeFont = font;
}

}  // namespace
