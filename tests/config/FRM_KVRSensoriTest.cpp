// The sensors page with the real main window: its lists from the staged
// configuration INI, the image shown by the selection rules, each choice's
// exact pending list and operation (and nothing during a refresh or while an
// operation is pending), the turbo refusal and scale, the detail panels, the
// level thresholds, calibration, lamps and sliders, and the captions.
#include <gtest/gtest.h>

#include "ConfigPagineSupport.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "gui/ComboBox.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/ScrollBar.h"
#include "gui/Shape.h"
#include "mainwindow/GlobaliFinestra.h"
#include "pages/config/FRM_KVRSensori.h"

namespace {

using configtest::PaginaTest;

struct Atteso {
  int32_t valore, indice, maschera;
};

void listaUguale(const std::vector<ParametroScrittura>& l, const std::vector<Atteso>& a) {
  ASSERT_EQ(l.size(), a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(l[i].Valore, a[i].valore) << i;
    EXPECT_EQ(l[i].Indice, a[i].indice) << i;
    EXPECT_EQ(l[i].Maschera, a[i].maschera) << i;
  }
}

class SensoriTest : public ::testing::Test, public PaginaTest {
 protected:
  void SetUp() override {
    ModMain::TipoHardware = 2;
    Prepara();
    Valore(3, 25, 0);
    Valore(3, 26, 0);
    for (int k = 0; k < 6; ++k) Valore(3, 27 + k, k == 5 ? 1023 : 200 * k);
    Valore(3, 33, 0);
    Valore(3, 39, 650);
    Valore(3, 40, 1200);
    Valore(3, 46, 1);
    Valore(3, 47, 2);
    Valore(3, 50, 0);
    Valore(15, 3, -5);
    Valore(15, 4, 10);
    Valore(15, 5, 0x02);
    p = kvrtest::MostraPagina<config::FRM_KVRSensori>(*mdi, 18, "FRM_KVRSensori");
    ASSERT_NE(p, nullptr);
  }
  void TearDown() override { Chiudi(); }
  // A user's choice: the list moved and its click handler run.
  void scegli(const char* nome, int i, int indice = -1) {
    ModMain::OperazioneRichiesta = 0;
    p->Combo(nome, indice)->setListIndex(i);
  }
  config::FRM_KVRSensori* p = nullptr;
};

TEST_F(SensoriTest, ShowsTheImageByEachListsRule) {
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);  // the refresh wrote nothing
  EXPECT_EQ(p->Combo("CmbSwtchBar")->Text(), "0,7");       // first at least 0.65
  EXPECT_EQ(p->Combo("CmbSwtchDelayPress")->Text(), "1,5");  // first at least 1200 ms
  EXPECT_EQ(p->Combo("CmbTipoSensTemp")->ListIndex(), 1);
  EXPECT_EQ(p->Combo("CmbTipoSensMap")->Text(), "10 bar");
  EXPECT_EQ(p->Combo("CmbMinTempGas")->Text(), "-5");
  EXPECT_EQ(p->Combo("CmbDeltaMinTempGas")->Text(), "10");
  EXPECT_EQ(p->Combo("CmbTurbo")->ListIndex(), 0);
  EXPECT_EQ(p->Combo("CmbTipoLev", 1)->ListIndex(), 0);
  EXPECT_TRUE(p->Combo("CmbTipoLev", 1)->isVisibleTo(p));
  EXPECT_FALSE(p->Combo("CmbTipoLev", 0)->isVisibleTo(p));
  Valore(3, 39, 1100);
  Valore(15, 5, 0);
  p->AggiornaSelezioni();
  EXPECT_EQ(p->Combo("CmbSwtchBar")->ListIndex(), -1);
  EXPECT_EQ(p->Combo("CmbMinTempGas")->ListIndex(), 0);
}

