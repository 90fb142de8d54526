// The OBD page and its side windows with the real main window, offscreen:
// one operation per refresh and none while a code is pending, each mark
// served with the values of its own click, refreshes that mark and write
// nothing, the feature gate, Esc, the language change both ways, the scan
// tool and wizard buttons, the suggestion's floating table view, the
// switch-off dialog and the mini-map keeping a request until the slot takes
// it, and the pictures of every window in both languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <filesystem>

#include "adaptive/FrmMappetta.h"
#include "core/ConfigIni.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/EcuText.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModMainModelli.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/FlexGrid.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/Shape.h"
#include "gui/ListBox.h"
#include "gui/TextBox.h"
#include "mainwindow/FrmInitObd.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "obd/FrmAbilAutoAdat.h"
#include "obd/FrmCalcoloVacuum.h"
#include "obd/FrmObd.h"
#include "obd/Frm_OBD_Mobile.h"
#include "platform/TextFile.h"
#include "shell/RegistroLingua.h"
#include "support/FinestraPagine.h"
#include "support/TableDictionary.h"
#include "support/ValoreImmagine.h"
#include "DizionarioReale.h"
#include "support/TestStage.h"
#include "support/DefinizioniStage.h"

// Drives the OBD page, its floating windows and its dialogs inside a real main window and checks
// which operation code each action leaves in the single slot ModMain::OperazioneRichiesta. The
// fixture loads the definitions and shows page 7; a test then puts values in the ECU image,
// clicks, and calls the refresh or timer methods by hand. A code stays in the slot until the main
// window's Timer1_Timer carries it out or the test zeroes it, and further requests wait meanwhile.
// The slot, the image and the other ModMain and ModBlck globals outlive a test, so SetUp and
// TearDown put many of them back.
void RegistraPagine_obd(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_adaptive(mainwindow::OpzioniMDIFrm& o);

namespace {

// Recording stand-ins of the scan tool and the wizard.
struct Registro {
  // The two counters count showings; passo holds the last step passed to ImpostaStep, with -1
  // meaning that none was passed since SetUp.
  int tester = 0, wizard = 0, passo = -1;
};
// Global because the windows that write to it are created by the main window from a factory, so a
// test has no direct hold on them.
Registro registro;

// Takes the place of both FrmTester and FrmWizard, so the page's buttons can be followed up to the
// opening of the window without running either one.
class FinestraRegistrata : public mainwindow::PaginaMDI {
 public:
  FinestraRegistrata(const std::string& nome, QWidget* owner) : PaginaMDI(nome, {3000, 2000}, owner) {
    setWindowFlags(Qt::Tool);
  }
  void ImpostaStep(int16_t Step) override { registro.passo = Step; }
  // Counts on the show event, so a window that is created but not shown leaves the counters alone.
  // Whatever is not named FrmTester counts as the wizard.
  void showEvent(QShowEvent* e) override {
    (NomeForm() == "FrmTester" ? registro.tester : registro.wizard)++;
    PaginaMDI::showEvent(e);
  }
};

void valore(int blocco, int indice, int32_t v) { kvrtest::ValoreImmagine(blocco, indice, v); }

// Builds a 127-byte table reply with the given number of non-zero cells, the cells starting at
// byte 6. The step of 7 shares no factor with 120, so up to 120 cells land on different bytes: 6,
// 13, 20 and so on, wrapping inside 6 to 125. The values run v, v+1, v+2 in turn, so tabella(11)
// holds 3, 4, 5 repeated, 43 in total. tabella(0) has the first byte set and no sampled cell.
std::string tabella(int celle, int8_t v = 3) {
  std::string t(127, '\0');
  t[0] = '\x42';
  for (int k = 0; k < celle; ++k) t[static_cast<size_t>(6 + (k * 7) % 120)] = static_cast<char>(v + k % 3);
  return t;
}

class FrmObdTest : public ::testing::Test, public kvrtest::FinestraPagine {
 protected:
  // The order matters: the definitions and the image values must be in place before Apri and
  // MostraPagina, since the page reads them when it is shown.
  void SetUp() override {
    Inizia();
    // Message boxes are answered with Yes and collected in scatole, so a confirmation does not
    // stop a test and its text can be checked.
    RispondiSiNo(risposta);
    kvrtest::CaricaDefinizioniEConfigurazione(kvrtest::CartellaStage());
    ModMain::InfoObdInAttesa = 0;
    ModMain::VistaObdMobile = 0;
    ModMain::ChiudiObdMobile = 0;
    ModMain::WizardAttivo = 0;
    ModMain::RispostaAbilAutoAdat = 0;
    ModBlck::ByteConfigurazione = {};
    ModBlck::TabellaTBenz.clear();
    ModBlck::TabellaTRisult.clear();
    valore(3, 49, 20);
    valore(3, 51, 4);
    valore(12, 1, 11);
    registro = {};
    // The dictionary is one static object shared by the tests, so the language goes back to
    // English before the window is built from it.
    dizionarioReale().current = 0;
    mainwindow::OpzioniMDIFrm o = OpzioniDizionarioReale();
    // The lambda copies the pointer n, which points at a string literal, so it stays valid when
    // the main window calls the factory long after this loop.
    for (const char* n : {"FrmTester", "FrmWizard"})
      o.finestreLaterali[n] = [n](QWidget* w) -> mainwindow::PaginaMDI* { return new FinestraRegistrata(n, w); };
    Apri({RegistraPagine_obd, RegistraPagine_adaptive}, o);
    p = kvrtest::MostraPagina<obd::FrmObd>(*mdi, 7, "FrmObd");
    ASSERT_NE(p, nullptr);
  }
  // The windows are closed before the globals are put back, so closing them cannot change the
  // values again.
  void TearDown() override {
    Chiudi();
    ModMain::MappettaAperta = 0;
    // The mini-map test installs lambdas that capture its locals by reference; leaving one here
    // would let a later call reach variables that no longer exist.
    adaptive::ScegliFile = {};
  }
  // One refresh of the settings; a timed table or error read that falls
  // due on a slow machine is put aside, so the test sees the settings' own.
  int32_t vis() {
    // Codes 33 and 103 are the timed reads. Each one takes the slot ahead of the settings, so it
    // is dropped and the refresh repeated, at most three times. A different code already in the
    // slot is left there and returned.
    p->AggiornaVisualizzazioni(true);
    for (int i = 0; i < 3 && (ModMain::OperazioneRichiesta == 33 || ModMain::OperazioneRichiesta == 103); ++i) {
      ModMain::OperazioneRichiesta = 0;
      p->AggiornaVisualizzazioni(true);
    }
    return ModMain::OperazioneRichiesta;
  }
  gui::ComboBox* combo(const char* n) const { return p->get<gui::ComboBox>(n); }
  gui::CheckBox* spunta(const char* n) const { return p->get<gui::CheckBox>(n); }
  gui::KqButton* tasto(const char* n) const { return p->get<gui::KqButton>(n); }

  msgbox::Answer risposta = msgbox::Yes;
  obd::FrmObd* p = nullptr;
};

// Checks that two marks set before a refresh do not mix their write lists: the check box is served
// first with its two block-12 changes, the protocol waits, and the next free refresh sends a list
// of one.
TEST_F(FrmObdTest, OneOperationPerRefreshEachWithItsOwnValues) {
  valore(12, 84, 0x81);
  p->AggiornaSelezioniObd();
  // Two clicks that fill the block-12 list before either is served.
  spunta("ChkBankB2")->setValue(1);
  // This click needs the same block-12 list as the one before it. The marks are what keep the two
  // apart: the list is filled when a mark is served, as the sizes 2 and then 1 below show.
  combo("CmbTipoObd")->setListIndex(3);
  EXPECT_EQ(p->Segno("ChkBankB2"), "1");
  EXPECT_EQ(p->Segno("CmbTipoObd"), "1");
  p->AggiornaVisualizzazione();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 21);
  ASSERT_EQ(ModBlck::ModificheBlocco12.size(), 2u);
  EXPECT_EQ(ModBlck::ModificheBlocco12[0].Indice, 21);
  EXPECT_EQ(ModBlck::ModificheBlocco12[0].Valore, 8);
  EXPECT_EQ(ModBlck::ModificheBlocco12[1].Valore, 9);
  // Nothing more while the code is pending.
  p->AggiornaVisualizzazione();
  // Both kinds of refresh run with 21 still in the slot, and the protocol's mark must survive
  // them; clearing it here would lose the user's choice.
  vis();
  EXPECT_EQ(p->Segno("CmbTipoObd"), "1");
  // The executor offline writes the image; the protocol goes next.
  ModMain::StatoConnessione = 4;
  // With the connection state at 4 this tick writes the queued changes into the image and empties
  // the slot, so value 21 of block 12 reads 8 afterwards.
  mdi->Timer1_Timer();
  EXPECT_EQ(ModBlck::ValoreBlocco(12, 21), 8);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  p->AggiornaVisualizzazione();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 21);
  ASSERT_EQ(ModBlck::ModificheBlocco12.size(), 1u);
  EXPECT_EQ(ModBlck::ModificheBlocco12[0].Indice, 1);
  EXPECT_EQ(ModBlck::ModificheBlocco12[0].Valore, obd::ProtocolliObd[3].Codice);
  EXPECT_EQ(p->Segno("CmbTipoObd"), "0");

  // Management item 1 limits the correction to 15 through 86 and 7.
  ModMain::OperazioneRichiesta = 0;
  // SetUp left block 3 value 49 at 20, so the change to 15 shows that the limit was applied and
  // was not there already.
  combo("CmbGestObd")->setListIndex(1);
  p->AggiornaVisualizzazione();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 86);
  EXPECT_EQ(ModBlck::ModificheBlocco14[0].Valore, 1);
  EXPECT_EQ(ModBlck::ModificheBlocco3[0].Indice, 49);
  EXPECT_EQ(ModBlck::ModificheBlocco3[0].Valore, 15);
}

