// Page switching (the forms and strips of every page id, the archive
// request, the per-page preparation) and the display refresh (what each page
// id refreshes, the connection picture, the stop after the quit request).
#include <set>

#include "MainWindowTestSupport.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "gui/KqButton.h"
#include "gui/OptionButton.h"
#include "support/CaseNames.h"

using namespace mwtest;
using V = std::vector<std::string>;

namespace {

// The switch tests look for visible forms by these names alone, so a form missing from this list
// could stay up without failing a case. FRM_KVRConnected is listed but skipped in the comparison,
// because it has its own check.
const std::vector<std::string> kPagine = {
    "FRM_KVRMain", "FRM_KVRMap", "FRM_KVRMenu", "FRM_KVRMenuTopEx", "FRM_KVRMenuTop2", "FRM_KVRLanguage",
    "FRM_KVRConnected", "FRM_KVRCommutazione", "FRM_KVRCarburazione", "FRM_KVRDiagnosi", "FRM_KVRSensori",
    "FRM_KVRGestione", "FRM_KVRLoadSave", "FrmMisc", "FrmLogger", "FrmInjSetPopUp", "FrmSeqInj", "FrmUpdate",
    "FrmRetta", "FrmError", "FrmFirmware", "FrmCompensa", "FrmAutoTuning", "FRM_KVRLambda", "FrmObd",
    "FrmMatrix"};

}  // namespace

// One page id with the exact set of forms that must be up after switching to it. An empty set
// means that nothing but the corner panel may show, as for ids 4, 9, 23 and -1.
struct CasoScheda {
  int32_t id;
  std::set<std::string> visibili;  // besides the corner panel
};

class SchedeTest : public MainWindowTest, public ::testing::WithParamInterface<CasoScheda> {};

// The whole set of visible forms is compared, so a form left over from the page before fails a
// case just as a missing one does.
TEST_P(SchedeTest, PageIdShowsItsFormsAndStripOnly) {
  const CasoScheda& c = GetParam();
  // Start from a page with other forms up, so the switch must hide them.
  mdi->SelezioneScheda(15);
  // For the case with id 15 this is a second switch to the page already shown, so that case also
  // covers repeating a page.
  mdi->SelezioneScheda(c.id);
  // The id is stored as given even when it has no page, as with 23 and -1.
  EXPECT_EQ(ModMain::SchedaCorrente, c.id);
  std::set<std::string> visti;
  for (const std::string& n : kPagine)
    if (n != "FRM_KVRConnected" && visibile(n)) visti.insert(n);
  EXPECT_EQ(visti, c.visibili);
  EXPECT_TRUE(visibile("FRM_KVRConnected"));
}

// GoogleTest accepts only letters, digits and underscores in a case name, so the minus sign of id
// -1 could not be pasted in as it is; the number goes through casenames::Number.
std::string CaseName(const CasoScheda& c) { return "id" + casenames::Number(c.id); }
// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// struct. Without it a failing case would print the struct as raw bytes.
void PrintTo(const CasoScheda& c, std::ostream* os) { *os << CaseName(c); }

