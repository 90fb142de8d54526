// The gas map page against the real bridge and the simulated ECU: a step
// edit, its undo and redo, and a paste reach the ECU as the map cells the
// ECU then holds; a refused, unanswered or cut map write is shown and its
// piece is sent again by the next write. New axes from the axis editor
// reach the ECU, vectors first and then the map resampled for them; a
// refused, unanswered or cut axis write leaves the ECU's map alone and the
// page on the ECU's axes. The simplified-view box and the map-to-line
// switch end as the ECU's configuration byte and map area.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "support/FinestraPagine.h"
#include "support/FineBridge.h"
#include "support/FinestraSenzaCollegamento.h"
#include "core/ClsLingue.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/Dictionary.h"
#include "gui/FlexGrid.h"
#include "gui/KqButton.h"
#include "integration/BridgeRig.h"
#include "mainwindow/MDIFrm.h"
#include "mainwindow/ModBlckImmagine.h"
#include "maps/FrmChangeAxis.h"
#include "maps/FrmExpert.h"
#include "maps/FrmMatrix.h"
#include "maps/ModRetta.h"
#include "maps/UndoMappa.h"
#include "platform/Pty.h"
#include "support/ControlloEcusim.h"
#include "support/DizionarioProdotto.h"
#include "support/TableDictionary.h"
#include "support/TestStage.h"

void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o);

namespace {

namespace fs = std::filesystem;

using MDIFrmMappaEcu = kvrtest::MDIFrmSenzaCollegamento;

class MappaEcuTest : public ::testing::Test, public kvrtest::ControlloEcusim {
 protected:
  void SetUp() override {
    msgbox::setSink([this](const msgbox::Request& r) {
      scatole.push_back(r.text);
      return r.buttons == msgbox::Buttons::YesNo ? siNo : msgbox::defaultAnswer(r.buttons);
    });
    std::vector<std::string> lingua0(50, "-");
    lingua0[9] = "Entry 9";
    lingua0[17] = "Entry 17";
    lingua0[29] = "Entry 29";
    lingua0[30] = "[Frm_Matrix]";
    lingua0[44] = "Map to line?";
    dizionario.languages = {lingua0};
    ModBlck::CaricaDefinizioniBlocchi((rig::Stage() / "bin" / "SetObd.ini").string());
    ModBlck::DimenticaMappaConfermata();
    ModMain::OperazioneRichiesta = 0;
    ModMain::UndoDisponibile = 0;

    avviaEcuEBridge(cartella, ecu);
    if (HasFatalFailure()) return;

    mainwindow::OpzioniMDIFrm o;
    o.dizionario = &dizionario;
    if (prodotto) {
      kvrtest::CaricaDizionarioProdotto(dizionarioProdotto, rig::Stage().string(), cartella.p);
      o.dizionario = &testiProdotto;
    }
    mdi = kvrtest::ApriFinestraCollegata<MDIFrmMappaEcu>({RegistraPagine_maps}, o);
    // The map as the connection reads it.
    leggiMappa(true);
    if (HasFatalFailure()) return;
    p = kvrtest::MostraPagina<maps::FrmMatrix>(*mdi, 12, "FrmMatrix");
    ASSERT_NE(p, nullptr);
  }
  void TearDown() override { kvrtest::ChiudiFinestraCollegata(mdi); }
  // The executor's next tick.
  void esegui() {
    ModMain::StatoConnessione = 2;
    mdi->Timer1_Timer();
  }
  // Map cell (row, column) as the simulated ECU holds it.
  int cellaEcu(int riga, int colonna) {
    const std::string r = comandi.request("map " + std::to_string(riga) + "," + std::to_string(colonna));
    EXPECT_EQ(r.rfind("OK ", 0), 0u) << r;
    return r.size() > 3 ? std::stoi(r.substr(3)) : -1;
  }
  void seleziona(int riga, int colonna) {
    gui::FlexGrid* g = p->GrdInj();
    g->setCol(colonna);
    g->setRow(riga);
  }
  std::string mappaEcu() { return dato("table map"); }
  std::string mappaImmagine() {
    static const char* cifre = "0123456789ABCDEF";
    std::string h;
    for (unsigned char b : ModBlck::MappaInTesto(ModBlck::MappaIniezione)) {
      h += cifre[b >> 4];
      h += cifre[b & 15];
    }
    return h;
  }
  // The axis editor as the axis button opens it, its last rpm key moved to
  // the chooser's last item (8000 rpm, 125 steps) or the one before it.
  int nuovoAsseApplicato() {
    maps::CartellaFileDebug = cartella.p;
    gui::FormsEnvironment env;
    env.dictionary = &dizionario;
    maps::FrmChangeAxis d(nullptr, env);
    gui::ComboBox* c = d.CmbRPM(11);
    const int ultimo = c->ListCount() - 1;
    const int pos = c->ListIndex() == ultimo ? ultimo - 1 : ultimo;
    c->setListIndex(pos);
    EXPECT_TRUE(scatole.empty());
    const int passi = ModBlck::AsseRpm[23];
    d.CmdOk_Click();
    EXPECT_EQ(ModMain::OperazioneRichiesta, 23) << (scatole.empty() ? std::string() : scatole.back());
    maps::CartellaFileDebug.clear();
    return passi;
  }
  // The link set up again after a failure, as the connection does.
  void ricollega() {
    if (ModMain::RichiestaConnessione != 0) {
      ASSERT_EQ(rig::Connetti(1), 0);
      ModMain::RichiestaConnessione = 0;
    }
  }