// The image is loaded with values that differ from the defaults, so the redraw must move several
// controls. Moving them from code must not look like a click: no mark, no Click signal and no
// write.
TEST_F(FrmObdTest, RefreshesMarkNothingAndASteadyImageWritesNothing) {
  valore(2, 2, 0x0C);
  valore(3, 50, 1);
  valore(12, 84, 0x80);
  valore(12, 25, 1);
  valore(14, 0, 2);
  ModBlck::ByteConfigurazione[12] = 3;
  // Byte 13 is read as a signed byte: 251 - 256 = -5, the text expected in CmbTarget below.
  ModBlck::ByteConfigurazione[13] = 251;
  p->AggiornaSelezioniObd();
  EXPECT_EQ(combo("CmbAbilObd")->ListIndex(), 1);
  EXPECT_EQ(combo("CmbGestObd")->ListIndex(), 2);
  EXPECT_EQ(spunta("ChkSpegnispia")->Value(), 1);
  EXPECT_EQ(combo("CmbTipoObd")->List(combo("CmbTipoObd")->ListIndex()), "GENERIC");
  for (const char* n : {"CmbAbilObd", "CmbTipoObd", "CmbGestObd", "ChkBankB2", "ChkSpegnispia"})
    EXPECT_EQ(p->Segno(n), "0") << n;
  p->Form_Activate();
  p->AggiornaVisualizzazioni(true);  // queues the table read, redraws
  EXPECT_EQ(ModMain::OperazioneRichiesta, 33);
  ModMain::OperazioneRichiesta = 0;
  EXPECT_EQ(combo("CmbPeriodAcq")->List(combo("CmbPeriodAcq")->ListIndex()), "3");
  EXPECT_EQ(combo("CmbTarget")->List(combo("CmbTarget")->ListIndex()), "-5");
  int clic = 0;
  // The handlers are connected after the first redraw, so clic counts only the signals sent by the
  // repeated refreshes, where the image no longer changes.
  for (gui::Control* c : p->controls())
    if (auto* x = dynamic_cast<gui::ComboBox*>(c)) QObject::connect(x, &gui::ComboBox::Click, [&clic] { ++clic; });
  for (int i = 0; i < 3; ++i) {
    vis();
    p->AggiornaVisualizzazione();
  }
  EXPECT_EQ(clic, 0);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  // A target of 125 after the page switch is drawn like any other (no
  // item reaches it).
  ModBlck::ByteConfigurazione[13] = 125;
  // The byte was changed directly in memory, so the references are cleared first and the next
  // refresh draws the controls again from the image.
  p->AzzeraRiferimenti();
  vis();
  EXPECT_EQ(combo("CmbTarget")->ListIndex(), -1);
}