// Some ids share a form and differ in the rest: 3 adds FrmInjSetPopUp to what 22 shows, and 15
// adds FrmSeqInj to what 20 shows. Id 16 shows two forms and neither of the menu strips.
INSTANTIATE_TEST_SUITE_P(
    Pagine, SchedeTest,
    ::testing::Values(
        CasoScheda{0, {"FRM_KVRMain", "FRM_KVRMenuTop2"}}, CasoScheda{1, {"FrmLogger", "FRM_KVRMenuTop2"}},
        CasoScheda{2, {"FrmRetta", "FRM_KVRMenuTopEx"}},
        CasoScheda{3, {"FRM_KVRDiagnosi", "FrmInjSetPopUp", "FRM_KVRMenuTopEx"}}, CasoScheda{4, {}},
        CasoScheda{5, {"FrmAutoTuning", "FRM_KVRMenuTop2"}}, CasoScheda{6, {"FRM_KVRMap", "FRM_KVRMenuTopEx"}},
        CasoScheda{7, {"FrmObd", "FRM_KVRMenuTopEx"}}, CasoScheda{8, {"FrmCompensa", "FRM_KVRMenuTopEx"}},
        CasoScheda{9, {}}, CasoScheda{10, {"FrmMisc", "FRM_KVRMenuTop2"}},
        CasoScheda{11, {"FrmError", "FRM_KVRMenuTop2"}}, CasoScheda{12, {"FrmMatrix", "FRM_KVRMenuTopEx"}},
        CasoScheda{13, {"FrmFirmware", "FRM_KVRMenuTop2"}}, CasoScheda{14, {"FRM_KVRLambda", "FRM_KVRMenuTopEx"}},
        CasoScheda{15, {"FRM_KVRGestione", "FrmSeqInj", "FRM_KVRMenuTopEx"}},
        CasoScheda{16, {"FRM_KVRMenu", "FRM_KVRLanguage"}},
        CasoScheda{17, {"FRM_KVRCommutazione", "FRM_KVRMenuTopEx"}},
        CasoScheda{18, {"FRM_KVRSensori", "FRM_KVRMenuTopEx"}},
        CasoScheda{19, {"FRM_KVRCarburazione", "FRM_KVRMenuTopEx"}},
        CasoScheda{20, {"FRM_KVRGestione", "FRM_KVRMenuTopEx"}},
        CasoScheda{21, {"FRM_KVRLoadSave", "FRM_KVRMenuTop2"}},
        CasoScheda{22, {"FRM_KVRDiagnosi", "FRM_KVRMenuTopEx"}}, CasoScheda{23, {}}, CasoScheda{-1, {}}),
    casenames::ByCaseName());

// Page 8 keeps the page it was opened from on screen beneath it, so what it shows depends on the
// previous id. The table of cases above reaches it from 15, which is not one of these three, and
// there FrmCompensa stands alone with the strip.
TEST_F(MainWindowTest, CompensationTablesOpenOverTheMapPageTheyCameFrom) {
  for (int32_t sotto : {12, 19, 2}) {
    mdi->SelezioneScheda(sotto);
    mdi->SelezioneScheda(8);
    const char* atteso = sotto == 12 ? "FrmMatrix" : sotto == 19 ? "FRM_KVRCarburazione" : "FrmRetta";
    EXPECT_TRUE(visibile(atteso)) << sotto;
    EXPECT_TRUE(visibile("FrmCompensa"));
  }
}

// ModificaDaArchiviare at -1 marks a record still to be archived, and OperazioneRichiesta holds
// one code at a time. The switch may queue its 63 when that code is 0; otherwise it leaves both
// values alone, so the record waits for a later switch.
TEST_F(MainWindowTest, ArchiveRecordIsQueuedByTheFirstSwitchWithNothingPending) {
  ModMain::ModificaDaArchiviare = -1;
  // A code already in the slot: overwriting 7 with 63 would lose the pending operation.
  ModMain::OperazioneRichiesta = 7;
  mdi->SelezioneScheda(0);
  EXPECT_EQ(ModMain::ModificaDaArchiviare, -1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 7);
  // Frees the slot by hand. The next switch goes to the same page 0, which shows that the archive
  // request does not need a change of page.
  ModMain::OperazioneRichiesta = 0;
  mdi->SelezioneScheda(0);
  EXPECT_EQ(ModMain::ModificaDaArchiviare, 0);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 63);
}

