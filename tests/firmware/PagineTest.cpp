// The firmware page, the archive dialog and the configuration-files page in
// the real main window, offscreen, with the product's dictionary; the ECU
// behind them is the recording stand-in of the bridge.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <QTest>

#include "PagineSupporto.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/FintoBridge.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModMainModelli.h"
#include "firmware/FRM_KVRLoadSave.h"
#include "firmware/FrmArchivioDatiInstallatore.h"
#include "firmware/FrmFirmware.h"
#include "firmware/ModArchivioDatiInstallatore.h"
#include "firmware/ModFirmware.h"
#include "gui/ComboBox.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/TextBox.h"
#include "gui/AnsiText.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/NomiSezioni.h"
#include "platform/TextFile.h"
#include "shell/FrmMisc.h"

namespace {

namespace A = firmware::ModArchivioDatiInstallatore;
using fwtest::PagineTest;

// The six leading bytes show their decimal digits when read as hex: 5, 0x47, 0x27, 2, 0x20, 0x15
// is version 05.47 of 27/02/2015. The product words and blanks after them are the same for each
// identification built here.
std::string idPagina(uint8_t ma, uint8_t mi, uint8_t g, uint8_t m, uint8_t a1, uint8_t a2) {
  std::string s{static_cast<char>(ma), static_cast<char>(mi), static_cast<char>(g), static_cast<char>(m),
                static_cast<char>(a1), static_cast<char>(a2)};
  return s + " KVRQ QN MKC" + std::string(21, ' ');
}

// Expected texts come from the dictionary in its current language, so the tests hold when a
// wording changes and follow lingua().
QString voce(const char* marcatore, int n) { return ModLingue::TestoInterfaccia(fwtest::TestoDopo(marcatore, n)); }

bool abilitato(mainwindow::PaginaMDI* p, const char* nome) { return p->control(nome)->Enabled(); }

// ---- Firmware page ----

TEST_F(PagineTest, FirmwarePageAdviceByVersion) {
  auto* p = firmware();
  ASSERT_NE(p, nullptr);
  // The image the page compares with: version 05.48 of 03/03/2015. The cases below move the ECU's
  // version or date around it.
  const std::string F = idPagina(5, 0x48, 3, 3, 0x20, 0x15);
  struct Caso {
    std::string e;
    int16_t secondaGen;
    QString messaggio;
    bool update, vecchioSw;
  };
  // In order: an older version, the same with EcuVer2ndGen at 0, a boot loader, the same version
  // built earlier (27/02), an equal one, and the same version built a day later (04/03). An update
  // is offered in all six; CmdOldSW belongs to the second alone.
  const Caso casi[] = {
      {idPagina(5, 0x47, 0x27, 2, 0x20, 0x15), -1, "\n" + voce("[Frm_Firmware]", 26), true, false},
      {idPagina(5, 0x47, 0x27, 2, 0x20, 0x15), 0,
       "\n" + voce("[Frm_Firmware]", 29) + "\n<< " + voce("[Frm_Firmware]", 30) + " >>\n" + voce("[Frm_Firmware]", 31),
       true, true},
      // A boot loader holds no configuration: only a backup of this ECU comes back.
      {ModMain::IdentitaBoot, -1, "\n" + voce("[Frm_Firmware]", 49), true, false},
      {idPagina(5, 0x48, 0x27, 2, 0x20, 0x15), -1,
       voce("[Frm_Firmware]", 22) + "\n\n" + voce("[Frm_Firmware]", 14) + " " + voce("[Frm_Firmware]", 1), true, false},
      {F, -1, "\n" + voce("[Frm_Firmware]", 23), true, false},
      {idPagina(5, 0x48, 4, 3, 0x20, 0x15), -1, voce("[Frm_Firmware]", 7), true, false},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.messaggio.toStdString());
    mdi->Form("FRM_KVRMenuTop2")->setEnabled(false);
    // The page lives through all the cases, so the button is switched off again; the state left by
    // the second case would otherwise carry over into the third.
    p->AbilitaControllo("CmdOldSW", -1, false);
    ModMain::EcuVer2ndGen = c.secondaGen;
    p->CaricaVersioneCentralina(c.e, F);
    EXPECT_EQ(p->Messaggio(), c.messaggio);
    EXPECT_EQ(abilitato(p, "CmdUpdate"), c.update);
    EXPECT_EQ(abilitato(p, "CmdOldSW"), c.vecchioSw);
    EXPECT_FALSE(abilitato(p, "CmdOk"));
    EXPECT_FALSE(abilitato(p, "CmdCancel"));
  }
  // No image: "---", its reason, and no update. A newer ECU: nothing changes.
  p->CaricaVersioneCentralina(F, ModMain::kIdFirmwareNonValido);
  const QString rifiuto = p->Messaggio();
  EXPECT_TRUE(rifiuto.startsWith("---\n" + voce("[Frm_Firmware]", 34))) << rifiuto.toStdString();
  EXPECT_FALSE(abilitato(p, "CmdUpdate"));
  // The date given here, 01/01/2010, is earlier than the image's, so it is the version 06.00 that
  // makes this ECU the newer one.
  p->CaricaVersioneCentralina(idPagina(6, 0, 1, 1, 0x20, 0x10), F);
  EXPECT_EQ(p->Messaggio(), rifiuto);
  // Offline the strips are left alone.
  ModMain::StatoConnessione = 4;
  mdi->Form("FRM_KVRMenuTop2")->setEnabled(false);
  p->CaricaVersioneCentralina(idPagina(5, 0x47, 0x27, 2, 0x20, 0x15), F);
  EXPECT_FALSE(mdi->Form("FRM_KVRMenuTop2")->isEnabled());
}

