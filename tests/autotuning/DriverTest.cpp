// The run driver under the fake clock against the recording bridge: every
// result code's message and end, the roll-back (its order, what it puts
// back, in both editions), a roll-back left pending by a lost link, a
// time-out or a refused exchange, and the run log's rotation.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/CaseNames.h"
#include "SupportoTaratura.h"

using namespace ModTaratura;
using taratura_test::valoreEcu;
using V = std::vector<int>;

namespace {

// What steps 3 to 6 return in a test, and what else they do then.
int32_t gEsito[6] = {};
std::function<void()> gAzione[6];

template <int N>
int32_t passoFinto() {
  if (gAzione[N]) gAzione[N]();
  return gEsito[N];
}

int32_t passo1Finto() {
  IniettoreTaratura = 1;
  if (TipoRisultatoTaratura == 255) TipoRisultatoTaratura = 0;
  if (gAzione[0]) gAzione[0]();
  return gEsito[0];
}

// The ECU's settings a roll-back answers for, decoded so that bytes no
// value covers do not count.
struct StatoEcu {
  std::map<int, std::vector<int32_t>> blocchi;
  std::string cfg, mappa, rpm, tinj;
  bool operator==(const StatoEcu&) const = default;
};

StatoEcu statoDi(fintobridge::Bridge& b) {
  StatoEcu s;
  for (size_t n : {2u, 3u, 5u, 9u, 15u, 16u}) {
    BloccoEcu x = ModBlck::BlocchiEcu[n];
    const int cmd = ModBlck::ComandoLettura(x);
    ModBlck::DecodificaBlocco(fintobridge::frameRisposta(cmd, b.ecu.blocchi[cmd]), x);
    s.blocchi[static_cast<int>(n)] = x.Valori;
  }
  s.cfg = b.ecu.cfg;
  s.mappa = b.ecu.mappa;
  s.rpm = b.ecu.rpm;
  s.tinj = b.ecu.tinj;
  return s;
}

// What a result write leaves in the ECU: map area, mode bits, axes, the
// auto-tuned mark and the MultiAir table all changed.
void scritturaRisultato(fintobridge::Bridge& b) {
  b.ecu.mappa.assign(552, '\x33');
  b.ecu.cfg[15] = static_cast<char>(0x08);
  b.ecu.rpm[100] = 99;
  valoreEcu(b, 5, 7, 5);
  valoreEcu(b, 16, 3, 77);
  valoreEcu(b, 15, 73, 1234);
}

// The roll-back's exchanges after the step that failed.
// The copies written back, then everything written read back once more
// after the last write.
const V kRipristino{0x0D, 0x10, 0x0D, 0x11, 0x0E, 0x10, 0x0D, 0x3B, 0x38, 0x6F, 0x6E, 0x77, 0x76, 0x2C, 0x2B,
                    0x4C, 0x4C, 0x4F, 0x4F, 0x4B, 0x4B, 0x4E, 0x4E, 0x13, 0x13, 0x13, 0x13, 0x13, 0x32,
                    0x12, 0x12, 0x12, 0x12, 0x12, 0x31,
                    0x0D, 0x0E, 0x38, 0x6E, 0x76, 0x4B, 0x4B, 0x4E, 0x4E, 0x12, 0x12, 0x12, 0x12, 0x12, 0x31};

class Driver : public taratura_test::FixtureTaratura {
protected:
  void SetUp() override {
    FixtureTaratura::SetUp();
    for (int i = 0; i < 6; ++i) {
      gEsito[i] = 0;
      gAzione[i] = nullptr;
    }
    PassiCorsa[0] = passo1Finto;
    PassiCorsa[2] = passoFinto<2>;
    PassiCorsa[3] = passoFinto<3>;
    PassiCorsa[4] = passoFinto<4>;
    PassiCorsa[5] = passoFinto<5>;
    DisabilitaCentraggioCompensazione = 0;
    // The user acknowledges a failure with Cancel.
    orologio.utente = [this] {
      if (pagina.messaggio.find("V17") != std::string::npos) AnnullaTaratura = -1;
    };
  }
  void TearDown() override {
    for (auto& a : gAzione) a = nullptr;
    FixtureTaratura::TearDown();
  }
  // The ECU commands sent from the first one of the given index on.
  static V da(const fintobridge::Bridge& b, size_t inizio) {
    const V c = b.comandi();
    return inizio <= c.size() ? V(c.begin() + static_cast<long>(inizio), c.end()) : V{};
  }
  // The idle page every run ends on, its prompt after what the run left in
  // the ECU when it says so.
  void paginaARiposo(const std::string& primaDellInvito = {}) {
    EXPECT_EQ(ModMain::StatoConnessione, 2);
    EXPECT_EQ(pagina.passo, "A44");
    EXPECT_EQ(pagina.avanzamento, 0);
    EXPECT_EQ(pagina.messaggio, (primaDellInvito.empty() ? "" : primaDellInvito + "\r\n\r\n") + "V4 <Start>");
    EXPECT_TRUE(pagina.start);
    EXPECT_FALSE(pagina.annulla);
    EXPECT_FALSE(pagina.ok);
    EXPECT_FALSE(pagina.ugelliVisibile);
    EXPECT_TRUE(finestra.comandi);
    EXPECT_FALSE(pagina.lampada);
  }
};

TEST_F(Driver, SixGoodStepsReadTheResultBackAndShowItsPage) {
  fintobridge::Bridge b;
  taratura_test::accettaBlocco5(b);
  motoreAlMinimo(b);
  TipoRisultatoTaratura = 1;
  b.ecu.cfg[15] = 0x08;
  EseguiAutoTuning();
  EXPECT_EQ(PassoCorrente, 6);
  EXPECT_EQ(finestra.mappeCaricate, 1);
  EXPECT_EQ(finestra.pagineRisultato, 1);
  EXPECT_EQ(b.modo, 0) << "normal mode at the end";
  EXPECT_EQ(ModMain::OperazioneRichiesta, 63);
  EXPECT_EQ(ModMain::TaraturaDaArchiviare, -1);
  EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, 0.0);
  EXPECT_TRUE(orologio.scatole.empty());
  paginaARiposo();
}

