// The line editor with the real main window: the plot built once and its
// places, readouts and selection colours, a held button's steps and the one
// write after the release, the write that waits for a busy queue, the
// switch to the map and its refusals, the dots on Ctrl+X, Esc, and the
// buttons that open the compensation page.
#include <gtest/gtest.h>

#include <tuple>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModMainModelli.h"
#include "gui/Frame.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/Line.h"
#include "gui/Shape.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "mainwindow/ModBlckImmagine.h"
#include "maps/ModRetta.h"
#include "maps/PuntiRetta.h"
#include "maps/line/FrmRetta.h"
#include "platform/TextFile.h"
#include "support/FinestraPagine.h"
#include "support/TableDictionary.h"
#include "support/ValoreImmagine.h"
#include "support/TestStage.h"

// Runs the line page inside a real main window and checks what its controls show and which
// operation number reaches ModMain::OperazioneRichiesta. Button presses change the shared points
// in maps::ModRetta::PuntiRetta; after the release a deadline runs, and once the queue is free the
// page requests operation 24. Offline, the main window's timer then carries the request out.
// Points, block images and the request are all global, so SetUp seeds the line and the blocks
// before the window opens, and the tests build on those values.
void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_maps_line(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_maps_compensation(mainwindow::OpzioniMDIFrm& o);

namespace {

using maps::linea::Pulsante;

// Orange marks what is selected; light green is the resting colour of the point labels and light
// blue that of the readouts.
const gui::BgrColor kArancio = gui::RGB(255, 128, 0);
const gui::BgrColor kVerdeChiaro = gui::RGB(128, 255, 128);
const gui::BgrColor kAzzurro = gui::RGB(199, 213, 250);

kvrtest::TableDictionary& dizionarioRetta() {
  // Static because the window options only hold a pointer to it; it is built once and outlives
  // each window.
  static kvrtest::TableDictionary d = [] {
    kvrtest::TableDictionary t =
        kvrtest::TableDictionary::ConSezioni(30, {{"[Frm_Retta]", 21, "R"}, {"[Frm_Matrix]", 15, "M"}});
    // Entry 17 gets a recognisable text, which the refused switch to the map must show while the
    // key is on.
    t.languages[0][17] = "Key on";
    return t;
  }();
  return d;
}

void valore(int blocco, int indice, int32_t v) { kvrtest::ValoreImmagine(blocco, indice, v); }

class FrmRettaTest : public ::testing::Test, public kvrtest::FinestraPagine {
 protected:
  void SetUp() override {
    Inizia();
    // The lambda reads risposta at each call, so a test can change the answer between two clicks.
    rispondi = [this](const msgbox::Request&) { return risposta; };
    ModBlck::CaricaDefinizioniBlocchi(kvrtest::CartellaStage() + "/bin/SetObd.ini");
    ModBlck::ByteConfigurazione = {};
    // Bit 0x04 is the one the switch to the map later replaces with 0x08.
    ModBlck::ByteConfigurazione[15] = 0x04;
    // With slot 30 at 0 in these four blocks none of them is enabled, so the live marker starts in
    // its normal colour.
    for (int b : {7, 8, 9, 13}) ModBlck::BlocchiEcu[static_cast<size_t>(b)].Valori.assign(32, 0);
    // The values are in microseconds: a dead time of 1.5 ms here, the line's offset in entry 73,
    // and a minimum opening of 2 ms in block 3. Entry 37 of block 1 at 0 means key off.
    valore(15, 0, 1500);
    valore(15, 73, 0);
    valore(3, 36, 2000);
    valore(1, 37, 0);
    maps::DisponiMatriceModDefault(maps::ModRetta::PuntiRetta);
    maps::ModRetta::PuntiRetta.OffsetRetta = 0;
    // Runs last because the vector is computed from the points and the offset set just above.
    maps::ModRetta::CalcolaVettoreRetta(ModBlck::VettoreRetta, maps::ModRetta::PuntiRetta);
    mainwindow::OpzioniMDIFrm o;
    o.dizionario = &dizionarioRetta();
    Apri({RegistraPagine_maps, RegistraPagine_maps_line, RegistraPagine_maps_compensation}, o);
    p = kvrtest::MostraPagina<maps::FrmRetta>(*mdi, 2, "FrmRetta");
    // A fatal failure in SetUp keeps the test body from running, so the tests can use p without
    // checking it.
    ASSERT_NE(p, nullptr);
    // A fixed size in twips makes the scale known, 372 twips per ms across and 202 up, and the
    // expected places below are worked out from it.
    p->setGeometryTwips(0, 0, 12000, 7005);
    p->Ridisponi_TabMod();
  }
  void TearDown() override { Chiudi(); }
  gui::Label* lettura(const char* nome, int i = -1) const { return p->get<gui::Label>(nome, i); }
  // What the executor does after operation 24 offline.
  void eseguiScrittura() {
    // An ASSERT in a helper leaves only the helper: the timer is not run, but the calling test
    // goes on.
    ASSERT_EQ(ModMain::OperazioneRichiesta, 24);
    mdi->Timer1_Timer();
  }

  maps::FrmRetta* p = nullptr;
  msgbox::Answer risposta = msgbox::Yes;
};

TEST_F(FrmRettaTest, PlotBuiltOnceAndPlacedFromTheFrame) {
  const auto& g = p->Geometria();
  EXPECT_EQ(g.OrigineX, 330);
  EXPECT_EQ(g.FattoreScalaX, 372);
  // Counted before two more layouts, so a layout that created its controls again would show up as
  // a larger number.
  const size_t controlli = p->controls().size();
  p->Ridisponi_TabMod();
  p->Ridisponi_TabMod();
  EXPECT_EQ(p->controls().size(), controlli);
  // One dot for each vector entry from 0 to 156.
  EXPECT_EQ(p->array<gui::Shape>("ShpPunti").size(), 157u);
  EXPECT_EQ(p->array<gui::Line>("LneXMod").size(), 11u);
  EXPECT_EQ(p->array<gui::Line>("LneYMod").size(), 17u);
  EXPECT_EQ(p->array<gui::Shape>("ShpInjTimeMod").size(), 16u);
  EXPECT_DOUBLE_EQ(p->get<gui::Shape>("ShpInjTimeMod", 3)->Width(), 135);
  // Point 8 at 19.97 ms, ratio 128, offset 0 plus dead time 1.5 ms.
  auto* e8 = p->get<gui::Label>("LblPntMod", 8);
  EXPECT_TRUE(e8->Visible());
  // 156 steps of 0.128 ms are 19.968 ms; times 372 plus the origin 330 gives 7758.096, and taking
  // off half the label, 135, leaves 7623.
  EXPECT_DOUBLE_EQ(e8->Left(), std::nearbyint(156 * 0.128 * 372 + 330 - 135));
  EXPECT_DOUBLE_EQ(e8->Top(), std::nearbyint(6435 - (156 * 0.128 + 1.5) * 202 - 135));
  // The band of the minimum opening: 2 ms high on the background's bottom.
  auto* banda = p->get<gui::Shape>("ShpMinOpen");
  auto* sfondo = p->get<gui::Shape>("ShpBackMod");
  // The 2000 us set in block 3 are 2 ms, at 202 twips each.
  EXPECT_DOUBLE_EQ(banda->Height(), 404);
  EXPECT_DOUBLE_EQ(banda->Top() + banda->Height(), sfondo->Top() + sfondo->Height());
  EXPECT_FALSE(p->get<gui::Shape>("ShpPunti", 10)->Visible());
}

TEST_F(FrmRettaTest, ReadoutsAndSelectionColours) {
  // Readout r belongs to point r + 1, as point 0 has none: breakpoint 19 x 0.128 ms = 2.432, shown
  // as 2,43.
  EXPECT_EQ(lettura("TxtXPos", 0)->Caption(), "2,43");
  EXPECT_EQ(lettura("TxtXPos", 7)->Caption(), "19,97");
  EXPECT_EQ(lettura("TxtYPos", 3)->Caption(), "+0,00");
  EXPECT_EQ(lettura("TxtALfaPos")->Caption(), "1,00");
  // The offset readout includes the dead time, so an offset of 0 still shows 1,50.
  EXPECT_EQ(lettura("TxtOffsetPos")->Caption(), "1,50");
  EXPECT_EQ(p->GetSelPunto(), -1);

  p->TxtYPos_Click(3);
  EXPECT_EQ(p->GetSelPunto(), 4);
  for (int k = 0; k <= 8; ++k)
    EXPECT_EQ(p->get<gui::Label>("LblPntMod", k)->BackColor(), k == 4 ? kArancio : kVerdeChiaro) << k;
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(lettura("TxtXPos", r)->BackColor(), r == 3 ? kArancio : kAzzurro);
    EXPECT_EQ(lettura("TxtYPos", r)->BackColor(), r == 3 ? kArancio : kAzzurro);
  }
  // Selecting alfa is stored as point 0, while -1 stands for no selection.
  p->TxtALfaPos_Click();
  EXPECT_EQ(p->GetSelPunto(), 0);
  EXPECT_EQ(lettura("TxtALfaPos")->BackColor(), kArancio);
  EXPECT_EQ(lettura("TxtOffsetPos")->BackColor(), kAzzurro);
  p->LblPntMod_Click(0);  // point 0 is not chosen by a click
  EXPECT_EQ(p->GetSelPunto(), 0);
  p->DeselezionaPuntiMod();
  EXPECT_EQ(p->GetSelPunto(), -1);

  // No point chosen: the four point buttons are disabled by the next tick.
  p->Timer1_Timer();
  EXPECT_FALSE(p->get<gui::KqButton>("CmdUp")->isEnabled());
  p->TxtXPos_Click(0);
  p->Timer1_Timer();
  EXPECT_TRUE(p->get<gui::KqButton>("CmdUp")->isEnabled());

  // The live marker is orange while any of blocks 7, 8, 9, 13 is enabled.
  auto* m0 = p->get<gui::Shape>("ShpInjTimeMod", 0);
  p->AggiornaStatoPuntoMod();
  EXPECT_EQ(m0->property("kvrColore").toUInt(), gui::RGB(0, 0, 192));
  valore(9, 30, 1);
  p->AggiornaStatoPuntoMod();
  EXPECT_EQ(m0->property("kvrColore").toUInt(), kArancio);
}

TEST_F(FrmRettaTest, HeldButtonStepsThenOneWriteAfterTheRelease) {
  p->TxtXPos_Click(2);  // point 3
  auto& punti = maps::ModRetta::PuntiRetta;
  p->PremiPulsante(Pulsante::Su);
  EXPECT_EQ(punti.Rapporto[3], 129);  // the first step at the press
  // 0 means no write is scheduled, which must hold as long as the button is down.
  EXPECT_EQ(p->ScadenzaScrittura(), 0);
  // qWaitFor keeps the event loop running, without which the repeat steps would not come.
  ASSERT_TRUE(QTest::qWaitFor([&] { return punti.Rapporto[3] >= 131; }, 5000));
  EXPECT_NE(lettura("TxtYPos", 2)->Caption(), "+0,00");
  QElapsedTimer t;
  p->RilasciaPulsante(Pulsante::Su);
  // Started after the release, the clock can only read short, so the 250 ms check cannot pass by
  // counting time from before it.
  t.start();
  const int32_t dopo = punti.Rapporto[3];
  ASSERT_TRUE(QTest::qWaitFor([] { return ModMain::OperazioneRichiesta == 24; }, 5000));
  EXPECT_GE(t.elapsed(), 250);
  EXPECT_EQ(punti.Rapporto[3], dopo);  // no step after the release
  // The controls stay disabled while the request is pending, so the line cannot be edited through
  // them until the write is done.
  EXPECT_FALSE(p->get<gui::Frame>("FRM_RetCtrl")->isEnabled());
  eseguiScrittura();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_TRUE(p->get<gui::Frame>("FRM_RetCtrl")->isEnabled());
  // Entries 166 to 174 of the vector hold the nine breakpoints, the last one being 156.
  EXPECT_EQ(ModBlck::VettoreRetta[174], 156);
  EXPECT_EQ(punti.Rapporto[3], dopo);
  // Once: nothing more follows.
  QTest::qWait(500);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
}

TEST_F(FrmRettaTest, AWriteDueWhileTheQueueIsBusyWaitsForIt) {
  p->TxtXPos_Click(0);
  p->PremiPulsante(Pulsante::Giu);
  p->RilasciaPulsante(Pulsante::Giu);
  // Any nonzero request stands for a busy queue; 7 must survive untouched, and the deadline must
  // stay armed after it has passed.
  ModMain::OperazioneRichiesta = 7;
  QTest::qWait(600);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 7);
  EXPECT_NE(p->ScadenzaScrittura(), 0);
  // The switch to the map does nothing while the line waits.
  ModMain::OperazioneRichiesta = 0;
  p->CmdSwitch2Mappa_Click();
  // The pending write may or may not have been issued by now, so both values are accepted; 50, the
  // switch, is not.
  EXPECT_TRUE(ModMain::OperazioneRichiesta == 0 || ModMain::OperazioneRichiesta == 24);
  ASSERT_TRUE(QTest::qWaitFor([] { return ModMain::OperazioneRichiesta == 24; }, 3000));
  EXPECT_EQ(p->ScadenzaScrittura(), 0);
  // The straight-line command refused by a busy queue goes out later too.
  mdi->Timer1_Timer();
  ModMain::OperazioneRichiesta = 7;
  p->CmdResetLine_Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 7);
  ModMain::OperazioneRichiesta = 0;
  p->Timer1_Timer();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 24);
}

