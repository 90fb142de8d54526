// The axis editor offscreen: typing in the grid, the key-point choosers and
// their order, autoscale, the predefined axis, the apply (resampled map,
// dump, operation 23 and what the executor falls back on), a refused apply
// and a cancel that leave the image on the axes the map lies on, the editor
// opened from the map page's button, and its picture in both languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "core/ClsLingue.h"
#include "core/ConfigIni.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModMainModelli.h"
#include "gui/AnsiText.h"
#include "gui/ComboBox.h"
#include "gui/Dictionary.h"
#include "gui/FlexGrid.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "mainwindow/MDIFrm.h"
#include "mainwindow/ModBlckImmagine.h"
#include "maps/FrmChangeAxis.h"
#include "maps/FrmMatrix.h"
#include "support/DizionarioProdotto.h"
#include "support/SceltaElenco.h"
#include "support/TableDictionary.h"
#include "support/TestStage.h"

void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o);

namespace {

kvrtest::TableDictionary& dizionarioAssi() {
  static kvrtest::TableDictionary d = [] {
    kvrtest::TableDictionary t;
    std::vector<std::string> en(10, "-");
    en.insert(en.end(), {"[Frm_Assi]", "TInj", "Rpm", "Axes", "OK", "Default", "Cancel", "", "AutoY", "AutoX",
                         "Spread ", "?", "Defaults?", "Out of order", "Predefined?", "Extended", "Reduced",
                         "{0}: {1} picked, {2} below", "{0}: {1} picked, {2} above"});
    t.languages = {en};
    return t;
  }();
  return d;
}

// Rising axes with every key point on a chooser item.
void assiDiProva() {
  const std::array<int, 24> rpm{0,  8,  16, 20, 23, 27, 31, 35, 39, 43, 47, 51,
                                55, 59, 62, 66, 70, 74, 78, 82, 86, 90, 94, 98};
  for (size_t i = 0; i < 24; ++i) ModBlck::AsseRpm[i] = static_cast<uint8_t>(rpm[i]);
  for (size_t i = 0; i < 23; ++i) ModBlck::AsseTInj[i] = static_cast<uint8_t>(i == 0 ? 0 : 4 * i);
  ModBlck::VerificaAssi(ModBlck::VettoreRpm, ModBlck::VettoreTInj, ModBlck::AsseRpm, ModBlck::AsseTInj, false);
  for (size_t r = 0; r < 23; ++r)
    for (size_t c = 0; c < 24; ++c) ModBlck::MappaIniezione[r][c] = static_cast<uint8_t>(100 + r + c);
}

class FrmChangeAxisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    separatore = ModMain::SeparatoreDecimale;
    ModMain::SeparatoreDecimale = ",";
    msgbox::setSink([this](const msgbox::Request& r) {
      scatole.push_back(r.text);
      return r.buttons == msgbox::Buttons::YesNo ? risposta : msgbox::Ok;
    });
    ModMain::OperazioneRichiesta = 0;
    righe = ModMain::RigheConfigSc;
    ModMain::RigheConfigSc = {"[TInjStandard]", "1|3|5|7|9|11|13|15|19|23|29|39", "[TInjRestricted]", "0|1|2"};
    assiDiProva();
    ASSERT_TRUE(cartella.isValid());
    maps::CartellaFileDebug = cartella.path().toStdString();
    ModAssi::PrimaDellaScrittura.valida = false;
    gui::FormsEnvironment env;
    env.dictionary = &dizionarioAssi();
    d = std::make_unique<maps::FrmChangeAxis>(nullptr, env);
    g = d->MSFGAssi();
  }
  void TearDown() override {
    d.reset();
    msgbox::setSink({});
    ModMain::SeparatoreDecimale = separatore;
    ModMain::RigheConfigSc = righe;
    ModMain::OperazioneRichiesta = 0;
    maps::CartellaFileDebug.clear();
  }
  void cella(int r, int c) {
    g->setCol(c);
    g->setRow(r);
  }
  void digita(const std::string& tasti) {
    for (char t : tasti) {
      int k = static_cast<unsigned char>(t);
      d->MSFGAssi_KeyPress(k);
    }
  }

  std::string separatore;
  std::vector<std::string> righe;
  std::vector<std::string> scatole;
  msgbox::Answer risposta = msgbox::Yes;
  QTemporaryDir cartella;
  std::unique_ptr<maps::FrmChangeAxis> d;
  gui::FlexGrid* g = nullptr;
};