struct CasoEsito {
  const char* nome;
  int32_t esito;
  std::string messaggio;  // shown before the acknowledgement, "" none
};
std::string CaseName(const CasoEsito& c) { return c.nome; }
void PrintTo(const CasoEsito& c, std::ostream* os) { *os << CaseName(c); }


class DriverEsiti : public Driver, public ::testing::WithParamInterface<CasoEsito> {};

TEST_P(DriverEsiti, FailedStepRollsBackAndShowsItsMessage) {
  const CasoEsito& c = GetParam();
  fintobridge::Bridge b;
  taratura_test::accettaBlocco5(b);
  motoreAlMinimo(b);
  const StatoEcu prima = statoDi(b);
  size_t inizio = 0;
  gEsito[5] = c.esito;
  gAzione[5] = [&] {
    scritturaRisultato(b);
    inizio = b.comandi().size();
    if (c.esito == kPassoAnnullato) AnnullaTaratura = -1;
  };
  EseguiAutoTuning();
  EXPECT_EQ(da(b, inizio), kRipristino);
  EXPECT_EQ(statoDi(b), prima) << "the ECU as step 2 found it";
  EXPECT_EQ(ModMain::TaraturaDaArchiviare, 0);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0) << "no archive record of a run rolled back";
  EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, 0.0);
  // "Put back" (V14) once the ECU read back as before: with the failure's
  // message while it waits for the Cancel, with the cancel's blinking text,
  // and above the idle prompt.
  if (!c.messaggio.empty()) {
    const std::string atteso = c.messaggio + " V14\r\n\r\nV17 < V38 >";
    EXPECT_NE(std::find(pagina.messaggi.begin(), pagina.messaggi.end(), atteso), pagina.messaggi.end());
  }
  if (c.esito == kPassoAnnullato) {
    EXPECT_NE(std::find(pagina.messaggi.begin(), pagina.messaggi.end(), "V7\r\n\r\nV14"), pagina.messaggi.end());
  }
  EXPECT_EQ(pagina.inversioni, AnnullaTaratura == -1 ? 10 : 0);
  EXPECT_TRUE(orologio.scatole.empty());
  paginaARiposo("V14");
}