TEST_F(FrmRettaTest, AlfaAndOffsetButtonsMarkTheWholeLine) {
  auto& punti = maps::ModRetta::PuntiRetta;
  p->PremiPulsante(Pulsante::AlfaSu);
  EXPECT_EQ(p->GetSelPunto(), 0);
  EXPECT_EQ(lettura("TxtALfaPos")->BackColor(), kArancio);
  EXPECT_EQ(punti.AlfaRetta, 129);
  // Raising alfa lifts the ratios of the points with it, here from 128 to 129.
  EXPECT_EQ(punti.Rapporto[5], 129);
  p->RilasciaPulsante(Pulsante::AlfaSu);
  // The selection made by pressing an alfa button lasts only until its release.
  EXPECT_EQ(p->GetSelPunto(), -1);
  p->PremiPulsante(Pulsante::OffsetSu);
  p->RilasciaPulsante(Pulsante::OffsetSu);
  // One step up is 32 us, and with the 1500 us dead time this makes 1.532 ms.
  EXPECT_EQ(punti.OffsetRetta, 32);
  EXPECT_EQ(lettura("TxtOffsetPos")->Caption(), "1,53");
  // With alfa selected the point buttons do nothing.
  p->TxtALfaPos_Click();
  const auto prima = punti.Rapporto;
  p->PremiPulsante(Pulsante::Su);
  p->RilasciaPulsante(Pulsante::Su);
  EXPECT_EQ(punti.Rapporto, prima);
}

