// End to end: gas map edits on the map page of the real main window,
// connected through the real Linkhop to the simulated ECU, whose writes do
// not take: answers whose XOR fails (the ECU carries the write out, the
// bridge never hears it), a cable pulled half way through an edit.
// The message names what did not take, and the grid shows what the ECU
// holds (read back over its control channel), never the values it did not
// take.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <string>

#include "FinestraSulBridge.h"
#include "core/ModMain.h"
#include "ecu/EcuText.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "gui/FlexGrid.h"
#include "gui/KqButton.h"
#include "gui/TextBox.h"
#include "maps/FrmEnterValue.h"
#include "maps/FrmMatrix.h"
#include "maps/UndoMappa.h"
#include "mainwindow/NomiSezioni.h"
#include "shell/RegistroForm.h"

void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o);

namespace {

class MappaVerificataTest : public apptest::FinestraSulBridge {
 protected:
  void SetUp() override {
    ModBlck::DimenticaMappaConfermata();
    ModMain::UndoDisponibile = 0;
    ApriSulBridge({shell::RegistraForm, RegistraPagine_maps}, false);
    if (HasFatalFailure()) return;
    // The firmware the ECU runs is the image the program carries: a
    // connection stays on the page shown.
    ModMain::FileFirmwareMkc = kvrtest::CartellaStage() + "/bin/KvrQuillon_MKC.frh";
    ModMain::FileZoneFlashMkb = kvrtest::CartellaStage() + "/bin/Flash_MKB.ini";
    connetti();
    if (HasFatalFailure()) return;
    mdi->SelezioneScheda(12);
    p = dynamic_cast<maps::FrmMatrix*>(mdi->Form("FrmMatrix"));
    ASSERT_NE(p, nullptr);
    g = p->GrdInj();
  }
  // Cells (r1, c1) to (r2, c2) of the grid selected with the mouse.
  void seleziona(int r1, int c1, int r2, int c2) {
    QWidget* vp = g->viewport();
    QTest::mouseClick(vp, Qt::LeftButton, {}, g->cellRect(r1, c1).center());
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, g->cellRect(r2, c2).center());
  }
  // The grid's cells as the ECU's map area (column order).
  std::string griglia() const {
    std::string t;
    for (int c = 1; c <= 24; ++c)
      for (int r = 1; r <= 23; ++r) t += static_cast<char>(g->TextMatrix(r, c).toInt());
    return t;
  }
  // The page's + clicked and its write served: the text of the one box
  // it gave.
  std::string piuUno() {
    auto* piu = p->get<gui::KqButton>("CmdUp");
    QTest::mouseClick(piu, Qt::LeftButton, {}, piu->rect().center());
    EXPECT_EQ(ModMain::OperazioneRichiesta, 11);
    mdi->Timer1_Timer();
    EXPECT_EQ(testi().size(), 1u);
    return testi().empty() ? std::string() : testi()[0];
  }
  std::string mappaEcu() { return ecutext::hexToBytes(dato("table map")); }
  int cellaEcu(int riga, int colonna) { return numero("map " + std::to_string(riga) + "," + std::to_string(colonna)); }
  static std::string verifica(int n) { return testoDopo("[MDIFrm_Verifica]", n); }

  maps::FrmMatrix* p = nullptr;
  gui::FlexGrid* g = nullptr;
};

TEST_F(MappaVerificataTest, AWriteWhoseAnswersFailTheirXorNamesThePieceAndTheGridShowsWhatTheEcuHolds) {
  const std::string prima = mappaEcu();
  ASSERT_EQ(griglia(), prima);
  seleziona(1, 1, 3, 3);
  // The ECU carries every try of the piece out; the bridge gets no sound
  // answer and gives the link up.
  dato("fault bad-xor cmd=0x13 always");
  // Nothing is named before the ECU can be read: it may well hold the piece.
  const std::string t = piuUno();
  EXPECT_EQ(t, verifica(11) + "\r\n" + verifica(22)) << t;
  // The ECU took the edit all the same: once the link is back the grid
  // shows it, whole, and the box says the piece took.
  const std::string ecuOra = mappaEcu();
  EXPECT_NE(ecuOra, prima);
  EXPECT_EQ(ModMain::RichiestaConnessione, 1);
  dato("fault clear");
  scatole.clear();
  connetti();
  EXPECT_EQ(ModMain::SchedaCorrente, 12);
  EXPECT_EQ(griglia(), ecuOra);
  EXPECT_EQ(ModBlck::MappaInTesto(ModBlck::MappaIniezione), ecuOra);
  ASSERT_EQ(testi().size(), 1u);
  EXPECT_EQ(testi()[0], verifica(23));
}

