// The configuration pages against the real bridge and the simulated ECU:
// every write path from the user's action to what the ECU then holds and
// back on the page; a refused write shows the failure and the page shows
// the image; the screenshots of the four pages and of the value-entry
// dialog in both languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "support/AreaDovutaRig.h"
#include "support/ControlloEcusim.h"
#include "support/FineBridge.h"
#include "support/FinestraSenzaCollegamento.h"
#include "ConfigPagineSupport.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/LiveData.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/FlexGrid.h"
#include "gui/KqButton.h"
#include "gui/TextBox.h"
#include "integration/BridgeRig.h"
#include "mainwindow/GlobaliFinestra.h"
#include "gui/OptionButton.h"
#include "maps/FrmChangeAxis.h"
#include "maps/FrmEnterValue.h"
#include "maps/UndoMappa.h"
#include "pages/config/FRM_KVRCarburazione.h"
#include "pages/config/FRM_KVRGestione.h"
#include "pages/config/FRM_KVRLambda.h"
#include "pages/config/FRM_KVRSensori.h"
#include "platform/Pty.h"

namespace {

using MDIFrmConfigEcu = kvrtest::MDIFrmSenzaCollegamento;

// Each test gets its own simulated ECU and bridge, a main window and a freshly read image. A page
// action only queues an operation in ModMain; esegui then runs one timer tick that carries it out.
// The tests compare three places: what the page shows, the program's image in ModBlck, and what
// the ECU reports over its control channel.
class ConfigEcuTest : public ::testing::Test, public configtest::PaginaTest, public kvrtest::ControlloEcusim {
 protected:
  void SetUp() override {
    // The confirmed map and the undo flag are global and would otherwise carry over from the
    // previous test.
    ModBlck::DimenticaMappaConfermata();
    ModMain::UndoDisponibile = 0;
    avviaEcuEBridge(cartella, ecu, {"--seed", (rig::Stage() / "lng" / "06 LPG_ZR100-MAPPA.xqn").string()});
    // A failed ASSERT inside a helper returns only from that helper, so the set-up has to stop
    // itself here.
    if (HasFatalFailure()) return;
    // The factory is in place before Prepara, so the window under test is the variant without its
    // own connection handling.
    crea = [](const mainwindow::OpzioniMDIFrm& o) -> std::unique_ptr<mainwindow::MDIFrm> {
      return std::make_unique<MDIFrmConfigEcu>(o);
    };
    Prepara();
    ModMain::RichiestaConnessione = 0;
    ModMain::StatoConnessione = 2;
    leggiTutto();
  }
  // The window is closed before the bridge it talks through.
  void TearDown() override {
    Chiudi();
    kvrtest::ChiudiBridge();
    ModMain::StatoConnessione = 0;
  }
  // The image as the connection reads it.
  void leggiTutto() {
    leggiImmagine({1, 2, 3, 11, 12, 15}, true);
    if (HasFatalFailure()) return;
    // The filtered values start as a copy of block 1, so they agree with the image just read.
    ModBlck::ValoriFiltrati() = ModBlck::BlocchiEcu[1].Valori;
  }
  // Runs a single timer tick, hence a single queued operation. An action that queues a follow-up
  // needs a second call, as the axis test shows.
  void esegui() {
    ModMain::StatoConnessione = 2;
    mdi->Timer1_Timer();
    // A refused write leaves the bridge to be set up again, as the
    // connection does.
    if (ModMain::RichiestaConnessione != 0) {
      ASSERT_EQ(rig::Connetti(1), 0);
      ModMain::RichiestaConnessione = 0;
    }
  }
  // Skips the three characters of "OK " and reads the leading number of the reply. A reply with
  // nothing after it gives -1000, which no byte or cell can equal.
  int numero(const std::string& comando) {
    const std::string r = comandi.request(comando);
    EXPECT_EQ(r.rfind("OK ", 0), 0u) << comando << ": " << r;
    return r.size() > 3 ? std::stoi(r.substr(3)) : -1000;
  }
  // Takes map coordinates, not grid ones. The small grid shows every second map row and column, so
  // grid position n is map index 2 * (n - 1): grid 5 is map 8.
  int cellaEcu(int r, int c) { return numero("map " + std::to_string(r) + "," + std::to_string(c)); }
  int valoreEcu(int b, int v) { return numero("get " + std::to_string(b) + ":" + std::to_string(v)); }
  void comando(const std::string& c) { ASSERT_EQ(comandi.request(c).rfind("OK", 0), 0u) << c; }
  template <class T>
  T* pagina(int id, const char* nome) {
    mdi->SelezioneScheda(id);
    // Showing a page may leave an operation pending; clearing it makes sure the next tick runs
    // only what the test asks for.
    ModMain::OperazioneRichiesta = 0;
    return dynamic_cast<T*>(mdi->Form(nome));
  }
  // What a user sees: the page over the live image, in both languages.
  void fotografa(int id, const char* nome, const std::string& file, const std::function<void()>& prima = {}) {
    // The extra step runs once per language, after the page is selected and before the ticks that
    // fill in live values, so it must tolerate a page already prepared in the first round.
    for (int lingua : {0, 1}) {
      Lingua(lingua);
      mdi->SelezioneScheda(id);
      ModMain::OperazioneRichiesta = 0;
      if (prima) prima();
      for (int i = 0; i < 12; ++i) mdi->Timer2_Timer();
      QApplication::processEvents();
      EXPECT_TRUE(Fotografa(mdi->Form(nome), file + (lingua == 0 ? "-en" : "-it")));
    }
    Lingua(0);
  }

