// The main window's load, closing, layout and its link tick: the request
// flags served in their order and the link state each combination leads to.
#include <QCloseEvent>

#include "MainWindowTestSupport.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModMainEcu.h"
#include "gui/Label.h"
#include "gui/Twips.h"
#include "support/CaseNames.h"

using namespace mwtest;
using ModMain::StatoConnessione;

TEST_F(MainWindowTest, LoadShowsHomeSeedsImageAndRaisesConnect) {
  EXPECT_EQ(ModMain::SchedaCorrente, 16);
  EXPECT_TRUE(visibile("FRM_KVRMenu"));
  EXPECT_TRUE(visibile("FRM_KVRLanguage"));
  EXPECT_TRUE(visibile("FRM_KVRConnected"));
  EXPECT_FALSE(visibile("FrmUpdate"));  // the home switch hides it again
  EXPECT_FALSE(visibile("FRM_KVRMain"));
  EXPECT_EQ(connessioneDopoCaricamento, 1);
  EXPECT_TRUE(mdi->Timer1Abilitato());
  EXPECT_TRUE(mdi->Timer2Abilitato());
  EXPECT_EQ(mdi->FotogrammaMostrato(), 5);
  EXPECT_EQ(spia("FRM_KVRConnected")->fotogramma, 5);
  EXPECT_EQ(ModBlck::ValoreBlocco(3, 0), 8);
  EXPECT_EQ(ModBlck::ValoreBlocco(3, 1), 8);
  EXPECT_EQ(ModBlck::ValoreBlocco(3, 42), 1);
  EXPECT_EQ(ModBlck::ValoreBlocco(5, 6), 8);
  // The replay test shows the order of the arguments: entry 1 of block 3 first, then entry 0. Here
  // both seeds are 8, so a swap of the two would not show in this check.
  EXPECT_FLOAT_EQ(ModBlck::FattoreRpm, ModBlck::CalcolaFattoreRpm(8, 8));
  EXPECT_EQ(mdi->OrdineCreazione().size(), 29u);
}

// The fixture has already built a window by the time the body runs. It is torn down and set up
// again with caricaSubito off, so that this test can build its own window with the splash hook in
// the options. The call log is emptied first, so the positions compared below belong to this load
// alone.
TEST_F(MainWindowTest, LoadCallsSettingsLanguagesChangeoverListAndSplashFade) {
  caricaSubito = false;
  TearDown();
  SetUp();
  Registro().clear();
  mainwindow::OpzioniMDIFrm o;
  o.dizionario = &dizionario;
  o.timerReali = false;
  bool dissolvenza = false;
  o.AvviaDissolvenzaSplash = [&] { dissolvenza = true; };
  gui::FormsEnvironment env;
  env.dictionary = &dizionario;
  // Every form of the creation order gets a spy page. Name and environment are captured by copy,
  // so each factory keeps its own name after the loop has moved on.
  for (const std::string& nome : mainwindow::MDIFrm::OrdineCreazione())
    o.pagine[nome] = [nome, env](QWidget* a) -> mainwindow::PaginaMDI* { return new PaginaSpia(nome, a, env); };
  mdi = std::make_unique<MDIFrmProva>(o);
  mdi->MDIForm_Load();
  EXPECT_TRUE(dissolvenza);
  const auto& r = Registro();
  // A missing call gives r.size() as its position. The two ASSERT_LT checks therefore prove that
  // both calls were made; without them a missing second call would still pass the order check.
  auto pos = [&](const std::string& c) { return std::find(r.begin(), r.end(), c) - r.begin(); };
  ASSERT_LT(pos("FrmMisc.ElencaSelezionaLingue"), static_cast<long>(r.size()));
  ASSERT_LT(pos("FRM_KVRCommutazione.RiempiComboCommutazione"), static_cast<long>(r.size()));
  EXPECT_LT(pos("FrmMisc.ElencaSelezionaLingue"), pos("FRM_KVRCommutazione.RiempiComboCommutazione"));
}