TEST_F(FrmChangeAxisTest, LoadsTheAxesIntoGridAndChoosers) {
  EXPECT_EQ(g->Rows(), 25);
  EXPECT_EQ(g->TextMatrix(0, 0), "TInj");
  EXPECT_EQ(g->TextMatrix(0, 1), "Rpm");
  EXPECT_EQ(d->windowTitle(), "Axes");
  EXPECT_EQ(g->TextMatrix(2, 0), "0,512");
  EXPECT_EQ(g->TextMatrix(23, 0), "11,264");
  EXPECT_EQ(g->TextMatrix(2, 1), "512");
  EXPECT_EQ(g->TextMatrix(24, 1), "6272");
  EXPECT_EQ(g->TextMatrix(24, 0), "");
  EXPECT_EQ(d->CmbRPM(0)->ListIndex(), 0);     // 512 rpm: the 500 item
  EXPECT_EQ(d->CmbTINJ(0)->ListIndex(), 0);    // 0.512 ms: the 0,5 item
  EXPECT_EQ(d->CmbRPM(11)->ListIndex(), 23);   // 6272 rpm: 6250
  EXPECT_EQ(d->CmbTINJ(0)->List(2), "1,5");
  // Green first and last breakpoints, the spare cell in button face.
  g->setEnabled(false);
  g->setRow(24);
  g->setCol(1);
  EXPECT_EQ(g->CellBackColor(), gui::RGB(0, 255, 0));
  g->setCol(0);
  EXPECT_EQ(g->CellBackColor(), gui::vbButtonFace);
  g->setEnabled(true);
  EXPECT_EQ(d->AsseTInjPrecedente(), ModBlck::AsseTInj);
}

TEST_F(FrmChangeAxisTest, TypingInTheGrid) {
  struct Caso {
    int riga, colonna;
    std::string prima, tasti, testo, lasciata;
  };
  const Caso casi[] = {
      {3, 1, "1024", "5", "10245", "8000"},
      {3, 1, "1024", ",", "1024", "1024"},         // no decimals in rpm
      {3, 0, "1,5", ",9", "1,59", "1,536"},        // one separator only
      {3, 0, "1", "\b", "0", "0"},                 // Backspace on one character
      {3, 0, "1,5", "\b", "1,", "1,024"},
      {3, 0, "23", "", "23", "22,784"},
      {4, 1, "100", "x-", "100", "128"},           // other keys dropped
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.prima + " + " + c.tasti);
    cella(c.riga, c.colonna);
    g->setTextMatrix(c.riga, c.colonna, QString::fromStdString(c.prima));
    digita(c.tasti);
    EXPECT_EQ(g->TextMatrix(c.riga, c.colonna).toStdString(), c.testo);
    cella(10, 1 - c.colonna);
    EXPECT_EQ(g->TextMatrix(c.riga, c.colonna).toStdString(), c.lasciata);
  }
  // Delete empties the cell, leaving it makes it 0.
  cella(5, 1);
  int canc = 46;
  d->MSFGAssi_KeyUp(canc, 0);
  EXPECT_EQ(g->TextMatrix(5, 1), "");
  cella(6, 1);
  EXPECT_EQ(g->TextMatrix(5, 1), "0");
  // Enter commits and moves one row down; in the last row it stays.
  cella(7, 0);
  g->setTextMatrix(7, 0, "3");
  digita("\r");
  EXPECT_EQ(g->TextMatrix(7, 0), "2,944");
  EXPECT_EQ(g->Row(), 8);
  cella(24, 1);
  digita("\r");
  EXPECT_EQ(g->Row(), 24);
  // The spare cell cannot be entered.
  cella(24, 0);
  EXPECT_EQ(g->Row(), 23);
  // A typed value reaches the axes only through the apply or a chooser.
  EXPECT_EQ(ModBlck::AsseRpm[2], 16);
  // In a point locale either separator key types the point.
  ModMain::SeparatoreDecimale = ".";
  cella(9, 0);
  g->setTextMatrix(9, 0, "1");
  digita(",5.");
  EXPECT_EQ(g->TextMatrix(9, 0), "1.5");
  cella(10, 0);
  EXPECT_EQ(g->TextMatrix(9, 0), "1.536");
}