TEST_F(FrmRettaTest, SwitchToTheMapAndItsRefusals) {
  ModMain::OperazioneRichiesta = 7;
  p->CmdSwitch2Mappa_Click();
  // A busy queue refuses the switch silently, whereas the key being on brings up a message.
  EXPECT_TRUE(scatole.empty());
  EXPECT_EQ(ModMain::OperazioneRichiesta, 7);
  ModMain::OperazioneRichiesta = 0;
  valore(1, 37, 1);
  p->CmdSwitch2Mappa_Click();
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_EQ(scatole[0].text, "Key on");
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  valore(1, 37, 0);
  risposta = msgbox::No;
  p->CmdSwitch2Mappa_Click();
  EXPECT_EQ(scatole.back().text, "R11");
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  risposta = msgbox::Yes;
  valore(15, 73, 320);
  // Bit 0x01 has nothing to do with the switch and must come through it unchanged.
  ModBlck::ByteConfigurazione[15] = 0x04 | 0x01;
  p->CmdSwitch2Mappa_Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 50);
  EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[15], 0x08 | 0x01);
  // The switch also queues one edit that sets the offset, 320 at this point, back to 0.
  ASSERT_EQ(ModBlck::ModificheBlocco15.size(), 1u);
  EXPECT_EQ(ModBlck::ModificheBlocco15[0].Indice, 73);
  EXPECT_EQ(ModBlck::ModificheBlocco15[0].Valore, 0);
  // Offline the switch puts the offset edit into the image once.
  mdi->Timer1_Timer();
  EXPECT_EQ(ModBlck::ValoreBlocco(15, 73), 0);
  EXPECT_EQ(ModBlck::ByteConfigurazione[15], 0x08 | 0x01);
  EXPECT_EQ(ModMain::SchedaCorrente, 19);
}