// The cases sit on both sides of each limit. A width of 779 px or a height of 399 px is refused,
// while 780 x 400 is laid out. The class then changes between 1051 and 1052 px (15765 and 15780
// twips), 1175 and 1176 px (17625 and 17640), and 1266 and 1267 px (18990 and 19005).
TEST_F(MainWindowTest, SizeClassFollowsWidthAndSmallWindowsAreNotLaidOut) {
  const double dpi = gui::logicalDpi(mdi.get());
  auto twips = [&](int px) { return gui::pixelsToTwips(px, dpi); };
  struct Caso {
    int larghezzaPx, altezzaPx;
    int classe;  // -1: not laid out, the class stays
  };
  // At 96 dpi 15 twips make a pixel: 780 px = 11700 twips, 400 px = 6000.
  const Caso casi[] = {{779, 500, -1}, {1300, 399, -1}, {780, 400, 9},  {1051, 500, 9},
                       {1052, 500, 10}, {1175, 500, 10}, {1176, 500, 11}, {1266, 500, 11}, {1267, 500, 12}};
  for (const Caso& c : casi) {
    // 42 is none of the expected classes. Setting it again for each case shows whether this resize
    // wrote the class, and keeps the result of the previous case from passing as the new one.
    ModMain::ClasseDimensione = 42;
    mdi->resize(c.larghezzaPx, c.altezzaPx);
    mdi->MDIForm_Resize();
    SCOPED_TRACE(c.larghezzaPx);
    EXPECT_EQ(ModMain::ClasseDimensione, c.classe < 0 ? 42 : c.classe) << twips(c.larghezzaPx);
  }
}

TEST_F(MainWindowTest, FrameLayoutPlacesStripsPageAreaAndBottomStrip) {
  mdi->resize(1200, 800);  // 18000 x 12000 twips
  mdi->MDIForm_Resize();
  const double dpi = gui::logicalDpi(mdi.get());
  // The expected values start from the frame's size, not from the size passed to resize, so a
  // window border or title bar would be counted in W and H.
  const double W = gui::pixelsToTwips(mdi->frameGeometry().width(), dpi);
  const double H = gui::pixelsToTwips(mdi->frameGeometry().height(), dpi);
  auto px = [&](double l, double t, double w, double h) { return gui::toPixels({l, t, w, h}, dpi); };
  // The page area takes the height the strips leave. With H = 12000 it is 12000 - 720 - 750 - 1650
  // - 105 = 8775 twips: the top strip ends at 870, the pages run from 990 to 9765 and the bottom
  // strip from 9885 to 11535, with gaps of 120 between them. With W = 18000 the top menu, the
  // pages and the dashboard all end at 17775.
  const double hp = H - 720 - 750 - 1650 - 105;
  EXPECT_EQ(mdi->Form("FRM_KVRConnected")->geometry(), px(120, 120, 1350, 750));
  EXPECT_EQ(mdi->Form("FRM_KVRMenuTop2")->geometry(), px(1470, 120, W - 1350 - 345, 750));
  EXPECT_EQ(mdi->Form("FRM_KVRMain")->geometry(), px(120, 990, W - 345, hp));
  EXPECT_EQ(mdi->Form("FRM_KVRDashBoard")->geometry(), px(1590, 990 + hp + 120, W - 465 - 1350, 1650));
  EXPECT_EQ(mdi->Form("FrmCommutatore")->geometry(), px(120, 990 + hp + 120, 1350, 1650));
  EXPECT_EQ(mdi->Form("FrmUpdate")->geometry(), px((W - 3000) / 2, (H - 375) / 2, 3000, 375));
  // The large page of the current id (16: the home menu) is placed too.
  EXPECT_EQ(mdi->Form("FRM_KVRMenu")->geometry(), px(120, 990, W - 345, hp));
  // Pages 8 and 15 place their main forms.
  for (auto [id, nome] : {std::pair{8, "FRM_KVRCarburazione"}, std::pair{15, "FRM_KVRGestione"}}) {
    // The form is first moved to a place the layout does not use, so the match below proves that
    // ResizaFormPese moved it for this page id.
    mdi->Form(nome)->setGeometryTwips(0, 0, 3000, 3000);
    ModMain::SchedaCorrente = id;
    mdi->ResizaFormPese();
    EXPECT_EQ(mdi->Form(nome)->geometry(), px(120, 990, W - 345, hp)) << id;
  }
}