// Follows the order in which one refresh picks its work: the target is written as configuration
// byte 13, the timed read goes ahead of the lower settings, and of the delay and the hours the
// delay is served first.
TEST_F(FrmObdTest, TargetAndDelayWrites) {
  combo("CmbTarget")->setListIndex(3);  // -5
  vis();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 28);
  // The write copy is checked, not ByteConfigurazione, because the request is queued here and no
  // timer tick has carried it out. The item -5 becomes 256 - 5 = 251.
  EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[13], 251);
  ModMain::OperazioneRichiesta = 0;
  // The timed read comes before the settings below it.
  p->Form_Activate();
  p->AggiornaVisualizzazioni(true);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 33);
  ModMain::OperazioneRichiesta = 0;
  combo("CmbClosedLoopDelay")->setListIndex(2);  // 1.5 s
  // Both settings are clicked before the refresh and both use operation 49, so the two refreshes
  // below must send 1500 alone first and the pair of 65535 only once the slot is free.
  combo("CmbOreAdat")->setListIndex(0);
  vis();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 49);
  EXPECT_EQ(ModBlck::ModificheBlocco14[0].Valore, 1500);
  ModMain::OperazioneRichiesta = 0;
  vis();
  ASSERT_EQ(ModBlck::ModificheBlocco14.size(), 2u);
  EXPECT_EQ(ModBlck::ModificheBlocco14[0].Valore, 65535);
  EXPECT_EQ(ModBlck::ModificheBlocco14[1].Valore, 65535);
  // Block 14 value 2 of 1200 selects the first item of at least 1.2 s.
  ModMain::OperazioneRichiesta = 0;
  // No item stands for exactly 1200 ms, so the selection goes up to 1.5 s, not down to a shorter
  // delay. The item's text has a decimal comma.
  valore(14, 2, 1200);
  vis();
  EXPECT_EQ(combo("CmbClosedLoopDelay")->List(combo("CmbClosedLoopDelay")->ListIndex()), "1,5");
}