TEST_F(FrmChangeAxisTest, KeyChoosersKeepTheirOrderAndDeriveTheBreakpoints) {
  // Key 3 of the rpm axis (index 6) to 1750 rpm: 27 steps, 1728 rpm.
  d->CmbRPM(3)->setListIndex(5);
  EXPECT_TRUE(scatole.empty());
  EXPECT_EQ(g->TextMatrix(7, 1), "1728");
  EXPECT_EQ(ModBlck::AsseRpm[6], 27);
  // Both midpoints beside it follow: between keys at 23 and 27, 27 and 39.
  EXPECT_EQ(ModBlck::AsseRpm[5], 25);
  EXPECT_EQ(ModBlck::AsseRpm[7], 33);
  EXPECT_EQ(g->TextMatrix(6, 1), "1600");

  // Not above key 2 (1472 rpm, which its list shows as 1500; 1500 gives
  // the same step): refused, naming both as the lists show them, every
  // chooser back on the axes in force.
  d->CmbRPM(3)->setListIndex(4);
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_EQ(scatole[0], "Out of order\r\n\r\nRpm: 1500 picked, 1500 below");
  EXPECT_EQ(d->CmbRPM(3)->ListIndex(), 5);
  EXPECT_EQ(ModBlck::AsseRpm[6], 27);

  // An injection-time key at 8 ms: 62 steps, 7,936 ms.
  d->CmbTINJ(8)->setListIndex(16);
  d->CmbTINJ(8)->setListIndex(15);
  EXPECT_EQ(scatole.size(), 1u);
  EXPECT_EQ(ModBlck::AsseTInj[16], 62);
  EXPECT_EQ(g->TextMatrix(17, 0), "7,936");
  EXPECT_EQ(ModBlck::AsseTInj[15], 59);
  EXPECT_EQ(ModBlck::AsseTInj[17], 67);
}

// On the default LPG axes (last rpm breakpoint 8000) the last two rpm keys
// take every value between their neighbours, and a refusal names the
// neighbour in the way, also one whose value no item shows.
TEST_F(FrmChangeAxisTest, TheLastKeysTakeEveryValueBetweenTheirNeighbours) {
  std::array<uint8_t, 128> vRpm{};
  std::array<uint8_t, 180> vTInj{};
  ASSERT_TRUE(ModMain::CaricaAssiDefault(vRpm, vTInj, kvrtest::CartellaStage() + "/lng/06 LPG_ZR100-MAPPA.xqn"));
  ASSERT_TRUE(ModBlck::VerificaAssi(vRpm, vTInj, ModBlck::AsseRpm, ModBlck::AsseTInj, true));
  ASSERT_EQ(ModBlck::AsseRpm[23], 125);  // 8000 rpm
  ASSERT_EQ(ModBlck::AsseRpm[18], 85);   // key 9 at 5440 rpm
  gui::FormsEnvironment env;
  env.dictionary = &dizionarioAssi();
  d = std::make_unique<maps::FrmChangeAxis>(nullptr, env);
  g = d->MSFGAssi();
  d->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
  EXPECT_EQ(d->CmbRPM(11)->Text(), "8000");

  struct Caso {
    int chiave;
    const char* voce;
    int passi;
  };
  for (const Caso& c : {Caso{10, "6000", 94}, Caso{10, "6750", 105}, Caso{10, "7000", 109}, Caso{11, "7750", 121},
                        Caso{11, "8000", 125}}) {
    SCOPED_TRACE(c.voce);
    kvrtest::ScegliVoce(d->CmbRPM(c.chiave), c.voce);
    EXPECT_TRUE(scatole.empty()) << (scatole.empty() ? std::string() : scatole.back());
    EXPECT_EQ(d->CmbRPM(c.chiave)->Text(), c.voce);
    EXPECT_EQ(ModBlck::AsseRpm[maps::PuntatoriRpm[static_cast<size_t>(c.chiave)]], c.passi);
  }
  // The breakpoints between them rise: the editor applies them.
  EXPECT_EQ(ModBlck::AsseRpm[21], 114);
  EXPECT_EQ(ModBlck::AsseRpm[22], 119);

  // Below key 9, or key 9 too close below key 10 for the breakpoint
  // between them: refused, the message names the item picked and the key in
  // the way as its list shows it (key 9 at 5440 rpm as 5500, key 10 at 6976
  // as 7000), never the grid's value beside the item.
  kvrtest::ScegliVoce(d->CmbRPM(10), "5000");
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_EQ(scatole[0], "Out of order\r\n\r\nRpm: 5000 picked, 5500 below");
  EXPECT_EQ(d->CmbRPM(10)->Text(), "7000");
  EXPECT_EQ(ModBlck::AsseRpm[20], 109);
  kvrtest::ScegliVoce(d->CmbRPM(9), "7000");
  ASSERT_EQ(scatole.size(), 2u);
  EXPECT_EQ(scatole[1], "Out of order\r\n\r\nRpm: 7000 picked, 7000 above");
  EXPECT_EQ(ModBlck::AsseRpm[18], 85);

  // A key whose value no item shows (8128 rpm, as an ECU may hold it)
  // leaves its chooser empty and does not bar the key below it.
  g->setTextMatrix(24, 1, "8128");
  ModBlck::AsseRpm[23] = 127;
  d->CaricaComboAssi();
  ASSERT_EQ(d->CmbRPM(11)->ListIndex(), -1);
  scatole.clear();
  // Such a key in the way is named as the grid shows it.
  kvrtest::ScegliVoce(d->CmbRPM(10), "8000");
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_EQ(scatole[0], "Out of order\r\n\r\nRpm: 8000 picked, 8128 above");
  scatole.clear();
  kvrtest::ScegliVoce(d->CmbRPM(10), "6750");
  EXPECT_TRUE(scatole.empty());
  EXPECT_EQ(ModBlck::AsseRpm[20], 105);

  // OK, clicked: the axes in force go to the ECU, none of the refused picks.
  gui::KqButton* ok = d->get<gui::KqButton>("CmdOk");
  QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
  EXPECT_TRUE(scatole.empty()) << scatole.front();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 23);
  EXPECT_EQ(ModBlck::AsseRpm[18], 85);
  EXPECT_EQ(ModBlck::AsseRpm[20], 105);
  EXPECT_EQ(ModBlck::AsseRpm[23], 127);
}