INSTANTIATE_TEST_SUITE_P(Codes, DriverEsiti,
                         ::testing::Values(CasoEsito{"cancelled", kPassoAnnullato, ""},
                                           CasoEsito{"engine_speed_lost", kGiriPersi, "V15"},
                                           CasoEsito{"ignition_off", kQuadroSpento, "V15"},
                                           CasoEsito{"communication", kErroreComunicazione, "V12"},
                                           CasoEsito{"step_specific_5", kEsitoPasso5, "V7\r\n\r\nV13"},
                                           CasoEsito{"step_specific_6", kEsitoPasso6, "V16"},
                                           CasoEsito{"step_specific_7", kFermatoConAvviso, ""},
                                           CasoEsito{"step_specific_8", kEsitoPasso8, "V46"}),
                         casenames::ByCaseName());

TEST_F(Driver, CancelInStep1RollsNothingBackAndStillArchives) {
  fintobridge::Bridge b;
  taratura_test::accettaBlocco5(b);
  motoreAlMinimo(b);
  gEsito[0] = kPassoAnnullato;
  gAzione[0] = [] { AnnullaTaratura = -1; };
  EseguiAutoTuning();
  EXPECT_EQ(PassoCorrente, 1);
  EXPECT_EQ(b.con(0x10).size(), 0u);
  EXPECT_EQ(pagina.inversioni, 10);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 63);
  paginaARiposo();
}

// Six good steps have stored the result in the ECU: a read-back that fails
// afterwards (refused, or the link lost while the last message waited)
// neither reports a failed run nor puts the pre-run copies over the result,
// now or after the reconnection.
TEST_F(Driver, MapReadBackFailureAfterTheStoredResultRollsNothingBack) {
  for (const bool collegamentoPerso : {false, true}) {
    SCOPED_TRACE(collegamentoPerso ? "link lost" : "read refused");
    fintobridge::Bridge b;
    taratura_test::accettaBlocco5(b);
    motoreAlMinimo(b);
    pagina.messaggi.clear();
    finestra.pagineRisultato = 0;
    ModMain::RichiestaConnessione = 0;
    size_t inizio = 0;
    gAzione[5] = [&] {
      inizio = b.comandi().size();
      b.fallisciComando = 0x12, b.fallisciVolte = 1;
      if (!collegamentoPerso) return;
      b.fallisciVolte = -1;
      b.fallisciModo = true;
      ModPipe::StatoRisposta = 0;
    };
    EseguiAutoTuning();
    for (const std::string& m : pagina.messaggi) EXPECT_EQ(m.find("V12"), std::string::npos) << m;
    for (const int c : da(b, inizio)) EXPECT_EQ(c, 0x12) << "only the read-back, nothing written back";
    EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, 0.0);
    EXPECT_EQ(finestra.pagineRisultato, 0);
    EXPECT_EQ(ModMain::RichiestaConnessione, collegamentoPerso ? 1 : 0);
    EXPECT_EQ(ModMain::StatoConnessione, 2);
  }
}

TEST_F(Driver, EarlierEditionRollsBackTheSameCopies) {
  fintobridge::Bridge b;
  taratura_test::accettaBlocco5(b);
  motoreAlMinimo(b);
  ModMain::VarianteCorrente = ModMain::Variante::EdizionePrecedente;
  const StatoEcu prima = statoDi(b);
  size_t inizio = 0;
  gEsito[5] = kErroreComunicazione;
  gAzione[5] = [&] {
    scritturaRisultato(b);
    inizio = b.comandi().size();
  };
  EseguiAutoTuning();
  EXPECT_EQ(da(b, inizio), kRipristino);
  EXPECT_EQ(statoDi(b), prima);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0) << "no archive in this edition";
}

TEST_F(Driver, FirmwareWithoutTheMultiAirTableRollsBackWithoutIt) {
  fintobridge::Bridge b;
  taratura_test::accettaBlocco5(b);
  motoreAlMinimo(b);
  ModMain::EcuVerNewMka = 0;
  size_t inizio = 0;
  gEsito[5] = kErroreComunicazione;
  gAzione[5] = [&] { inizio = b.comandi().size(); };
  EseguiAutoTuning();
  V atteso = kRipristino;
  atteso.erase(std::find(atteso.begin(), atteso.end(), 0x77), std::find(atteso.begin(), atteso.end(), 0x2C));
  // Nor read back with the rest at the end.
  atteso.erase(std::find(atteso.rbegin(), atteso.rend(), 0x76).base() - 1);
  EXPECT_EQ(da(b, inizio), atteso);
  EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, 0.0);
}