// Goes through the list of codes kept in block 20, where a slot holding 0 is free. A refused
// request must show one message, leave the slot at 0 and put the check box back, or the next click
// on it would have no effect.
TEST_F(FrmObdTest, SelectiveErrorsAndTheirRefusals) {
  ModMain::FunzioneCancErrSel = -1;
  valore(20, 26, 0);
  // Slot 2 holds P0300, so it is the duplicate tried below, and slot 3 is the first free one for a
  // new code.
  valore(20, 2, 0x0300);
  // A refused erase at key off puts the box back from the image.
  valore(3, 33, 0x01);
  spunta("chkEraseKeyOff")->setValue(1);
  ModMain::OperazioneRichiesta = 0;
  p->AzzeraRiferimenti();
  // The error information read comes first.
  p->AggiornaVisualizzazioni(true);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 103);
  ModMain::OperazioneRichiesta = 0;
  scatole.clear();
  vis();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(spunta("chkEraseKeyOff")->Value(), 0);
  ASSERT_EQ(scatole.size(), 1u);
  // Adding a code already listed, then a new one at the first free slot.
  p->get<gui::TextBox>("TXT_Errore")->setText(" p0300 ");
  spunta("CHK_AggiungiErrore")->setValue(1);
  // The box is disabled from the click until a refresh has dealt with the request, so a second
  // click cannot slip in between.
  EXPECT_FALSE(spunta("CHK_AggiungiErrore")->isEnabled());
  vis();
  EXPECT_EQ(scatole.size(), 2u);
  EXPECT_TRUE(spunta("CHK_AggiungiErrore")->isEnabled());
  EXPECT_EQ(spunta("CHK_AggiungiErrore")->Value(), 0);
  p->get<gui::TextBox>("TXT_Errore")->setText("U0100");
  spunta("CHK_AggiungiErrore")->setValue(1);
  vis();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 99);
  ASSERT_EQ(ModBlck::ModificheBlocco20.size(), 1u);
  EXPECT_EQ(ModBlck::ModificheBlocco20[0].Indice, 3);
  // The letter goes in the top two bits, P being 0 and U being 3, so U0100 gives 0xC000 + 0x0100 =
  // 0xC100.
  EXPECT_EQ(ModBlck::ModificheBlocco20[0].Valore, 0xC100);
  p->AggiornaElencoErroriSelettiviOBD();
  // The list still has one entry because U0100 is only queued: the image it is filled from changes
  // when the operation is carried out.
  ASSERT_EQ(p->get<gui::ListBox>("LST_Selettivo")->ListCount(), 1);
  EXPECT_EQ(p->get<gui::ListBox>("LST_Selettivo")->List(0), "P0300");
  // Codes the conversions refuse: a first digit above 3, no hex, short, and
  // P0000 (code 0).
  for (const char* t : {"P4300", "P03G0", "P030", "P0000"}) {
    scatole.clear();
    ModMain::OperazioneRichiesta = 0;
    p->get<gui::TextBox>("TXT_Errore")->setText(t);
    spunta("CHK_AggiungiErrore")->setValue(1);
    vis();
    EXPECT_EQ(ModMain::OperazioneRichiesta, 0) << t;
    EXPECT_EQ(scatole.size(), 1u) << t;
  }
  // Removing the selected code frees its slot.
  ModMain::OperazioneRichiesta = 0;
  p->get<gui::ListBox>("LST_Selettivo")->setListIndex(0);
  spunta("CHK_TogliErrore")->setValue(1);
  vis();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 99);
  EXPECT_EQ(ModBlck::ModificheBlocco20[0].Indice, 2);
  EXPECT_EQ(ModBlck::ModificheBlocco20[0].Valore, 0);
  ModMain::FunzioneCancErrSel = 0;
}

// The warning belongs to a showing of the page, not to a refresh: repeated calls of
// AggiornaSelezioniObd leave the counter at 1, and leaving page 7 and coming back raises it to 2.
TEST_F(FrmObdTest, InconsistentProtocolIsWarnedAndRepairedOncePerShowing) {
  valore(2, 2, 0x10);
  valore(5, 6, 8);
  valore(12, 1, 4);
  p->AggiornaSelezioniObd();
  p->AggiornaSelezioniObd();
  EXPECT_EQ(p->AvvisiCoerenza(), 1);
  p->AggiornaVisualizzazione();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 21);
  EXPECT_EQ(ModBlck::ModificheBlocco12[0].Valore, 11);
  // The ECU refuses: the page shows it again only after a new showing.
  ModMain::OperazioneRichiesta = 0;
  p->AggiornaSelezioniObd();
  EXPECT_EQ(p->AvvisiCoerenza(), 1);
  mdi->SelezioneScheda(16);
  mdi->SelezioneScheda(7);
  EXPECT_EQ(p->AvvisiCoerenza(), 2);
}