TEST_F(FrmChangeAxisTest, AutoscaleAndTheCheck) {
  g->setTextMatrix(24, 1, "7488");
  d->CmdAutoscaleX_Click();
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_EQ(scatole[0], "Spread Rpm?");
  for (int r = 2; r < 24; ++r) {
    const double atteso = std::nearbyint(7488.0 * (r - 1) / 23 / 64) * 64;
    EXPECT_EQ(g->TextMatrix(r, 1), QString::number(atteso)) << r;
  }
  // No box from the check: the spread axis rises.
  EXPECT_EQ(scatole.size(), 1u);
  // Answer No: nothing moves.
  risposta = msgbox::No;
  g->setTextMatrix(23, 0, "2");
  d->CmdAutoscaleY_Click();
  EXPECT_EQ(g->TextMatrix(5, 0), "2,048");
  // The check lists each step too small as "header: previous/this".
  ASSERT_EQ(scatole.size(), 3u);
  EXPECT_NE(scatole[2].find("Out of order\r\n\r\nTInj: 10,752/2"), std::string::npos) << scatole[2];
}

TEST_F(FrmChangeAxisTest, ApplyResamplesWritesTheDumpAndPostsTheAxes) {
  const auto mappa = ModBlck::MappaIniezione;
  const auto vettore = ModBlck::VettoreRpm;
  // Last rpm key higher: its column is extrapolated from the old last two.
  d->CmbRPM(11)->setListIndex(25);  // 6750 rpm: 105 steps
  ASSERT_EQ(ModBlck::AsseRpm[23], 105);
  d->CmdOk_Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 23);
  EXPECT_FALSE(d->isVisible());
  // The old axes for the executor to go back to.
  ASSERT_TRUE(ModAssi::PrimaDellaScrittura.valida);
  EXPECT_EQ(ModAssi::PrimaDellaScrittura.mappa, mappa);
  EXPECT_EQ(ModAssi::PrimaDellaScrittura.vettoreRpm, vettore);
  // Old columns 0 and 1 stay; the last one follows the new breakpoint.
  EXPECT_EQ(ModBlck::MappaIniezione[0][0], mappa[0][0]);
  // The thirds above key 10 (86) are 92 and 98.
  EXPECT_EQ(ModBlck::MappaIniezione[4][21], 126);  // 92 between 90 and 94: 125,5 to even
  EXPECT_EQ(ModBlck::MappaIniezione[4][22], 127);  // 98: the old last column as it was
  EXPECT_EQ(ModBlck::MappaIniezione[4][23], 129);  // 105, beyond: 128,75
  EXPECT_NE(ModBlck::VettoreRpm, vettore);
  std::ifstream f(cartella.filePath("dopo.txt").toStdString(), std::ios::binary);
  const std::string dump((std::istreambuf_iterator<char>(f)), {});
  EXPECT_EQ(dump.size(), 2421u);
  EXPECT_EQ(dump.substr(dump.size() - 5), "147\r\n");  // 100 + 22 + 23 + 2 from the extrapolation
  // The editor is done with the image: closing it changes nothing.
  d.reset();
  EXPECT_EQ(ModBlck::AsseRpm[23], 105);
}