TEST_F(SensoriTest, EachChoiceQueuesItsExactList) {
  scegli("CmbSwtchBar", 1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 7);
  listaUguale(ModBlck::ModificheBlocco3, {{600, 39, 0}});
  scegli("CmbSwtchDelayPress", 5);
  listaUguale(ModBlck::ModificheBlocco3, {{5000, 40, 0}});
  scegli("CmbFineGas", 1);
  listaUguale(ModBlck::ModificheBlocco3, {{1, 33, 0x80}});
  scegli("CmbTipoSensTemp", 0);
  listaUguale(ModBlck::ModificheBlocco3, {{0, 46, 0}});
  scegli("CmbTipoSensMap", 1);
  listaUguale(ModBlck::ModificheBlocco3, {{1, 47, 0}});
  scegli("CmbMinTempGas", 0);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 54);
  listaUguale(ModBlck::ModificheBlocco15, {{0, 3, 0}, {0, 5, 0x02}});
  scegli("CmbMinTempGas", 1);
  listaUguale(ModBlck::ModificheBlocco15, {{-20, 3, 0}, {1, 5, 0x02}});
  scegli("CmbDeltaMinTempGas", 1);
  listaUguale(ModBlck::ModificheBlocco15, {{5, 4, 0}});
  scegli("CmbTipoLev", 1, 1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 7);
  listaUguale(ModBlck::ModificheBlocco3,
              {{1, 25, 0}, {32, 26, 0}, {0, 27, 0}, {180, 28, 0}, {360, 29, 0}, {540, 30, 0}, {720, 31, 0}, {1023, 32, 0}});
  // While an operation is pending nothing is replaced.
  ModMain::OperazioneRichiesta = 27;
  ModBlck::ModificheBlocco3 = {};
  p->Combo("CmbSwtchBar")->setListIndex(3);
  p->Combo("CmbTipoLev", 1)->setListIndex(0);
  p->CmdMassimo_Click();
  EXPECT_TRUE(ModBlck::ModificheBlocco3.empty());
  EXPECT_EQ(ModMain::OperazioneRichiesta, 27);
}

TEST_F(SensoriTest, TurboSetsTheScaleAtOnceUnlessLocked) {
  ModMain::ScalaPressioneMappa = 64;
  scegli("CmbTurbo", 1);
  EXPECT_EQ(ModMain::ScalaPressioneMappa, 128);
  listaUguale(ModBlck::ModificheBlocco3, {{1, 33, 0x40}});
  ModMain::OperazioneRichiesta = 0;
  Valore(3, 50, 0x10);
  ModBlck::ModificheBlocco3 = {};
  p->Combo("CmbTurbo")->setListIndex(0);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(p->Combo("CmbTurbo")->ListIndex(), 0);  // put back: the image has no turbo
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_NE(scatole[0].text.find("MultiAir"), std::string::npos);
  EXPECT_EQ(ModMain::ScalaPressioneMappa, 128);
}

TEST_F(SensoriTest, DetailButtonsShowOnePanelAtATime) {
  auto* b0 = p->get<gui::KqButton>("CMD_SENSORI", 0);
  auto* b2 = p->get<gui::KqButton>("CMD_SENSORI", 2);
  b0->setValue(true);
  p->CMD_SENSORI_Click(0);
  EXPECT_TRUE(p->control("FrmLevel")->Visible());
  EXPECT_TRUE(p->control("lblTitolo")->Visible());
  EXPECT_EQ(p->get<gui::Label>("lblTitolo")->Caption(), "Gas level");
  b2->setValue(true);
  p->CMD_SENSORI_Click(2);
  EXPECT_FALSE(b0->Value());
  EXPECT_FALSE(p->control("FrmLevel")->Visible());
  EXPECT_TRUE(p->control("FrmPress")->Visible());
  b2->setValue(false);
  p->CMD_SENSORI_Click(2);
  EXPECT_FALSE(p->control("FrmPress")->Visible());
  EXPECT_FALSE(p->control("lblTitolo")->Visible());
  EXPECT_FALSE(p->control("SHP", 0)->Visible());
}

