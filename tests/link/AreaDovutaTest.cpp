// The connection's full read gives back a map area a cut line/map switch
// left owed, before anything shows what the ECU holds, and only into an ECU
// that still holds what the switch left.
#include "LinkRig.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "mainwindow/AreaMappaDovuta.h"

namespace linkrig {
namespace {

class AreaDovutaTest : public LinkTest {
 protected:
  void TearDown() override {
    mainwindow::AreaMappaDovuta.attiva = false;
    LinkTest::TearDown();
  }
  // A whole table of the simulated ECU as bytes.
  std::string tabella(const std::string& nome) {
    const std::string r = ecu.chiedi("table " + nome);
    std::string b;
    for (size_t i = 3; i + 1 < r.size(); i += 2) b += static_cast<char>(std::stoi(r.substr(i, 2), nullptr, 16));
    return b;
  }
  long cella(int r, int c) { return std::stol(ecu.chiedi("map " + std::to_string(r) + "," + std::to_string(c)).substr(3)); }
};

TEST_F(AreaDovutaTest, TheConnectionWritesTheOwedAreaBackIntoTheSameEcuOnly) {
  AvviaEcu();
  AvviaBridge();
  ModBlck::MappaGas lasciata{};
  ModBlck::TestoInMappa(tabella("map"), lasciata);
  const std::string cb = tabella("cb");
  ASSERT_EQ(cb.size(), 16u);
  ModBlck::Configurazione16 cfg{};
  for (size_t i = 0; i < 16; ++i) cfg[i] = static_cast<uint8_t>(cb[i]);
  ModBlck::MappaGas dovuta = lasciata;
  dovuta[3][4] = static_cast<uint8_t>(lasciata[3][4] ^ 0x11);
  dovuta[20][22] = static_cast<uint8_t>(lasciata[20][22] ^ 0x22);

  // Other mode bytes: another ECU, or one changed since; nothing is written.
  ModBlck::Configurazione16 altra = cfg;
  altra[15] ^= 0x04;
  mainwindow::AreaMappaDovuta = {true, dovuta, lasciata, altra};
  CreaFinestra();
  ASSERT_TRUE(Tick());
  EXPECT_FALSE(mainwindow::AreaMappaDovuta.attiva);
  EXPECT_EQ(cella(3, 4), lasciata[3][4]);

  // The same ECU: the owed pieces go back and the image holds them.
  mainwindow::AreaMappaDovuta = {true, dovuta, lasciata, cfg};
  ModMain::RichiestaConnessione = 1;
  ASSERT_TRUE(Tick());
  EXPECT_FALSE(mainwindow::AreaMappaDovuta.attiva);
  EXPECT_EQ(cella(3, 4), dovuta[3][4]);
  EXPECT_EQ(cella(20, 22), dovuta[20][22]);
  EXPECT_EQ(ModBlck::MappaIniezione, dovuta);
  EXPECT_EQ(tabella("cb"), cb);
}

}  // namespace
}  // namespace linkrig