// Stands in for a connected ECU without any link: calls to the bridge are diverted to a
// fintobridge::Bridge, and the connection state is set by hand. A test makes one ECU command fail
// by putting its code in rifiuta; -1 matches none, because the command byte is compared as 0 to
// 255.
class UpdateTest : public PagineTest {
 protected:
  void SetUp() override {
    PagineTest::SetUp();
    bridge = std::make_unique<fintobridge::Bridge>();
    ModPipe::SostitutoBridge = [this](int32_t istr, const std::string& dati) {
      // Instruction 6 carries an ECU command in its fourth byte, hence the length check before
      // dati[3]; the cast keeps codes from 0x80 up from turning negative. A refused command is
      // still entered in the register and gets a reply without data.
      if (istr == 6 && dati.size() > 3 && static_cast<uint8_t>(dati[3]) == rifiuta) {
        bridge->registro.push_back({istr, dati});
        return fintobridge::pacchetto(6, 0, bridge->modo, {});
      }
      return bridge->servi(istr, dati);
    };
    ModMain::FileBackupConfigurazione = percorso("qn.tmp");
    ModMain::FileDefaultGpl = percorso("none.xqn");
    fwtest::PreparaImmagineFlash(percorso("fw.frh"), {0x10000});
    ModBlck::BlocchiEcu[0].RispostaGrezza = idPagina(5, 0x47, 0x27, 2, 0x20, 0x15);
    // The stand-in answers the identification the connection read.
    bridge->ecu.identificazione = ModBlck::BlocchiEcu[0].RispostaGrezza;
    // One version above the 05.47 of the ECU, so the page sees an ordinary upgrade.
    ModMain::FirmwareAtteso = idPagina(5, 0x48, 3, 3, 0x20, 0x15);
    ModBlck::AttesaPipeUsec = 1000000;
    ModMain::StatoConnessione = 2;
    // Opened last, because the page composes its advice and enables its buttons from the
    // identification, the expected firmware and the state set above.
    mdi->SelezioneScheda(13);
  }
  void TearDown() override {
    bridge.reset();
    PagineTest::TearDown();
  }
  // Update, the tick that enters state 6, then Ok.
  void aggiorna() {
    firmware()->get<gui::KqButton>("CmdUpdate")->Click();
    mdi->Timer1_Timer();
    // The button merely asks for the update; it is the tick that checks whether it is allowed and
    // moves the state from 2 to 6.
    ASSERT_EQ(ModMain::StatoConnessione, 6);
    EXPECT_TRUE(abilitato(firmware(), "CmdOk"));
    // Timer2 has to rest as long as the update state lasts; the failed update below checks that it
    // runs again after Cancel and a tick.
    EXPECT_FALSE(mdi->Timer2Abilitato());
    firmware()->get<gui::KqButton>("CmdOk")->Click();
  }
  std::unique_ptr<fintobridge::Bridge> bridge;
  int rifiuta = -1;
};

TEST_F(UpdateTest, ASuccessfulUpdateAsksForTheNewConnection) {
  aggiorna();
  EXPECT_EQ(firmware()->UltimoEsito(), firmware::Esito::Riuscito);
  EXPECT_EQ(firmware()->Messaggio(), "\n" + voce("[Frm_Firmware]", 21));
  // The same value is left by Cancel after a failed update: in both cases the next tick takes it
  // up to leave the update state and connect again.
  EXPECT_EQ(ModMain::RichiestaFirmware, 2);
  for (const char* f : {"FRM_KVRMenuTop2", "FRM_KVRMenuTopEx", "FrmCommutatore"})
    if (auto* w = mdi->Form(f)) {
      EXPECT_TRUE(w->isEnabled()) << f;
    }
  fotografa(firmware(), "firmware-done");
}

TEST_F(UpdateTest, AFailedUpdateLeavesOnlyCancelAndCancelGivesEverythingBack) {
  // The request into programming gets an empty reply, while the identification is still answered
  // afterwards. That second answer lets the page report a refusal and not a lost ECU.
  rifiuta = 0x06;
  aggiorna();
  EXPECT_EQ(firmware()->UltimoEsito(), firmware::Esito::ClasseA);
  // Asked afterwards, the ECU answers as its firmware: it refused.
  EXPECT_EQ(firmware()->Messaggio(), "\n" + voce("[Frm_Firmware]", 77) + "\n" + voce("[Frm_Firmware]", 78));
  EXPECT_TRUE(abilitato(firmware(), "CmdCancel"));
  EXPECT_FALSE(abilitato(firmware(), "CmdOk"));
  EXPECT_FALSE(abilitato(firmware(), "CmdUpdate"));
  // The strip stays disabled so that the user cannot leave the page before Cancel has ended the
  // update state.
  EXPECT_FALSE(mdi->Form("FRM_KVRMenuTop2")->isEnabled());
  EXPECT_EQ(ModMain::StatoConnessione, 6);
  fotografa(firmware(), "firmware-failed");
  // The window refuses to close meanwhile.
  int annulla = 0;
  mdi->MDIForm_QueryUnload(annulla, 0);
  EXPECT_EQ(annulla, 1);
  firmware()->get<gui::KqButton>("CmdCancel")->Click();
  EXPECT_EQ(ModMain::RichiestaFirmware, 2);
  for (const char* f : {"FRM_KVRMenuTop2", "FRM_KVRMenuTopEx", "FrmCommutatore"})
    if (auto* w = mdi->Form(f)) {
      EXPECT_TRUE(w->isEnabled()) << f;
    }
  // With a bridge that returns nothing, the tick cannot reach a new connection, so the checks
  // after it see just what leaving the update state does to the page.
  ModPipe::SostitutoBridge = [](int32_t, const std::string&) { return std::string(); };
  mdi->Timer1_Timer();
  EXPECT_TRUE(abilitato(firmware(), "CmdUpdate"));
  EXPECT_FALSE(abilitato(firmware(), "CmdCancel"));
  EXPECT_TRUE(mdi->Timer2Abilitato());
}