// The same with a whole-map write: the first piece's answers fail their
// XOR, the ECU takes that piece and the link is given up; once read again,
// the box names exactly the four pieces that never went out.
TEST_F(MappaVerificataTest, AWholeMapWriteWhoseFirstAnswersFailNamesExactlyThePiecesTheEcuLacks) {
  const std::string prima = mappaEcu();
  seleziona(1, 1, 23, 24);
  dato("fault bad-xor cmd=0x13 always");
  const std::string t = piuUno();
  EXPECT_EQ(t, verifica(11) + "\r\n" + verifica(22)) << t;
  dato("fault clear");
  scatole.clear();
  connetti();
  const std::string ecuOra = mappaEcu();
  EXPECT_NE(ecuOra.substr(0, 110), prima.substr(0, 110));
  EXPECT_EQ(ecuOra.substr(110), prima.substr(110));
  EXPECT_EQ(griglia(), ecuOra);
  ASSERT_EQ(testi().size(), 1u);
  EXPECT_EQ(testi()[0], verifica(24) + "\r\n" + verifica(8) + " 2 (5-10), 3 (10-15), 4 (15-20), 5 (20-24)\r\n" +
                            verifica(10))
      << testi()[0];
}

TEST_F(MappaVerificataTest, AWholeMapPlusTwoCutByAPullShowsOnlyWhatTheEcuTook) {
  const std::string prima = mappaEcu();
  seleziona(1, 1, 23, 24);
  ASSERT_EQ(g->RowSel() - g->Row() + 1, 23);
  ASSERT_EQ(g->ColSel() - g->Col() + 1, 24);
  // Two pieces of the five reach the ECU, then the cable is pulled.
  dato("fault drop-after=2 cmd=0x13 mode=silent");
  QTimer::singleShot(50, mdi.get(), [this] {
    auto* d = dynamic_cast<maps::FrmEnterValue*>(mdi->FinestraCaricata("FrmEnterValue"));
    ASSERT_NE(d, nullptr);
    QLineEdit* e = d->TxtValue()->findChild<QLineEdit*>();
    ASSERT_NE(e, nullptr);
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(e, "2");
    QTest::keyClick(e, Qt::Key_Return);
  });
  QTest::keyClick(g, Qt::Key_Return);
  ASSERT_EQ(ModMain::OperazioneRichiesta, 11);
  mdi->Timer1_Timer();

  ASSERT_EQ(testi().size(), 1u);
  const std::string t = testi()[0];
  EXPECT_NE(t.find(testoDopo("[MDIFrm_MappaInterrotta]", 2) + " 2 / 5"), std::string::npos) << t;
  ASSERT_NO_FATAL_FAILURE(riattacca());
  // The grid is the ECU's map: +2 in the two pieces it took, as it was in
  // the others.
  const std::string ecuOra = mappaEcu();
  EXPECT_EQ(griglia(), ecuOra);
  EXPECT_EQ(ecuOra.substr(220), prima.substr(220));
  EXPECT_NE(ecuOra.substr(0, 220), prima.substr(0, 220));
  EXPECT_TRUE(Fotografa(mdi.get(), "map-page-cut-write"));
  Lingua(1);
  p->CaricaLingua();
  EXPECT_TRUE(Fotografa(mdi.get(), "map-page-cut-write-it"));
}