// The link lost in a step: nothing the page offers can help, so the run
// ends at once, without waiting for a Cancel, with the roll-back left to the
// reconnection; the page says so and never that the ECU is put back.
TEST_F(Driver, LinkLostEndsTheRunAtOnceWithTheRollBackLeftToTheReconnection) {
  fintobridge::Bridge b;
  taratura_test::accettaBlocco5(b);
  motoreAlMinimo(b);
  size_t inizio = 0;
  gEsito[3] = kErroreComunicazione;
  gAzione[3] = [&] {
    inizio = b.comandi().size();
    b.fallisciComando = 0x0C;
    ModPipe::StatoRisposta = 0;
  };
  // A user who never presses anything.
  orologio.utente = nullptr;
  EseguiAutoTuning();
  EXPECT_TRUE(da(b, inizio).empty()) << "no roll-back exchange without the link";
  EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, -1.0);
  EXPECT_EQ(ModMain::RichiestaConnessione, 1);
  EXPECT_TRUE(ModMain::CopieTaraturaPresenti());
  EXPECT_TRUE(RipristinoInAttesa);
  EXPECT_EQ(ModMain::StatoConnessione, 2);
  EXPECT_EQ(AnnullaTaratura, 0);
  EXPECT_TRUE(orologio.scatole.empty()) << "the page says it; a box would hold the reconnection up";
  for (const std::string& m : pagina.messaggi) {
    EXPECT_EQ(m.find("V17"), std::string::npos) << "no Cancel asked for: " << m;
    EXPECT_EQ(m.find("V14"), std::string::npos) << "never said to be put back: " << m;
  }
  EXPECT_EQ(pagina.messaggio, "V12\r\n\r\nV60");
  EXPECT_FALSE(pagina.start) << "a new run waits for the link";
  EXPECT_TRUE(finestra.comandi);
}

// Every roll-back write answered, yet the ECU reads a block back otherwise:
// the ECU is not said to be put back, and the roll-back stays pending with
// its message, as after a refused write.
TEST_F(Driver, ARollBackThatReadsBackOtherwiseIsNotPutBack) {
  fintobridge::Bridge b;
  taratura_test::accettaBlocco5(b);
  motoreAlMinimo(b);
  gEsito[5] = kQuadroSpento;
  gAzione[5] = [&] {
    scritturaRisultato(b);
    // From now on the ECU answers block 15's writes and keeps its values.
    auto accetta5 = b.sostituisci;
    b.sostituisci = [accetta5](const std::string& f) {
      if (static_cast<uint8_t>(f[3]) == 0x6F) return fintobridge::frameRisposta(0x6F, {});
      return accetta5(f);
    };
  };
  EseguiAutoTuning();
  EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, -1.0);
  EXPECT_EQ(ModMain::RichiestaConnessione, 1);
  ASSERT_EQ(orologio.scatole.size(), 1u);
  EXPECT_NE(orologio.scatole[0].find(ModMain::RisultatiTaratura.FileSalvataggio), std::string::npos);
  for (const std::string& m : pagina.messaggi) EXPECT_EQ(m.find("V14"), std::string::npos) << m;
  EXPECT_NE(std::find(pagina.messaggi.begin(), pagina.messaggi.end(), "V15 V61\r\n\r\nV17 < V38 >"),
            pagina.messaggi.end());
  paginaARiposo("V61");
}

TEST_F(Driver, BridgeTimeOutLeavesItPendingForTheOfflineMessage) {
  fintobridge::Bridge b;
  taratura_test::accettaBlocco5(b);
  motoreAlMinimo(b);
  size_t registro = 0;
  gEsito[3] = kErroreComunicazione;
  gAzione[3] = [&] {
    // What the link client does on a time-out: offline and quit raised,
    // the last link status kept.
    ModMain::RichiestaOffline = 1;
    ModMain::RichiestaUscita = 1;
    registro = b.registro.size();
  };
  EseguiAutoTuning();
  EXPECT_EQ(b.registro.size(), registro) << "nothing more asked of a bridge that timed out";
  EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, -1.0);
  EXPECT_TRUE(orologio.scatole.empty()) << "the offline request's message names the file";
  EXPECT_EQ(ModMain::StatoConnessione, 2);
}