TEST_F(FrmRettaTest, ADefaultLineFileWithoutALineLeavesTheLineAndSaysSo) {
  QTemporaryDir cartella;
  const std::string base = cartella.path().toStdString() + "/T-MAPPA.xqn";
  // The line's file sits beside the template: -MAPPA becomes -RETTA and the extension xvx.
  const std::string retta = cartella.path().toStdString() + "/T-RETTA.xvx";
  // These settings are global, so they are saved here and put back at the end.
  const auto salvati = std::make_tuple(ModMain::FileDefaultGpl, ModMain::FileDefaultMetano,
                                       ModMain::EstensioneModelloConfigurazione, ModMain::IdConfigurazioniSistema);
  // Both fuels point at the same template, so the result does not depend on which one is active.
  ModMain::FileDefaultGpl = ModMain::FileDefaultMetano = base;
  ModMain::EstensioneModelloConfigurazione = "xqn";
  ModMain::IdConfigurazioniSistema.clear();
  const std::vector<int32_t> prima = ModBlck::VettoreRetta;
  // No file: nothing to offer, nothing said.
  p->CmdReset_Click();
  EXPECT_EQ(testi(), std::vector<std::string>{"R9"});
  // A file cut short before its line: the user is told which, nothing is written.
  platform::writeLines(retta, {"[INFO]", "cut short", "[MAP_0]", "4201"});
  scatole.clear();
  p->CmdReset_Click();
  // First the question, then the message naming the file.
  ASSERT_EQ(scatole.size(), 2u);
  EXPECT_EQ(scatole[1].text, "R21\n" + retta);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(ModBlck::VettoreRetta, prima);
  std::tie(ModMain::FileDefaultGpl, ModMain::FileDefaultMetano, ModMain::EstensioneModelloConfigurazione,
           ModMain::IdConfigurazioniSistema) = salvati;
}