// Link state 2 is online and 4 is offline. Operation 2 is requested in the first state and not in
// the second, while the injector form is updated in both.
TEST_F(MainWindowTest, DiagnosisPageReadsBlockThreeOnlyOnline) {
  ModMain::StatoConnessione = 2;
  mdi->SelezioneScheda(3);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 2);
  // Emptied so that the 2 expected next can come from nothing but the second switch.
  ModMain::OperazioneRichiesta = 0;
  mdi->SelezioneScheda(3);  // the same page again repeats every step
  EXPECT_EQ(ModMain::OperazioneRichiesta, 2);
  ModMain::OperazioneRichiesta = 0;
  ModMain::StatoConnessione = 4;
  mdi->SelezioneScheda(3);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  // Three switches give three calls, the offline one included.
  EXPECT_EQ(chiamateDi({"FrmInjSetPopUp"}), (V{"FrmInjSetPopUp.AggiornaSelezioni(1)", "FrmInjSetPopUp.AggiornaSelezioni(1)",
                                               "FrmInjSetPopUp.AggiornaSelezioni(1)"}));
}

// The calls are compared as a sequence, so a changed order fails as well as a missing or an extra
// call.
TEST_F(MainWindowTest, PreparationCallsOfEachPageInOrder) {
  struct Caso {
    int32_t id;
    V chiamate;
  };
  // The cases run in this order on one window, so each starts from the page before it. A switch
  // may also prepare a form other than its own page: id 13 has FrmMisc called before FrmFirmware.
  const Caso casi[] = {
      {0, {"FRM_KVRMain.CaricaLingua_Gen", "FRM_KVRMain.AggiornaScalaSonda"}},
      {6, {"FRM_KVRMap.AggiornaSelezioniCicliche", "FRM_KVRMap.AggiornaSelezioniUnaTantum",
           "FRM_KVRMap.ImpostaAssiMappetta", "FRM_KVRMap.VisualizzaExperz(0)", "FRM_KVRMap.VisualizzaTarget(1)"}},
      {7, {"FrmObd.AzzeraRiferimenti", "FrmObd.AggiornaVisualizzazioni(1)", "FrmObd.AggiornaSelezioniObd"}},
      {11, {"FrmError.AggiornaAbilitazioni", "FrmError.AggiornaVisualizzazioni(1)"}},
      {12, {"FrmMatrix.CaricaAssiInMatrice", "FrmMatrix.CambiaTipoGriglia(12)"}},
      {13, {"FrmMisc.VisualizzaDatiCentralina", "FrmFirmware.CaricaVersioneCentralina"}},
      {15, {"FRM_KVRGestione.AggiornaSelezioni(1)", "FrmSeqInj.AggiornaSelezioni(1)"}},
      {19, {"FRM_KVRCarburazione.CaricaAssiInMatrice", "FRM_KVRCarburazione.CambiaTipoGriglia(19)"}},
      {17, {"FRM_KVRCommutazione.RiempiComboCommutazione", "FRM_KVRCommutazione.AggiornaSelezioni(1)"}},
      {10, {"FrmMisc.SettaPortaDiComunicazione", "FrmMisc.VisualizzaDatiCentralina", "FrmMisc.ElencaSelezionaLingue"}},
  };
  // The log is filtered by all these forms at once rather than by the current page, so a stray
  // call to another page in the list shows up as an extra entry.
  const std::vector<std::string> pagine = {"FRM_KVRMain", "FRM_KVRMap", "FrmObd", "FrmError", "FrmMatrix",
                                           "FrmMisc", "FrmFirmware", "FRM_KVRGestione", "FrmSeqInj",
                                           "FRM_KVRCarburazione", "FRM_KVRCommutazione"};
  for (const Caso& c : casi) {
    // Drops the calls of the previous case, which would otherwise be counted in this one.
    Registro().clear();
    mdi->SelezioneScheda(c.id);
    EXPECT_EQ(chiamateDi(pagine), c.chiamate) << c.id;
  }
}