TEST_F(UpdateTest, TheBackupStaysPendingOnceTheRequestIntoProgrammingWentOut) {
  // Real clicks, unlike Click() in the fixture's aggiorna, so the sequence also depends on each
  // button being enabled at its turn.
  auto clic = [this](const char* n) { QTest::mouseClick(firmware()->get<gui::KqButton>(n), Qt::LeftButton); };
  auto aggiornaCliccando = [&] {
    clic("CmdUpdate");
    mdi->Timer1_Timer();
    clic("CmdOk");
    return firmware()->UltimoEsito();
  };
  // Stopped before the request: the ECU keeps its configuration, and a
  // later update must save it afresh, not bring this one back.
  rifiuta = 0x0A;
  ModPipe::SostitutoBridge = [this, base = ModPipe::SostitutoBridge](int32_t istr, const std::string& dati) {
    if (istr == 8 && rifiuta == 0x0A) return fintobridge::pacchetto(8, 0, bridge->modo, {});
    return base(istr, dati);
  };
  ASSERT_EQ(aggiornaCliccando(), firmware::Esito::ClasseA);
  const std::string seriale = firmware::SerialeProduzione(ModBlck::BlocchiEcu[5].RispostaGrezza);
  ASSERT_FALSE(seriale.empty());
  // The configuration was saved to the backup file, yet nothing is left pending for this serial
  // number, since the ECU was not asked to give up its firmware.
  EXPECT_TRUE(ModGlobFunct::EsisteFile(ModMain::FileBackupConfigurazione));
  EXPECT_FALSE(ModGlobFunct::EsisteFile(firmware::FileInSospeso(seriale)));
  // Retired: its copy in the user's data folder stays.
  EXPECT_EQ(firmware::CopieDellEcu(seriale).size(), 1u);
  clic("CmdCancel");
  mdi->Timer1_Timer();
  // Takes back the connection asked for after Cancel, so that the second attempt starts from the
  // state the test has prepared.
  ModMain::RichiestaConnessione = 0;

  // The request unanswered, and the ECU silent afterwards: it may wait in
  // programming mode, so the backup stays.
  rifiuta = 0x06;
  bool chiesta = false;
  // chiesta turns true at the first 0x06, and from then on 0x21 gets an empty reply as well. Until
  // that moment 0x21 has to work, so that the attempt can get as far as the request.
  ModPipe::SostitutoBridge = [this, &chiesta, base = ModPipe::SostitutoBridge](int32_t istr, const std::string& dati) {
    const int cmd = istr == 6 && dati.size() > 3 ? static_cast<uint8_t>(dati[3]) : -1;
    chiesta = chiesta || cmd == 0x06;
    if (chiesta && cmd == 0x21) return fintobridge::pacchetto(6, 0, bridge->modo, {});
    return base(istr, dati);
  };
  ASSERT_EQ(aggiornaCliccando(), firmware::Esito::ClasseA);
  // Texts 59 and 60, where a refusal gives 77 and 78: with no answer after the request the page
  // cannot tell that the firmware is still there, and EcuSenzaFirmware is set.
  EXPECT_EQ(firmware()->Messaggio(), "\n" + voce("[Frm_Firmware]", 59) + "\n" + voce("[Frm_Firmware]", 60));
  EXPECT_TRUE(ModMain::EcuSenzaFirmware);
  const auto sospeso = platform::readFileBytes(firmware::FileInSospeso(seriale));
  ASSERT_TRUE(sospeso);
  bool obd = true;
  std::string configurazione;
  ASSERT_TRUE(firmware::LeggiInSospeso(seriale, obd, configurazione));
  EXPECT_EQ(configurazione, platform::readFileBytes(ModMain::FileBackupConfigurazione).value_or(""));
  // A pending backup is not replaced: the call returns false and the file keeps its bytes.
  // Otherwise a later attempt could put another configuration in the place of the one the vehicle
  // needs back.
  EXPECT_FALSE(firmware::ScriviInSospeso(seriale, false, "other"));
  EXPECT_EQ(platform::readFileBytes(firmware::FileInSospeso(seriale)), sospeso);
}

// A restore that did not go through, and an ECU that cannot be read after
// it: the page says what the write layer knew of the ECU when it stopped,
// and that the backup stays kept, with its copy.
TEST_F(UpdateTest, ARestoreNotReadAfterwardsIsToldByWhatTheWriteLayerKnew) {
  using S = ModBlck::StatoEcuDopoScrittura;
  auto f = [](int n) { return voce("[Frm_Firmware]", n); };
  // The mixed case names the sections already written in the user's words, so the expected list is
  // built by the same function and converted from the program's 8-bit text.
  const QString mappa = gui::fromAnsi(mainwindow::ElencoSezioniUtente(mdi->Dizionario(), {"[MAP_0]", "[MAP_1]"}));
  struct Caso {
    S stato;
    std::vector<std::string> nuove;
    QString testa;
  };
  // The mixed and the unknown state both open with text 19. The mixed one goes on with the
  // sections that are new, while the unknown one is recognised by text 94, checked below.
  const Caso casi[] = {
      {S::Salvata, {}, "\n" + f(93)},
      {S::Precedente, {}, "\n" + f(96)},
      {S::Mista, {"[MAP_0]", "[MAP_1]"}, "\n" + f(19) + "\n" + f(95) + " " + mappa + "."},
      {S::Sconosciuta, {}, "\n" + f(19)},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(static_cast<int>(c.stato));
    TearDown();
    SetUp();
    // The load stops at its first map piece; afterwards the ECU is silent.
    bool caricato = false;
    // The verdict is planted while the failing command is being answered, so it is in place when
    // the page composes its message. Command 0x21 is answered until the first 0x13, because the
    // steps before the load still need it.
    ModPipe::SostitutoBridge = [&, base = ModPipe::SostitutoBridge](int32_t istr, const std::string& dati) {
      const int cmd = istr == 6 && dati.size() > 3 ? static_cast<uint8_t>(dati[3]) : -1;
      caricato = caricato || cmd == 0x13;
      if (cmd == 0x13 || (caricato && cmd == 0x21)) {
        ModMain::UltimaVerifica.stato = c.stato;
        ModMain::UltimaVerifica.sezioniNuove = c.nuove;
        return fintobridge::pacchetto(6, 0, bridge->modo, {});
      }
      return base(istr, dati);
    };
    aggiorna();
    // The flashing went through and the load of the configuration failed, which counts as ClasseC;
    // a stop at the request into programming is ClasseA in the tests above.
    EXPECT_EQ(firmware()->UltimoEsito(), firmware::Esito::ClasseC);
    const QString m = firmware()->Messaggio();
    EXPECT_TRUE(m.startsWith(c.testa + "\n")) << m.toStdString();
    EXPECT_EQ(m.contains(f(94)), c.stato == S::Sconosciuta) << m.toStdString();
    // The path stands on the line after text 20, the same layout that copiaNominata takes apart in
    // the rig tests.
    EXPECT_TRUE(m.contains("\n" + f(84) + "\n" + f(20) + "\n" + QString::fromStdString(ModMain::CartellaDati))) << m.toStdString();
  }
}

TEST_F(UpdateTest, NotAllowedWithTheEngineRunningSaysSoAndStaysPut) {
  // With this value in block 1 the tick refuses to enter the update, and the state remains 2. The
  // message is entry 38 taken by its absolute index in language 0, not relative to a marker.
  ModBlck::BlocchiEcu[1].Valori[32] = 900;
  firmware()->get<gui::KqButton>("CmdUpdate")->Click();
  mdi->Timer1_Timer();
  EXPECT_EQ(ModMain::StatoConnessione, 2);
  EXPECT_EQ(firmware()->Messaggio(), ModLingue::TestoInterfaccia(ModMain::Dizionario.VoceDizionario(0, 38)));
}

