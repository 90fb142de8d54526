// The wizard as a step machine: ticked on a scripted image with scripted
// operation results, each procedure's pass, fail and abandon, the condition
// warnings, procedure 3 repeating, what each end leaves in StatoDiagnosi and
// on the page, the block-15 test settings always put back, and the shipped
// condition pictures held against what each procedure accepts.
#include "BancoDiagnosi.h"
#include "SoglieDiProva.h"

#include <tuple>

#include "gui/KqButton.h"
#include "gui/ProgressBar.h"

using namespace diagtest;

namespace {

// Runs the wizard against fixed thresholds instead of those the bench loads, so the expected
// verdicts don't depend on a configuration file. The pressure table holds an id, a lower and an
// upper limit per row, and is set after the thresholds because that assignment replaces the whole
// of Diagnosi.
class FrmWizardTest : public BancoDiagnosi {
 protected:
  void SetUp() override {
    BancoDiagnosi::SetUp();
    diagnosis::Diagnosi = SoglieDiProva();
    diagnosis::Diagnosi.TabellaPressione = {{16, 80, 160}, {32, 150, 280}};
  }
  // The end the page shows, and the window gone.
  void finito(int procedura, int32_t stato, const QString& testo) {
    EXPECT_EQ(wizard(), nullptr);
    EXPECT_EQ(ModMain::WizardAttivo, 0);
    // StatoDiagnosi counts from zero, so procedure 4 is entry 3. The states met in these tests are
    // 0 passed, 1 failed, 2 abandoned and 3 while the wizard is still open.
    EXPECT_EQ(ModMain::StatoDiagnosi[static_cast<size_t>(procedura - 1)], stato);
    EXPECT_EQ(pagina->Suggerimento(), testo);
  }
  std::array<int32_t, 8> cilindri() const {
    std::array<int32_t, 8> c{};
    // Values 15 to 22 of block 15 hold one setting per cylinder; the cylinder test changes all
    // eight and has to put them back.
    for (int k = 0; k < 8; ++k) c[static_cast<size_t>(k)] = ModBlck::ValoreBlocco(15, 15 + k);
    return c;
  }
};

TEST_F(FrmWizardTest, GasPressureWarnsThenWaitsForTheKeyThenJudgesItsMean) {
  auto* w = avvia(1);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(ModMain::StatoDiagnosi[0], 3);
  EXPECT_EQ(ModMain::WizardAttivo, -1);
  tick();
  EXPECT_TRUE(w->Istruzione().endsWith(T(20)));
  EXPECT_FALSE(w->CmdNo()->isEnabled());
  // A press takes effect on the next tick, hence the pairs of premi() and tick() throughout. With
  // the key still on, this Yes is refused: one beep, and the step stays at 10.
  premi(w->CmdSi());
  tick();
  EXPECT_EQ(beep, 1) << "the key must be off first";
  EXPECT_EQ(w->Step, 10);
  EXPECT_TRUE(w->Tag().startsWith(T(1)));
  valore(1, 37, 0);
  premi(w->CmdSi());
  tick(3);
  EXPECT_EQ(w->Step, 11) << "waits for the key";
  EXPECT_TRUE(w->Istruzione().contains(T(22)));
  valore(1, 37, 1);
  // One raw unit is 33600 / 1024 = 32.8125 mbar, so 46 gives 1509 mbar. The screen shows it as
  // 1.51, and the mean of 15 lies inside the gas band.
  valore(1, 34, 46);  // 1509 mbar: 15 in the mean's units
  tick();
  EXPECT_EQ(w->Step, 12);
  // Sampling takes 101 ticks. After 100 of them the step is still 12 with Exit disabled, and one
  // more brings the verdict in step 13.
  tick(100);
  EXPECT_FALSE(w->CmdEx()->isEnabled()) << "no way out while sampling";
  EXPECT_TRUE(w->Istruzione().contains(QStringLiteral("1.51")));
  tick();
  EXPECT_EQ(w->Step, 13);
  EXPECT_EQ(w->Tag(), T(30));
  premi(w->CmdEx());
  tick();
  finito(1, 0, T(30));
  EXPECT_TRUE(operazioni.empty());

  // The same with no pressure fails; an exit before the verdict abandons.
  valore(1, 34, 0);
  valore(1, 37, 0);
  w = avvia(1);
  premi(w->CmdSi());
  tick();
  valore(1, 37, 1);
  // One tick to see the key, 101 to sample and one to spare. The mean of 0 lies below the gas
  // band, so the verdict is the failure text.
  tick(103);
  EXPECT_EQ(w->Tag(), T(31));
  premi(w->CmdEx());
  tick();
  finito(1, 1, T(31));
  w = avvia(1);
  tick();
  premi(w->CmdEx());
  tick();
  finito(1, 2, T(24));
  EXPECT_EQ(ModMain::DiagnosiConclusa, 0);
}

TEST_F(FrmWizardTest, TemperaturesAskAboutTheSecondOnlyWhenItIsOut) {
  struct Caso {
    int32_t t1, t2;
    msgbox::Answer risposta;
    int32_t stato;
    size_t domande;
    int ultima;
  };
  // With a band of 40 to 110, 80/90 passes unasked and 80/10 asks once: Yes makes the second
  // reading count and fails, No leaves it out and passes. In 20/10 the first reading is out as
  // well, so even No fails. 110/40 passes unasked because both limits belong to the band.
  for (const Caso& c : {Caso{80, 90, msgbox::Yes, 0, 0, 49}, Caso{80, 10, msgbox::Yes, 1, 1, 50},
                        Caso{80, 10, msgbox::No, 0, 1, 49}, Caso{20, 10, msgbox::No, 1, 1, 50},
                        Caso{110, 40, msgbox::Yes, 0, 0, 49}}) {
    SCOPED_TRACE(std::to_string(c.t1) + "/" + std::to_string(c.t2));
    scatole.clear();
    risposta = c.risposta;
    valore(1, 42, c.t1);
    valore(1, 43, c.t2);
    valore(2, 1, 3);
    auto* w = avvia(2);
    premi(w->CmdSi());
    tick();
    EXPECT_EQ(w->Tag(), T(1) + "\n\n" + T(16)) << "on gas";
    valore(2, 1, 0);
    premi(w->CmdSi());
    tick(102);
    EXPECT_EQ(w->Step, 22);
    EXPECT_EQ(scatole.size(), c.domande);
    EXPECT_TRUE(w->Tag().endsWith(T(c.ultima)));
    // The text is copied while the window exists, because after the exit w no longer points to a
    // live wizard.
    const QString fine = w->Tag();
    premi(w->CmdEx());
    tick();
    finito(2, c.stato, fine);
  }
}

TEST_F(FrmWizardTest, ExitBeforeTheMeasureAbandonsWithTheProceduresOwnText) {
  for (const auto& [procedura, testo] : {std::pair{1, 24}, std::pair{2, 42}, std::pair{5, 65}}) {
    SCOPED_TRACE(procedura);
    operazioni.clear();
    auto* w = avvia(procedura);
    ASSERT_NE(w, nullptr);
    tick();
    premi(w->CmdEx());
    tick();
    finito(procedura, 2, T(testo));
    EXPECT_TRUE(operazioni.empty()) << "nothing was changed, nothing is written";
  }
}

TEST_F(FrmWizardTest, SelfTestRepeatsUntilTheEcuHasFinishedAndNeverStoresAFailure) {
  valore(1, 32, 0);
  auto* w = avvia(3);
  premi(w->CmdSi());
  tick();
  EXPECT_EQ(w->Tag(), T(1) + "\n\n" + T(15)) << "engine stopped";
  valore(1, 32, 800);
  // Four scripted answers: still busy, an error status, a frame too short to hold a status, and
  // finished. The lengths are given explicitly because the data contains zero bytes, at which a
  // plain C string would end.
  risposte = {rispostaTest(0, std::string("\x01\x00", 2)), rispostaTest(0xFF, ""), std::string("\x42\x01", 2),
              rispostaTest(0, std::string("\x00\x00", 2))};
  premi(w->CmdSi());
  tick();
  EXPECT_EQ(w->Step, 31);
  tick();
  EXPECT_EQ(w->Tag(), T(52) + "\n\n" + T(54)) << "busy: asked again";
  tick(2);
  EXPECT_TRUE(w->Tag().startsWith(T(53) + "\n\n"));
  EXPECT_GT(w->Tag().size(), (T(53) + "\n\n").size()) << "the error text of 0xFF";
  const QString errore = w->Tag();
  tick(2);
  EXPECT_EQ(w->Tag(), errore) << "a frame without its status is the communication error";
  tick(2);
  EXPECT_EQ(w->Step, 32);
  EXPECT_EQ(operazioni, (std::vector<int32_t>{59, 59, 59, 59}));
  premi(w->CmdEx());
  tick();
  // The procedure passes although two of its four answers were errors: those were only displayed,
  // and the test was simply asked for again.
  finito(3, 0, T(55));

  // A busy queue when the repeat falls due: no request, the step waits.
  w = avvia(3);
  premi(w->CmdSi());
  risposte = {rispostaTest(0, std::string("\x01\x00", 2))};
  tick(2);
  ModMain::OperazioneRichiesta = 2;
  // The timer procedure is called directly, with operation 2 still pending, at the moment the
  // repeat is due. The missed request must not be made up within the next three ticks either, and
  // leaving then counts as abandoned.
  w->TMR_Wizard_Proc();
  ModMain::OperazioneRichiesta = 0;
  operazioni.clear();
  tick(3);
  EXPECT_TRUE(operazioni.empty());
  premi(w->CmdEx());
  tick();
  finito(3, 2, T(51));
}

TEST_F(FrmWizardTest, PressureTestPutsValues32And33BackOnEveryWayOut) {
  // Value 47 of block 15 is the system id that selects the row of the pressure table: 32 gives the
  // band from 150 to 280.
  valore(15, 47, 32);
  valore(1, 33, 2000);  // 200 in the mean's units
  auto* w = avvia(4);
  tick();
  EXPECT_FALSE(w->CmdSi()->isEnabled()) << "until the test settings are written";
  // The first tick writes 1 to both values, and Yes stays disabled until that is done. From here
  // on the wizard owes the ECU the original 7 and 0x1F, whichever way the procedure ends.
  EXPECT_EQ(ModBlck::ValoreBlocco(15, 32), 1);
  EXPECT_EQ(ModBlck::ValoreBlocco(15, 33), 1);
  EXPECT_TRUE(w->ValoriDaRipristinare());
  tick();
  EXPECT_EQ(w->CmdNo()->Caption(), T(40));
  EXPECT_EQ(w->CmdSi()->Caption(), T(41));
  // No with the engine stopped on petrol: a beep and T(1) alone.
  valore(1, 32, 0);
  premi(w->CmdNo());
  tick();
  EXPECT_EQ(w->Tag(), T(1) + "\n\n");
  EXPECT_EQ(beep, 1);
  valore(1, 32, 800);
  risposte = {rispostaTest(0, std::string("\x00\x00", 2))};
  // No needs one more write before the test: value 33 goes from 1 to 0, and only then does the
  // step move to 41. That is why this branch takes more ticks than Yes to reach the measure.
  premi(w->CmdNo());
  tick();
  EXPECT_EQ(scritture15.back().size(), 1u);
  EXPECT_EQ(scritture15.back()[0].Valore, 0) << "bits 0 and 1 of value 33 (now 1) cleared";
  tick();
  EXPECT_EQ(w->Step, 41) << "the Yes branch follows the write";
  tick();
  EXPECT_EQ(w->Step, 42);
  tick(101);
  EXPECT_EQ(w->Step, 43);
  EXPECT_EQ(w->Tag(), T(63)) << "the id's row: 150 < 200 < 280";
  premi(w->CmdEx());
  // Leaving takes two ticks here, against one in the procedures that changed nothing, because the
  // settings are written back before the window closes.
  tick(2);
  finito(4, 0, T(63));
  EXPECT_EQ(ModBlck::ValoreBlocco(15, 32), 7);
  EXPECT_EQ(ModBlck::ValoreBlocco(15, 33), 0x1F);
  EXPECT_EQ(ModMain::DiagnosiConclusa, -1);

  // Left at once: set to 1, then back.
  scritture15.clear();
  w = avvia(4);
  tick(2);
  premi(w->CmdEx());
  tick(2);
  finito(4, 2, T(56));
  // Exactly two writes: the test settings and their restore. Entry 0 of the second is value 32 and
  // entry 1 is value 33.
  ASSERT_EQ(scritture15.size(), 2u);
  EXPECT_EQ(scritture15[1][0].Valore, 7);
  EXPECT_EQ(scritture15[1][1].Valore, 0x1F);
}

TEST_F(FrmWizardTest, PressureVerdictFromTheSystemsRowTheDefaultFilesOrNone) {
  // The LPG default's own system id, for the row looked up in its place.
  const std::string predefinito = kvrtest::CartellaStage() + "/lng/06 LPG_ZR100-MAPPA.xqn";
  int32_t idPredefinito = 0;
  ASSERT_TRUE(ModMain::LeggiSezioneInBlocco(15, predefinito, "[BLK_6]", 47, idPredefinito));
  // The cases use 99 as the id without a row, so the id read from the default file must be a
  // different one or the fallback would prove nothing.
  ASSERT_NE(idPredefinito, 99);
  const auto salvati = std::make_pair(ModMain::FileDefaultGpl, ModMain::FileDefaultMetano);
  struct Caso {
    const char* nome;
    int32_t id;
    int32_t media;  // in tenths of the mean's units
    std::string fileDefault;
    QString atteso;
    int32_t stato;
  };
  // The limits themselves fail: a raw 1500 is a mean of 150, which equals the lower limit. With id
  // 99 the system id of the default file is looked up instead, and 200 passes in its band; if that
  // gives no row either, the verdict is a failure.
  const Caso casi[] = {
      {"above the system's band", 32, 3000, "", T(64), 1},
      {"on the band's edge", 32, 1500, "", T(64), 1},
      {"no row: the default file's system", 99, 2000, predefinito, T(63), 0},
      {"no row, none for the default file's", 99, 2000, kvrtest::CartellaStage() + "/lng/missing.xqn", T(64), 1},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    diagnosis::Diagnosi.TabellaPressione = {{16, 80, 160}, {32, 150, 280}, {idPredefinito, 150, 280}};
    // The last case needs a table in which no lookup succeeds, so the row added for the default
    // file's id is taken out again.
    if (c.id == 99 && c.fileDefault != predefinito) diagnosis::Diagnosi.TabellaPressione.pop_back();
    // Both defaults point to the same file, so the outcome doesn't depend on which fuel the wizard
    // goes by.
    ModMain::FileDefaultGpl = ModMain::FileDefaultMetano = c.fileDefault;
    valore(15, 47, c.id);
    valore(1, 33, c.media);
    valore(1, 32, 800);
    auto* w = avvia(4);
    ASSERT_NE(w, nullptr);
    tick(2);
    risposte = {rispostaTest(0, std::string("\x00\x00", 2))};
    premi(w->CmdNo());
    tick(3);
    ASSERT_EQ(w->Step, 42);
    tick(101);
    ASSERT_EQ(w->Step, 43);
    EXPECT_EQ(w->Tag(), c.atteso);
    premi(w->CmdEx());
    tick(2);
    finito(4, c.stato, c.atteso);
  }
  std::tie(ModMain::FileDefaultGpl, ModMain::FileDefaultMetano) = salvati;
}

TEST_F(FrmWizardTest, ARefusedRestoreKeepsTheWizardOpenAndExitTriesAgain) {
  valore(15, 47, 99);  // the refused test answer ends it before any row is looked up
  auto* w = avvia(4);
  tick(2);
  // A first data byte other than zero is a refusal: the wizard goes straight to step 43 with a
  // failure text and takes no samples.
  risposte = {rispostaTest(0, std::string("\x01\x00", 2))};
  premi(w->CmdSi());
  tick(2);
  EXPECT_EQ(w->Step, 43);
  EXPECT_EQ(w->Tag(), T(57) + "\n" + T(58) + "\n\n" + T(60));
  // One refused write is scripted. The first Exit therefore fails to restore and the second
  // succeeds.
  rifiuta54 = 1;
  premi(w->CmdEx());
  tick(2);
  ASSERT_EQ(wizard(), w) << "still open";
  EXPECT_TRUE(w->Istruzione().endsWith(T(17)));
  EXPECT_EQ(ModBlck::ValoreBlocco(15, 32), 1);
  // The verdict is already on screen, but the entry stays at 3: the result is stored only when the
  // wizard really closes, after the settings are back.
  EXPECT_EQ(ModMain::StatoDiagnosi[3], 3);
  // The close box is refused with a beep.
  const int prima = beep;
  w->close();
  flush();
  EXPECT_EQ(wizard(), w);
  EXPECT_EQ(beep, prima + 1);
  premi(w->CmdEx());
  tick(2);
  finito(4, 1, T(57) + "\n" + T(58) + "\n\n" + T(60));
  EXPECT_EQ(ModBlck::ValoreBlocco(15, 32), 7);
}

TEST_F(FrmWizardTest, ManifoldPressureRecordsWhichRangeMatched) {
  struct Caso {
    int32_t v48;
    msgbox::Answer risposta;
    int32_t stato;
    int scrittura;  // -1 none, else the bit's value
  };
  // 500 lies in the lower range and passes without depending on the answer, writing the bit as 0.
  // 1000 lies in the upper range, where Yes passes and writes 1 while No fails and writes nothing.
  // 2000 is in neither range, so even a Yes cannot make it pass.
  for (const Caso& c : {Caso{500, msgbox::Yes, 0, 0}, Caso{1000, msgbox::Yes, 0, 1}, Caso{1000, msgbox::No, 1, -1},
                        Caso{2000, msgbox::Yes, 1, -1}}) {
    SCOPED_TRACE(c.v48);
    risposta = c.risposta;
    scritture15.clear();
    valore(1, 48, c.v48);
    auto* w = avvia(5);
    premi(w->CmdSi());
    tick(103);
    EXPECT_EQ(w->Step, 52);
    if (c.scrittura < 0) {
      EXPECT_TRUE(scritture15.empty());
      EXPECT_EQ(w->Tag(), T(71));
    } else {
      // The write is already made when step 52 is reached, before Exit. It touches one bit of
      // value 5, the one selected by mask 8, and leaves the others alone.
      ASSERT_EQ(scritture15.size(), 1u);
      EXPECT_EQ(scritture15[0][0].Indice, 5);
      EXPECT_EQ(scritture15[0][0].Maschera, 8);
      EXPECT_EQ(scritture15[0][0].Valore, c.scrittura);
    }
    premi(w->CmdEx());
    tick();
    EXPECT_EQ(ModMain::StatoDiagnosi[4], c.stato);
    EXPECT_EQ(ModMain::DiagnosiConclusa, -1);
    EXPECT_EQ(wizard(), nullptr);
  }
}

TEST_F(FrmWizardTest, CylinderTestSetsTheCylindersListsTheFaultsAndRestoresAllEight) {
  const auto prima = cilindri();
  auto* w = avvia(6);
  tick();
  EXPECT_EQ(cilindri(), (std::array<int32_t, 8>{1, 1, 1, 1, 0, 0, 0, 0}));
  // Data byte n that is not zero adds the text T(73 + n): byte 3 gives T(76) and byte 6 gives
  // T(79). The value itself, 5 or 1, makes no difference to the text.
  risposte = {rispostaTest(0, std::string("\x00\x00\x05\x00\x00\x01\x00\x00", 8))};
  premi(w->CmdSi());
  tick(2);
  EXPECT_EQ(w->Step, 62);
  EXPECT_EQ(w->Tag(), T(73) + "\n" + T(76) + "\n" + T(79));
  premi(w->CmdEx());
  tick(2);
  finito(6, 1, T(73) + "\n" + T(76) + "\n" + T(79));
  EXPECT_EQ(cilindri(), prima);

  // Bytes 5 to 8 alone still pass; a short answer is a communication error.
  for (const std::string& dati : {std::string("\x00\x00\x00\x00\x01\x01\x00\x00", 8), std::string("\x00\x00\x00", 3)}) {
    w = avvia(6);
    tick();
    risposte = {rispostaTest(0, dati)};
    premi(w->CmdSi());
    tick(2);
    const bool corta = dati.size() < 8;
    // Res is -1 for a pass and 0 for a failure. A short answer is stored as a failure here, unlike
    // in the self test, which keeps asking.
    EXPECT_EQ(w->Res, corta ? 0 : -1);
    EXPECT_TRUE(corta ? w->Tag().startsWith(T(73) + "\n") && w->Tag().size() > T(73).size() + 1 : w->Tag() == T(82));
    premi(w->CmdEx());
    tick(2);
    EXPECT_EQ(ModMain::StatoDiagnosi[5], corta ? 1 : 0);
    EXPECT_EQ(cilindri(), prima);
  }
}

TEST_F(FrmWizardTest, QuittingPutsTheTestSettingsBackOrSaysItCouldNot) {
  auto* w = avvia(6);
  tick();
  ASSERT_TRUE(w->ValoriDaRipristinare());
  // While test settings are in the ECU, the wizard leaves a function here for the program's exit
  // to call. It is empty again once the window is gone, so it cannot reach a destroyed wizard.
  ASSERT_TRUE(ModMain::RipristinoPrimaDellUscita);
  // No bridge here: the write cannot be made, and the user is told.
  ModMain::RipristinoPrimaDellUscita();
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_EQ(QString::fromLatin1(scatole[0].text.c_str()), T(18));
  // Even a failed restore gives leave to close. Without this, close() would be refused, as it is
  // during normal use while settings are still owed.
  EXPECT_EQ(w->AbletoExit, -1);
  w->close();
  flush();
  EXPECT_EQ(wizard(), nullptr) << "the program's end may close it";
  EXPECT_FALSE(ModMain::RipristinoPrimaDellUscita);
}

TEST_F(FrmWizardTest, IdleCellLandsInConfigurationBytes11And5) {
  ModMain::ScalaPressioneMappa = 64;
  ModBlck::ByteConfigurazione.fill(9);
  struct Caso {
    int32_t v48, rpm;
    msgbox::Answer scelta;  // Yes = store, No = clear
    int passo;
    uint8_t cb11, cb5;
  };
  // 4 * 64 at a scale of 64 is load position 4, and 1100 rpm gives column 2, so bytes 11 and 5
  // become 4 and 2. Clearing writes 0 to both. Load 15 and 4200 rpm fall outside the cells
  // allowed, so the step goes to 200 and both bytes keep their 9.
  for (const Caso& c : {Caso{4 * 64, 1100, msgbox::Yes, 152, 4, 2}, Caso{4 * 64, 1100, msgbox::No, 152, 0, 0},
                        Caso{15 * 64, 1100, msgbox::Yes, 200, 9, 9}, Caso{4 * 64, 4200, msgbox::Yes, 200, 9, 9}}) {
    SCOPED_TRACE(c.v48 + c.rpm);
    operazioni.clear();
    ModBlck::ByteConfigurazioneScrittura.fill(9);
    valore(1, 48, c.v48);
    valore(1, 32, c.rpm);
    auto* w = dynamic_cast<diagnosis::FrmWizard*>(mdi->Finestra("FrmWizard"));
    // This run has no row on the page: the window is fetched and set to step 150 directly instead
    // of through avvia(). That is why WizardAttivo is set by hand and all fourteen states must
    // still be 2 at the end.
    w->ImpostaStep(150);
    w->show();
    ModMain::WizardAttivo = -1;
    valore(2, 1, 3);
    premi(w->CmdSi());
    tick();
    EXPECT_EQ(w->Tag(), T(7) + "\n\n" + T(2)) << "on gas";
    EXPECT_EQ(beep, 0);
    valore(2, 1, 0);
    premi(w->CmdSi());
    tick(102);
    ASSERT_EQ(w->Step, c.passo);
    if (c.passo == 152) {
      EXPECT_TRUE(w->Tag().contains(QStringLiteral(": 0.32")));
      EXPECT_TRUE(w->Tag().contains(QStringLiteral(": 1536")));
      EXPECT_EQ(w->CmdSi()->Caption(), T(5));
      premi(c.scelta == msgbox::Yes ? w->CmdSi() : w->CmdNo());
    } else {
      EXPECT_EQ(w->Tag(), T(29));
      premi(w->CmdEx());
    }
    tick();
    EXPECT_EQ(wizard(), nullptr);
    // Storing and clearing both write the configuration with a single operation 28; leaving from
    // step 200 requests nothing.
    EXPECT_EQ(operazioni, c.passo == 152 ? std::vector<int32_t>{28} : std::vector<int32_t>{});
    EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[11], c.cb11);
    EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[5], c.cb5);
    EXPECT_EQ(ModMain::StatoDiagnosi, (std::array<int32_t, 14>{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
  }
}


// The condition pictures of the configuration INIs against the procedures
// themselves: in each state a car can be in, the first Yes of a procedure
// goes on exactly when that state is the one its row's pictures show (a
// row without a picture for a condition takes it either way). The injector
// rows show the state in which the injector command moves an injector to
// gas: the engine running on gas.
TEST_F(FrmWizardTest, ConditionPicturesShowWhatEachProcedureAccepts) {
  struct Stato {
    const char* nome;
    bool chiave, motore, gas;
  };
  const Stato stati[] = {{"key off", false, false, false},
                         {"key on, engine stopped", true, false, false},
                         {"idle on petrol", true, true, false},
                         {"running on gas", true, true, true}};
  // Picture indexes: 0/1 key off/on, 2/3 engine stopped/running, 4 no fuel
  // (key off), 5 petrol, 6 gas; -1 no picture.
  auto mostra = [](const std::array<int32_t, 3>& img, const Stato& s) {
    // The fuel picture depends on the key first: with the key off it is 4 whatever the gas flag
    // says. A row of 1, 3, 6 thus fits only the last state, while 1, -1, -1 fits all three with
    // the key on.
    const int carburante = !s.chiave ? 4 : s.gas ? 6 : 5;
    return (img[0] < 0 || img[0] == (s.chiave ? 1 : 0)) && (img[1] < 0 || img[1] == (s.motore ? 3 : 2)) &&
           (img[2] < 0 || img[2] == carburante);
  };
  // The step each procedure reaches from its first step when its Yes is taken.
  const int dopo[] = {11, 21, 31, 41, 51, 61};
  for (const char* nomeIni : {"ConfigScObd.ini", "ConfigVantry.ini", "ConfigScale.ini"}) {
    SCOPED_TRACE(nomeIni);
    const auto righe = platform::readLines(kvrtest::CartellaStage() + "/lng/" + nomeIni);
    ASSERT_TRUE(righe);
    // Read into a local copy, so the wizard goes on judging by the fixture's thresholds and only
    // the pictures come from the shipped file.
    const diagnosis::DatiDiagnosi d = diagnosis::LeggiDatiDiagnosi(*righe);
    for (int procedura = 1; procedura <= 6; ++procedura) {
      for (const Stato& s : stati) {
        SCOPED_TRACE(std::to_string(procedura) + ", " + s.nome);
        valore(1, 37, s.chiave ? 0x01 : 0);
        valore(1, 32, s.motore ? 800 : 0);
        valore(2, 1, s.gas ? 3 : 0);
        auto* w = avvia(procedura);
        ASSERT_NE(w, nullptr);
        // This tick comes before Yes because procedures 4 and 6 first write their test settings,
        // and procedure 4 keeps Yes disabled until then.
        tick();
        premi(w->CmdSi());
        tick();
        // Compared as equality, so it fails both when a state shown in the pictures is refused and
        // when a state not shown is accepted.
        EXPECT_EQ(w->Step == dopo[procedura - 1], mostra(d.Immagini[static_cast<size_t>(procedura - 1)], s))
            << "step " << w->Step;
        // Out again the way the user can: through the samples to Exit.
        for (int i = 0; i < 300 && wizard(); ++i) {
          if (w->CmdEx()->isEnabled()) w->CmdEx()->Click();
          tick();
        }
        ASSERT_EQ(wizard(), nullptr);
      }
    }
    for (size_t riga = 6; riga < 14; ++riga)
      for (const Stato& s : stati)
        EXPECT_EQ(mostra(d.Immagini[riga], s), s.gas) << "injector row " << riga << ", " << s.nome;
  }
}

}  // namespace