TEST_F(MainWindowTest, LoggerOptionsFollowTheLinkState) {
  // GoogleTest has already run SetUp, so it is undone and run again with caricaSubito off. That
  // leaves time to register the page's controls in prepara before Crea builds the window.
  TearDown();
  caricaSubito = false;
  SetUp();
  prepara["FrmLogger"] = [](PaginaSpia* p) {
    gui::ControlSpec s;
    s.kind = gui::ControlKind::OptionButton;
    s.name = "OptRun";
    for (int i = 0; i <= 1; ++i) {
      s.index = i;
      s.box = {120.0 + 1500 * i, 120, 1400, 400};
      p->add<gui::OptionButton>(s);
    }
    s.kind = gui::ControlKind::KqButton;
    s.name = "CmdEsporta";
    // The spec is reused from the loop, which left its index at 1. The button starts hidden, so
    // finding it visible later proves that the switch showed it.
    s.index = -1;
    s.visible = false;
    p->add<gui::KqButton>(s);
  };
  Crea();
  auto* log = mdi->Form("FrmLogger");
  auto* registra = log->get<gui::OptionButton>("OptRun", 0);
  auto* ferma = log->get<gui::OptionButton>("OptRun", 1);
  // Option 0 is chosen beforehand to tell the two outcomes apart: online it must stay chosen,
  // offline the choice must move to option 1.
  registra->setValue(true);
  ModMain::StatoConnessione = 2;
  mdi->SelezioneScheda(1);
  EXPECT_TRUE(registra->Enabled());
  EXPECT_TRUE(ferma->Enabled());
  EXPECT_TRUE(registra->Value());  // online the choice stays
  EXPECT_TRUE(log->control("CmdEsporta")->Visible());
  ModMain::StatoConnessione = 4;
  mdi->SelezioneScheda(1);
  EXPECT_FALSE(registra->Enabled());
  EXPECT_FALSE(ferma->Enabled());
  EXPECT_TRUE(ferma->Value());
}

// The fixture is rebuilt as in the logger test, this time to give the strip its eight buttons
// before the window exists.
TEST_F(MainWindowTest, ParameterStripIsReCaptionedAtEverySwitch) {
  TearDown();
  caricaSubito = false;
  SetUp();
  prepara["FRM_KVRMenuTopEx"] = [](PaginaSpia* p) {
    gui::ControlSpec s;
    s.kind = gui::ControlKind::KqButton;
    s.name = "BUT_Menu";
    for (int i = 0; i <= 7; ++i) {
      s.index = i;
      s.box = {120.0 + 1400 * i, 60, 1300, 600};
      p->add<gui::KqButton>(s);
    }
  };
  Crea();
  auto* strip = mdi->Form("FRM_KVRMenuTopEx");
  EXPECT_EQ(strip->get<gui::KqButton>("BUT_Menu", 0)->Caption(), QStringLiteral("Strip 0"));
  // Entry 49 of language 0 supplies the caption of button 0. It is changed after the window was
  // built, so the new text can appear only if the switch writes the captions again.
  dizionario.languages[0][49] = "<b>Changeover</b> & more";
  mdi->SelezioneScheda(16);  // the strip is captioned even when hidden
  // Dictionary texts are shown as written, never as markup.
  EXPECT_EQ(strip->get<gui::KqButton>("BUT_Menu", 0)->Caption(), QStringLiteral("<b>Changeover</b> & more"));
  // The entry behind button 7 was not touched, so its caption must come out as before.
  EXPECT_EQ(strip->get<gui::KqButton>("BUT_Menu", 7)->Caption(), QStringLiteral("Strip 7"));
}

// ---- Display refresh ----

struct CasoRefresh {
  int32_t id;
  // Copied into FrmCompensa's Parito before the tick. It matters for id 8, where 19 or 2 selects
  // which page's cursor is refreshed along with the table.
  int32_t parito;
  // The expected calls in order, without those that the test sets aside for all ids.
  V chiamate;
};

class RefreshTest : public MainWindowTest, public ::testing::WithParamInterface<CasoRefresh> {};