// Closing takes two steps. The close event is refused and leaves a quit request, with the display
// timer stopped; the link tick then serves the request, sets state 5, unloads the window and stops
// its own timer. Code that closes the window must therefore let one more link tick run.
TEST_F(MainWindowTest, UserCloseBecomesQuitRequestAndNextTickUnloads) {
  QCloseEvent e;
  QApplication::sendEvent(mdi.get(), &e);
  EXPECT_FALSE(e.isAccepted());
  EXPECT_EQ(ModMain::RichiestaUscita, 1);
  EXPECT_FALSE(mdi->Timer2Abilitato());
  EXPECT_FALSE(mdi->Scaricato());
  // A pending connect request is served before the quit, as the connect_and_quit case shows.
  // Clearing it leaves the quit as the work of this tick.
  ModMain::RichiestaConnessione = 0;
  mdi->Timer1_Timer();
  EXPECT_EQ(StatoConnessione, 5);
  EXPECT_TRUE(mdi->Scaricato());
  EXPECT_FALSE(mdi->Timer1Abilitato());
}

TEST_F(MainWindowTest, EveryCloseIsRefusedDuringFirmwareUpdate) {
  StatoConnessione = 6;
  for (int modo : {0, 1, 2, 3}) {
    int cancel = 0;
    // Reset in each round, so a quit request raised by one unload mode is reported for that mode
    // and does not carry over to the next.
    ModMain::RichiestaUscita = 0;
    mdi->MDIForm_QueryUnload(cancel, modo);
    EXPECT_EQ(cancel, 1) << modo;
    EXPECT_EQ(ModMain::RichiestaUscita, 0) << modo;
  }
  mdi->ScaricaDaCodice();
  EXPECT_FALSE(mdi->Scaricato());
  // A bridge time-out during the update waits for the update to let go,
  // so its outcome stays on the page: then the quit request moves the link
  // to 5 before the unload.
  ModMain::RichiestaOffline = 1;
  ModMain::RichiestaUscita = 1;
  ModMain::RichiestaConnessione = 0;
  mdi->Timer1_Timer();
  EXPECT_EQ(StatoConnessione, 6);
  EXPECT_FALSE(mdi->Scaricato());
  // 2 is the cancel request. Without a quit it leaves state 6 for the rest of the tick and asks
  // for a reconnect, as in the last case of the table below. With the quit pending, the same tick
  // goes on to state 5 and unloads.
  ModMain::RichiestaFirmware = 2;
  mdi->Timer1_Timer();
  EXPECT_EQ(StatoConnessione, 5);
  EXPECT_TRUE(mdi->Scaricato());
}

TEST_F(MainWindowTest, EnablingTheEditingFormsDoesNothingAfterQuitRequest) {
  mdi->AbilitaDisabilitaForm(0);
  EXPECT_FALSE(mdi->Form("FRM_KVRMain")->isEnabled());
  EXPECT_FALSE(mdi->Form("FRM_KVRDiagnosi")->isEnabled());
  EXPECT_TRUE(mdi->Form("FrmLogger")->isEnabled());  // not in the list
  ModMain::RichiestaUscita = 1;
  // 0 disables the listed forms and -1 asks to enable them. With the quit request pending the call
  // is ignored, so the forms stay as the first call left them.
  mdi->AbilitaDisabilitaForm(-1);
  EXPECT_FALSE(mdi->Form("FRM_KVRMain")->isEnabled());
}