  // Members are destroyed in reverse order, so the folder outlives the simulator that was started
  // with it.
  rig::Cartella cartella;
  rig::Ecusim ecu;
};

TEST_F(ConfigEcuTest, CarburationEditsReachTheEcuAndComeBack) {
  auto* p = pagina<config::FRM_KVRCarburazione>(19, "FRM_KVRCarburazione");
  ASSERT_NE(p, nullptr);
  gui::FlexGrid* g = p->GrdSmall();
  const int prima = cellaEcu(2, 2);
  ASSERT_EQ(g->TextMatrix(2, 2), QString::number(prima));
  g->setCol(2);
  g->setRow(2);
  p->CmdUp_Click();
  esegui();
  // The ECU is asked first and the grid afterwards: the grid alone could show the new value
  // without it having been written.
  EXPECT_EQ(cellaEcu(2, 2), prima + 1);
  EXPECT_EQ(g->TextMatrix(2, 2), QString::number(prima + 1));
  EXPECT_TRUE(g->isEnabled());
  p->CmdUndo_Click();
  esegui();
  EXPECT_EQ(cellaEcu(2, 2), prima);

  // Kept for the default-map step further down, which must bring this cell back after the paste
  // has changed it.
  const int originale = cellaEcu(4, 4);
  // Paste: cells one and two of grid row 3 (map row 4, columns 4 and 6).
  g->setCol(3);
  g->setRow(3);
  QApplication::clipboard()->setText("90\t91");
  // Key 86 with shift mask 2 is Ctrl+V. The code goes through a variable because the handler takes
  // it by reference.
  int v = 86;
  p->GrdSmall_KeyUp(v, 2);
  esegui();
  EXPECT_EQ(cellaEcu(4, 4), 90);
  EXPECT_EQ(cellaEcu(4, 6), 91);
  EXPECT_EQ(cellaEcu(4, 5), 90);  // the hidden column between them: 90 + CInt(0.5)
  EXPECT_EQ(g->TextMatrix(3, 4), "91");

  // Enter through the value-entry dialog: set 150.
  QTimer::singleShot(50, mdi.get(), [this] {
    auto* d = dynamic_cast<maps::FrmEnterValue*>(mdi->FinestraCaricata("FrmEnterValue"));
    ASSERT_NE(d, nullptr);
    d->TxtValue()->setText("150");
    d->OptTipoOper(2)->setValue(true);
    d->Conferma();
  });
  g->setCol(5);
  g->setRow(5);
  int invio = 13;
  p->GrdSmall_KeyUp(invio, 0);
  esegui();
  EXPECT_EQ(cellaEcu(8, 8), 150);

  // The default map back from its file.
  ModMain::FileDefaultGpl = (rig::Stage() / "lng" / "06 LPG_ZR100-RETTA.xqn").string();
  // The canned answer to the confirmation box; the reset is queued as operation 17 once it is
  // accepted.
  risposta = msgbox::Yes;
  p->CmdResetMap_Click();
  ASSERT_EQ(ModMain::OperazioneRichiesta, 17);
  ASSERT_EQ(scatole.size(), 1u);  // the question
  // The expected question is removed, so that the loop at the end of the test reports only
  // unexpected boxes.
  scatole.clear();
  esegui();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(cellaEcu(4, 4), originale);

  // The flat-map box as switch byte 15 bit 0x01.
  p->get<gui::CheckBox>("ChkSpiana")->setValue(1);
  p->ChkSpiana_Click();
  p->AggiornaCursMappaSmall();
  esegui();
  EXPECT_EQ(numero("cb 15") & 0x01, 1);
  for (auto& b : scatole) ADD_FAILURE() << b.text;
}

TEST_F(ConfigEcuTest, BlockWritesOfTheOtherPagesReachTheEcu) {
  auto* s = pagina<config::FRM_KVRSensori>(18, "FRM_KVRSensori");
  ASSERT_NE(s, nullptr);
  // Picks an entry other than the current one, so there is a real change to write. Entry 2 stands
  // for 700 and entry 3 for 800, and choosing it queues operation 7 at once.
  s->Combo("CmbSwtchBar")->setListIndex(s->Combo("CmbSwtchBar")->ListIndex() == 2 ? 3 : 2);
  const int atteso = s->Combo("CmbSwtchBar")->ListIndex() == 2 ? 700 : 800;
  ASSERT_EQ(ModMain::OperazioneRichiesta, 7);
  esegui();
  EXPECT_EQ(valoreEcu(3, 39), atteso);
  EXPECT_EQ(s->Combo("CmbSwtchBar")->ListIndex(), atteso == 700 ? 2 : 3);
  ModMain::OperazioneRichiesta = 0;
  s->Combo("CmbDeltaMinTempGas")->setListIndex(3);
  esegui();
  EXPECT_EQ(valoreEcu(15, 4), 15);

  auto* m = pagina<config::FRM_KVRGestione>(20, "FRM_KVRGestione");
  ASSERT_NE(m, nullptr);
  m->optionHigh_Click(1);
  esegui();
  // High strategy 1 is 0x40 in the top two bits of byte 15. Being a change, it also brings its
  // presets, the first of which goes to byte 8.
  EXPECT_EQ(numero("cb 15") & 0xC0, 0x40);
  EXPECT_EQ(numero("cb 8"), m->Presets().MaxPowDef[0]);
  EXPECT_TRUE(m->get<gui::KqButton>("optionHigh", 1)->Value());
  // Flips the current selection, which is stored as bit 0x80 of a value that also holds other
  // bits.
  const int mono = m->Combo("CmbMonoFuel")->ListIndex() == 1 ? 0 : 1;
  m->Combo("CmbMonoFuel")->setListIndex(mono);
  esegui();
  EXPECT_EQ((valoreEcu(2, 2) & 0x80) != 0, mono == 1);
  m->Combo("cmb_maxduty_time")->setListIndex(2);
  esegui();
  EXPECT_EQ(valoreEcu(15, 1), 192);

  auto* l = pagina<config::FRM_KVRLambda>(14, "FRM_KVRLambda");
  ASSERT_NE(l, nullptr);
  l->Combo("CmbSondaSel")->setListIndex(4);
  // One probe choice rewrites a whole set of block 11 values. They are counted before the tick,
  // while they are still queued.
  ASSERT_EQ(ModBlck::ModificheBlocco11.size(), 52u);
  esegui();
  EXPECT_EQ(valoreEcu(3, 38), 4);
  EXPECT_EQ(valoreEcu(11, 65), 65);  // 1300 mV
  EXPECT_EQ(valoreEcu(11, 66), 55);  // 1100 mV
  EXPECT_EQ(valoreEcu(11, 63), 60);
  // The level is stored as 65 counts and shown in volts: 65 * 5 / 255 = 1.27.
  EXPECT_EQ(l->Livello("TxtEmulLevAltoAnte")->Text(), "1,27");
  l->Combo("CmbFiltro")->setListIndex(2);
  esegui();
  // The filter is the high nibble of its byte, so the low nibble is masked off before comparing.
  EXPECT_EQ((valoreEcu(11, 70) & 0xF0) / 16, 2);
  EXPECT_EQ(l->Combo("CmbFiltro")->ListIndex(), 2);
  for (auto& b : scatole) ADD_FAILURE() << b.text;
}

// The pattern is the same for each page: remember the shown state, make the simulator refuse one
// command, change something, then expect a message box and the old state. The fault is cleared
// before the next read, so that only the write under test is refused.
TEST_F(ConfigEcuTest, RefusedWritesAreShownAndThePageShowsTheImage) {
  auto* s = pagina<config::FRM_KVRSensori>(18, "FRM_KVRSensori");
  ASSERT_NE(s, nullptr);
  const int bar = s->Combo("CmbSwtchBar")->ListIndex();
  comando("fault status=0xFE cmd=0x11 always");
  s->Combo("CmbSwtchBar")->setListIndex(bar == 1 ? 4 : 1);
  esegui();
  EXPECT_FALSE(scatole.empty());
  comando("fault clear");
  // Selecting the page again redraws it from the image, which must still hold the old choice.
  mdi->SelezioneScheda(18);
  EXPECT_EQ(s->Combo("CmbSwtchBar")->ListIndex(), bar);

  // The management page writes over two commands: the duty-time combo goes out with 0x6F, the
  // strategy buttons with 0x32. After either refusal both the combo and byte 15 must be unchanged.
  for (const char* cmd : {"0x6F", "0x32"}) {
    scatole.clear();
    auto* m = pagina<config::FRM_KVRGestione>(20, "FRM_KVRGestione");
    const int prima = m->Combo("cmb_maxduty_time")->ListIndex();
    const uint8_t b15 = ModBlck::ByteConfigurazione[15];
    comando(std::string("fault status=0xFE cmd=") + cmd + " always");
    if (std::string(cmd) == "0x6F") m->Combo("cmb_maxduty_time")->setListIndex(prima == 5 ? 6 : 5);
    else m->optionLow_Click((b15 & 0x30) == 0x10 ? 2 : 1);
    esegui();
    comando("fault clear");
    EXPECT_FALSE(scatole.empty()) << cmd;
    EXPECT_EQ(m->Combo("cmb_maxduty_time")->ListIndex(), prima) << cmd;
    EXPECT_EQ(ModBlck::ByteConfigurazione[15], b15) << cmd;
  }

  scatole.clear();
  auto* l = pagina<config::FRM_KVRLambda>(14, "FRM_KVRLambda");
  const int filtro = l->Combo("CmbFiltro")->ListIndex();
  comando("fault status=0xFE cmd=0x42 always");
  l->Combo("CmbFiltro")->setListIndex(filtro == 1 ? 2 : 1);
  esegui();
  comando("fault clear");
  EXPECT_FALSE(scatole.empty());
  EXPECT_EQ(l->Combo("CmbFiltro")->ListIndex(), filtro);

  scatole.clear();
  auto* c = pagina<config::FRM_KVRCarburazione>(19, "FRM_KVRCarburazione");
  // Map cell 0,0 is grid cell 1,1, because grid row and column 0 hold the axis headings.
  const int cella = cellaEcu(0, 0);
  comando("fault status=0xFE cmd=0x13 always");
  c->GrdSmall()->setCol(1);
  c->GrdSmall()->setRow(1);
  c->CmdDw_Click();
  esegui();
  comando("fault clear");
  EXPECT_FALSE(scatole.empty());
  EXPECT_EQ(cellaEcu(0, 0), cella);
  EXPECT_TRUE(c->GrdSmall()->isEnabled());  // the page is given back
}

// The axis button opens the map's axis editor over the page; the axes it
// applies reach the ECU (the vectors first, then the resampled map) and
// head the page's grid.
TEST_F(ConfigEcuTest, AxisEditorOpenedFromThePageReachesTheEcu) {
  auto* p = pagina<config::FRM_KVRCarburazione>(19, "FRM_KVRCarburazione");
  ASSERT_NE(p, nullptr);
  maps::CartellaFileDebug = cartella.p;
  int passi = -1;
  // The editor blocks inside CmdChgAxis_Click, so this runs from its event loop. The last rpm
  // point is moved to another list entry, and its new raw step is noted before OK is pressed.
  QTimer::singleShot(0, mdi.get(), [&passi] {
    maps::FrmChangeAxis* d = maps::FrmChangeAxis::Aperto();
    ASSERT_NE(d, nullptr);
    gui::ComboBox* c = d->CmbRPM(11);
    const int ultimo = c->ListCount() - 1;
    c->setListIndex(c->ListIndex() == ultimo ? ultimo - 1 : ultimo);
    passi = ModBlck::AsseRpm[23];
    d->CmdOk_Click();
  });
  p->CmdChgAxis_Click();
  maps::CartellaFileDebug.clear();
  EXPECT_EQ(maps::FrmChangeAxis::Aperto(), nullptr);
  // Two operations in sequence: 23 writes the axes, and running it queues 11, which writes the
  // map. The resampled map is copied before either, to prove that writing the axes does not alter
  // it.
  ASSERT_EQ(ModMain::OperazioneRichiesta, 23);
  const auto ricampionata = ModBlck::MappaIniezione;
  esegui();
  EXPECT_EQ(numero("axis rpm 23"), passi);
  ASSERT_EQ(ModMain::OperazioneRichiesta, 11);
  esegui();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(ModBlck::MappaIniezione, ricampionata);
  EXPECT_EQ(cellaEcu(0, 22), ricampionata[0][22]);
  // A raw step is 64 rpm and the heading is rounded to the nearest 250: step 100 is 6400 rpm and
  // would show as 6500. Grid column 12 is map column 22.
  const double giri = std::nearbyint(passi * 64.0 / 250.0) * 250.0;
  EXPECT_EQ(p->GrdSmall()->TextMatrix(0, 12), QString::number(giri));
  EXPECT_EQ(p->GrdSmall()->TextMatrix(1, 12), QString::number(ricampionata[0][22]));
  for (auto& b : scatole) ADD_FAILURE() << b.text;
}

// Map to line from the page (operation 51): with the mode bytes refused the
// refusal costs the link, the ECU keeps its map mode and gets its map back
// with the next connection's read; then the switch goes through: the line
// built from the map's diagonal is the ECU's area, its mode byte is set and
// the line editor's page is shown.
TEST_F(ConfigEcuTest, MapToLineSwitchThroughTheEcu) {
  comando("key off");
  // Reads block 1 again so that the program's image knows the key is off before the switch is
  // requested.
  ASSERT_EQ(ModBlck::LeggiBloccoDaEcu(1), 0);
  auto* p = pagina<config::FRM_KVRCarburazione>(19, "FRM_KVRCarburazione");
  ASSERT_NE(p, nullptr);
  // The whole table as text, to compare once the refused switch has been undone.
  const std::string mappa = comandi.request("table map");
  ASSERT_EQ(numero("cb 15") & 0x04, 0);

  comando("fault status=0xFE cmd=0x32 after=1 always");
  p->CmdSwitch2Retta_Click();
  ASSERT_EQ(ModMain::OperazioneRichiesta, 51);
  scatole.clear();  // the question
  // The tick is run by hand because esegui would reconnect and clear the connection request that
  // is checked below.
  ModMain::StatoConnessione = 2;
  mdi->Timer1_Timer();
  EXPECT_FALSE(scatole.empty());
  // The map page of the ECU's mode, the small one only with its bit.
  EXPECT_EQ(ModMain::SchedaCorrente, (ModBlck::ByteConfigurazione[15] & 0x08) ? 19 : 12);
  EXPECT_EQ(ModBlck::ByteConfigurazione[15] & 0x04, 0);
  EXPECT_EQ(p->GrdSmall()->TextMatrix(2, 2), QString::number(ModBlck::MappaIniezione[2][2]));
  ASSERT_EQ(ModMain::RichiestaConnessione, 1);
  comando("fault clear");
  ModBlck::MappaGas letta{};
  ModBlck::Configurazione16 cfg{};
  // The reconnection's own read must restore the map, so the table is compared only after it, with
  // the fault already cleared.
  ASSERT_TRUE(kvrtest::RicollegaELeggiArea(letta, cfg));
  EXPECT_EQ(comandi.request("table map"), mappa);
  EXPECT_EQ(numero("cb 15") & 0x04, 0);

  // The second attempt starts from a full fresh read, and the page is selected again because the
  // failed switch may have left another one showing.
  leggiTutto();
  scatole.clear();
  p = pagina<config::FRM_KVRCarburazione>(19, "FRM_KVRCarburazione");
  p->CmdSwitch2Retta_Click();
  ASSERT_EQ(ModMain::OperazioneRichiesta, 51);
  scatole.clear();
  esegui();
  for (auto& b : scatole) ADD_FAILURE() << b.text;
  EXPECT_NE(numero("cb 15") & 0x04, 0);
  EXPECT_EQ(ModMain::SchedaCorrente, 2);
  // This local map hides the fixture's simulator of the same name within the test.
  ModBlck::MappaGas ecu{};
  ASSERT_EQ(ModBlck::LeggiMappa(ecu, cfg), 0);
  std::vector<int32_t> retta;
  // Turns the area read from the ECU back into line form, so that it can be compared entry by
  // entry with the program's vector, indices 0 to 156.
  ModMain::LeggiRettaDaMatrice(ecu, retta);
  for (size_t i = 0; i <= 156; ++i) ASSERT_EQ(retta[i], ModBlck::VettoreRetta[i]) << i;
  // The line's first entries come from the map's first diagonal cell.
  EXPECT_EQ(retta[0], std::clamp<int32_t>(ModBlck::MappaIniezione[0][0], 1, 255));
}

TEST_F(ConfigEcuTest, Screenshots) {
  comando("key on");
  comando("engine start");
  comando("rpm 2600");
  // 9 is 0x08, which selects the small map page, plus 0x01, the flat-map switch.
  comando("cb 15=9");
  // The simulator was changed behind the program's back, so the image must be read again before
  // the pictures.
  leggiTutto();
  fotografa(19, "FRM_KVRCarburazione", "config-carburation", [this] {
    auto* p = dynamic_cast<config::FRM_KVRCarburazione*>(mdi->Form("FRM_KVRCarburazione"));
    // Selects a block of nine cells, columns 4 to 6 by rows 3 to 5, so that the picture shows a
    // selection.
    p->GrdSmall()->setCol(4);
    p->GrdSmall()->setRow(3);
    p->GrdSmall()->setColSel(6);
    p->GrdSmall()->setRowSel(5);
    p->AggiornaXY();
  });
  fotografa(18, "FRM_KVRSensori", "config-sensors", [this] {
    auto* s = dynamic_cast<config::FRM_KVRSensori*>(mdi->Form("FRM_KVRSensori"));
    // The page survives the change of language, so the panel button is pressed only if it is not
    // already down.
    if (!s->get<gui::KqButton>("CMD_SENSORI", 0)->Value()) {
      s->get<gui::KqButton>("CMD_SENSORI", 0)->setValue(true);
      s->CMD_SENSORI_Click(0);
    }
  });
  for (int pannello : {1, 2})
    fotografa(18, "FRM_KVRSensori", pannello == 1 ? "config-sensors-temperature" : "config-sensors-pressure",
              [this, pannello] {
                auto* s = dynamic_cast<config::FRM_KVRSensori*>(mdi->Form("FRM_KVRSensori"));
                if (!s->get<gui::KqButton>("CMD_SENSORI", pannello)->Value()) {
                  s->get<gui::KqButton>("CMD_SENSORI", pannello)->setValue(true);
                  s->CMD_SENSORI_Click(pannello);
                }
              });
  fotografa(20, "FRM_KVRGestione", "config-management");
  fotografa(20, "FRM_KVRGestione", "config-management-advanced", [this] {
    auto* m = dynamic_cast<config::FRM_KVRGestione*>(mdi->Form("FRM_KVRGestione"));
    // The advanced panel is opened only while hidden, since a second click in the other language
    // could close it again.
    if (!m->control("FRM_ADV")->Visible()) m->CMDAdvanced_Click();
  });
  comando("set 2:2=16");
  leggiTutto();
  fotografa(14, "FRM_KVRLambda", "config-lambda");
  // The value-entry dialog over the carburation page.
  for (int lingua : {0, 1}) {
    Lingua(lingua);
    auto* p = pagina<config::FRM_KVRCarburazione>(19, "FRM_KVRCarburazione");
    // Scheduled before the Enter key, which blocks while the dialog is open. The picture is taken
    // from inside, and Annulla then closes the dialog without applying the 5.
    QTimer::singleShot(100, mdi.get(), [this, lingua] {
      auto* d = dynamic_cast<maps::FrmEnterValue*>(mdi->FinestraCaricata("FrmEnterValue"));
      ASSERT_NE(d, nullptr);
      d->TxtValue()->setText("5");
      EXPECT_TRUE(Fotografa(d, lingua == 0 ? "config-value-entry-en" : "config-value-entry-it"));
      d->Annulla();
    });
    int invio = 13;
    p->GrdSmall_KeyUp(invio, 0);
  }
}

}  // namespace