  bool prodotto = false;
  ClsLingue dizionarioProdotto;
  gui::DizionarioTexts testiProdotto{dizionarioProdotto};
  rig::Cartella cartella;
  rig::Ecusim ecu;
  kvrtest::TableDictionary dizionario;
  std::vector<std::string> scatole;
  // The answer to every yes-or-no box.
  msgbox::Answer siNo = msgbox::Yes;
  std::unique_ptr<MDIFrmMappaEcu> mdi;
  maps::FrmMatrix* p = nullptr;
};

TEST_F(MappaEcuTest, StepUndoRedoAndPasteReachTheEcu) {
  const int prima = cellaEcu(2, 3);
  ASSERT_EQ(ModBlck::MappaIniezione[2][3], prima);
  const int nuovo = prima == 255 ? 254 : prima + 1;
  seleziona(3, 4);
  if (prima == 255) p->CmdDw_Click(); else p->CmdUp_Click();
  ASSERT_EQ(ModMain::OperazioneRichiesta, 11);
  esegui();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(cellaEcu(2, 3), nuovo);
  EXPECT_EQ(p->GrdInj()->TextMatrix(3, 4), QString::number(nuovo));
  EXPECT_TRUE(scatole.empty());

  p->CmdUndo_Click();
  esegui();
  EXPECT_EQ(cellaEcu(2, 3), prima);
  EXPECT_EQ(p->GrdInj()->TextMatrix(3, 4), QString::number(prima));
  p->CmdUndo_Click();
  esegui();
  EXPECT_EQ(cellaEcu(2, 3), nuovo);

  seleziona(10, 20);
  QApplication::clipboard()->setText("77\t78");
  int v = 86;
  p->GrdInj_KeyUp(v, 2);
  esegui();
  EXPECT_EQ(cellaEcu(9, 19), 77);
  EXPECT_EQ(cellaEcu(9, 20), 78);
  EXPECT_EQ(p->GrdInj()->TextMatrix(10, 21), "78");
}

TEST_F(MappaEcuTest, NewAxesReachTheEcuVectorsFirstThenTheResampledMap) {
  const std::string asseEcu = dato("axis rpm 23");
  const int passi = nuovoAsseApplicato();
  ASSERT_NE(std::to_string(passi), asseEcu);
  const auto resampled = ModBlck::MappaIniezione;
  esegui();
  EXPECT_TRUE(scatole.empty());
  // The vectors went first; the map follows as operation 11.
  EXPECT_EQ(dato("axis rpm 23"), std::to_string(passi));
  ASSERT_EQ(ModMain::OperazioneRichiesta, 11);
  EXPECT_EQ(p->GrdInj()->TextMatrix(0, 24), QString::number(static_cast<int>(std::nearbyint(passi * 6.4))));
  esegui();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_TRUE(scatole.empty());
  EXPECT_EQ(ModBlck::MappaIniezione, resampled);
  EXPECT_EQ(mappaEcu(), mappaImmagine());
  EXPECT_EQ(p->GrdInj()->TextMatrix(1, 24), QString::number(cellaEcu(0, 23)));
  EXPECT_FALSE(ModAssi::PrimaDellaScrittura.valida);
}

// Refused, unanswered or cut while the vectors go out: entry 9, no map
// write, and the image back on the axes and map the ECU holds.
TEST_F(MappaEcuTest, AFailedAxisWriteLeavesTheEcusMapAndShowsItsAxes) {
  struct Caso {
    const char* nome;
    const char* guasto;
  };
  for (const Caso& c : {Caso{"refused", "fault status=0xFE cmd=0x4C always"},
                        Caso{"half written", "fault status=0xFE cmd=0x4F always"},
                        Caso{"silent", "fault silent cmd=0x4C always"},
                        Caso{"cut", "fault drop-after=1 mode=hangup cmd=0x4C"}}) {
    SCOPED_TRACE(c.nome);
    scatole.clear();
    const std::string mappa = mappaEcu();
    const std::string asse = dato("axis rpm 23");
    const auto assiImmagine = ModBlck::AsseRpm;
    const auto mappaPrima = ModBlck::MappaIniezione;
    const QString intestazione = p->GrdInj()->TextMatrix(0, 24);
    nuovoAsseApplicato();
    dato(c.guasto);
    esegui();
    const bool rilettura = ModMain::RichiestaConnessione == 0;
    EXPECT_EQ(scatole, std::vector<std::string>{"Entry 9"});
    EXPECT_EQ(ModMain::OperazioneRichiesta, 0);  // no map write follows
    ASSERT_NO_FATAL_FAILURE(riattacca());
    EXPECT_EQ(mappaEcu(), mappa);
    // While the ECU answers the image takes the axes it holds (after a
    // refused second vector, the new rpm axis with the old injection-time
    // one); after a silence or a cut, the ones it had, until the new
    // connection reads them.
    if (std::string(c.nome) == "refused") {
      EXPECT_EQ(dato("axis rpm 23"), asse);
    }
    if (rilettura) {
      EXPECT_EQ(dato("axis rpm 23"), std::to_string(ModBlck::AsseRpm[23]));
    } else {
      EXPECT_EQ(ModBlck::AsseRpm, assiImmagine);
    }
    EXPECT_EQ(ModBlck::MappaIniezione, mappaPrima);
    EXPECT_EQ(p->GrdInj()->TextMatrix(0, 24), intestazione);
    EXPECT_TRUE(p->GrdInj()->isEnabled());
    ricollega();
  }
}

// A map write refused, unanswered or cut: the failure says the link was
// lost, the page is given back showing what the ECU holds, and once the
// link is up again the next edit elsewhere leaves the ECU's cell as the
// page shows it.
// (Always: the bridge resends a refused frame before it gives up.)
TEST_F(MappaEcuTest, AFailedMapWriteIsShownAndThePageKeepsWhatTheEcuHolds) {
  for (const char* guasto : {"fault status=0xFE cmd=0x13 always", "fault silent cmd=0x13 always",
                             "fault drop-after=0 mode=hangup cmd=0x13"}) {
    SCOPED_TRACE(guasto);
    scatole.clear();
    const int prima = cellaEcu(0, 0);
    const int nuovo = prima == 255 ? 254 : prima + 1;
    dato(guasto);
    seleziona(1, 1);
    if (prima == 255) p->CmdDw_Click(); else p->CmdUp_Click();
    esegui();
    // Nothing is named before the ECU is read again: the link was lost.
    ASSERT_EQ(scatole.size(), 1u);
    EXPECT_EQ(scatole[0].rfind("The link to the ECU was lost", 0), 0u) << scatole[0];
    EXPECT_TRUE(ModBlck::MappaDaVerificare.attiva);
    EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
    EXPECT_TRUE(p->GrdInj()->isEnabled());
    EXPECT_EQ(p->GrdInj()->TextMatrix(1, 1).toInt(), prima);
    EXPECT_NE(prima, nuovo);
    ASSERT_NO_FATAL_FAILURE(riattacca());
    EXPECT_EQ(cellaEcu(0, 0), prima);
    ricollega();
    scatole.clear();
    seleziona(23, 24);
    p->CmdUp_Click();
    esegui();
    EXPECT_TRUE(scatole.empty());
    EXPECT_EQ(cellaEcu(0, 0), prima);
  }
}

TEST_F(MappaEcuTest, SimplifiedViewBoxEndsAsTheEcusConfigurationByte) {
  const int prima = std::stoi(dato("cb 15"));
  auto* chk = p->get<gui::CheckBox>("ChkSIM");
  ASSERT_NE(chk, nullptr);
  chk->setValue((prima & 0x08) ? 0 : 1);
  // The click is carried out at the next free refresh.
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  p->AggiornaCursMappa();
  ASSERT_EQ(ModMain::OperazioneRichiesta, 58);
  esegui();
  EXPECT_TRUE(scatole.empty());
  const int dopo = std::stoi(dato("cb 15"));
  EXPECT_EQ(dopo & 0x08, (prima & 0x08) ^ 0x08);
  EXPECT_EQ(dopo & ~0x08, prima & ~0x08);
  EXPECT_EQ(ModBlck::ByteConfigurazione[15], dopo);
  // The box shows what the ECU now holds.
  p->AggiornaCursMappa();
  EXPECT_EQ(chk->Value() != 0, (dopo & 0x08) != 0);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
}

TEST_F(MappaEcuTest, MapToLineSwitchEndsAsTheEcusLine) {
  ASSERT_EQ(std::stoi(dato("cb 15")) & 0x04, 0);
  p->CmdSwictMap_Click();
  ASSERT_EQ(ModMain::OperazioneRichiesta, 51);
  scatole.clear();  // the question
  esegui();
  EXPECT_TRUE(scatole.empty());
  EXPECT_EQ(std::stoi(dato("cb 15")) & 0x04, 0x04);
  // The map area holds the packed line the image holds.
  EXPECT_EQ(mappaEcu(), mappaImmagine());
  std::vector<int32_t> letta;
  maps::ModRetta::LeggiRettaDaMatrice(ModBlck::MappaIniezione, letta);
  EXPECT_EQ(letta, ModBlck::VettoreRetta);
}

// The map-to-line switch rewrites the map area the engine runs on, as the
// line-to-map one does: with the key on it is refused with the same box.
// With the key off it asks first, as the carburation page's switch does:
// the map the ECU holds is lost, and switching back gives a map rebuilt
// from the line.
TEST_F(MappaEcuTest, MapToLineSwitchIsRefusedWithTheKeyOnAndAsksWithItOff) {
  dato("key on");
  kvrtest::ControlloEcusim::leggi({1});
  ASSERT_NE(ModBlck::ValoreBlocco(1, 37) & 0x01, 0);
  const std::string mappa = mappaEcu();
  const std::string cb15 = dato("cb 15");
  ASSERT_EQ(std::stoi(cb15) & 0x04, 0);
  const ModBlck::Configurazione16 scrittura = ModBlck::ByteConfigurazioneScrittura;
  mdi->show();
  QTest::mouseClick(p->get<gui::KqButton>("CmdSwictMap"), Qt::LeftButton);
  EXPECT_EQ(scatole, std::vector<std::string>{"Entry 17"});
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura, scrittura);
  esegui();
  EXPECT_EQ(dato("cb 15"), cb15);
  EXPECT_EQ(mappaEcu(), mappa);