// ---- The link tick ----

struct CasoRichieste {
  const char* nome;
  // Link states used in the cases: 0 searching, 2 connected, 3 executing an operation, 4 offline,
  // 5 quitting, 6 firmware update.
  int32_t statoIniziale;
  uint8_t connessione, offline, autotuning, firmware, uscita;
  // Number of the requested operation, 0 for none. It is run in state 2 and ignored in the cases
  // that start in 0 or 3 or that quit.
  int32_t operazione;
  bool ricercaChiedeOffline;  // the port search raises the offline request (STOP)
  int32_t statoFinale;
  // The link procedures the tick must call, compared as a whole list: an extra call, a missing one
  // or a different order fails the case.
  std::vector<std::string> chiamate;
};

class RichiesteTest : public MainWindowTest, public ::testing::WithParamInterface<CasoRichieste> {};

// Every request is written before the tick, so nothing the window's load left behind can reach a
// case. One call of Timer1_Timer then has to serve the whole combination.
TEST_P(RichiesteTest, RequestsOfOneTickLeadToState) {
  const CasoRichieste& c = GetParam();
  StatoConnessione = c.statoIniziale;
  ModMain::RichiestaConnessione = c.connessione;
  ModMain::RichiestaOffline = c.offline;
  ModMain::RichiestaAutoTuning = c.autotuning;
  ModMain::RichiestaFirmware = c.firmware;
  ModMain::RichiestaUscita = c.uscita;
  ModMain::OperazioneRichiesta = c.operazione;
  // Replaces the scripted search, which otherwise connects. The request it raises is seen later in
  // the same tick, so connect_stopped ends in state 4 without the version check.
  if (c.ricercaChiedeOffline) mdi->cerca = [] { ModMain::RichiestaOffline = 1; };
  mdi->Timer1_Timer();
  EXPECT_EQ(StatoConnessione, c.statoFinale);
  EXPECT_EQ(mdi->chiamate, c.chiamate);
  // Requests are used up by the tick that serves them. The firmware cancel is the exception: it
  // raises the connect request itself, and that one waits for the next tick.
  EXPECT_EQ(ModMain::RichiestaConnessione, c.firmware == 2 ? 1 : 0);
  EXPECT_EQ(ModMain::RichiestaOffline, 0);
  EXPECT_EQ(ModMain::RichiestaAutoTuning, 0);
}

using V = std::vector<std::string>;
std::string CaseName(const CasoRichieste& c) { return c.nome; }
// GoogleTest finds this overload through the namespace of the argument and prints the case name in
// failure messages; without it the raw bytes of the struct would be shown.
void PrintTo(const CasoRichieste& c, std::ostream* os) { *os << CaseName(c); }