TEST_F(UpdateTest, OldSoftwareButtonEndsTheProgramForThePreviousVersion) {
  ModMain::EcuVer2ndGen = 0;
  // The page was opened in SetUp with EcuVer2ndGen at -1; selecting it again makes it judge the
  // new value and enable the button.
  mdi->SelezioneScheda(13);
  ASSERT_TRUE(abilitato(firmware(), "CmdOldSW"));
  firmware()->get<gui::KqButton>("CmdOldSW")->Click();
  EXPECT_EQ(ModMain::AvviaVersionePrecedente, -1);
  EXPECT_EQ(ModMain::RichiestaUscita, 1);
  EXPECT_FALSE(abilitato(firmware(), "CmdOldSW"));
  // Withdrawn here so that the request to end the program is not still standing while TearDown
  // closes the window.
  ModMain::RichiestaUscita = 0;
  ModMain::AvviaVersionePrecedente = 0;
}

// ---- Archive dialog ----

class ArchivioDialogoTest : public UpdateTest {
 protected:
  void SetUp() override {
    UpdateTest::SetUp();
    ModMain::CodicePc = "ABC12345";
    A::ArchivioInterventi = {};
    // Slots 1 and 6 agree in PC code, date and time and differ in the type alone, which makes a
    // tie for the sorting; slot 4 is newer. Type 1 is shown as text 1 and type 0 as text 2.
    A::ArchivioInterventi[1] = {"PCONE111", 15, 3, 3, 9, 5, 0, true};
    A::ArchivioInterventi[4] = {"PCTWO222", 16, 1, 2, 10, 0, 1, true};
    A::ArchivioInterventi[6] = {"PCONE111", 15, 3, 3, 9, 5, 1, true};
    // With false the conversion runs from the records to ModificheBlocco17, whose values are then
    // joined into the bytes of the block.
    A::ConvertiArchivio(false);
    std::string b17;
    for (const auto& e : ModBlck::ModificheBlocco17) b17 += static_cast<char>(e.Valore);
    bridge->ecu.blocchi[0x51] = b17;
    // As the errors page's history button does.
    dialogo = dynamic_cast<firmware::FrmArchivioDatiInstallatore*>(mdi->Finestra("FrmArchivioDatiInstallatore"));
    ASSERT_NE(dialogo, nullptr);
    dialogo->show();
    dialogo->AggiornaInfo();
    // The main window is disabled while the dialog is open; closing the dialog has to enable it
    // again.
    mdi->setEnabled(false);
  }
  void TearDown() override {
    // dialogo is null when the test has closed it itself. The pending events are processed before
    // the window underneath is destroyed.
    if (dialogo) dialogo->close();
    QApplication::processEvents();
    UpdateTest::TearDown();
    // The archive is a global and would otherwise show up in the next test.
    A::ArchivioInterventi = {};
  }
  QString riga(const char* col, int i) const { return dialogo->get<gui::Label>(col, i)->Caption(); }
  firmware::FrmArchivioDatiInstallatore* dialogo = nullptr;
};

TEST_F(ArchivioDialogoTest, RowsNewestFirstAndTheDialogStaysUsableWhileTheWindowIsDisabled) {
  // The dialog may not have the main window as its parent: Qt disables the children together with
  // a disabled parent, and its buttons would be dead.
  EXPECT_EQ(dialogo->parentWidget(), nullptr);
  EXPECT_TRUE(dialogo->isEnabled());
  EXPECT_TRUE(dialogo->get<gui::KqButton>("cmd_erase", 0)->isEnabled());
  EXPECT_EQ(riga("lab_pccode", 0), "PCTWO222");
  // The stored year 16 appears as 2016, and single digits are padded: hour 9 and minute 5 of the
  // next row read 09:05.
  EXPECT_EQ(riga("lab_data", 0), "2016/01/02");
  EXPECT_EQ(riga("lab_time", 0), "10:00");
  EXPECT_EQ(riga("lab_tipo", 0), voce("[FrmDatiInst]", 1));
  EXPECT_EQ(riga("lab_data", 1), "2015/03/03");
  EXPECT_EQ(riga("lab_time", 1), "09:05");
  EXPECT_EQ(riga("lab_tipo", 1), voce("[FrmDatiInst]", 2));  // the lower slot first on a tie
  EXPECT_EQ(riga("lab_tipo", 2), voce("[FrmDatiInst]", 1));
  // Three records fill rows 0 to 2, so the other five rows show the placeholder and text 3.
  for (int i = 3; i < 8; ++i) {
    EXPECT_EQ(riga("lab_pccode", i), " --- ");
    EXPECT_EQ(riga("lab_tipo", i), voce("[FrmDatiInst]", 3));
  }
  EXPECT_EQ(riga("lab_id", 7), "7");
  EXPECT_EQ(dialogo->windowTitle(), voce("[FrmDatiInst]", 10));
  fotografa(dialogo, "archive-dialog");
  dialogo->close();
  // Cleared so that TearDown does not touch the dialog that has just been closed.
  dialogo = nullptr;
  EXPECT_TRUE(mdi->isEnabled());
}

TEST_F(ArchivioDialogoTest, EraseOneThenAllThroughTheEcu) {
  // Nothing while an operation is pending, or without an archive.
  ModMain::OperazioneRichiesta = 7;
  dialogo->get<gui::KqButton>("cmd_erase", 0)->Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 7);
  ModMain::OperazioneRichiesta = 0;
  // At 0 the ECU counts as one without an archive and the request is dropped; -1, the value from
  // SetUp, lets it through.
  ModMain::EcuVerDatiIn = 0;
  dialogo->cmd_erase_all_Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  ModMain::EcuVerDatiIn = -1;

  dialogo->get<gui::KqButton>("cmd_erase", 0)->Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 48);
  // The button's index is a row, while the request names a slot: row 0 shows the newest record,
  // and that one lies in slot 4.
  EXPECT_EQ(ModMain::RecordArchivioDaCancellare, 4);
  mdi->Timer1_Timer();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(bridge->con(0x52).size(), 1u);
  // An erased record keeps its slot and is marked by type 255. The rows below move up, so slots 1
  // and 6 now fill rows 0 and 1, and row 2 is empty.
  EXPECT_EQ(A::ArchivioInterventi[4].Tipo, 255);
  EXPECT_EQ(riga("lab_pccode", 0), "PCONE111");
  EXPECT_EQ(riga("lab_pccode", 2), " --- ");

  dialogo->cmd_erase_all_Click();
  // -1 stands for the whole archive instead of one slot.
  EXPECT_EQ(ModMain::RecordArchivioDaCancellare, -1);
  mdi->Timer1_Timer();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(riga("lab_pccode", i), " --- ");
}