TEST_F(MappaVerificataTest, AMapEditCutHalfWaySaysWhatTheEcuNowHolds) {
  // Map row 0, columns 0 to 6: cells of the first two pieces of the map
  // area (column 4 ends the first, column 5 begins the second).
  const int primaA = cellaEcu(0, 0), primaB = cellaEcu(0, 6);
  ASSERT_LT(primaA, 255);
  ASSERT_LT(primaB, 255);
  seleziona(1, 1, 1, 7);
  // The second piece's write never gets an answer.
  dato("fault drop-after=1 cmd=0x13 mode=silent");
  const std::string t = piuUno();
  const auto voce = [](int n) { return testoDopo("[MDIFrm_MappaInterrotta]", n); };
  EXPECT_EQ(t.rfind(voce(1) + "\r\n" + voce(2) + " 1 / 2\r\n" + voce(3), 0), 0u) << t;
  EXPECT_EQ(voce(1).rfind("The gas map was written only in part", 0), 0u);
  // What the box says is what the ECU holds: the first piece new, the
  // second as it was.
  ASSERT_NO_FATAL_FAILURE(riattacca());
  EXPECT_EQ(cellaEcu(0, 0), primaA + 1);
  EXPECT_EQ(cellaEcu(0, 6), primaB);

  Lingua(1);
  EXPECT_EQ(voce(1).rfind("La mappa gas \xE8 stata scritta solo in parte", 0), 0u);
}

}  // namespace

namespace {

// A whole-map edit, then one cell's edit whose write meets a restart: the
// ECU comes back on its flash copy, so the earlier edit is gone in the four
// pieces this write did not send again. The box says the ECU restarted,
// that this edit took, and which earlier edits were lost; the grid shows
// the ECU's map before the box.
TEST_F(MappaVerificataTest, ARestartDuringACellEditNamesTheEarlierEditsItTookAndTheGridShowsTheEcu) {
  const std::string prima = mappaEcu();
  seleziona(1, 1, 23, 24);
  for (int i = 0; i < 2; ++i) {
    auto* piu = p->get<gui::KqButton>("CmdUp");
    QTest::mouseClick(piu, Qt::LeftButton, {}, piu->rect().center());
    ASSERT_EQ(ModMain::OperazioneRichiesta, 11);
    mdi->Timer1_Timer();
  }
  ASSERT_TRUE(testi().empty()) << testi()[0];
  const std::string piuDue = mappaEcu();
  ASSERT_NE(piuDue, prima);
  ASSERT_EQ(griglia(), piuDue);
  // A cell of the third piece (column 12); its write meets the restart.
  seleziona(1, 12, 1, 12);
  dato("fault reset=600 cmd=0x13 after=0");
  // The grid as it stands when the box shows.
  std::string grigliaAlBox;
  rispondi = [&](const msgbox::Request& r) {
    grigliaAlBox = griglia();
    return msgbox::defaultAnswer(r);
  };
  const std::string t = piuUno();
  rispondi = nullptr;
  const std::string ecu = mappaEcu();
  // The piece sent again after the restart holds this edit; the others are
  // the flash copy's, without the whole-map edit.
  EXPECT_EQ(ecu.substr(220, 110).at(11 * 23 - 220), static_cast<char>(piuDue.at(11 * 23) + 1));
  EXPECT_EQ(ecu.substr(0, 220), prima.substr(0, 220));
  EXPECT_EQ(ecu.substr(330), prima.substr(330));
  EXPECT_EQ(griglia(), ecu);
  EXPECT_EQ(grigliaAlBox, ecu);
  EXPECT_EQ(t, verifica(18) + "\r\n" + verifica(20) + "\r\n" + verifica(19) +
                   " gas map, rpm columns 1-5, 5-10, 15-20, 20-24\r\n" + verifica(10))
      << t;
  EXPECT_TRUE(Fotografa(mdi.get(), "map-page-restart"));
  EXPECT_TRUE(FotografaScatola(scatole[0], "map-page-restart-box"));
  Lingua(1);
  p->CaricaLingua();
  EXPECT_TRUE(Fotografa(mdi.get(), "map-page-restart-it"));
  scatole[0].text = verifica(18) + "\r\n" + verifica(20) + "\r\n" + verifica(19) + " " +
                    mainwindow::ElencoSezioniUtente(mdi->Dizionario(), {"[MAP_0]", "[MAP_1]", "[MAP_3]", "[MAP_4]"}) +
                    "\r\n" + verifica(10);
  EXPECT_TRUE(FotografaScatola(scatole[0], "map-page-restart-box-it"));
}

}  // namespace
