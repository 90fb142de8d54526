// The main window's messages about a roll-back still to do name the
// configuration file the run saved before its first write, in the user's
// language.
#include "SupportoTaratura.h"
#include "mainwindow/Collegamento.h"
#include "mainwindow/MDIFrm.h"
#include "support/TableDictionary.h"

namespace {

// Each test works on a main window built over a two-language table, and reads the texts of the
// boxes it raised from scatoleComuni.
class AvvisiRipristino : public taratura_test::FixtureTaratura {
protected:
  void SetUp() override {
    FixtureTaratura::SetUp();
    // The first row holds the keys with the English texts, the second the Italian ones at the same
    // positions, so with current = 1 "L3" comes out as "I3".
    dizionario.languages = {{"KVR", "[MDIFrm_Link]", "L1", "L2", "L3", "[Taratura_Avvisi]", "saved in:"},
                            {"KVR", "[MDIFrm_Link]", "I1", "I2", "I3", "[Taratura_Avvisi]", "salvata in:"}};
    dizionario.current = 1;
    mainwindow::OpzioniMDIFrm o;
    o.dizionario = &dizionario;
    o.timerReali = false;
    mdi = std::make_unique<mainwindow::MDIFrm>(o);
    // No run takes place here, so the name a run would have left is set by hand; base comes from
    // the fixture, hence after its SetUp.
    ModMain::RisultatiTaratura.FileSalvataggio = base + "/Tune/PrimaDellaTaratura-1.cqn";
  }
  void TearDown() override {
    // The window goes first, as it was given a pointer to dizionario and the fixture's state is
    // still whole here.
    mdi.reset();
    FixtureTaratura::TearDown();
  }
  kvrtest::TableDictionary dizionario;
  std::unique_ptr<mainwindow::MDIFrm> mdi;
};

TEST_F(AvvisiRipristino, OfflineMessageNamesTheSavedFile) {
  mainwindow::AvvisoRipristinoNonEseguito(*mdi);
  ASSERT_EQ(scatoleComuni.size(), 1u);
  EXPECT_EQ(scatoleComuni[0], "I3\r\n\r\nsalvata in:\r\n" + ModMain::RisultatiTaratura.FileSalvataggio);
}

TEST_F(AvvisiRipristino, StoppedRestoreNamesItAndStaysPending) {
  // Every copy present; the bridge does not answer.
  auto& r = ModMain::RisultatiTaratura;
  // One block serves for all four copies: they only have to be present, since every exchange gets
  // an empty reply.
  r.Blocco2 = r.Blocco3 = r.Blocco15 = r.Blocco9 = ModBlck::BlocchiEcu[2];
  r.ByteConfigurazione.assign(16, '\0');
  ModPipe::SostitutoBridge = [](int32_t, const std::string&) { return std::string(); };
  mdi->RinviaRisultatiTuning();
  // Removed before the checks, because a failing ASSERT returns at once and would leave the
  // substitute installed.
  ModPipe::SostitutoBridge = nullptr;
  // -1 marks the roll-back as still to do, so a later attempt remains possible.
  EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, -1.0);
  ASSERT_EQ(scatoleComuni.size(), 1u);
  EXPECT_EQ(scatoleComuni[0], "I1\r\n\r\nsalvata in:\r\n" + r.FileSalvataggio);
}

TEST_F(AvvisiRipristino, NothingSavedSaysSoWithoutAFile) {
  ModMain::SvuotaCopieTaratura();
  // SetUp gave a name, which has to go for the case of nothing saved.
  ModMain::RisultatiTaratura.FileSalvataggio.clear();
  mdi->RinviaRisultatiTuning();
  ASSERT_EQ(scatoleComuni.size(), 1u);
  // The whole text is compared, so a "salvata in:" line with no name after it would fail.
  EXPECT_EQ(scatoleComuni[0], "I2");
}

}  // namespace