TEST_F(ArchivioDialogoTest, EraseAllAsksFirstInTheDictionarysWords) {
  auto* tutti = dialogo->get<gui::KqButton>("cmd_erase_all");
  ASSERT_NE(tutti, nullptr);
  // With nothing to erase there is nothing to ask.
  ModMain::OperazioneRichiesta = 7;
  QTest::mouseClick(tutti, Qt::LeftButton);
  EXPECT_TRUE(scatole.empty());
  ModMain::OperazioneRichiesta = 0;
  // Indexed by language id, 0 English and 1 Italian. The box is compared with the dictionary entry
  // and the entry with these words, so a text missing in one language is noticed too.
  const char* domande[] = {
      "Erase all eight records of the installer data archive in the ECU? They cannot be recovered.",
      "Cancellare tutti gli otto record dell'archivio dati installatore nella centralina? Non si possono recuperare."};
  for (int l : {0, 1}) {
    SCOPED_TRACE(l);
    lingua(l);
    // lingua() reloads pages of the main window; the dialog is a window of its own and has to
    // reload its texts separately.
    dialogo->CaricaLingua();
    scatole.clear();
    risposta = msgbox::No;
    QTest::mouseClick(tutti, Qt::LeftButton);
    ASSERT_EQ(scatole.size(), 1u);
    EXPECT_EQ(scatole[0].buttons, msgbox::Buttons::YesNo);
    EXPECT_EQ(ModLingue::TestoInterfaccia(scatole[0].text), voce("[FrmDatiInst]", 11));
    EXPECT_EQ(voce("[FrmDatiInst]", 11), QString::fromUtf8(domande[l]));
    // No: the archive stays, in the rows and in the ECU.
    EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
    // The tick would carry out a queued erase, so the missing 0x52 afterwards proves that the
    // answer No queued nothing.
    mdi->Timer1_Timer();
    EXPECT_TRUE(bridge->con(0x52).empty());
    EXPECT_EQ(riga("lab_pccode", 0), "PCTWO222");
  }
  lingua(0);
  // Yes: all eight go, through the ECU.
  risposta = msgbox::Yes;
  QTest::mouseClick(tutti, Qt::LeftButton);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 48);
  EXPECT_EQ(ModMain::RecordArchivioDaCancellare, -1);
  mdi->Timer1_Timer();
  EXPECT_EQ(bridge->con(0x52).size(), 1u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(riga("lab_pccode", i), " --- ");
}

TEST_F(ArchivioDialogoTest, ARefusedWriteSaysSoAndLeavesTheRows) {
  // The archive's write command gets an empty reply. The rows follow what the ECU has accepted, so
  // the record in row 1 stays, and the user sees entry 9 of the dictionary.
  rifiuta = 0x52;
  dialogo->get<gui::KqButton>("cmd_erase", 1)->Click();
  mdi->Timer1_Timer();
  ASSERT_FALSE(testi().empty());
  EXPECT_EQ(testi().back(), ModMain::Dizionario.VoceDizionario(0, 9));
  EXPECT_EQ(riga("lab_pccode", 1), "PCONE111");
}

TEST_F(ArchivioDialogoTest, AWriteOfTheEcuIsRecordedByOperation63) {
  // 0 is the type the new record gets, shown as text 2 below.
  ModMain::TaraturaDaArchiviare = 0;
  ModMain::OperazioneRichiesta = 63;
  mdi->Timer1_Timer();
  ASSERT_EQ(bridge->con(0x52).size(), 1u);
  dialogo->AggiornaInfo();
  // The new record carries the PC code set in SetUp and sorts above the one of 2016/01/02.
  EXPECT_EQ(riga("lab_pccode", 0), "ABC12345");
  EXPECT_EQ(riga("lab_tipo", 0), voce("[FrmDatiInst]", 2));
  // A firmware without the archive: nothing is written.
  ModMain::EcuVerDatiIn = 0;
  ModMain::OperazioneRichiesta = 63;
  mdi->Timer1_Timer();
  // Still the one write from the first half, since the operation ends without a second one.
  EXPECT_EQ(bridge->con(0x52).size(), 1u);
}

// ---- Configuration-files page ----

class FilePaginaTest : public PagineTest {
 protected:
  void SetUp() override {
    PagineTest::SetUp();
    // Written before the page is opened, which offers these makers in its list.
    ASSERT_TRUE(platform::writeFileBytes(ModMain::FileCostruttori, "Fiat\r\nOpel\r\n"));
    p = file();
    ASSERT_NE(p, nullptr);
    mdi->SelezioneScheda(21);
    // State 4 is offline: OK then writes the file itself instead of queuing an operation for the
    // ECU. The tests that need the ECU set state 2 themselves.
    ModMain::StatoConnessione = 4;
  }
  // Sets the text without key events and so goes round the filter on typed characters; that is how
  // a model such as "../X" reaches the checks behind OK.
  void scrivi(const char* nome, const QString& t) {
    if (auto* c = p->get<gui::ComboBox>(nome)) c->setText(t);
    else p->get<gui::TextBox>(nome)->setText(t);
  }
  // Selects without a click, so the tests call LstFile_Click afterwards. A name that is not listed
  // leaves the selection as it was.
  void scegli(const QString& nome) {
    auto* b = p->get<gui::ListBox>("LstFile");
    for (int i = 0; i < b->ListCount(); ++i)
      if (b->List(i) == nome) b->setListIndex(i);
  }
  firmware::FRM_KVRLoadSave* p = nullptr;
};

