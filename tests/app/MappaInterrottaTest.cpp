// End to end: a gas map edit on the map page, through the real Linkhop to
// the simulated ECU, whose write loses the link after its first piece: the
// box says the map is in the ECU only in part, how much of it, and what to
// do, in the dictionary's words; the ECU (read back over its control
// channel) holds the new piece and the old one beside it.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <string>

#include "FinestraSulBridge.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "gui/FlexGrid.h"
#include "gui/KqButton.h"
#include "maps/FrmMatrix.h"
#include "maps/UndoMappa.h"
#include "support/FinestraSenzaCollegamento.h"

void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o);

namespace {

class MappaInterrottaTest : public apptest::FinestraSulBridge {
 protected:
  void SetUp() override {
    PreparaDati();
    if (HasFatalFailure()) return;
    ModBlck::DimenticaMappaConfermata();
    ModMain::UndoDisponibile = 0;
    avviaEcuEBridge(rig_, ecu);
    if (HasFatalFailure()) return;
    crea = [](const mainwindow::OpzioniMDIFrm& o) { return std::make_unique<kvrtest::MDIFrmSenzaCollegamento>(o); };
    Apri({RegistraPagine_maps});
    ModMain::RichiestaConnessione = 0;
    ModMain::StatoConnessione = 2;
    leggiMappa(true);
    if (HasFatalFailure()) return;
    p = kvrtest::MostraPagina<maps::FrmMatrix>(*mdi, 12, "FrmMatrix");
    ASSERT_NE(p, nullptr);
  }
  int cellaEcu(int riga, int colonna) { return numero("map " + std::to_string(riga) + "," + std::to_string(colonna)); }
  static std::string voce(int n) { return testoDopo("[MDIFrm_MappaInterrotta]", n); }

  maps::FrmMatrix* p = nullptr;
};

TEST_F(MappaInterrottaTest, AMapEditCutHalfWaySaysWhatTheEcuNowHolds) {
  // Map row 0, columns 0 to 6: cells of the first two pieces of the map
  // area (column 4 ends the first, column 5 begins the second).
  const int primaA = cellaEcu(0, 0), primaB = cellaEcu(0, 6);
  ASSERT_LT(primaA, 255);
  ASSERT_LT(primaB, 255);
  gui::FlexGrid* g = p->GrdInj();
  QWidget* vp = g->viewport();
  QTest::mouseClick(vp, Qt::LeftButton, {}, g->cellRect(1, 1).center());
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, g->cellRect(1, 7).center());
  // The second piece's write never gets an answer.
  dato("fault drop-after=1 cmd=0x13 mode=silent");
  auto* piu = p->get<gui::KqButton>("CmdUp");
  QTest::mouseClick(piu, Qt::LeftButton, {}, piu->rect().center());
  ASSERT_EQ(ModMain::OperazioneRichiesta, 11);
  mdi->Timer1_Timer();

  ASSERT_EQ(testi().size(), 1u);
  const std::string t = testi()[0];
  EXPECT_EQ(t.rfind(voce(1) + "\r\n" + voce(2) + " 1 / 2\r\n" + voce(3), 0), 0u) << t;
  EXPECT_EQ(voce(1).rfind("The gas map was written only in part", 0), 0u);
  // What the box says is what the ECU holds: the first piece new, the
  // second as it was.
  dato("fault clear");
  dato("replug");
  EXPECT_EQ(cellaEcu(0, 0), primaA + 1);
  EXPECT_EQ(cellaEcu(0, 6), primaB);

  Lingua(1);
  EXPECT_EQ(voce(1).rfind("La mappa gas \xE8 stata scritta solo in parte", 0), 0u);
}

}  // namespace
