// The map editor's one-step undo: an exchange that works as undo and redo
// in turn, over the map and configuration bytes 0-3 only.
#include <gtest/gtest.h>

#include "maps/UndoMappa.h"

namespace {

TEST(UndoMappa, UndoThenRedoOverMapAndFirstFourConfigurationBytes) {
  ModMain::UndoDisponibile = 0;
  ModBlck::MappaGas mappa{};
  mappa[4][7] = 120;
  ModBlck::Configurazione16 cfg{};
  for (size_t k = 0; k < 16; ++k) cfg[k] = static_cast<uint8_t>(k + 1);
  maps::AggiornaUndo(mappa, cfg);
  EXPECT_EQ(ModMain::UndoDisponibile, 1);

  const ModBlck::MappaGas prima = mappa;
  const ModBlck::Configurazione16 cfgPrima = cfg;
  mappa[4][7] = 130;  // the edit
  cfg[2] = 0x55;
  cfg[9] = 0x66;  // not part of the copy
  const ModBlck::MappaGas dopo = mappa;

  maps::ScambiaUndo(mappa, cfg);
  EXPECT_EQ(mappa, prima);
  EXPECT_EQ(cfg[2], cfgPrima[2]);
  EXPECT_EQ(cfg[9], 0x66);
  EXPECT_EQ(ModMain::MappaRiferimento, dopo);

  maps::ScambiaUndo(mappa, cfg);
  EXPECT_EQ(mappa, dopo);
  EXPECT_EQ(cfg[2], 0x55);
  EXPECT_EQ(cfg[9], 0x66);
}

}  // namespace