TEST_F(FilePaginaTest, OfflineSaveWritesTheFileWithItsNoteAndNamesItInTheTitle) {
  p->CmdSave_Click();
  EXPECT_EQ(p->PannelloAperto(), 1);
  ASSERT_EQ(p->get<gui::ComboBox>("CmbCostruttori")->ListCount(), 3);
  EXPECT_EQ(p->get<gui::ComboBox>("CmbCostruttori")->List(0), "FIAT");
  scrivi("CmbCostruttori", "A B");
  scrivi("TxtModello", "X1");
  scrivi("TXTNote", "first line\nsecond line");
  fotografa(p, "files-save");
  p->CmdOk_Click();
  // The name is made of maker, model, cylinders and id. Empty parts keep their separators, so "A
  // B" and "X1" alone give "A B_X1__.cqn".
  const std::string f = ModMain::CartellaDati + "A B_X1__.cqn";
  ASSERT_TRUE(ModGlobFunct::EsisteFile(f));
  EXPECT_EQ(p->PannelloAperto(), 0);
  EXPECT_EQ(ModMain::SuffissoTitolo, " - [A B_X1__.cqn] ");
  EXPECT_TRUE(mdi->windowTitle().endsWith(" - [A B_X1__.cqn] "));
  // The note as the open panel shows it back.
  p->CmdApriTutto_Click();
  scegli("A B_X1__.cqn");
  p->LstFile_Click();
  EXPECT_EQ(p->get<gui::TextBox>("TxtCostrut")->Text(), "A B");
  EXPECT_EQ(p->get<gui::TextBox>("TxtModello")->Text(), "X1");
  EXPECT_FALSE(p->get<gui::TextBox>("TXTNote")->Text().isEmpty());
  // In the open panel the fields show the parts of the chosen file's name and cannot be edited.
  EXPECT_FALSE(p->get<gui::TextBox>("TxtModello")->Enabled());
  fotografa(p, "files-open");
}

TEST_F(FilePaginaTest, ChecksBeforeSaving) {
  p->CmdSave_Click();
  // voce is the text expected in the box: 1 for a missing maker, 2 for a missing model, 21 for a
  // character the name cannot hold. An underscore would add a name part, and "../X" would lead out
  // of the folder.
  struct Caso {
    QString maker, model;
    int voce;
  } casi[] = {{"", "X", 1}, {"A", "", 2}, {"A_B", "X", 21}, {"A", "../X", 21}, {"A", "X.Y", 21}};
  for (const Caso& c : casi) {
    scatole.clear();
    scrivi("CmbCostruttori", c.maker);
    scrivi("TxtModello", c.model);
    p->CmdOk_Click();
    ASSERT_EQ(testi().size(), 1u);
    EXPECT_EQ(testi()[0], ModLingue::TestoProdotto(voce("[FrmSalvaAprifile]", c.voce)));
    EXPECT_EQ(p->PannelloAperto(), 1);
  }
  // None of the refused names has left a file behind.
  EXPECT_TRUE(elencoFile().isEmpty());
  // An existing file: Cancel keeps it, OK replaces it.
  const std::string f = ModMain::CartellaDati + "A_X__.cqn";
  ASSERT_TRUE(platform::writeFileBytes(f, "old"));
  scrivi("CmbCostruttori", "A");
  scrivi("TxtModello", "X");
  risposta = msgbox::Cancel;
  p->CmdOk_Click();
  EXPECT_EQ(platform::readFileBytes(f).value_or(""), "old");
  EXPECT_EQ(p->PannelloAperto(), 1);
  risposta = msgbox::Ok;
  p->CmdOk_Click();
  EXPECT_NE(platform::readFileBytes(f).value_or(""), "old");
  // Keys that would join or split name parts are not typed.
  p->CmdSave_Click();
  auto* modello = p->get<gui::TextBox>("TxtModello");
  modello->setFocus();
  // Underscore, dot, hyphen and slash are dropped as they are typed, while the blank and the
  // backquote go through.
  QTest::keyClicks(QApplication::focusWidget(), "a_b.c-d/e `f");
  EXPECT_EQ(modello->Text(), "abcde `f");
}

// Typed as a user types: "1.4" gives a model 14 in the name, and the user
// is told what the file is called; cylinders and id come back from the
// name when the file is clicked in the list.
TEST_F(FilePaginaTest, ACharacterLeftOutOfTheNameIsSaidWithTheFileName) {
  const auto clic = [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); };
  const auto digita = [&clic, this](const char* campo, const char* testo) {
    QWidget* w = p->get<gui::ComboBox>(campo) ? static_cast<QWidget*>(p->get<gui::ComboBox>(campo))
                                              : static_cast<QWidget*>(p->get<gui::TextBox>(campo));
    clic(w);
    // The click has moved the focus, for a combo box possibly to its inner editor, so the keys go
    // to whichever widget holds it now.
    QTest::keyClicks(QApplication::focusWidget(), testo);
  };
  const auto avviso = [] { return ModLingue::TestoProdotto(voce("[FrmSalvaAprifile]", 24)); };
  struct Caso {
    const char *maker, *model, *cil, *id, *file;
    bool avvisato;
  } casi[] = {{"Opel", "Astra", "4", "A1", "OPEL_Astra_4_A1.cqn", false},
              {"Opel", "1.4", "4", "B-2", "OPEL_14_4_B2.cqn", true}};
  // In the second case the dot of "1.4" and the hyphen of "B-2" are lost, which gives
  // OPEL_14_4_B2.cqn. The maker is put in capitals, the model keeps its case.
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.file);
    scatole.clear();
    clic(p->get<gui::KqButton>("CmdSave"));
    digita("CmbCostruttori", c.maker);
    digita("TxtModello", c.model);
    digita("TxtCil", c.cil);
    digita("TxtId", c.id);
    clic(p->get<gui::KqButton>("CmdOk"));
    ASSERT_TRUE(ModGlobFunct::EsisteFile(ModMain::CartellaDati + c.file));
    const std::string detto = avviso() + "\r\n" + c.file;
    const std::vector<std::string> t = testi();
    // Counts this one notice instead of all boxes, because saving may also show others that do not
    // concern the name.
    EXPECT_EQ(std::count(t.begin(), t.end(), detto), c.avvisato ? 1 : 0);
  }
  EXPECT_EQ(avviso().rfind("A file name cannot hold", 0), 0u);

  clic(p->get<gui::KqButton>("CmdApriTutto"));
  auto* l = p->get<gui::ListBox>("LstFile");
  const auto voci = l->findItems(QStringLiteral("OPEL_14_4_B2.cqn"), Qt::MatchExactly);
  ASSERT_EQ(voci.size(), 1);
  QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(voci[0]).center());
  EXPECT_EQ(p->get<gui::TextBox>("TxtModello")->Text(), "14");
  EXPECT_EQ(p->get<gui::TextBox>("TxtCil")->Text(), "4");
  EXPECT_EQ(p->get<gui::TextBox>("TxtId")->Text(), "B2");
  lingua(1);
  EXPECT_EQ(avviso().rfind("Il nome di un file non", 0), 0u);
}