// The cases fix the order within a tick: connect, offline, then one piece of work in state 2, with
// a quit overriding that work. Auto-tuning and a requested operation each take the place of the
// cyclic read, so a tick does not do both. In connect_and_quit the search and the version check
// still run, but the cyclic read does not, and in quit the pending operation 7 is left undone.
INSTANTIATE_TEST_SUITE_P(
    Combinazioni, RichiesteTest,
    ::testing::Values(
        CasoRichieste{"connect", 0, 1, 0, 0, 0, 0, 0, false, 2,
                      V{"CercaPortaEConnetti", "VerificaVersioneFirmware", "LeggiDatiCiclici"}},
        CasoRichieste{"connect_stopped", 0, 1, 0, 0, 0, 0, 0, true, 4, V{"CercaPortaEConnetti"}},
        CasoRichieste{"connect_and_offline", 2, 1, 1, 0, 0, 0, 0, false, 4, V{"CercaPortaEConnetti"}},
        CasoRichieste{"offline", 2, 0, 1, 0, 0, 0, 0, false, 4, V{}},
        CasoRichieste{"autotuning", 2, 0, 0, 1, 0, 0, 0, false, 2, V{"EseguiAutoTuning"}},
        CasoRichieste{"connect_then_autotuning", 0, 1, 0, 1, 0, 0, 0, false, 2,
                      V{"CercaPortaEConnetti", "VerificaVersioneFirmware", "EseguiAutoTuning"}},
        CasoRichieste{"idle_poll", 2, 0, 0, 0, 0, 0, 0, false, 2, V{"LeggiDatiCiclici"}},
        CasoRichieste{"operation", 2, 0, 0, 0, 0, 0, 7, false, 2, V{"EseguiOperazione"}},
        CasoRichieste{"searching_does_nothing", 0, 0, 0, 0, 0, 0, 7, false, 0, V{}},
        CasoRichieste{"executing_does_nothing", 3, 0, 0, 0, 0, 0, 7, false, 3, V{}},
        CasoRichieste{"quit", 2, 0, 0, 0, 0, 1, 7, false, 5, V{}},
        CasoRichieste{"connect_and_quit", 0, 1, 0, 0, 0, 1, 0, false, 5,
                      V{"CercaPortaEConnetti", "VerificaVersioneFirmware"}},
        CasoRichieste{"firmware_cancel_reconnects_next_tick", 6, 0, 0, 0, 2, 0, 0, false, 6, V{}}),
    casenames::ByCaseName());

TEST_F(MainWindowTest, OperationRunsInStateThreeThenBackToTwo) {
  StatoConnessione = 2;
  ModMain::OperazioneRichiesta = 2;
  mdi->Timer1_Timer();
  // State 3 is what keeps a link tick arriving during the operation from starting another one: the
  // executing_does_nothing case shows such a tick calling nothing.
  EXPECT_EQ(mdi->statoDuranteOperazione, 3);
  EXPECT_EQ(StatoConnessione, 2);
}

TEST_F(MainWindowTest, CaptionsOnConnectAndOffline) {
  ModMain::SuffissoTitolo = " (demo)";
  mdi->cerca = [] { ModMain::RichiestaOffline = 1; };
  ModMain::RichiestaConnessione = 1;
  mdi->Timer1_Timer();
  // The two spaces are expected: one belongs to the title and the other is the leading space of
  // the suffix.
  EXPECT_EQ(mdi->windowTitle(), QStringLiteral("KVR Test 5.71.04 - 03/03/2015 - [OFFLINE]  (demo)"));
}

TEST_F(MainWindowTest, FirstOfflineStartLoadsTheDefaultFileInTheSameTick) {
  ModMain::PrimoAvvioOffline = 1;
  ModMain::FileDefaultGpl = CartellaStage() + "/lng/06 LPG_ZR100-MAPPA.xqn";
  ModMain::RichiestaOffline = 1;
  // Any non-empty suffix will do; it lets the check below prove that loading the default file
  // clears it.
  ModMain::SuffissoTitolo = "x";
  mdi->Timer1_Timer();
  EXPECT_EQ(StatoConnessione, 4);
  EXPECT_EQ(ModMain::PrimoAvvioOffline, 0);
  // No operation may be left waiting, or a later tick would carry out the load again.
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(ModMain::SuffissoTitolo, "");
  EXPECT_EQ(ModMain::FileConfigurazioneDaCaricare, ModMain::FileDefaultGpl);
  // The default file's block 2 frame is now the image's.
  EXPECT_EQ(ModBlck::BlocchiEcu[2].RispostaGrezza.substr(0, 4), std::string("\x42\x01\x15\x0D", 4));
  // A second offline start loads nothing.
  ModBlck::BlocchiEcu[2].RispostaGrezza = "kept";
  // The first start cleared PrimoAvvioOffline, so this one must leave the image alone. The marker
  // text in block 2 would be overwritten by another load.
  ModMain::RichiestaOffline = 1;
  mdi->Timer1_Timer();
  EXPECT_EQ(ModBlck::BlocchiEcu[2].RispostaGrezza, "kept");
}