TEST_F(FrmRettaTest, OfflineOffsetEditStays) {
  p->PremiPulsante(Pulsante::OffsetSu);
  p->RilasciaPulsante(Pulsante::OffsetSu);
  p->PremiPulsante(Pulsante::OffsetSu);
  p->RilasciaPulsante(Pulsante::OffsetSu);
  ASSERT_TRUE(QTest::qWaitFor([] { return ModMain::OperazioneRichiesta == 24; }, 3000));
  mdi->Timer1_Timer();
  // Two steps of 32 must end up in the block image as well as in the points; otherwise the next
  // read of the image would bring the old offset back.
  EXPECT_EQ(ModBlck::ValoreBlocco(15, 73), 64);
  EXPECT_EQ(maps::ModRetta::PuntiRetta.OffsetRetta, 64);
  EXPECT_EQ(lettura("TxtOffsetPos")->Caption(), "1,56");
}

TEST_F(FrmRettaTest, KeysAndTheCompensationButtons) {
  int x = 88;
  // 88 is the X key and the second argument the modifier mask, where 2 is Ctrl; X alone must not
  // toggle the dots.
  p->Form_KeyUp(x, 0);
  EXPECT_FALSE(p->MostraPuntiVettore());
  p->Form_KeyUp(x, 2);
  EXPECT_TRUE(p->MostraPuntiVettore());
  EXPECT_TRUE(p->get<gui::Shape>("ShpPunti", 100)->Visible());
  p->Form_KeyUp(x, 2);
  EXPECT_FALSE(p->get<gui::Shape>("ShpPunti", 100)->Visible());

  p->get<gui::KqButton>("CmdAccelera")->Click();
  EXPECT_EQ(ModMain::SchedaCorrente, 8);
  EXPECT_EQ(mdi->Form("FrmCompensa")->Visualizza, 2);
  EXPECT_EQ(mdi->Form("FrmCompensa")->Parito, 2);
  // The click has left the line's sheet, so it is selected again before the next button is tried.
  mdi->SelezioneScheda(2);
  p->get<gui::KqButton>("CmdExtraInj")->Click();
  EXPECT_EQ(mdi->Form("FrmCompensa")->Visualizza, 3);
  mdi->SelezioneScheda(2);

  int esc = 27;
  p->Form_KeyUp(esc, 0);
  EXPECT_EQ(ModMain::SchedaCorrente, 16);
}