TEST_F(FilePaginaTest, ABusyEcuOrAnUnwritableFileIsSaidAndNothingLooksSaved) {
  // Online a save goes through the ECU as operation 8, so a pending one blocks it. The pending 7
  // must survive, and the panel stays open for another try.
  ModMain::StatoConnessione = 2;
  ModMain::OperazioneRichiesta = 7;
  const QString titolo = mdi->windowTitle();
  p->CmdSave_Click();
  scrivi("CmbCostruttori", "A");
  scrivi("TxtModello", "X");
  p->CmdOk_Click();
  ASSERT_EQ(testi().size(), 1u);
  EXPECT_EQ(testi()[0], ModLingue::TestoProdotto(voce("[FrmSalvaAprifile]", 22)));
  EXPECT_EQ(ModMain::OperazioneRichiesta, 7);
  EXPECT_TRUE(ModMain::FileConfigurazioneDaSalvare.empty());
  EXPECT_EQ(p->PannelloAperto(), 1);
  EXPECT_EQ(mdi->windowTitle(), titolo);
  // Online and free: the path goes to operation 8.
  ModMain::OperazioneRichiesta = 0;
  p->CmdOk_Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 8);
  EXPECT_EQ(ModMain::FileConfigurazioneDaSalvare, ModMain::CartellaDati + "A_X__.cqn");
  // Cleared by hand, as no tick runs here to carry out the queued save.
  ModMain::OperazioneRichiesta = 0;

  ModMain::StatoConnessione = 4;
  // This folder does not exist, so opening the file for writing fails.
  ModMain::CartellaDati = percorso("missing") + "/";
  scatole.clear();
  p->CmdSave_Click();
  scrivi("CmbCostruttori", "A");
  scrivi("TxtModello", "Y");
  p->CmdOk_Click();
  // (The image of this test was never read: the writer also warns of its axes.)
  ASSERT_FALSE(testi().empty());
  // rfind from position 0 can match at the very start and nowhere else, so this tests for a
  // prefix. The last box is taken because a warning may come before it.
  EXPECT_EQ(testi().back().rfind(ModLingue::TestoProdotto(voce("[FrmSalvaAprifile]", 23)), 0), 0u);
  EXPECT_EQ(p->PannelloAperto(), 1);
  EXPECT_EQ(ModMain::SuffissoTitolo.find("A_Y"), std::string::npos);
}

TEST_F(FilePaginaTest, ListingByMakerOpenAndDelete) {
  for (const char* n : {"FIAT_PUNTO_4_A1.cqn", "fiat_uno__.cqn", "OPEL_ASTRA__.cqn", "notes.txt"})
    ASSERT_TRUE(platform::writeFileBytes(ModMain::CartellaDati + n, "[INFO]\r\nx\r\n[NOTE]\r\nnote of " + std::string(n) + "\r\n"));
  ModMain::StatoConnessione = 2;
  p->CmdApriTutto_Click();
  // notes.txt lacks the configuration extension and is left out of the four.
  EXPECT_EQ(elencoFile().size(), 3);
  scrivi("CmbCostr2", "Fi");
  p->get<gui::ComboBox>("CmbCostr2")->Change();
  // The start of a maker's name is enough, and case does not matter: "Fi" finds both FIAT and
  // fiat.
  EXPECT_EQ(elencoFile(), (QStringList{"FIAT_PUNTO_4_A1.cqn", "fiat_uno__.cqn"}));
  scegli("FIAT_PUNTO_4_A1.cqn");
  p->LstFile_Click();
  EXPECT_EQ(p->get<gui::TextBox>("TxtCil")->Text(), "4");
  EXPECT_EQ(p->get<gui::TextBox>("TxtId")->Text(), "A1");
  EXPECT_EQ(p->get<gui::TextBox>("TXTNote")->Text(), "note of FIAT_PUNTO_4_A1.cqn");
  p->CmdOk_Click();
  // Online, OK queues the load and names the file in the title; a tick would do the loading.
  EXPECT_EQ(ModMain::OperazioneRichiesta, 18);
  EXPECT_EQ(ModMain::FileConfigurazioneDaCaricare, ModMain::CartellaDati + "FIAT_PUNTO_4_A1.cqn");
  EXPECT_EQ(ModMain::SuffissoTitolo, " - [FIAT_PUNTO_4_A1.cqn] ");
  EXPECT_EQ(p->PannelloAperto(), 0);
  // Cleared so that the pending load does not stand in the way of what follows.
  ModMain::OperazioneRichiesta = 0;

  // Delete asks with the name; No keeps the file.
  p->CmdApriTutto_Click();
  scegli("fiat_uno__.cqn");
  risposta = msgbox::No;
  p->CmdCancelFile_Click();
  ASSERT_EQ(testi().size(), 1u);
  EXPECT_EQ(testi()[0], ModLingue::TestoProdotto(voce("[FrmSalvaAprifile]", 17)) + " fiat_uno__.cqn?");
  EXPECT_TRUE(ModGlobFunct::EsisteFile(ModMain::CartellaDati + "fiat_uno__.cqn"));
  risposta = msgbox::Yes;
  p->CmdCancelFile_Click();
  EXPECT_FALSE(ModGlobFunct::EsisteFile(ModMain::CartellaDati + "fiat_uno__.cqn"));
  // FIAT_PUNTO_4_A1.cqn and OPEL_ASTRA__.cqn remain: opening the panel again has dropped the "Fi"
  // filter. The selection then falls on the first entry.
  EXPECT_EQ(elencoFile().size(), 2);
  EXPECT_EQ(p->get<gui::ListBox>("LstFile")->ListIndex(), 0);
}

