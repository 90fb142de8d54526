// The offline save while the gas map page is shown: the map the file holds
// is the one the page's grid shows, with the edit the user just made.
#include <gtest/gtest.h>

#include <QTest>

#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "gui/FlexGrid.h"
#include "gui/KqButton.h"
#include "maps/FrmMatrix.h"
#include "platform/TextFile.h"
#include "support/FinestraPagine.h"

void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o);

namespace {

class SalvataggioOfflineTest : public ::testing::Test, public kvrtest::FinestraPagine {
 protected:
  void SetUp() override {
    for (size_t r = 0; r < 23; ++r)
      for (size_t c = 0; c < 24; ++c) ModBlck::MappaIniezione[r][c] = static_cast<uint8_t>(60 + r + c);
    ModMain::UndoDisponibile = 0;
    Prepara({RegistraPagine_maps});
    p = kvrtest::MostraPagina<maps::FrmMatrix>(*mdi, 12, "FrmMatrix");
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->isVisible());
  }
  void TearDown() override { Chiudi(); }

  // The map of the configuration file the image was saved into.
  ModBlck::MappaGas mappaDelFile(const std::string& percorso) {
    const auto righe = platform::readLines(percorso);
    EXPECT_TRUE(righe.has_value()) << percorso;
    const auto sezioni = ModMain::LeggiSezioni(righe.value_or(std::vector<std::string>{}));
    std::string testo;
    for (size_t k = 0; k < ModBlck::kPezziMappa.size(); ++k) {
      const auto it = sezioni.find("[MAP_" + std::to_string(k) + "]");
      EXPECT_NE(it, sezioni.end()) << k;
      if (it == sezioni.end()) continue;
      const std::string trama = ModBlck::RispostaDaHex(it->second);
      testo += trama.substr(5, static_cast<size_t>(ModBlck::kPezziMappa[k][1]));
    }
    ModBlck::MappaGas m{};
    EXPECT_EQ(testo.size(), 552u);
    if (testo.size() == 552u) ModBlck::TestoInMappa(testo, m);
    return m;
  }
  std::string file(const char* nome) const { return cartella().filePath(nome).toStdString(); }

  maps::FrmMatrix* p = nullptr;
};

TEST_F(SalvataggioOfflineTest, TheFileHoldsTheEditJustMadeAndWhatTheGridShows) {
  // A step up on one cell, as the user makes it: the cell clicked, then +1.
  gui::FlexGrid* g = p->GrdInj();
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->cellRect(5, 7).center());
  ASSERT_EQ(g->Row(), 5);
  ASSERT_EQ(g->Col(), 7);
  auto* su = p->get<gui::KqButton>("CmdUp");
  QTest::mouseClick(su, Qt::LeftButton, {}, su->rect().center());
  EXPECT_EQ(ModMain::OperazioneRichiesta, 11);  // the write waits for the executor
  ASSERT_TRUE(ModMain::SalvaMemoriaSuFile(file("modifica.cqn")));
  const ModBlck::MappaGas salvata = mappaDelFile(file("modifica.cqn"));
  EXPECT_EQ(salvata[4][6], 60 + 4 + 6 + 1);
  EXPECT_EQ(salvata[4][7], 60 + 4 + 7);
  EXPECT_EQ(salvata, ModBlck::MappaIniezione);

  // A grid filled without the page's own write-back (as the replay of a log
  // fills it): the save takes the map from the grid shown.
  g->setTextMatrix(10, 12, "201");
  ASSERT_TRUE(ModMain::SalvaMemoriaSuFile(file("griglia.cqn")));
  EXPECT_EQ(mappaDelFile(file("griglia.cqn"))[9][11], 201);
  EXPECT_EQ(ModBlck::MappaIniezione[9][11], 201);
}

}  // namespace