TEST_F(FrmChangeAxisTest, ARefusedApplyAndACancelLeaveTheImageOnTheMapsAxes) {
  const auto mappa = ModBlck::MappaIniezione;
  const auto asseRpm = ModBlck::AsseRpm;
  const auto vettore = ModBlck::VettoreRpm;
  d->CmbRPM(11)->setListIndex(25);
  ModMain::OperazioneRichiesta = 11;
  d->CmdOk_Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 11);
  EXPECT_FALSE(ModAssi::PrimaDellaScrittura.valida);
  EXPECT_EQ(ModBlck::AsseRpm, asseRpm);
  EXPECT_EQ(ModBlck::MappaIniezione, mappa);
  EXPECT_EQ(ModBlck::VettoreRpm, vettore);

  ModMain::OperazioneRichiesta = 0;
  gui::FormsEnvironment env;
  env.dictionary = &dizionarioAssi();
  d = std::make_unique<maps::FrmChangeAxis>(nullptr, env);
  d->CmbRPM(11)->setListIndex(25);
  ASSERT_NE(ModBlck::AsseRpm, asseRpm);
  d->CmdAnnulla_Click();
  EXPECT_EQ(ModBlck::AsseRpm, asseRpm);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
}

TEST_F(FrmChangeAxisTest, PredefinedInjectionTimeAxes) {
  // The reduced set holds three positions only: refused with the message.
  d->CmdReducto_Click(1);
  ASSERT_EQ(scatole.size(), 2u);
  EXPECT_EQ(scatole[1], "Out of order");
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  // Answer No: nothing happens.
  risposta = msgbox::No;
  d->CmdReducto_Click(0);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  risposta = msgbox::Yes;
  d->CmdReducto_Click(0);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 23);
  // Key k at item (position + 1) x 0,5 ms: key 11 at 20 ms = 156 steps.
  EXPECT_EQ(ModBlck::AsseTInj[1], 8);     // 1 ms
  EXPECT_EQ(ModBlck::AsseTInj[22], 156);  // 20 ms
  EXPECT_EQ(ModBlck::AsseTInj[21], 137);  // 117 (15 ms) + 19,5 to even
}

// The default axes come from the default file of the fuel in block 3: the
// axes its vectors hold are applied; a file without them leaves the axes
// in force, after the loader's message.
TEST_F(FrmChangeAxisTest, DefaultAxesFromTheFuelsDefaultFile) {
  const std::string gpl = ModMain::FileDefaultGpl;
  ModMain::FileDefaultGpl = kvrtest::CartellaStage() + "/lng/06 LPG_ZR100-MAPPA.xqn";
  std::array<uint8_t, 128> rpm{};
  std::array<uint8_t, 180> tinj{};
  ASSERT_TRUE(ModMain::CaricaAssiDefault(rpm, tinj, ModMain::FileDefaultGpl));
  auto asseRpm = ModBlck::AsseRpm;
  auto asseTInj = ModBlck::AsseTInj;
  ASSERT_TRUE(ModBlck::VerificaAssi(rpm, tinj, asseRpm, asseTInj, true));
  risposta = msgbox::No;
  d->CmdDefault_Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  risposta = msgbox::Yes;
  d->CmdDefault_Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 23);
  EXPECT_EQ(ModBlck::AsseRpm, asseRpm);
  EXPECT_EQ(ModBlck::AsseTInj, asseTInj);
  EXPECT_EQ(ModBlck::VettoreRpm, rpm);

  ModMain::OperazioneRichiesta = 0;
  assiDiProva();
  const auto inVigore = ModBlck::AsseRpm;
  ModMain::FileDefaultGpl = cartella.filePath("missing.xqn").toStdString();
  gui::FormsEnvironment env;
  env.dictionary = &dizionarioAssi();
  d = std::make_unique<maps::FrmChangeAxis>(nullptr, env);
  d->CmbRPM(11)->setListIndex(25);
  scatole.clear();
  d->CmdDefault_Click();
  EXPECT_EQ(scatole.size(), 2u);  // the question and the loader's message
  EXPECT_EQ(ModMain::OperazioneRichiesta, 23);
  EXPECT_EQ(ModBlck::AsseRpm, inVigore);
  ModMain::FileDefaultGpl = gpl;
}