TEST_F(FrmRettaTest, TheConnectionShowsTheLinesPoints) {
  // What the connection's full read unpacked: a line whose point 2 sits at
  // breakpoint 40 with ratio 150, alfa 140, and an offset of 256 in block 15.
  auto& v = ModBlck::VettoreRetta;
  // Layout of the vector: ratios from entry 0 to 156, alfa at 165, breakpoints from 166. A point's
  // ratio is looked up at its own breakpoint, which is why v[40] sets the ratio of point 2.
  v.assign(176, 140);
  const int32_t punti[9] = {0, 19, 40, 57, 76, 95, 114, 133, 156};
  for (size_t k = 0; k < 9; ++k) v[166 + k] = punti[k];
  v[165] = 140;
  v[40] = 150;
  valore(15, 73, 256);
  // The hook in the global ModRetta must have been set before it can be called; it is separate
  // from maps::ModRetta, which holds the points.
  ASSERT_TRUE(::ModRetta::LeggiPuntiRetta);
  ::ModRetta::LeggiPuntiRetta();
  const auto& p2 = maps::ModRetta::PuntiRetta;
  EXPECT_EQ(p2.Punto[2], 40);
  EXPECT_EQ(p2.Rapporto[2], 150);
  EXPECT_EQ(p2.AlfaRetta, 140);
  EXPECT_EQ(p2.OffsetRetta, 256);
  EXPECT_EQ(lettura("TxtXPos", 1)->Caption(), "5,12");
  // The correction is the distance from the alfa line: 5.12 ms x (150 - 140) / 128 = 0.40 ms.
  EXPECT_EQ(lettura("TxtYPos", 1)->Caption(), "+0,40");
  EXPECT_EQ(lettura("TxtOffsetPos")->Caption(), "1,75");
}

TEST_F(FrmRettaTest, LiveMarkersAndTheirTrail) {
  // 25 ms and 40 ms lie beyond the plot's 20 and 31 ms, so the marker is held at the borders: 20 x
  // 372 + 330 = 7770 and 6435 - 31 x 202 = 173, each less half its size.
  valore(1, 15, 25000);
  valore(1, 7, 40000);
  valore(1, 37, 1);
  valore(2, 0, 0);
  valore(2, 1, 3);
  p->VisualizzaPuntoInjTimeMod();
  auto* m0 = p->get<gui::Shape>("ShpInjTimeMod", 0);
  EXPECT_DOUBLE_EQ(m0->Left(), 7770 - 97.5);
  EXPECT_DOUBLE_EQ(m0->Top(), 173 - 97.5);
  // The bar follows the marker only while both state words are 0.
  EXPECT_FALSE(p->get<gui::Shape>("ShpRifTB")->Visible());
  valore(2, 1, 0);
  p->VisualizzaPuntoInjTimeMod();
  EXPECT_TRUE(p->get<gui::Shape>("ShpRifTB")->Visible());
  EXPECT_DOUBLE_EQ(p->get<gui::Shape>("ShpRifTB")->Left(), m0->Left() + 97);
  // Key off: the marker runs on the petrol axis.
  valore(1, 37, 0);
  valore(1, 15, 5000);
  p->VisualizzaPuntoInjTimeMod();
  // The 40000 us are still in block 1, but with the key off they are not drawn and the marker
  // stays at height 0.
  EXPECT_DOUBLE_EQ(m0->Top(), 6435 - 97.5);
  EXPECT_FALSE(p->get<gui::Shape>("ShpRifTB")->Visible());
  // The trail keeps the older samples.
  EXPECT_DOUBLE_EQ(p->get<gui::Shape>("ShpInjTimeMod", 1)->Left(), 7770 - 67.5);
  EXPECT_DOUBLE_EQ(p->get<gui::Shape>("ShpInjTimeMod", 1)->Top(), 6435 - 67.5);
}

}  // namespace