TEST_F(Driver, ClosingTheWindowMidRunCancelsAndRollsBackBeforeTheQuit) {
  fintobridge::Bridge b;
  taratura_test::accettaBlocco5(b);
  motoreAlMinimo(b);
  const StatoEcu prima = statoDi(b);
  gAzione[3] = [&] {
    scritturaRisultato(b);
    ModMain::RichiestaUscita = 1;  // what the main window's close does
    AttendiMs(50);
    gEsito[3] = AnnullaTaratura == -1 ? kPassoAnnullato : kPassoFatto;
  };
  EseguiAutoTuning();
  EXPECT_EQ(PassoCorrente, 4);
  EXPECT_EQ(statoDi(b), prima);
  EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, 0.0);
  EXPECT_EQ(ModMain::RichiestaUscita, 1) << "served by the main window after the run";
  EXPECT_EQ(ModMain::StatoConnessione, 2);
}

TEST_F(Driver, RefusedRollBackExchangeKeepsItPendingAndRetriesWhole) {
  fintobridge::Bridge b;
  taratura_test::accettaBlocco5(b);
  motoreAlMinimo(b);
  const StatoEcu prima = statoDi(b);
  gEsito[5] = kErroreComunicazione;
  gAzione[5] = [&] {
    scritturaRisultato(b);
    b.fallisciComando = 0x13;
    b.fallisciVolte = 1;
  };
  EseguiAutoTuning();
  EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, -1.0);
  EXPECT_EQ(ModMain::RichiestaConnessione, 1) << "the reconnection retries it";
  ASSERT_EQ(orologio.scatole.size(), 1u);
  EXPECT_NE(orologio.scatole[0].find(ModMain::RisultatiTaratura.FileSalvataggio), std::string::npos);
  EXPECT_NE(statoDi(b), prima);
  // What the reconnection runs.
  ModPipe::StatoRisposta = 1;
  ModMain::RichiestaConnessione = 0;
  EXPECT_EQ(ModMain::RipristinaTaratura(), ModMain::EsitoRipristino::Fatto);
  EXPECT_EQ(statoDi(b), prima);
}

TEST_F(Driver, LogRotatesOldestFirstAndStartsWithItsHeading) {
  fintobridge::Bridge b;
  taratura_test::accettaBlocco5(b);
  motoreAlMinimo(b);
  valoreEcu(b, 1, 43, 31);
  std::filesystem::create_directories(base + "/Tune");
  auto scrivi = [](const std::string& p, const std::string& t) { std::ofstream(p, std::ios::binary) << t; };
  auto leggi = [](const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  };
  const auto& f = ModMain::FileStatoTuning;
  scrivi(f[0], "run A");
  scrivi(f[1], "run B");
  scrivi(f[3], "run D");
  gAzione[2] = [] { ScriviLog("#step 3"); };
  ModBlck::BlocchiEcu[1].Valori[42] = 60;
  ModBlck::BlocchiEcu[1].Valori[43] = 31;
  EseguiAutoTuning();
  EXPECT_EQ(leggi(f[1]), "run A");
  EXPECT_EQ(leggi(f[2]), "run B");
  EXPECT_EQ(leggi(f[4]), "run D");
  const std::string log = leggi(f[0]);
  EXPECT_EQ(log.rfind("KVR - ", 0), 0u);
  EXPECT_NE(log.find("\r\nTEMP - 60TEMP 1 - 31\r\n#step 3\r\n"), std::string::npos) << log;
  EXPECT_FALSE(LogAperto());
}

TEST_F(Driver, UnwritableLogIsReportedAndTheRunGoesOn) {
  fintobridge::Bridge b;
  taratura_test::accettaBlocco5(b);
  motoreAlMinimo(b);
  std::filesystem::create_directories(ModMain::FileStatoTuning[0]);  // a folder in its place
  EseguiAutoTuning();
  ASSERT_EQ(orologio.scatole.size(), 1u);
  EXPECT_NE(orologio.scatole[0].find(ModMain::FileStatoTuning[0]), std::string::npos);
  EXPECT_EQ(PassoCorrente, 6);
  EXPECT_EQ(finestra.pagineRisultato, 1);
}

}  // namespace
