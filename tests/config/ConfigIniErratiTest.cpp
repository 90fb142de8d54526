// The pages' lists from a damaged configuration INI: a marker on the last
// line gives the common "Config error" box once per fill that lacks its
// line, a repeated marker's later line wins, items that are no number or
// leave their byte are never written, and odd model ids write the id alone.
#include <gtest/gtest.h>

#include "ConfigPagineSupport.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckTipi.h"
#include "gui/ComboBox.h"
#include "pages/config/FRM_KVRGestione.h"
#include "pages/config/FRM_KVRLambda.h"
#include "pages/config/FRM_KVRSensori.h"

namespace {

class IniErratiTest : public ::testing::Test, public configtest::PaginaTest {
 protected:
  void SetUp() override { Prepara(); }
  void TearDown() override { Chiudi(); }
  size_t boxConfig() const {
    size_t n = 0;
    for (const auto& s : scatole)
      if (s.text.find("Config error") != std::string::npos) ++n;
    return n;
  }
};

TEST_F(IniErratiTest, MarkersOnTheLastLinesGiveOneBoxPerFill) {
  auto* g = dynamic_cast<config::FRM_KVRGestione*>(mdi->Form("FRM_KVRGestione"));
  auto* s = dynamic_cast<config::FRM_KVRSensori*>(mdi->Form("FRM_KVRSensori"));
  auto* l = dynamic_cast<config::FRM_KVRLambda*>(mdi->Form("FRM_KVRLambda"));
  ASSERT_TRUE(g && s && l);
  scatole.clear();
  // "[RPMperMaxPower]" one line before the end: its second pair lacks a line.
  g->RiempiCmbSwtch({"[TMORTOINJ]", "0|320", "[TMORTOINJ]", "640|x|99999", "[RPMperMaxPower]", "3000|4000"});
  EXPECT_EQ(boxConfig(), 2u);
  EXPECT_EQ(g->Combo("cmbGiriDa", 0)->ListCount(), 2);
  EXPECT_EQ(g->Combo("CmbTempoMortoBenz")->ListCount(), 3);  // the later line
  // An item that is no number, or whose byte would leave 0..255, is not written.
  ModBlck::ByteConfigurazioneScrittura = {};
  ModMain::OperazioneRichiesta = 0;
  g->Combo("CmbTempoMortoBenz")->setListIndex(1);
  g->Combo("CmbTempoMortoBenz")->setListIndex(2);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  scatole.clear();
  s->RiempiCmbSwtch({"[CmbMinTempGas]"});
  EXPECT_EQ(boxConfig(), 1u);
  scatole.clear();
  s->RiempiCmbSwtch({"[Tipo sensore pressione]", "A|B"});
  EXPECT_EQ(boxConfig(), 1u);
  scatole.clear();
  l->RiempiCmbSwtch({"[Filtro lambda]", "Light", "[Ritardo attivazione Emulaz s]"});
  EXPECT_EQ(boxConfig(), 1u);
  EXPECT_EQ(l->Combo("CmbFiltro")->ListCount(), 2);
}

TEST_F(IniErratiTest, ALambdaIdWithoutItsModelWritesTheIdAlone) {
  auto* l = dynamic_cast<config::FRM_KVRLambda*>(mdi->Form("FRM_KVRLambda"));
  ASSERT_NE(l, nullptr);
  const auto salvata = ModBlck::TabellaSondeLambda;
  ModBlck::TabellaSondeLambda[2].Id = 7;  // ids no longer 0, 1, 2 in order
  ModMain::OperazioneRichiesta = 0;
  l->Combo("CmbSondaSel")->setListIndex(2);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 41);
  ASSERT_EQ(ModBlck::ModificheBlocco3.size(), 1u);
  EXPECT_EQ(ModBlck::ModificheBlocco3[0].Valore, 2);
  ASSERT_EQ(ModBlck::ModificheBlocco11.size(), 1u);
  EXPECT_LT(ModBlck::ModificheBlocco11[0].Indice, 0);  // skipped by the write
  ModBlck::TabellaSondeLambda = salvata;
}

}  // namespace