TEST_F(FilePaginaTest, TheConfigurationBesideADataLogIsNoVehiclesFile) {
  // The logger keeps the configuration of a log "walk1.vfl" beside it.
  for (const char* n : {"FIAT_PUNTO__.cqn", "walk1.vfl.cqn", "WALK2.VFL.CQN", "walk1.vfl"})
    ASSERT_TRUE(platform::writeFileBytes(ModMain::CartellaDati + n, "[INFO]\r\nx\r\n"));
  auto clic = [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); };
  clic(p->get<gui::KqButton>("CmdApriTutto"));
  ASSERT_EQ(p->PannelloAperto(), 2);
  // The two logs' configurations end in the right extension but have .vfl before it, and the one
  // in capitals is recognised as well.
  EXPECT_EQ(elencoFile(), QStringList{"FIAT_PUNTO__.cqn"});
  // Typed as a maker, the log's name lists nothing.
  QTest::keyClicks(p->get<gui::ComboBox>("CmbCostr2"), "walk");
  ASSERT_EQ(p->get<gui::ComboBox>("CmbCostr2")->Text(), "walk");
  EXPECT_TRUE(elencoFile().isEmpty());
  // Nor in the save panel, whose list offers names to reuse.
  clic(p->get<gui::KqButton>("CmdSave"));
  ASSERT_EQ(p->PannelloAperto(), 1);
  EXPECT_EQ(elencoFile(), QStringList{"FIAT_PUNTO__.cqn"});
}

TEST_F(FilePaginaTest, RestorePreselectsTheEcuTemplateAndQueuesIt) {
  // Names and ids are parallel lists: the entry at index 1 is "02 CNG_ZR200" with id 2.
  ModMain::NomiConfigurazioniSistema = {"06 LPG_ZR100-MAPPA", "02 CNG_ZR200", "06 LPG_ZR100-RETTA"};
  ModMain::IdConfigurazioniSistema = {6, 2, 6};
  // The ECU's own kind of configuration. The page looks for the template with this id, 2, and
  // preselects it; it stands first in the panel although it is second in the lists above.
  ModBlck::BlocchiEcu[15].Valori[47] = 2;
  ModMain::StatoConnessione = 2;
  p->CmdRipristinaTutto_Click();
  EXPECT_EQ(p->PannelloAperto(), 3);
  auto* l = p->get<gui::ListBox>("CmbAlim");
  EXPECT_EQ(l->List(0), "02 CNG_ZR200");
  EXPECT_EQ(l->Text(), "02 CNG_ZR200");
  EXPECT_EQ(p->get<gui::Label>("LblQuestion")->Caption(), voce("[Frm_SelAlim]", 3));
  fotografa(p, "files-restore");
  p->CmdReset_Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 18);
  // The path is made of the base folder, "/lng/", the template's name and the .xqn suffix set in
  // SetUp.
  EXPECT_EQ(ModMain::FileConfigurazioneDaCaricare, ModMain::PercorsoBase + "/lng/02 CNG_ZR200.xqn");
  EXPECT_EQ(p->PannelloAperto(), 0);
}

TEST_F(FilePaginaTest, HiddenDumpToggleAndFile) {
  int k = 88;
  // Key 88 with shift value 7 brings up the hidden export button, and key 65 with the same value
  // hides it again below.
  p->Form_KeyUp(k, 7);
  EXPECT_TRUE(p->control("CmdExport")->Visible());
  const std::string f = percorso("dump.txt");
  // Takes the place of the file dialog. It gives the path when asked for a file to save and an
  // empty name otherwise, so a request to open one would count as cancelled.
  p->ScegliFile = [f](QWidget*, bool salva, const QString&) { return salva ? QString::fromStdString(f) : QString(); };
  p->CmdExport_Click();
  const auto righe = platform::readLines(f).value_or(std::vector<std::string>{});
  ASSERT_GT(righe.size(), 20u);
  EXPECT_EQ(righe[0], " ");
  EXPECT_EQ(righe[2], "");  // block 0 never read
  // Counted from the end, because the number of lines before this heading depends on the block
  // definitions; 17 lines follow it. The size check above keeps the index in range.
  EXPECT_EQ(righe[righe.size() - 18], "# MatSoglie blocco 5");
  k = 65;
  p->Form_KeyUp(k, 7);
  EXPECT_FALSE(p->control("CmdExport")->Visible());
  k = 27;
  // Key 27 without shift leaves the files page for page 16.
  p->Form_KeyUp(k, 0);
  EXPECT_EQ(ModMain::SchedaCorrente, 16);
}

TEST_F(PagineTest, PicturesInItalian) {
  lingua(1);
  ModMain::FirmwareAtteso = idPagina(5, 0x48, 3, 3, 0x20, 0x15);
  // Set before the page is selected, which composes its advice from this answer and the expected
  // firmware.
  ModBlck::BlocchiEcu[0].RispostaGrezza = idPagina(5, 0x47, 0x27, 2, 0x20, 0x15);
  mdi->SelezioneScheda(13);
  EXPECT_EQ(firmware()->Messaggio(), "\n" + voce("[Frm_Firmware]", 26));
  fotografa(firmware(), "firmware-advice-it");
  firmware()->TestoAvanzamento(11);
  firmware()->MostraBarra(true);
  firmware()->LarghezzaBarra(4000);
  fotografa(firmware(), "firmware-progress-it");
  lingua(0);
  // The progress text was written in Italian and is set again, so that the picture shows it in
  // English.
  firmware()->TestoAvanzamento(11);
  fotografa(firmware(), "firmware-progress");

  // The files page's three panels and the archive dialog in Italian.
  lingua(1);
  ASSERT_TRUE(platform::writeFileBytes(ModMain::FileCostruttori, "Fiat\r\n"));
  ASSERT_TRUE(platform::writeFileBytes(ModMain::CartellaDati + "FIAT_PANDA_4_A1.cqn", "[NOTE]\r\nnota\r\n"));
  ModMain::NomiConfigurazioniSistema = {"06 LPG_ZR100-MAPPA", "02 CNG_ZR200"};
  ModMain::IdConfigurazioniSistema = {6, 2};
  mdi->SelezioneScheda(21);
  auto* f = file();
  f->CmdSave_Click();
  fotografa(f, "files-save-it");
  f->CmdApriTutto_Click();
  fotografa(f, "files-open-it");
  f->CmdRipristinaTutto_Click();
  fotografa(f, "files-restore-it");
  // The dialog takes its rows from these records, so no ECU is needed to picture it.
  A::ArchivioInterventi = {};
  A::ArchivioInterventi[0] = {"PCONE111", 15, 3, 3, 9, 5, 0, true};
  A::ArchivioInterventi[3] = {"PCTWO222", 16, 1, 2, 10, 0, 1, true};
  auto* d = mdi->Finestra("FrmArchivioDatiInstallatore");
  ASSERT_NE(d, nullptr);
  d->show();
  d->AggiornaInfo();
  fotografa(d, "archive-dialog-it");
  d->close();
  A::ArchivioInterventi = {};
}

}  // namespace
