// The gas map page against the real bridge and the simulated ECU: a step
// edit, its undo and redo, and a paste reach the ECU as the map cells the
// ECU then holds; a refused map write is shown and its piece is sent again
// by the next write.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <filesystem>

#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "gui/FlexGrid.h"
#include "integration/BridgeRig.h"
#include "mainwindow/MDIFrm.h"
#include "maps/FrmMatrix.h"
#include "maps/UndoMappa.h"
#include "platform/Pty.h"
#include "support/TableDictionary.h"

void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o);

namespace {

namespace fs = std::filesystem;

// The main window without its own connection and poll: the test connects.
class MDIFrmMappaEcu : public mainwindow::MDIFrm {
 public:
  using mainwindow::MDIFrm::MDIFrm;
  void CercaPortaEConnetti() override { ModMain::StatoConnessione = 2; }
  void VerificaVersioneFirmware(const std::string&, const std::string&) override {}
  void LeggiDatiCiclici() override {}
  void RinviaRisultatiTuning() override {}
  void InizializzaObd() override {}
};

class MappaEcuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msgbox::setSink([this](const msgbox::Request& r) {
      scatole.push_back(r.text);
      return msgbox::defaultAnswer(r.buttons);
    });
    std::vector<std::string> lingua0(50, "-");
    lingua0[9] = "Entry 9";
    lingua0[29] = "Entry 29";
    dizionario.languages = {lingua0};
    ModBlck::CaricaDefinizioniBlocchi((rig::Stage() / "bin" / "SetObd.ini").string());
    ModBlck::DimenticaMappaConfermata();
    ModMain::OperazioneRichiesta = 0;
    ModMain::UndoDisponibile = 0;

    const std::string controllo = (cartella.p / "ctl.sock").string();
    ASSERT_TRUE(ecu.avvia({"--fast", "--control", controllo}));
    ASSERT_TRUE(comandi.connect(controllo));
    ASSERT_TRUE(rig::AvviaBridgeSuCom1(cartella.p, ecu.pty));

    mainwindow::OpzioniMDIFrm o;
    o.timerReali = false;
    o.dizionario = &dizionario;
    RegistraPagine_maps(o);
    mdi = std::make_unique<MDIFrmMappaEcu>(o);
    mdi->resize(1200, 800);
    mdi->MDIForm_Load();
    ModMain::RichiestaConnessione = 0;
    ModMain::StatoConnessione = 2;
    // The map as the connection reads it.
    ASSERT_EQ(ModBlck::LeggiMappa(ModBlck::MappaIniezione, ModBlck::ByteConfigurazione), 0);
    mdi->SelezioneScheda(12);
    ModMain::OperazioneRichiesta = 0;
    p = dynamic_cast<maps::FrmMatrix*>(mdi->Form("FrmMatrix"));
    ASSERT_NE(p, nullptr);
  }
  void TearDown() override {
    mdi.reset();
    if (ModPipe::BridgeAttivo()) ModPipe::InviaComando(1, {}, 2000000);
    ModPipe::TerminaBridge();
    msgbox::setSink({});
    ModMain::OperazioneRichiesta = 0;
    ModMain::StatoConnessione = 0;
  }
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

  rig::Cartella cartella;
  rig::Ecusim ecu;
  platform::LineSocketClient comandi;
  kvrtest::TableDictionary dizionario;
  std::vector<std::string> scatole;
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

TEST_F(MappaEcuTest, ARefusedMapWriteIsShownAndSentAgainByTheNext) {
  const int prima = cellaEcu(0, 0);
  const int nuovo = prima == 255 ? 254 : prima + 1;
  // Always: the bridge resends a refused frame before it gives up.
  ASSERT_EQ(comandi.request("fault status=0xFE cmd=0x13 always").rfind("OK", 0), 0u);
  seleziona(1, 1);
  if (prima == 255) p->CmdDw_Click(); else p->CmdUp_Click();
  esegui();
  EXPECT_FALSE(scatole.empty());
  EXPECT_EQ(cellaEcu(0, 0), prima);
  EXPECT_TRUE(p->GrdInj()->isEnabled());  // the page is given back after the failure

  // The next edit elsewhere also sends the piece the failure left behind.
  ASSERT_EQ(comandi.request("fault clear").rfind("OK", 0), 0u);
  // The failure left the bridge out of its polling mode and raised the
  // reconnect request; the link is set up again as the connection does.
  if (ModMain::RichiestaConnessione != 0) {
    ASSERT_EQ(ModPipe::InviaComando(3, std::string(1, '\1'), ModBlck::AttesaPipeUsec), 0);
    ModMain::RichiestaConnessione = 0;
  }
  scatole.clear();
  seleziona(23, 24);
  p->CmdUp_Click();
  esegui();
  EXPECT_TRUE(scatole.empty());
  EXPECT_EQ(cellaEcu(0, 0), nuovo);
}

}  // namespace