// Form_Resize works out the feature gate again from the raw reply of block 0, so the test changes
// that reply and resizes, first with nothing in it and then with the bytes listed in the
// definitions.
TEST_F(FrmObdTest, FeatureGateEscAndSideButtons) {
  ModBlck::BlocchiEcu[0].RispostaGrezza.clear();
  p->Form_Resize();
  EXPECT_EQ(ModMain::FunzioneCancErrSel, 0);
  EXPECT_FALSE(tasto("cmbManagError")->Visible());
  EXPECT_FALSE(tasto("CmdScanTool")->Visible());
  std::string riga;
  ModMain::ValoreChiave(platform::readLines(ModMain::FileDefinizioniBlocchi).value_or(std::vector<std::string>{}),
                        "[CANC_ERR_SEL]", riga);
  const std::string f = ecutext::hexToBytes(ecutext::trim(riga));
  // Drops the five leading bytes and the last one of the listed frame, keeping the payload. The
  // key must be present in the file: with an empty line substr(5) throws std::out_of_range and the
  // test fails here.
  ModBlck::BlocchiEcu[0].RispostaGrezza = f.substr(5, f.size() - 6);
  p->Form_Resize();
  EXPECT_EQ(ModMain::FunzioneCancErrSel, -1);
  EXPECT_TRUE(tasto("cmbManagError")->Visible());
  EXPECT_TRUE(tasto("CmdScanTool")->Visible());
  ModMain::FunzioneCancErrSel = 0;

  // The scan tool opens only while the OBD link is on.
  valore(2, 2, 0);
  p->AggiornaParametriObd();
  EXPECT_FALSE(tasto("CmdScanTool")->isEnabled());
  EXPECT_TRUE(tasto("CmdRunObd")->Visible());
  valore(2, 2, 0x04);
  p->AggiornaParametriObd();
  EXPECT_TRUE(tasto("CmdScanTool")->isEnabled());
  EXPECT_TRUE(tasto("CmdStopObd")->Visible());
  EXPECT_EQ(p->get<gui::Label>("LblMediaObd")->Caption(), " - - ");
  p->CmdScanTool_Click();
  EXPECT_EQ(registro.tester, 1);
  p->CmdWizNOOBDMin_Click();
  EXPECT_EQ(registro.passo, 150);
  EXPECT_EQ(registro.wizard, 1);
  EXPECT_EQ(ModMain::WizardAttivo, -1);
  // The wizard's end: operation 28 with the idle thresholds.
  ModBlck::ByteConfigurazioneScrittura = ModBlck::ByteConfigurazione;
  ModBlck::ByteConfigurazioneScrittura[11] = 3;
  ModBlck::ByteConfigurazioneScrittura[5] = 2;
  ModMain::StatoConnessione = 4;
  ModMain::RichiediOperazione(28, true);
  mdi->Timer1_Timer();
  vis();
  EXPECT_FALSE(tasto("CmdWizNOOBDMin")->isEnabled());
  EXPECT_TRUE(tasto("CmdWizSIOBDMin")->isEnabled());
  EXPECT_TRUE(tasto("CmdInfoSogliaVac")->Visible());

  int invio = 13;
  p->Form_KeyUp(invio, 0);
  EXPECT_EQ(ModMain::SchedaCorrente, 7);
  int esc = 27;
  // Esc must leave the page even while an operation is pending; Enter, tried just before, must
  // not.
  ModMain::OperazioneRichiesta = 33;
  p->Form_KeyUp(esc, 0);
  EXPECT_EQ(ModMain::SchedaCorrente, 16);
}

// Changes to Italian through one registration order and back through the other, so both must reach
// the page. The item counts and first items show that the combo boxes are filled again and not
// added to.
TEST_F(FrmObdTest, LanguageChangeBothWays) {
  const QString en = tasto("CmdRunObd")->Caption();
  EXPECT_EQ(en, "Run OBD");
  dizionarioReale().current = 1;
  shell::RegistroLingua::Esegui(shell::RegistroLingua::OrdineImpostazioni(), mdi.get());
  EXPECT_EQ(tasto("CmdRunObd")->Caption(), "Avvia OBD");
  EXPECT_EQ(combo("CmbTipoObd")->List(0), "GENERICO");
  EXPECT_EQ(combo("CmbTypeEraseErr")->ListCount(), 3);
  EXPECT_EQ(combo("CmbOreAdat")->List(0), "Sempre");
  dizionarioReale().current = 0;
  shell::RegistroLingua::Esegui(shell::RegistroLingua::OrdinePannello(), mdi.get());
  EXPECT_EQ(tasto("CmdRunObd")->Caption(), en);
  EXPECT_EQ(combo("CmbTipoObd")->List(0), "GENERIC");
  // The floating window was not opened by the change.
  EXPECT_EQ(mdi->FinestraCaricata("Frm_OBD_Mobile"), nullptr);
}

// Ten sampled cells are one too few. The request is kept in InfoObdInAttesa, the floating window
// shows the table filling up, and each Timer2_Timer tick checks it again until the eleventh cell
// arrives.
TEST_F(FrmObdTest, SuggestionWaitsInTheFloatingTableView) {
  ModBlck::TabellaTBenz = tabella(10);
  p->CmdInfoTarget_Click();
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_NE(scatole[0].text.find("10"), std::string::npos);
  EXPECT_EQ(ModMain::InfoObdInAttesa, 2);
  auto* f = dynamic_cast<obd::Frm_OBD_Mobile*>(mdi->FinestraCaricata("Frm_OBD_Mobile"));
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->get<gui::Label>("LBL_Corrections")->Caption(), p->get<gui::Label>("LblTarget")->Caption());
  mdi->Timer2_Timer();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 33);  // asked at once
  EXPECT_NE(mdi->FinestraCaricata("Frm_OBD_Mobile"), nullptr);
  ModMain::OperazioneRichiesta = 0;
  // The eleventh sampled cell closes it and the suggestion follows.
  ModBlck::TabellaTBenz = tabella(11);
  mdi->Timer2_Timer();
  EXPECT_EQ(ModMain::InfoObdInAttesa, 0);
  // The closed window is still registered until the event loop runs, so events are processed
  // before FinestraCaricata is expected to return null.
  QApplication::processEvents();
  EXPECT_EQ(mdi->FinestraCaricata("Frm_OBD_Mobile"), nullptr);
  auto* d = dynamic_cast<obd::FrmCalcoloVacuum*>(mdi->FinestraCaricata("FrmCalcoloVacuum"));
  ASSERT_NE(d, nullptr);
  // The eleven samples add up to 43, a mean of about 3.9, and the message is expected to end in 4.
  EXPECT_TRUE(d->get<gui::Label>("LblMessaggio")->Caption().endsWith("4"));
  // Stop mode: a confirmed Stop waits for a free slot, then clears the samples.
  ModMain::OperazioneRichiesta = 5;
  // The confirmation is answered Yes by the fixture. Code 5 occupies the slot, so the click alone
  // queues nothing and the dialog's own timer must try again after the slot is free.
  d->CmdCancObdBenz_Click();
  d->Timer1_Timer();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 5);
  ModMain::OperazioneRichiesta = 0;
  d->Timer1_Timer();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 96);
}

