// The link end to end: the real bridge and the simulated ECU behind the
// main window's port search, identification, full read and live poll, with
// the simulated ECU's fault switches.
#include <QTimer>
#include <csignal>

#include "LinkRig.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "mainwindow/GlobaliCollegamento.h"
#include "mainwindow/GlobaliFinestra.h"
#include "support/CaseNames.h"

namespace linkrig {
namespace {

using ModBlck::BlocchiEcu;

std::string Sezione(const std::string& file, const std::string& nome) {
  std::string riga;
  ModMain::LeggiValoreSezione(file, nome, riga);
  riga = ModGlobFunct::Trim(riga);
  return ModGlobFunct::HexInStringa(riga);
}

class ConnectionTest : public LinkTest {
 protected:
  void Avvia(const std::vector<std::string>& extra = {}) {
    AvviaEcu(extra);
    AvviaBridge();
    CreaFinestra();
  }
};

TEST_F(ConnectionTest, ConnectsReadsTheWholeEcuAndKeepsLiveDataFresh) {
  Avvia();
  ASSERT_EQ(ecu.chiedi("set 2:2=4 hold").rfind("OK", 0), 0u);  // the OBD function on
  ASSERT_EQ(ecu.chiedi("set 3:20=37").rfind("OK", 0), 0u);
  ASSERT_TRUE(Tick());
  EXPECT_EQ(ModMain::TipoHardware, 2);
  EXPECT_EQ(ModPipe::PortaCorrente, 1);
  EXPECT_FALSE(ModMain::FirmwareAtteso.empty());
  EXPECT_EQ(ModMain::AggiornamentoFirmwareSuggerito, 0);
  EXPECT_EQ(ModMain::PrimoAvvioOffline, 0);
  // The whole configuration as the simulated ECU holds it.
  EXPECT_EQ(BlocchiEcu[3].Valori[20], 37);
  for (int v : {0, 1, 33, 42}) EXPECT_EQ(BlocchiEcu[3].Valori[static_cast<size_t>(v)], ecu.valore("3:" + std::to_string(v)).value_or(-1));
  EXPECT_EQ(BlocchiEcu[0].RispostaGrezza.size(), 38u);
  for (size_t n : {1, 2, 3, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17})
    EXPECT_EQ(static_cast<uint8_t>(BlocchiEcu[n].RispostaGrezza.substr(0, 1)[0]), 0x42) << n;
  EXPECT_EQ(ModBlck::TabellaTRisultExt.size(), 240u);
  EXPECT_EQ(ModBlck::MascheraCelleBloccate.size(), 30u);
  EXPECT_EQ(ModBlck::VettoreRpm[5], 1);  // the simulated ECU's staircase
  for (int s : ModMain::StatoDiagnosi) EXPECT_EQ(s, 2);

  // The bridge streams blocks 12 and 18 from their first turns; until its
  // first poll of them, a read gets no data, which is no answer to decode.
  ModMain::TesterAperto = -1;
  for (int t = 0; t < 12; ++t) ASSERT_TRUE(Tick());
  EXPECT_EQ(BlocchiEcu[12].Ciclico, -1);
  EXPECT_EQ(BlocchiEcu[18].Ciclico, -1);
  // Twelve idle ticks (the connecting one polled once): block 1 on each,
  // blocks 12, 18 and 2 on their turns.
  std::vector<std::string> letti;
  for (int t = 1; t <= 12; ++t) {
    for (size_t n : {1, 2, 12, 18}) BlocchiEcu[n].RispostaGrezza.clear();
    ASSERT_TRUE(Tick()) << t;
    std::string s;
    for (size_t n : {1, 2, 12, 18})
      if (!BlocchiEcu[n].RispostaGrezza.empty()) s += (s.empty() ? "" : ",") + std::to_string(n);
    letti.push_back(s);
  }
  EXPECT_EQ(letti, (std::vector<std::string>{"1", "1,12", "1", "1,18", "1", "1,2", "1", "1,12", "1", "1,18", "1",
                                             "1,2"}));
  EXPECT_EQ(BlocchiEcu[12].Ciclico, -1);
  EXPECT_EQ(BlocchiEcu[18].Ciclico, -1);

  // Live data follow the engine.
  ASSERT_EQ(ecu.chiedi("set 1:40=321 hold").rfind("OK", 0), 0u);
  ASSERT_TRUE(Tick());
  EXPECT_EQ(BlocchiEcu[1].Valori[40], 321);
  // The OBD function off: the bridge stops streaming block 12 on its turn.
  ASSERT_EQ(ecu.chiedi("set 2:2=0 hold").rfind("OK", 0), 0u);
  for (int t = 0; t < 12; ++t) ASSERT_TRUE(Tick());
  EXPECT_EQ(BlocchiEcu[12].Ciclico, 0);
  EXPECT_EQ(BlocchiEcu[18].Ciclico, 0);
  EXPECT_TRUE(scatole.empty());
}

TEST_F(ConnectionTest, BootLoaderIdentityLeadsToTheFirmwarePage) {
  Avvia({"--boot", "--hw", "1"});
  EXPECT_FALSE(Tick());
  EXPECT_EQ(ModMain::StatoConnessione, 0);
  EXPECT_EQ(ModMain::TipoHardware, 1);
  EXPECT_EQ(ModMain::IdentitaBoot, std::string("\x42\x01\x04\x21\x01\x67", 6));
  EXPECT_EQ(BlocchiEcu[0].RispostaGrezza, ModMain::IdentitaBoot);
  EXPECT_EQ(ModMain::SchedaCorrente, 13);
  EXPECT_EQ(ModMain::AggiornamentoFirmwareSuggerito, -1);
  EXPECT_EQ(ModMain::RichiestaUscita, 0);
}

TEST_F(ConnectionTest, UnknownBootLoaderEndsTheProgramAfterAMessage) {
  Avvia({"--fault", "boot-unknown always"});
  EXPECT_FALSE(Tick());
  EXPECT_TRUE(Mostrato("E71\r\n\r\nE72"));
  EXPECT_EQ(ModMain::RichiestaUscita, 1);
  EXPECT_TRUE(mdi->Scaricato());
}

struct CasoFirmware {
  const char* nome;
  const char* fw;
  bool connesso;
  int32_t pagina;
  int16_t suggerito;
  bool chiude;
};

class FirmwareVersions : public ConnectionTest, public ::testing::WithParamInterface<CasoFirmware> {};

TEST_P(FirmwareVersions, OlderOpensTheFirmwarePageNewerCloses) {
  const CasoFirmware& c = GetParam();
  Avvia({"--fw", c.fw});
  EXPECT_EQ(Tick(), c.connesso);
  EXPECT_EQ(ModMain::SchedaCorrente, c.pagina);
  EXPECT_EQ(ModMain::AggiornamentoFirmwareSuggerito, c.suggerito);
  EXPECT_EQ(ModMain::RichiestaUscita, c.chiude ? 1 : 0);
  EXPECT_EQ(Mostrato("E39\r\nE40"), c.chiude);
}

std::string CaseName(const CasoFirmware& c) { return c.nome; }
void PrintTo(const CasoFirmware& c, std::ostream* os) { *os << CaseName(c); }

INSTANTIATE_TEST_SUITE_P(Link, FirmwareVersions,
                         ::testing::Values(CasoFirmware{"same", "same", true, 16, 0, false},
                                           CasoFirmware{"older_build", "older-build", true, 16, -1, false},
                                           CasoFirmware{"older", "older", true, 13, -1, false},
                                           CasoFirmware{"newer", "newer", false, 16, -1, true}),
                         casenames::ByCaseName());

TEST_F(ConnectionTest, OlderFirmwareTakesWhatItLacksFromTheDefaultFileOfTheFuelJustRead) {
  // An MKA ECU whose version 01.02 predates every feature, seeded as a CNG
  // system while the image still says LPG.
  std::string id;
  for (size_t i = 0; i < ModBlck::TabellaFirmware.size(); ++i)
    if (ModBlck::TabellaFirmwareHw[i] == 0) id = ModBlck::TabellaFirmware[i];
  ASSERT_EQ(id.size(), 44u);
  std::string dati = id.substr(5, 38);
  dati[0] = 0x01;
  dati[1] = 0x02;
  const std::string seme = (base / "lng" / "02 CNG_ZR200.xqn").string();
  Avvia({"--hw", "0", "--set", "ident=" + ModGlobFunct::StringaInHex(dati), "--set", "features=strict", "--seed", seme});
  BlocchiEcu[3].Valori[33] = 0;
  ASSERT_TRUE(Tick());
  EXPECT_EQ(ModMain::TipoHardware, 0);
  EXPECT_EQ(ModMain::EcuVerNewMka, 0);
  EXPECT_EQ(ModMain::EcuVerDatiIn, 0);
  EXPECT_EQ(ModMain::EcuVer2ndGen, 0);
  EXPECT_NE(BlocchiEcu[3].Valori[33] & 0x20, 0);
  const std::string cng = ModMain::FileDefaultMetano;
  ASSERT_NE(cng, ModMain::FileDefaultGpl);
  EXPECT_EQ(BlocchiEcu[17].RispostaGrezza, Sezione(cng, "[BLK_DINST]"));
  EXPECT_EQ(BlocchiEcu[16].RispostaGrezza, Sezione(cng, "[COM_MULTIAIR]"));
  EXPECT_EQ(ModBlck::TabellaTRisultExt, Sezione(cng, "[TRisultExt]"));
  EXPECT_EQ(ModBlck::MascheraCelleBloccate, Sezione(cng, "[BitBloccaMappa]"));
  // The scan-tool blocks always come from the LPG file on such a firmware.
  EXPECT_EQ(BlocchiEcu[19].RispostaGrezza, Sezione(ModMain::FileDefaultGpl, "[OBD_DATA_DAT3]"));
  EXPECT_TRUE(scatole.empty());
}

TEST_F(ConnectionTest, CorruptAnswersDuringThePollAreNeverDecodedAndTheLinkComesBack) {
  Avvia();
  ASSERT_TRUE(Tick());
  // One corrupt answer: the bridge tries again on its own, the poll goes on.
  ASSERT_EQ(ecu.chiedi("fault bad-xor cmd=0x0C count=1").rfind("OK", 0), 0u);
  ASSERT_EQ(ecu.chiedi("set 1:40=222 hold").rfind("OK", 0), 0u);
  ASSERT_TRUE(Tick());
  EXPECT_EQ(BlocchiEcu[1].Valori[40], 222);
  EXPECT_EQ(ModMain::RichiestaConnessione, 0);
  // Every answer corrupt: the bridge gives the link up; nothing is decoded
  // and the next tick searches again.
  ASSERT_EQ(ecu.chiedi("fault garbage=12 cmd=0x0C always").rfind("OK", 0), 0u);
  const std::string prima = BlocchiEcu[1].RispostaGrezza;
  BlocchiEcu[1].Valori[40] = -5;
  Tick();
  EXPECT_EQ(BlocchiEcu[1].RispostaGrezza, prima);
  EXPECT_EQ(BlocchiEcu[1].Valori[40], -5);
  EXPECT_EQ(ModMain::RichiestaConnessione, 1);
  ASSERT_EQ(ecu.chiedi("fault clear").rfind("OK", 0), 0u);
  EXPECT_TRUE(Tick());
  ASSERT_TRUE(Tick());
  EXPECT_NE(BlocchiEcu[1].RispostaGrezza, prima);
  EXPECT_NE(BlocchiEcu[1].Valori[40], -5);
}

TEST_F(ConnectionTest, UnpluggedLinkIsSearchedUntilItComesBack) {
  Avvia();
  ASSERT_TRUE(Tick());
  ASSERT_EQ(ecu.chiedi("unplug").rfind("OK", 0), 0u);
  Tick();
  EXPECT_EQ(ModMain::RichiestaConnessione, 1);
  // The cable comes back while the search waits between its rounds.
  QTimer::singleShot(3000, [this] { ecu.chiedi("replug"); });
  EXPECT_TRUE(Tick());
  EXPECT_EQ(ModMain::RichiestaOffline, 0);
  ASSERT_TRUE(Tick());
}

TEST_F(ConnectionTest, StopDuringTheSearchGoesOffline) {
  Avvia();
  ASSERT_EQ(ecu.chiedi("unplug").rfind("OK", 0), 0u);
  QTimer::singleShot(1500, [] { ModMain::RichiestaOffline = 1; });
  EXPECT_FALSE(Tick());
  EXPECT_EQ(ModMain::StatoConnessione, 4);
}

TEST_F(ConnectionTest, KilledBridgeEndsInOfflineModeAndClosesWithoutHanging) {
  Avvia();
  ASSERT_TRUE(Tick());
  // The bridge dies (not ended by the program): the link's time-out, at the
  // first exchange that finds it gone (the system may take a moment to say so).
  ::kill(static_cast<pid_t>(ModPipe::PidBridge()), SIGKILL);
  ASSERT_TRUE(TickFinche([] { return ModMain::RichiestaOffline == 1 || ModMain::RichiestaUscita == 1; }));
  EXPECT_TRUE(Mostrato("Error 007 - Time Out"));
  EXPECT_EQ(ModMain::RichiestaUscita, 1);
  // The next tick goes offline and closes the program.
  Tick();
  EXPECT_TRUE(mdi->Scaricato());
  EXPECT_EQ(ModMain::StatoConnessione, 5);
}

}  // namespace
}  // namespace linkrig