namespace {

// Unlike a refusal, the link here goes silent at the map write. The operation must still end,
// leaving the grid usable and showing the program's image.
TEST_F(ConfigEcuTest, LinkDroppedDuringTheMapWriteLeavesThePageOnTheImage) {
  auto* p = pagina<config::FRM_KVRCarburazione>(19, "FRM_KVRCarburazione");
  ASSERT_NE(p, nullptr);
  gui::FlexGrid* g = p->GrdSmall();
  comando("fault drop-after=0 mode=silent cmd=0x13");
  g->setCol(2);
  g->setRow(2);
  p->CmdUp_Click();
  ASSERT_EQ(ModMain::OperazioneRichiesta, 11);
  // The tick is run directly, because esegui would reconnect and hide the request checked below.
  ModMain::StatoConnessione = 2;
  mdi->Timer1_Timer();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_NE(ModMain::RichiestaConnessione, 0);  // the port is searched again
  EXPECT_TRUE(g->isEnabled());
  EXPECT_EQ(g->TextMatrix(2, 2), QString::number(ModBlck::MappaIniezione[2][2]));
  EXPECT_FALSE(scatole.empty());
  // The request is global, so it is withdrawn before the next test starts.
  ModMain::RichiestaConnessione = 0;
}

}  // namespace