// The bars and the waiting suggestion share one floating window, so whichever holds it keeps it. A
// second request for the bars also returns false while they are open.
TEST_F(FrmObdTest, BarViewOpensOnlyWithoutAWaitingSuggestion) {
  ModMain::InfoObdInAttesa = 2;
  EXPECT_FALSE(obd::ApriObdMobileBarre());
  EXPECT_EQ(mdi->FinestraCaricata("Frm_OBD_Mobile"), nullptr);
  ModMain::InfoObdInAttesa = 0;
  EXPECT_TRUE(obd::ApriObdMobileBarre());
  EXPECT_EQ(ModMain::VistaObdMobile, -1);
  EXPECT_FALSE(obd::ApriObdMobileBarre());
  // A suggestion asked meanwhile shows its message only.
  ModBlck::TabellaTBenz = tabella(3);
  p->CmdInfoTarget_Click();
  EXPECT_EQ(ModMain::InfoObdInAttesa, 0);
  mdi->FinestraCaricata("Frm_OBD_Mobile")->close();
  EXPECT_EQ(ModMain::VistaObdMobile, 0);
}

TEST_F(FrmObdTest, ClosingTheTableViewByHandDropsTheWaitingSuggestion) {
  // Two cells are too few for a suggestion, so the request stays waiting. This button leaves 1 in
  // InfoObdInAttesa, where the target button leaves 2.
  ModBlck::TabellaTBenz = tabella(2);
  p->CmdInfoMinDiff_Click();
  EXPECT_EQ(ModMain::InfoObdInAttesa, 1);
  mdi->FinestraCaricata("Frm_OBD_Mobile")->close();
  EXPECT_EQ(ModMain::InfoObdInAttesa, 0);
  EXPECT_EQ(ModMain::VistaObdMobile, 0);
}

// Each answer is kept in InAttesa, 1 for Yes and 2 for Replace, and ServiAttesa sends it when the
// slot is free. RispostaAbilAutoAdat changes only then, so a reader of it does not take a request
// still waiting for one that was queued.
TEST_F(FrmObdTest, SwitchOffDialogKeepsItsRequestUntilTheSlotTakesIt) {
  ModMain::ModoAdattamentoSalvato = 4;
  auto* d = dynamic_cast<obd::FrmAbilAutoAdat*>(mdi->Finestra("FrmAbilAutoAdat"));
  ASSERT_NE(d, nullptr);
  d->show();
  ModMain::OperazioneRichiesta = 5;
  d->CmdSi_Click();
  EXPECT_EQ(ModMain::RispostaAbilAutoAdat, 0);
  EXPECT_EQ(d->InAttesa(), 1);
  ModMain::OperazioneRichiesta = 0;
  d->ServiAttesa();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 27);
  EXPECT_EQ(ModMain::RispostaAbilAutoAdat, 2);
  EXPECT_EQ(ModBlck::ModificheBlocco2.size(), 2u);
  EXPECT_TRUE(d->get<gui::KqButton>("CmdReplace")->Visible());
  d->Lampeggio();
  EXPECT_EQ(d->Colore(), 0xFFFFu);
  // Replace while another code is pending: the dialog stays until queued.
  d->CmdReplace_Click();
  // The first request's code 27 is still in the slot, so Replace waits behind it instead of
  // overwriting its block-2 list.
  EXPECT_EQ(d->InAttesa(), 2);
  EXPECT_NE(mdi->FinestraCaricata("FrmAbilAutoAdat"), nullptr);
  ModMain::OperazioneRichiesta = 0;
  d->ServiAttesa();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 27);
  ASSERT_EQ(ModBlck::ModificheBlocco2.size(), 1u);
  EXPECT_EQ(ModBlck::ModificheBlocco2[0].Maschera, 4);
  EXPECT_EQ(ModBlck::ModificheBlocco2[0].Valore, 1);
  QApplication::processEvents();
  EXPECT_EQ(mdi->FinestraCaricata("FrmAbilAutoAdat"), nullptr);
  EXPECT_EQ(ModMain::RispostaAbilAutoAdat, 1);
}