TEST_P(RefreshTest, TickRefreshesTheVisiblePageAndMapCursor) {
  const CasoRefresh& c = GetParam();
  // Setting the id directly, instead of through SelezioneScheda, keeps the preparation calls of a
  // page switch out of the log.
  ModMain::SchedaCorrente = c.id;
  mdi->Form("FrmCompensa")->Parito = c.parito;
  // Two different values show the argument order: the matrix call must read (9,3), with value 51
  // first and value 50 second.
  ModBlck::BlocchiEcu[1].Valori[50] = 3;
  ModBlck::BlocchiEcu[1].Valori[51] = 9;
  mdi->Timer2_Timer();
  // Calls that do not belong to a case's list are set aside. The two strip calls are checked on
  // their own below; AggiornaXY is dropped, so the cases say nothing about it.
  V pagina;
  for (const std::string& s : Registro())
    if (s != "FRM_KVRDashBoard.VisulizzaBarraVariabili" && s != "FrmCommutatore.VisualizzaStatoCommutatore" &&
        s != "FRM_KVRCarburazione.AggiornaXY")
      pagina.push_back(s);
  EXPECT_EQ(pagina, c.chiamate);
  // The strips are refreshed on every tick, shown or not.
  EXPECT_EQ(chiamateDi({"FRM_KVRDashBoard", "FrmCommutatore"}),
            (V{"FRM_KVRDashBoard.VisulizzaBarraVariabili", "FrmCommutatore.VisualizzaStatoCommutatore"}));
}

// The page id, and the page a compensation table was opened over.
std::string CaseName(const CasoRefresh& c) {
  // The suffix keeps the two cases of id 8 apart, as in id8_over19 and id8_over2, since GoogleTest
  // requires unique names.
  return "id" + casenames::Number(c.id) + (c.parito != 0 ? "_over" + casenames::Number(c.parito) : "");
}
void PrintTo(const CasoRefresh& c, std::ostream* os) { *os << CaseName(c); }

// Id 8 makes its own two calls and then those of the page beneath it: over 19 the same two as id
// 19, over 2 the same one as id 2. FrmError gets AggiornaVisualizzazioni(0) on a tick but (1) when
// its page is opened. An empty list means that the tick leaves that page alone.
INSTANTIATE_TEST_SUITE_P(
    Pagine, RefreshTest,
    ::testing::Values(
        CasoRefresh{0, 0, {"FRM_KVRMain.VisualizzazioneBarreTempoInj", "FRM_KVRMain.AggiornaStatoEcu",
                           "FRM_KVRMain.AggiornaParametriObd", "FRM_KVRMain.AggiornaCorrezioniVarie"}},
        CasoRefresh{3, 0, {"FRM_KVRDiagnosi.AggiornaRealTime", "FRM_KVRDiagnosi.AggiornaIniettorame",
                           "FRM_KVRDiagnosi.RichiediAggiornamentoBlocco3", "FrmInjSetPopUp.AggiornaTempiInj"}},
        CasoRefresh{22, 0, {"FRM_KVRDiagnosi.AggiornaRealTime", "FRM_KVRDiagnosi.AggiornaIniettorame",
                            "FRM_KVRDiagnosi.RichiediAggiornamentoBlocco3"}},
        CasoRefresh{5, 0, {"FrmAutoTuning.VisualizzaDatiTune"}}, CasoRefresh{6, 0, {"FRM_KVRMap.GestioneMAP"}},
        CasoRefresh{7, 0, {"FrmObd.AggiornaVisualizzazione", "FrmObd.AggiornaVisualizzazioni(1)"}},
        CasoRefresh{8, 19, {"FrmCompensa.VisualizzaPuntoTabella", "FrmCompensa.RichiediAggiornamentoBlocco3",
                            "FRM_KVRCarburazione.AggiornaCursMappaSmall",
                            "FRM_KVRCarburazione.VisualizzaPuntoMatrice(9,3)"}},
        CasoRefresh{8, 2, {"FrmCompensa.VisualizzaPuntoTabella", "FrmCompensa.RichiediAggiornamentoBlocco3",
                           "FrmRetta.VisualizzaPuntoInjTimeMod"}},
        CasoRefresh{11, 0, {"FrmError.VisualizzaErrori", "FrmError.RichiediAggiornamentoErrori",
                            "FrmError.AggiornaVisualizzazioni(0)"}},
        CasoRefresh{12, 0, {"FrmMatrix.AggiornaCursMappa", "FrmMatrix.VisualizzaPuntoMatrice(9,3)"}},
        CasoRefresh{14, 0, {"FRM_KVRLambda.AggiornaVisualizzazioniLambda"}},
        CasoRefresh{16, 0, {"FRM_KVRMenu.AggiornaIcone"}},
        CasoRefresh{17, 0, {"FRM_KVRCommutazione.MonitorRiscInj"}},
        CasoRefresh{18, 0, {"FRM_KVRSensori.CaricaLivelliAttuale"}},
        CasoRefresh{19, 0, {"FRM_KVRCarburazione.AggiornaCursMappaSmall",
                            "FRM_KVRCarburazione.VisualizzaPuntoMatrice(9,3)"}},
        CasoRefresh{20, 0, {"FRM_KVRGestione.AggiornaStatoEcu_FrmParam"}},
        CasoRefresh{2, 0, {"FrmRetta.VisualizzaPuntoInjTimeMod"}}, CasoRefresh{1, 0, {}},
        CasoRefresh{10, 0, {}}, CasoRefresh{13, 0, {}}, CasoRefresh{15, 0, {}}, CasoRefresh{21, 0, {}}),
    casenames::ByCaseName());