  // Key off: the question; a No leaves the ECU on its map, cell by cell.
  dato("key off");
  kvrtest::ControlloEcusim::leggi({1});
  const int cella00 = cellaEcu(0, 0);
  scatole.clear();
  siNo = msgbox::No;
  QTest::mouseClick(p->get<gui::KqButton>("CmdSwictMap"), Qt::LeftButton);
  EXPECT_EQ(scatole, std::vector<std::string>{"Map to line?"});
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  esegui();
  EXPECT_EQ(dato("cb 15"), cb15);
  EXPECT_EQ(cellaEcu(0, 0), cella00);
  EXPECT_EQ(mappaEcu(), mappa);

  // A Yes switches.
  scatole.clear();
  siNo = msgbox::Yes;
  QTest::mouseClick(p->get<gui::KqButton>("CmdSwictMap"), Qt::LeftButton);
  EXPECT_EQ(scatole, std::vector<std::string>{"Map to line?"});
  EXPECT_EQ(ModMain::OperazioneRichiesta, 51);
  scatole.clear();
  esegui();
  EXPECT_TRUE(scatole.empty());
  EXPECT_EQ(std::stoi(dato("cb 15")) & 0x04, 0x04);
}

// The pictures of the map page, the live-data dump and the axis editor on
// the simulated ECU with its engine running, with the product's texts in
// both languages.
class MappaEcuSchermate : public MappaEcuTest {
 protected:
  void SetUp() override {
    prodotto = true;
    MappaEcuTest::SetUp();
  }
};