// The mini-map's buttons only record what was asked; its Timer1_Timer sends one request per free
// slot. Open and Reset pressed together must both go out, Open first.
TEST_F(FrmObdTest, MiniMapQueuesThroughTheSlot) {
  auto* m = dynamic_cast<adaptive::FrmMappetta*>(mdi->Finestra("FrmMappetta"));
  ASSERT_NE(m, nullptr);
  m->show();
  EXPECT_EQ(ModMain::MappettaAperta, 1);
  ModBlck::TabellaTRisult = tabella(0);
  // Byte 6 is the first cell, shown at row 1, column 1. The byte 0xFF must be read as signed and
  // give -1, not 255.
  ModBlck::TabellaTRisult[6] = static_cast<char>(0xFF);
  m->AggiornaVariabiliMappettaSatellite();
  EXPECT_EQ(m->Griglia()->TextMatrix(1, 1), "-1");
  EXPECT_EQ(ModMain::OperazioneRichiesta, 33);
  const std::string file = (std::filesystem::temp_directory_path() / "kvr_obd_mappa.tun").string();
  platform::writeLines(file, {"[TRisult]", "00"});
  int scelte = 0;
  adaptive::ScegliFile = [&](bool, const std::string&, const std::string&) {
    ++scelte;
    return file;
  };
  // Open pressed while another code is pending: kept for a later tick.
  m->CmdMappaOpen_Click();
  m->CmdMappaReset_Click();
  m->Timer1_Timer();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 33);
  // The file dialog must not appear while the slot is taken, since the choice could not be queued.
  EXPECT_EQ(scelte, 0);
  ModMain::OperazioneRichiesta = 0;
  m->Timer1_Timer();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 38);
  EXPECT_EQ(ModMain::FileConfigurazioneDaCaricare, file);
  m->Timer1_Timer();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 38);
  ModMain::OperazioneRichiesta = 0;
  m->Timer1_Timer();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 32);
  // A chosen file whose slot was taken while the dialog showed waits too.
  ModMain::OperazioneRichiesta = 0;
  // Imitates another part of the program queuing code 21 while the dialog is open. The chosen file
  // must then be kept in FileInAttesa, and the next free tick queues the save without asking
  // again.
  adaptive::ScegliFile = [&](bool, const std::string&, const std::string&) {
    ModMain::OperazioneRichiesta = 0;
    ModMain::RichiediOperazione(21, false);
    return file;
  };
  m->CmdMappaSave_Click();
  m->Timer1_Timer();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 21);
  EXPECT_EQ(m->FileInAttesa(), file);
  ModMain::OperazioneRichiesta = 0;
  m->Timer1_Timer();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 8);
  EXPECT_EQ(ModMain::FileConfigurazioneDaSalvare, file);
  m->close();
  QApplication::processEvents();
  EXPECT_EQ(ModMain::MappettaAperta, 0);
  std::filesystem::remove(file);
}