TEST_F(MainWindowTest, SideWindowsAreRefreshedOnlyWhileTheirFlagsSayOpen) {
  // With no flag raised, a tick must not build any of the side windows. FinestraCaricata reports
  // null for a window not yet built, whereas Finestra would build it and spoil the check.
  mdi->Timer2_Timer();
  for (const char* n : {"FrmExpert", "FrmMappetta", "FrmWizard", "FrmTester", "FrmAbilAutoAdat"})
    EXPECT_EQ(mdi->FinestraCaricata(n), nullptr) << n;
  // The value meaning open differs between flags: -1 for three of them, 1 for MappettaAperta and 2
  // for RispostaAbilAutoAdat.
  ModMain::FinestraEspertoAperta = -1;
  ModMain::MappettaAperta = 1;
  ModMain::WizardAttivo = -1;
  ModMain::RispostaAbilAutoAdat = 2;
  ModMain::TesterAperto = -1;
  Registro().clear();
  mdi->Timer2_Timer();
  // None of these windows existed before this tick, so a raised flag is enough to have its window
  // built and refreshed. The order is that of the tick, not that in which the flags were set.
  EXPECT_EQ(chiamateDi({"FrmExpert", "FrmMappetta", "FrmWizard", "FrmAbilAutoAdat", "FrmTester"}),
            (V{"FrmExpert.AggiornaValori", "FrmMappetta.AggiornaVariabiliMappettaSatellite",
               "FrmWizard.TMR_Wizard_Proc", "FrmAbilAutoAdat.Lampeggio", "FrmTester.AggiornaRealTime",
               "FrmTester.GestioneRichieste"}));
}