// The page's axis button opens the dialog modally; its close box gives
// the page back with the axes unchanged.
TEST(FrmChangeAxisDalPagina, OpenedByTheAxisButton) {
  msgbox::setSink([](const msgbox::Request&) { return msgbox::Ok; });
  ModBlck::CaricaDefinizioniBlocchi(kvrtest::CartellaStage() + "/bin/SetObd.ini");
  assiDiProva();
  ModMain::OperazioneRichiesta = 0;
  mainwindow::OpzioniMDIFrm o;
  o.timerReali = false;
  o.dizionario = &dizionarioAssi();
  RegistraPagine_maps(o);
  auto mdi = std::make_unique<mainwindow::MDIFrm>(o);
  mdi->MDIForm_Load();
  mdi->SelezioneScheda(12);
  ModMain::OperazioneRichiesta = 0;
  auto* p = dynamic_cast<maps::FrmMatrix*>(mdi->Form("FrmMatrix"));
  ASSERT_NE(p, nullptr);
  const auto asse = ModBlck::AsseRpm;
  bool visto = false;
  QTimer::singleShot(0, [&] {
    maps::FrmChangeAxis* d = maps::FrmChangeAxis::Aperto();
    ASSERT_NE(d, nullptr);
    visto = d->isVisible() && d->isModal();
    d->CmbRPM(11)->setListIndex(25);
    d->close();
  });
  p->CmdChgAxis_Click();
  EXPECT_TRUE(visto);
  EXPECT_EQ(maps::FrmChangeAxis::Aperto(), nullptr);
  EXPECT_EQ(ModBlck::AsseRpm, asse);
  mdi.reset();
  msgbox::setSink({});
}

// The dialog as the user sees it, with the product's own dictionary.
TEST(FrmChangeAxisSchermata, BothLanguages) {
  QTemporaryDir cartella;
  ASSERT_TRUE(cartella.isValid());
  ClsLingue dizionario;
  kvrtest::CaricaDizionarioProdotto(dizionario, kvrtest::CartellaStage(), cartella.path().toStdString());
  gui::DizionarioTexts testi(dizionario);
  const std::string separatore = ModMain::SeparatoreDecimale;
  assiDiProva();
  const QString dove = kvrtest::CartellaFoto();
  for (int lingua : {0, 1}) {
    SCOPED_TRACE(lingua);
    dizionario.SetIdLingua(static_cast<int16_t>(lingua));
    ModMain::SeparatoreDecimale = lingua == 1 ? "," : ".";
    gui::FormsEnvironment env;
    env.dictionary = &testi;
    maps::FrmChangeAxis d(nullptr, env);
    d.show();
    QApplication::processEvents();
    for (const char* nome : {"CmdOk", "CmdDefault", "CmdAnnulla", "CmdAutoscaleY", "CmdAutoscaleX", "Lblrpm", "lbltnj"}) {
      QString t;
      if (auto* b = d.get<gui::KqButton>(nome)) t = b->Caption();
      if (auto* l = d.get<gui::Label>(nome)) t = l->Caption();
      EXPECT_FALSE(t.isEmpty()) << nome;
      EXPECT_FALSE(t.startsWith("***")) << nome;
    }
    EXPECT_FALSE(d.windowTitle().isEmpty());
    EXPECT_TRUE(d.grab().toImage().save(dove + (lingua == 0 ? "/axis-editor.png" : "/axis-editor-it.png")));
    // A pick below the key before it (at 2,048 ms, shown as 2): the
    // refusal names both as the lists show them, in the language chosen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    std::vector<QString> scatole;
    msgbox::setSink([&](const msgbox::Request& r) {
      scatole.push_back(gui::fromAnsi(r.text));
      return msgbox::Ok;
    });
    kvrtest::ScegliVoce(d.CmbTINJ(3), lingua == 1 ? "0,5" : "0.5");
    msgbox::setSink({});
    ASSERT_EQ(scatole.size(), 1u);
    EXPECT_TRUE(scatole[0].endsWith(lingua == 1
                                        ? QString::fromUtf8("TInj (ms): scelto 0,5, ma il punto dell'asse precedente è a 2.")
                                        : QString("TInj (ms): 0.5 chosen, but the axis point before it stands at 2.")))
        << scatole[0].toStdString();
    d.CmdAnnulla_Click();
  }
  ModMain::SeparatoreDecimale = separatore;
}

}  // namespace