// Besides saving pictures, each turn runs every window once with a full image. The slot is zeroed
// between steps because a code left by one window would keep the next from queuing or redrawing.
TEST_F(FrmObdTest, PicturesInBothLanguages) {
  valore(2, 2, 0x0C);
  valore(3, 50, 1);
  valore(12, 0, 1);
  valore(12, 1, 6);
  valore(12, 84, 0x81);
  valore(12, 18, 3);
  for (int i = 19; i <= 22; ++i) valore(12, i, 1);
  valore(12, 26, 0x02);
  valore(12, 27, 0x02);
  valore(12, 30, 136);
  valore(12, 34, 120);
  valore(12, 38, 131);
  valore(12, 42, 126);
  valore(12, 32, 3);
  valore(12, 14, 0x7E8);
  valore(1, 48, 300);
  valore(1, 32, 2300);
  std::string t = tabella(0);
  // Since 41 is prime, the products spread over all remainders 0 to 40, giving cells from -20 to
  // 20 with both signs in the picture.
  for (int k = 0; k < 120; ++k) t[static_cast<size_t>(6 + k)] = static_cast<char>((k * 37) % 41 - 20);
  ModBlck::TabellaTRisult = t;
  ModBlck::TabellaTBenz = tabella(7);
  ModBlck::ByteConfigurazione[13] = 2;
  ModBlck::ByteConfigurazione[2] = 5;
  ModBlck::ByteConfigurazione[3] = 12;
  // The selective clearing on, two codes kept and two stored in the car.
  ModMain::FunzioneCancErrSel = -1;
  valore(2, 1, 3);
  valore(20, 0, 0x11);
  valore(20, 2, 0x0300);
  valore(20, 3, 0xC100);
  valore(20, 26, 0);
  valore(21, 0, 0x03);
  valore(21, 1, 2);
  valore(21, 2, 0x0171);
  valore(21, 3, 0x0420);
  const QString dove = kvrtest::CartellaFoto();
  for (int lingua : {0, 1}) {
    dizionarioReale().current = lingua;
    shell::RegistroLingua::Esegui(shell::RegistroLingua::OrdineImpostazioni(), mdi.get());
    const QString s = lingua == 0 ? "en" : "it";
    mdi->SelezioneScheda(7);
    ModMain::OperazioneRichiesta = 0;
    p->AggiornaSelezioniObd();
    p->AggiornaVisualizzazione();
    p->AggiornaVisualizzazioni(true);
    ModMain::OperazioneRichiesta = 0;
    QApplication::processEvents();
    EXPECT_TRUE(mdi->grab().save(dove + "/obd-page-" + s + ".png"));
    p->CMDAdvanced_Click();
    p->cmbManagError_Click();
    p->AggiornaVisualizzazioni(true);
    ModMain::OperazioneRichiesta = 0;
    QApplication::processEvents();
    EXPECT_TRUE(mdi->grab().save(dove + "/obd-page-advanced-" + s + ".png"));
    // Both buttons are toggles, so pressing them again puts the page back to its plain view for
    // the next language.
    p->cmbManagError_Click();
    p->CMDAdvanced_Click();
    // The same window draws bars when this is -1 and the table when it is 0, so one instance gives
    // both pictures.
    ModMain::VistaObdMobile = -1;
    auto* f = mdi->Finestra("Frm_OBD_Mobile");
    f->show();
    f->AggiornaOBDMobile();
    QApplication::processEvents();
    EXPECT_TRUE(f->grab().save(dove + "/obd-floating-bars-" + s + ".png"));
    ModMain::VistaObdMobile = 0;
    f->AggiornaOBDMobile();
    QApplication::processEvents();
    EXPECT_TRUE(f->grab().save(dove + "/obd-floating-table-" + s + ".png"));
    f->close();
    ModMain::OperazioneRichiesta = 0;
    auto* m = mdi->Finestra("FrmMappetta");
    m->show();
    m->AggiornaVariabiliMappettaSatellite();
    QApplication::processEvents();
    EXPECT_TRUE(m->grab().save(dove + "/obd-minimap-" + s + ".png"));
    m->close();
    p->CmdInfoSogliaVac_Click();
    auto* d = dynamic_cast<obd::FrmCalcoloVacuum*>(mdi->FinestraCaricata("FrmCalcoloVacuum"));
    ASSERT_NE(d, nullptr);
    d->Timer1_Timer();
    QApplication::processEvents();
    EXPECT_TRUE(d->grab().save(dove + "/obd-step-dialog-" + s + ".png"));
    d->close();
    auto* a = dynamic_cast<obd::FrmAbilAutoAdat*>(mdi->Finestra("FrmAbilAutoAdat"));
    a->show();
    QApplication::processEvents();
    EXPECT_TRUE(a->grab().save(dove + "/obd-switch-off-question-" + s + ".png"));
    ModMain::OperazioneRichiesta = 0;
    a->CmdSi_Click();
    QApplication::processEvents();
    EXPECT_TRUE(a->grab().save(dove + "/obd-switch-off-replace-" + s + ".png"));
    // With the slot free, Replace is queued at once and the dialog closes, so the second language
    // starts with a new one.
    ModMain::OperazioneRichiesta = 0;
    a->CmdReplace_Click();
    ModMain::OperazioneRichiesta = 0;
    gui::FormsEnvironment env;
    env.dictionary = &dizionarioReale();
    mainwindow::FrmInitObd init(mdi.get(), env);
    init.Titolo(gui::dictText(dizionarioReale(), 27));
    init.Pulsante(gui::dictText(dizionarioReale(), 43));
    init.ColoriStato(true);
    init.show();
    QApplication::processEvents();
    EXPECT_TRUE(init.grab().save(dove + "/obd-init-box-" + s + ".png"));
    init.hide();
  }
  // The dictionary and the feature flag are shared by the whole test program, so they are put back
  // for the tests that follow.
  dizionarioReale().current = 0;
  ModMain::FunzioneCancErrSel = 0;
}

}  // namespace

// Each stack's correction values are right-aligned inside their row's
// outline, at every size the main window gives the page, so the last digit
// ("+0") is never drawn under the outline's border or the frame's edge.
TEST_F(FrmObdTest, CorrectionValuesStayInsideTheirRows) {
  const char* const barre[] = {"BARSHP", "BARSHP_c", "BARSHP_h"};
  const char* const medie[] = {"LBL_AVE", "LBL_AVE_c", "LBL_AVE_h"};
  for (const QSize finestra : {QSize(823, 682), QSize(1200, 800), QSize(1920, 1080)}) {
    mdi->resize(finestra);
    // The resize reaches the page through events; without processing them the positions below
    // would still be those of the previous size.
    QApplication::processEvents();
    for (int b = 0; b < 3; ++b)
      for (int r = 0; r < 15; ++r) {
        SCOPED_TRACE(testing::Message() << finestra.width() << " " << medie[b] << "(" << r << ")");
        const auto* l = p->get<gui::Label>(medie[b], r);
        // The row outlines are elements 16 to 30 of each shape array, so label r belongs to shape
        // 16 + r.
        const auto* riga = p->get<gui::Shape>(barre[b], 16 + r);
        ASSERT_TRUE(l && riga);
        // Both right edges are in the coordinates of the parent, and QRect::right() is the last
        // pixel inside. The strict comparison leaves at least the outline's last column free,
        // while the frame's edge may be touched but not passed.
        EXPECT_LT(l->geometry().right(), riga->geometry().right());
        EXPECT_LE(l->geometry().right(), l->parentWidget()->rect().right());
      }
  }
}