TEST_F(MainWindowTest, FloatingObdWindowWaitsUntilItsDataOrBarViewThenCloses) {
  auto* obd = mdi->Finestra("Frm_OBD_Mobile");
  ASSERT_NE(obd, nullptr);
  obd->show();
  // Asks for the window to be closed while InfoObdInAttesa is still 0. The first tick must then
  // neither refresh the window nor close it.
  ModMain::ChiudiObdMobile = -1;
  mdi->Timer2_Timer();
  EXPECT_TRUE(chiamateDi({"Frm_OBD_Mobile", "FrmObd"}).empty());
  EXPECT_NE(mdi->FinestraCaricata("Frm_OBD_Mobile"), nullptr);
  // Now the same tick refreshes the window, triggers FrmObd's command, unloads the window and
  // lowers both flags.
  ModMain::InfoObdInAttesa = 1;
  mdi->Timer2_Timer();
  EXPECT_EQ(chiamateDi({"Frm_OBD_Mobile", "FrmObd"}),
            (V{"Frm_OBD_Mobile.AggiornaOBDMobile", "FrmObd.CmdInfoMinDiff_Click"}));
  EXPECT_EQ(mdi->FinestraCaricata("Frm_OBD_Mobile"), nullptr);
  EXPECT_EQ(ModMain::InfoObdInAttesa, 0);
  EXPECT_EQ(ModMain::ChiudiObdMobile, 0);
}

TEST_F(MainWindowTest, SideWindowDeletedByItsOwnerIsBuiltAnewNotReused) {
  auto* esperto = mdi->Finestra("FrmExpert");
  ASSERT_NE(esperto, nullptr);
  // The window is deleted from outside the main window, which must forget it by itself; a plain
  // stored pointer would be left dangling.
  delete esperto;  // a side window that closed itself for good
  EXPECT_EQ(mdi->FinestraCaricata("FrmExpert"), nullptr);
  Registro().clear();
  mdi->Timer2_Timer();  // the refresh must not reach the deleted window
  EXPECT_TRUE(chiamateDi({"FrmExpert"}).empty());
  auto* nuovo = mdi->Finestra("FrmExpert");
  // The new pointer is not compared with the old one, because the allocator may hand out the same
  // address again.
  ASSERT_NE(nuovo, nullptr);
  EXPECT_EQ(mdi->FinestraCaricata("FrmExpert"), nuovo);
}

TEST_F(MainWindowTest, QuitRequestStopsTheRefreshForGood) {
  ModMain::RichiestaUscita = 1;
  mdi->Timer2_Timer();
  // The whole log is empty, so not even the strips, which are otherwise refreshed on each tick,
  // are reached.
  EXPECT_TRUE(Registro().empty());
  ModMain::RichiestaUscita = 0;  // even if the flag were lowered, the tick stays stopped
  mdi->Timer2_Timer();
  EXPECT_TRUE(Registro().empty());
}

// While the link state is 0 the picture cycles, moving on at calls 6, 12, 18, 24 and 30 to frames
// 0 to 4. In the other states tested it settles on one fixed frame.
TEST_F(MainWindowTest, ConnectionPictureStepsEverySixthCallByLinkState) {
  auto* angolo = spia("FRM_KVRConnected");
  ModMain::StatoConnessione = 0;
  std::vector<int> fotogrammi;
  for (int tick = 1; tick <= 30; ++tick) {  // 3 seconds
    mdi->AggiornaIconaConnessione();
    if (tick % 6 == 0) {
      fotogrammi.push_back(angolo->fotogramma);
    } else if (tick < 6) {
      // Frame 5 is what the panel holds before the first step, so calls 1 to 5 must leave it
      // there.
      EXPECT_EQ(angolo->fotogramma, 5);
    }
  }
  EXPECT_EQ(fotogrammi, (std::vector<int>{0, 1, 2, 3, 4}));
  // State 4 shows frame 5 and the rest show frame 6. The first element is spelled std::pair
  // because the element type of the list is deduced from it; bare braces alone would not compile.
  for (auto [stato, atteso] : {std::pair{4, 5}, {2, 6}, {3, 6}, {5, 6}, {6, 6}, {7, 6}}) {
    ModMain::StatoConnessione = stato;
    // The 30 calls above end on a multiple of six, so six more end exactly on the next step.
    for (int i = 0; i < 6; ++i) mdi->AggiornaIconaConnessione();
    EXPECT_EQ(angolo->fotogramma, atteso) << stato;
    // The frame reported by the main window must agree with the one the corner panel received.
    EXPECT_EQ(mdi->FotogrammaMostrato(), atteso);
  }
}