// Going offline zeroes entries 0 to 32 of block 1 and leaves the rest. All entries start at 5, so
// the loop shows the cleared range and entry 33 shows where it ends; the size check comes first
// because that entry is read.
TEST_F(MainWindowTest, OfflineStartClearsLiveDataAndKeepsBlockThreeReference) {
  auto& v1 = ModBlck::BlocchiEcu[1].Valori;
  ASSERT_GT(v1.size(), 33u);
  for (auto& x : v1) x = 5;
  ModBlck::BlocchiEcu[3].Valori[2] = 77;
  ModMain::TaraturaInterrottaMarcatore = -1.0;
  ModMain::RichiestaOffline = 1;
  mdi->Timer1_Timer();
  for (size_t i = 0; i <= 32; ++i) EXPECT_EQ(v1[i], 0) << i;
  EXPECT_EQ(v1[33], 5);
  // Entry 2 was set to 77 just before the tick, so equality shows that the reference was taken
  // from the block's current values.
  EXPECT_EQ(ModMain::RiferimentoBlocco3.Valori, ModBlck::BlocchiEcu[3].Valori);
  EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, 0.0);
}

// The marker -1 stands for results still to be sent. They go out after the version check and
// before the first cyclic read, and the marker returns to 0 so that the next connection does not
// send them again.
TEST_F(MainWindowTest, InterruptedTuningResultsAreSentAgainOnlyWhenConnected) {
  ModMain::TaraturaInterrottaMarcatore = -1.0;
  ModMain::RichiestaConnessione = 1;
  mdi->Timer1_Timer();
  EXPECT_EQ(mdi->chiamate, (V{"CercaPortaEConnetti", "VerificaVersioneFirmware", "RinviaRisultatiTuning",
                              "LeggiDatiCiclici"}));
  EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, 0.0);
}

TEST_F(MainWindowTest, AutoTuningWaitsWhileTheDisplayTickIsSuspended) {
  StatoConnessione = 2;
  ModMain::RichiestaAutoTuning = 1;
  ModMain::SchedaCorrente = 16;
  // The link tick runs inside the home page's refresh, as inside its event pump.
  spia("FRM_KVRMenu")->durantePagina16 = [this] { mdi->Timer1_Timer(); };
  // Page 16 makes the display tick refresh the home page, whose hook runs a link tick inside it.
  // That nested tick must leave the auto-tuning request raised, so it is postponed and not lost.
  mdi->Timer2_Timer();
  EXPECT_EQ(ModMain::RichiestaAutoTuning, 1);
  EXPECT_EQ(StatoConnessione, 2);
  spia("FRM_KVRMenu")->durantePagina16 = nullptr;
  mdi->Timer1_Timer();
  EXPECT_EQ(ModMain::RichiestaAutoTuning, 0);
  // Just the last call is compared, because the nested tick may have logged calls of its own
  // before it.
  EXPECT_EQ(mdi->chiamate.back(), "EseguiAutoTuning");
}

