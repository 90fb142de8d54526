// Step 1 under the fake clock: the phases' rules, each result code, and the
// choices the user makes on the page.
#include "support/CaseNames.h"
#include "SupportoTaratura.h"

using namespace ModTaratura;
using taratura_test::valoreEcu;

namespace {

class Passo1 : public taratura_test::FixtureTaratura {
protected:
  void SetUp() override {
    FixtureTaratura::SetUp();
    PassoCorrente = 1;
  }
  // Searches the whole history of page messages for an exact match, so a text that was shown
  // briefly and then replaced still counts.
  bool mostrato(const std::string& t) const {
    return std::find(pagina.messaggi.begin(), pagina.messaggi.end(), t) != pagina.messaggi.end();
  }
};

// The scripted user confirms the first injector in the list, whose id 7 stands at index 1 of the
// fixture's table, then picks result 1. "Rpm minimi=400=500" gives 500 here because the fuel is
// CNG.
TEST_F(Passo1, ReachesTheChoicesAndEndsWithTheUsersPicks) {
  fintobridge::Bridge b;
  motoreAlMinimo(b);
  ModBlck::BlocchiEcu[3].Valori[33] = 0x20;  // CNG as the image has it: the second values count
  utenteSceglie(1);
  ModMain::RisultatiTaratura.Blocco2.Richiesta = "stale";
  EXPECT_EQ(TuningPreparazione(), kPassoFatto);
  EXPECT_EQ(IniettoreTaratura, 1);
  EXPECT_EQ(TipoRisultatoTaratura, 1);
  EXPECT_EQ(RpmMinimi, 500);
  EXPECT_EQ(CarburanteTaratura, 32);
  EXPECT_TRUE(ModMain::RisultatiTaratura.Blocco2.Richiesta.empty()) << "the copies start empty";
  EXPECT_EQ(pagina.passo, "A44 14 %");
  EXPECT_EQ(pagina.avanzamento, 1);
  EXPECT_TRUE(mostrato("V9 <Ok>"));
  EXPECT_TRUE(mostrato("V52"));
  // Left as the step found it: choice hidden, combo back, Ok off.
  EXPECT_FALSE(pagina.rettaMappa);
  EXPECT_TRUE(pagina.comboVisibile);
  EXPECT_FALSE(pagina.ok);
  for (int c : b.comandi()) EXPECT_TRUE(c == 0x0C || c == 0x0D) << "step 1 only reads blocks 1 and 2: " << c;
}

// Runs generation 0, which offers the easy choice, and generation 2, the first that does not.
TEST_F(Passo1, EasyChoiceOnlyOnTheFirstTwoHardwareGenerations) {
  for (int32_t hw : {0, 2}) {
    fintobridge::Bridge b;
    motoreAlMinimo(b);
    ModMain::TipoHardware = hw;
    bool easyVisto = false;
    // The script runs inside the step's waits. The easy flag is noted while the choice is on the
    // page, because the step hides the choice again before it returns.
    orologio.utente = [&] {
      if (pagina.ok && IniettoreTaratura == -1) {
        pagina.scelta = 0;
        ConfermaTaratura = -1;
      }
      if (pagina.rettaMappa) {
        easyVisto = pagina.easy;
        TipoRisultatoTaratura = 0;
      }
    };
    // The first round leaves an injector chosen, and the script confirms only while this is -1, so
    // it is cleared for the second round.
    IniettoreTaratura = -1;
    EXPECT_EQ(TuningPreparazione(), kPassoFatto);
    EXPECT_EQ(easyVisto, hw < 2) << hw;
  }
}

// The script moves one obstacle at a time, 40 waits apart: 300 rpm rises to 800, then 49 degrees
// becomes 50, then the user cancels. The gaps give the step time to show the message of one phase
// before the next begins. The limit of 50 comes from the fixture's "TEMP taratura" line and is
// itself accepted.
TEST_F(Passo1, WaitsForTheEngineThenForTheWarmReducer) {
  fintobridge::Bridge b;
  motoreAlMinimo(b);
  taratura_test::giriEcu(b, 300);  // below "Rpm minimi" 400
  valoreEcu(b, 1, 42, 49);
  int passate = 0;
  orologio.utente = [&] {
    if (++passate == 40) taratura_test::giriEcu(b, 800);
    if (passate == 80) valoreEcu(b, 1, 42, 50);
    if (passate == 120) AnnullaTaratura = -1;
  };
  EXPECT_EQ(TuningPreparazione(), kPassoAnnullato);
  EXPECT_TRUE(mostrato("V3"));
  EXPECT_TRUE(mostrato("V6 (< 50)"));
  EXPECT_TRUE(mostrato("V9 <Ok>")) << "50 is warm enough";
}

// The script never changes what the ECU answers, so the step stays in this state until the cancel
// at the twentieth wait ends it.
TEST_F(Passo1, GasCommandedStillOnPetrolBlinksTheChangeoverText) {
  fintobridge::Bridge b;
  motoreAlMinimo(b);
  valoreEcu(b, 2, 0, 3);
  int passate = 0;
  orologio.utente = [&] {
    if (++passate == 20) AnnullaTaratura = -1;
  };
  EXPECT_EQ(TuningPreparazione(), kPassoAnnullato);
  EXPECT_TRUE(mostrato("V53"));
  EXPECT_TRUE(pagina.lampada);
}

// The page's selection stays at -1 while Ok is pressed on every wait that finds the button
// enabled. The step must flash the frame repeatedly, more than 10 times within the 200 waits, and
// must not take a missing selection as an injector.
TEST_F(Passo1, OkWithoutAnInjectorKeepsAsking) {
  fintobridge::Bridge b;
  motoreAlMinimo(b);
  int passate = 0;
  orologio.utente = [&] {
    if (pagina.ok) ConfermaTaratura = -1;  // nothing selected
    if (++passate == 200) AnnullaTaratura = -1;
  };
  EXPECT_EQ(TuningPreparazione(), kPassoAnnullato);
  EXPECT_EQ(IniettoreTaratura, -1);
  EXPECT_GT(pagina.cornice, 10);
}

// One way for step 1 to end early: what happens to the car, the link or the user, and the code the
// step must return.
struct CasoFine {
  const char* nome;
  std::function<void(fintobridge::Bridge&)> guasto;
  int32_t esito;
};
std::string CaseName(const CasoFine& c) { return c.nome; }
void PrintTo(const CasoFine& c, std::ostream* os) { *os << CaseName(c); }


// Passo1 already derives from testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class Passo1Fine : public Passo1, public ::testing::WithParamInterface<CasoFine> {};

TEST_P(Passo1Fine, EndsWithItsCode) {
  fintobridge::Bridge b;
  motoreAlMinimo(b);
  // Lets the fault strike once only, although the script runs on every wait.
  bool fatto = false;
  orologio.utente = [&] {
    // The fault strikes once the step waits for the injector model.
    if (pagina.ok && !fatto) {
      fatto = true;
      GetParam().guasto(b);
    }
  };
  EXPECT_EQ(TuningPreparazione(), GetParam().esito);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Passo1Fine,
    ::testing::Values(CasoFine{"ignition_off", [](fintobridge::Bridge& b) { valoreEcu(b, 1, 37, 0); }, kQuadroSpento},
                      CasoFine{"engine_stalls", [](fintobridge::Bridge& b) { taratura_test::giriEcu(b, 0); }, kGiriPersi},
                      CasoFine{"link_lost", [](fintobridge::Bridge& b) { b.fallisciComando = 0x0C; },
                               kErroreComunicazione},
                      CasoFine{"cancel", [](fintobridge::Bridge&) { AnnullaTaratura = -1; }, kPassoAnnullato}),
    casenames::ByCaseName());

// Counts commands from the stall onwards: twelve passes of two block reads make 24. The counter
// also serves as the flag that the stall has happened, which works because the step has already
// read blocks by the time Ok is enabled.
TEST_F(Passo1, StallEndsAfterTwelveLowPolls) {
  fintobridge::Bridge b;
  motoreAlMinimo(b);
  size_t lettureAlloStallo = 0;
  orologio.utente = [&] {
    if (pagina.ok && lettureAlloStallo == 0) {
      taratura_test::giriEcu(b, 0);
      lettureAlloStallo = b.comandi().size();
    }
  };
  EXPECT_EQ(TuningPreparazione(), kGiriPersi);
  // Each pass reads blocks 1 and 2; the stall is seen from the next pass.
  EXPECT_EQ(b.comandi().size() - lettureAlloStallo, 2u * 12u);
}

// -2 is the LPG value of the second line, and a count cannot be negative, so the whole file is
// refused. The "(2)" in the box is the line number. The empty command list shows that the
// parameters are read before the ECU is polled.
TEST_F(Passo1, UnusableParameterFileStopsNamingTheKey) {
  fintobridge::Bridge b;
  motoreAlMinimo(b);
  scriviParametri("Rpm minimi=800=900\r\nNum Campioni minimo=-2=4\r\n");
  EXPECT_EQ(TuningPreparazione(), kFermatoConAvviso);
  ASSERT_EQ(orologio.scatole.size(), 1u);
  EXPECT_NE(orologio.scatole[0].find("\"Num Campioni minimo\" (2)"), std::string::npos);
  EXPECT_TRUE(b.comandi().empty()) << "nothing asked of the ECU";
}

// V52, which the main edition shows on the way to the result choice, must not appear here, so the
// script's pick of a result is not needed for the step to finish.
TEST_F(Passo1, EarlierEditionEndsOnceTheInjectorIsConfirmed) {
  fintobridge::Bridge b;
  motoreAlMinimo(b);
  ModMain::VarianteCorrente = ModMain::Variante::EdizionePrecedente;
  utenteSceglie(1);
  EXPECT_EQ(TuningPreparazione(), kPassoFatto);
  EXPECT_FALSE(mostrato("V52"));
  EXPECT_EQ(IniettoreTaratura, 1);
}

}  // namespace