TEST_F(MappaEcuSchermate, MapPageDumpAndAxisEditor) {
  const std::string separatore = ModMain::SeparatoreDecimale;
  dato("key on");
  dato("engine start");
  dato("rpm 2600");
  dato("load 45");
  ASSERT_EQ(ModBlck::LeggiBloccoDaEcu(1), 0);
  ASSERT_EQ(ModBlck::LeggiBloccoDaEcu(2), 0);
  ModMain::StatoConnessione = 2;
  for (int i = 0; i < 3; ++i) mdi->Timer2_Timer();
  ModMain::FinestraEspertoAperta = -1;
  auto* dump = dynamic_cast<maps::FrmExpert*>(mdi->Finestra("FrmExpert"));
  ASSERT_NE(dump, nullptr);
  dump->show();
  dump->AggiornaValori();
  const QString dove = kvrtest::CartellaFoto();
  for (int lingua : {0, 1}) {
    SCOPED_TRACE(lingua);
    dizionarioProdotto.SetIdLingua(static_cast<int16_t>(lingua));
    ModMain::SeparatoreDecimale = lingua == 1 ? "," : ".";
    p->CaricaLingua();
    p->CaricaAssiInMatrice();
    mdi->Timer2_Timer();
    QApplication::processEvents();
    const QString fine = lingua == 1 ? "-it.png" : ".png";
    EXPECT_TRUE(p->grab().toImage().save(dove + "/map-page-ecusim" + fine));
    EXPECT_TRUE(dump->grab().toImage().save(dove + "/dump-ecusim" + fine));
    gui::FormsEnvironment env;
    env.dictionary = &testiProdotto;
    maps::FrmChangeAxis assi(nullptr, env);
    assi.show();
    QApplication::processEvents();
    EXPECT_TRUE(assi.grab().toImage().save(dove + "/axis-editor-ecusim" + fine));
    assi.CmdAnnulla_Click();
  }
  ModMain::SeparatoreDecimale = separatore;
  ModMain::FinestraEspertoAperta = 0;
  EXPECT_TRUE(scatole.empty());
}

}  // namespace