// The spy page needs the controls that the firmware procedure reads and writes. The window is
// therefore torn down, the preparation hook registered, and the window created afterwards. Labels
// stand in for the buttons, since the test looks at nothing but their enabled state.
TEST_F(MainWindowTest, FirmwareStartInBootModeOrWithEngineStopped) {
  gui::ControlSpec s;
  s.kind = gui::ControlKind::Label;
  s.name = "LblMsg";
  s.box = {0, 0, 3000, 600};
  TearDown();
  caricaSubito = false;
  SetUp();
  prepara["FrmFirmware"] = [s](PaginaSpia* p) {
    p->add<gui::Label>(s);
    for (const char* n : {"CmdOldSW", "CmdCancel", "CmdOk", "CmdUpdate"}) {
      gui::ControlSpec b = s;
      b.name = n;
      p->add<gui::Label>(b);
    }
  };
  Crea();
  auto* fw = mdi->Form("FrmFirmware");
  std::string rifiuto;
  ModMain::MostraMessaggioFirmware = [&](const std::string& t) { rifiuto = t; };

  // Key on: refused, nothing changes; an unidentified ECU (no answer, no
  // boot identity) is no boot loader.
  StatoConnessione = 2;
  ModBlck::BlocchiEcu[1].Valori[37] = 1;
  // With both strings empty the answer equals the boot identity, so equality alone must not count
  // as boot mode.
  ModBlck::BlocchiEcu[0].RispostaGrezza.clear();
  ModMain::IdentitaBoot.clear();
  ModMain::RichiestaFirmware = 1;
  mdi->Timer1_Timer();
  EXPECT_EQ(StatoConnessione, 2);
  EXPECT_TRUE(mdi->Timer2Abilitato());

  // Boot mode: entered although the check refuses; its text is replaced.
  ModMain::IdentitaBoot = "BOOT01";
  // The key entry is still 1 from the refused attempt, so the matching identity is the one thing
  // that lets this request through.
  ModBlck::BlocchiEcu[0].RispostaGrezza = "BOOT01";
  ModMain::RichiestaFirmware = 1;
  mdi->Timer1_Timer();
  EXPECT_EQ(StatoConnessione, 6);
  // The display refresh stays off for the whole update and comes back with the cancel.
  EXPECT_FALSE(mdi->Timer2Abilitato());
  EXPECT_FALSE(fw->control("CmdOldSW")->Enabled());
  EXPECT_TRUE(fw->control("CmdCancel")->Enabled());
  EXPECT_TRUE(fw->control("CmdOk")->Enabled());
  EXPECT_FALSE(fw->control("CmdUpdate")->Enabled());
  EXPECT_EQ(fw->get<gui::Label>("LblMsg")->Caption(), QStringLiteral("Firmware text 27\n\nFirmware text 28"));

  // Cancel: reconnect on the next tick, refresh again.
  ModMain::RichiestaFirmware = 2;
  mdi->Timer1_Timer();
  EXPECT_EQ(ModMain::RichiestaConnessione, 1);
  EXPECT_TRUE(mdi->Timer2Abilitato());
  EXPECT_TRUE(fw->control("CmdUpdate")->Enabled());
  EXPECT_FALSE(fw->control("CmdCancel")->Enabled());
  // The cancel tick itself does not reconnect; the connect request it left is served here.
  mdi->Timer1_Timer();
  EXPECT_EQ(StatoConnessione, 2);  // the scripted search connects
}

TEST_F(MainWindowTest, OfflineTickOpensTheChosenLogOnlyWhenAsked) {
  StatoConnessione = 4;
  // First tick without the flag: being offline is not enough to open a log. The flag is cleared
  // once served, so the file is not opened again at each tick.
  mdi->Timer1_Timer();
  EXPECT_TRUE(chiamateDi({"FrmLogger"}).empty());
  ModMain::ApriLoggerRichiesto = 1;
  mdi->Timer1_Timer();
  EXPECT_EQ(chiamateDi({"FrmLogger"}), (V{"FrmLogger.ApriFileLogger"}));
  EXPECT_EQ(ModMain::ApriLoggerRichiesto, 0);
}

// The qualified calls bypass the overrides of the test window and run the base class procedures.
// The search just raises the offline request, which the tick then turns into state 4, and the
// operation is dropped by clearing its number so that it is not tried again.
TEST_F(MainWindowTest, StandInLinkGoesOfflineAtTheFirstTick) {
  // The real procedures, not the scripted ones.
  mdi->mainwindow::MDIFrm::CercaPortaEConnetti();
  EXPECT_EQ(ModMain::RichiestaOffline, 1);
  ModMain::OperazioneRichiesta = 9;
  mdi->mainwindow::MDIFrm::EseguiOperazione();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
}