TEST_F(SensoriTest, ThresholdsCalibrationLampsAndSliders) {
  // Normal model: the top slider shows value 31.
  EXPECT_EQ(p->get<gui::ScrollBar>("HScrLevel", 0)->Value(), 800);
  EXPECT_EQ(p->get<gui::Label>("LblLevelVal", 3)->Caption(), "0,98 (v)");
  EXPECT_EQ(p->get<gui::KqButton>("CmdMassimo")->Caption(), "Full");
  Valore(1, 41, 901);
  Valore(3, 28, 100);
  p->CmdMassimo_Click();
  listaUguale(ModBlck::ModificheBlocco3, {{0, 27, 0}, {100, 28, 0}, {300, 29, 0}, {500, 30, 0}, {700, 31, 0}, {1023, 32, 0}});
  ModMain::OperazioneRichiesta = 0;
  // Lamps: thresholds 200..800 and a reading of 600.
  Valore(3, 28, 200);
  Valore(1, 41, 600);
  Valore(1, 37, 0);
  p->CaricaLivelliAttuale();
  EXPECT_EQ(p->get<gui::Label>("LblLevelVal", 3)->BackColor(), gui::RGB(0, 255, 0));
  EXPECT_EQ(p->get<gui::Label>("LblLevelVal", 1)->BackColor(), gui::RGB(199, 213, 250));
  EXPECT_EQ(p->get<gui::Label>("LblSensValFiltrato")->Caption(), "- - -");
  EXPECT_EQ(p->get<gui::Label>("LblSensValNoFiltrato")->Caption(), "2,93");
  // A slider dragged past its neighbour stops there and writes its value.
  ModMain::OperazioneRichiesta = 0;
  p->get<gui::ScrollBar>("HScrLevel", 2)->setValue(700);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 7);
  listaUguale(ModBlck::ModificheBlocco3, {{600, 29, 0}});
  EXPECT_EQ(p->get<gui::ScrollBar>("HScrLevel", 2)->Value(), 600);
  // Moved while an operation is pending: dropped, back to the image.
  ModBlck::ModificheBlocco3 = {};
  p->get<gui::ScrollBar>("HScrLevel", 3)->setValue(50);
  EXPECT_TRUE(ModBlck::ModificheBlocco3.empty());
  EXPECT_EQ(p->get<gui::ScrollBar>("HScrLevel", 3)->Value(), 200);
  // An unknown model locks the level controls.
  Valore(3, 25, 77);
  ModMain::OperazioneRichiesta = 0;
  p->CaricaSoglieLivello();
  EXPECT_TRUE(p->LivelloBloccato());
  p->CmdMinimo_Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
}

TEST_F(SensoriTest, ReversedModelSwapsCaptionsAndSliders) {
  Valore(3, 25, 1);
  Valore(3, 26, 32);
  p->CaricaSoglieLivello();
  EXPECT_EQ(p->get<gui::KqButton>("CmdMassimo")->Caption(), "Reserve");
  EXPECT_EQ(p->get<gui::ScrollBar>("HScrLevel", 0)->Value(), 200);
  Lingua(1);
  mdi->SelezioneScheda(18);
  EXPECT_EQ(p->get<gui::KqButton>("CmdMassimo")->Caption(), "Riserva");
  EXPECT_EQ(p->Combo("CmbTurbo")->List(1), "Attivo");
  EXPECT_EQ(p->Combo("CmbTurbo")->ListIndex(), 0);
  // The pressure sensors come from the INI, one list for every language:
  // their ranges alone, with no English word on the Italian page.
  QStringList sensori;
  for (int i = 0; i < p->Combo("CmbTipoSensMap")->ListCount(); ++i) sensori << p->Combo("CmbTipoSensMap")->List(i);
  EXPECT_EQ(sensori, (QStringList{"4 bar", "6 bar", "10 bar"}));
  EXPECT_EQ(p->Combo("CmbTipoSensMap")->ListIndex(), 2) << "the sensor the ECU holds stays chosen";
}

}  // namespace

namespace {

TEST_F(SensoriTest, OfflineTheChoiceChangesTheImageAndThePageShowsIt) {
  ModMain::StatoConnessione = 4;
  scegli("CmbSwtchDelayPress", 5);
  ASSERT_EQ(ModMain::OperazioneRichiesta, 7);
  mdi->Timer1_Timer();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(ModBlck::BlocchiEcu[3].Valori[40], 5000);
  EXPECT_EQ(p->Combo("CmbSwtchDelayPress")->Text(), "5");
  scegli("CmbMinTempGas", 0);
  mdi->Timer1_Timer();
  EXPECT_EQ(ModBlck::BlocchiEcu[15].Valori[5] & 0x02, 0);
  EXPECT_EQ(ModBlck::BlocchiEcu[15].Valori[3], 0);
  ModMain::StatoConnessione = 0;
}

}  // namespace
