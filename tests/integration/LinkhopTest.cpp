// The real bridge against the real simulated ECU.
#include <gtest/gtest.h>

#include <thread>

#include "BridgeRig.h"
#include "bridge/Bridge.h"
#include "core/ModGlobFunct.h"

using namespace rig;

namespace {

std::string Due(uint8_t a, uint8_t b) { return std::string{static_cast<char>(a), static_cast<char>(b)}; }

size_t Conta(const std::string& testo, const std::string& cosa) {
  size_t n = 0;
  for (size_t p = testo.find(cosa); p != std::string::npos; p = testo.find(cosa, p + 1)) ++n;
  return n;
}

void Pausa(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

TEST(Linkhop, ConnectsIdentifiesAndCarriesDirectTransactions) {
  Ecusim sim;
  ASSERT_TRUE(sim.avvia());
  Linkhop l;
  l.configura({}, sim.pty);
  ASSERT_TRUE(l.avvia());

  std::string a = l.connetti();
  ASSERT_EQ(Stato(a), 1) << l.log();
  EXPECT_EQ(Porta(a), 1);
  std::string id = Payload(a);
  ASSERT_EQ(id.substr(0, 2), "\x01 ");
  EXPECT_EQ(id.size(), 2u + 44u);
  EXPECT_EQ(id.substr(2, 4), "\x42\x01\x2A\x21");
  EXPECT_EQ(PrimaRiga(l.dir.p / "PortCom.ini"), "1");
  EXPECT_GT(std::stoi(PrimaRiga(l.dir.p / "Handle.ini")), 2);

  EXPECT_EQ(Modo(l.chiedi(4, "\x02")), 2);
  a = l.chiedi(6, Richiesta(0x0D));
  EXPECT_EQ(Stato(a), 1);
  std::string r = Payload(a);
  ASSERT_GE(r.size(), 6u);
  EXPECT_EQ(r.substr(0, 2), "\x42\x01");
  EXPECT_EQ(r[3], '\x0D');
  EXPECT_EQ(Xor(r), 0);
  EXPECT_EQ(r.size(), static_cast<unsigned char>(r[2]) + 2u);

  std::string log = l.log();
  EXPECT_NE(log.find("APERTURA [COM1]"), std::string::npos);
  EXPECT_NE(log.find("CMD_READ_FIRMWARE\r\n"), std::string::npos);
  EXPECT_NE(log.find("CMD_READ_MEM2\r\n"), std::string::npos);
  EXPECT_NE(log.find(" T 4102030D4D\r\n"), std::string::npos);
  EXPECT_NE(log.find(" R " + ModGlobFunct::StringaInHex(r) + "\r\n"), std::string::npos);

  // Instruction 2 closes the port; a request then fails at once.
  EXPECT_EQ(Stato(l.chiedi(2, std::string(1, '\0'))), 0);
  EXPECT_EQ(LeggiFile(l.dir.p / "Handle.ini"), "\r\n");
  a = l.chiedi(6, Richiesta(0x0D));
  EXPECT_EQ(Stato(a), 0);
  EXPECT_TRUE(Payload(a).empty());
}

TEST(Linkhop, ResendsBadAnswersAndLosesTheLinkWhenTheEcuFallsSilent) {
  Ecusim sim;
  ASSERT_TRUE(sim.avvia({"--fault", "bad-xor cmd=0x0D count=1", "--fault", "silent cmd=0x0E always"}));
  Linkhop l;
  l.configura({"[NumResend]", "2"}, sim.pty);
  ASSERT_TRUE(l.avvia());
  ASSERT_EQ(Stato(l.connetti()), 1);
  l.chiedi(4, "\x02");

  std::string a = l.chiedi(6, Richiesta(0x0D));
  EXPECT_EQ(Stato(a), 1);
  EXPECT_EQ(Payload(a)[3], '\x0D');
  EXPECT_NE(l.log().find("COMUNICATION ERROR:RX ESITO_CKSUM"), std::string::npos);

  a = l.chiedi(6, Richiesta(0x0E));
  EXPECT_EQ(Stato(a), 0);
  EXPECT_TRUE(Payload(a).empty());
  EXPECT_EQ(Conta(l.log(), " T 4102030E4E\r\n"), 3u);  // three tries, then given up
  EXPECT_EQ(LeggiFile(l.dir.p / "Handle.ini"), "\r\n");  // the port was closed
  EXPECT_EQ(Stato(l.chiedi(0)), 0);
}

TEST(Linkhop, APortThatVanishesLosesTheLinkAndTheBridgeGoesOn) {
  Linkhop l;
  {
    Ecusim sim;
    ASSERT_TRUE(sim.avvia());
    l.configura({"[NumResend]", "2"}, sim.pty);
    ASSERT_TRUE(l.avvia());
    ASSERT_EQ(Stato(l.connetti()), 1);
    l.chiedi(4, "\x02");
  }  // the simulated ECU ends: its pseudo-terminal hangs up
  std::string a = l.chiedi(6, Richiesta(0x0D));
  EXPECT_EQ(Stato(a), 0);
  EXPECT_TRUE(Payload(a).empty());
  EXPECT_EQ(Payload(l.chiedi(0, "alive")), "alive");
  EXPECT_EQ(Stato(l.chiedi(3, "\x01")), 0);  // the device is gone
}

TEST(Linkhop, BootLoaderIsAcceptedAndSwitchesToDirectMode) {
  Ecusim sim;
  ASSERT_TRUE(sim.avvia({"--boot"}));
  Linkhop l;
  l.configura({}, sim.pty);
  ASSERT_TRUE(l.avvia());
  std::string a = l.chiedi(3, "\x01");  // no accepted identifications given
  EXPECT_EQ(Stato(a), 1) << l.log();
  EXPECT_EQ(Modo(a), 2);
  std::string p = Payload(a);
  ASSERT_EQ(p.size(), 8u);
  EXPECT_EQ(p.substr(2, 4), "\x42\x01\x04\x21");
}

TEST(Linkhop, CyclicEntriesModesAndBuffers) {
  Ecusim sim;
  ASSERT_TRUE(sim.avvia());
  Linkhop l;
  l.configura({"[MSG]", "1", "Live", "4102030C4C", "1", "50", "100", "x", "1",  //
               "[MSG]", "2", "Cfg", "4102030D4D", "0", "100", "5", "x", "0"},
              sim.pty);
  ASSERT_TRUE(l.avvia());
  ASSERT_EQ(Stato(l.connetti()), 1);

  // Normal mode: the enabled entry was primed at connection; its requests
  // are answered from the cache.
  std::string a = l.chiedi(6, Richiesta(0x0C));
  EXPECT_EQ(Risultato(a), 0);
  std::string live = Payload(a);
  ASSERT_GE(live.size(), 6u);
  EXPECT_EQ(live[3], '\x0C');
  EXPECT_EQ(Xor(live), 0);

  a = l.chiedi(11, "\x05\x01");
  EXPECT_EQ(Risultato(a), 3);
  EXPECT_EQ(Risultato(l.chiedi(11, Due(1, 0))), 0);

  // Buffered mode: the buffered entry is polled in turn into its buffer.
  EXPECT_EQ(Modo(l.chiedi(4, "\x01")), 1);
  Pausa(400);
  a = l.chiedi(7, Richiesta(0x0C));
  EXPECT_EQ(Risultato(a), 0);
  std::string p = Payload(a);
  ASSERT_GE(p.size(), 4u);
  size_t record = static_cast<unsigned char>(p[0]) + 256u * static_cast<unsigned char>(p[1]);
  EXPECT_EQ(record, live.size() + 4);
  EXPECT_GT(p.size(), 4u);
  EXPECT_EQ((p.size() - 4) % record, 0u);
  EXPECT_LE(p.size(), 4088u);
  // A frame of no buffered entry: result 3, echoed.
  a = l.chiedi(6, Richiesta(0x0D));
  EXPECT_EQ(Risultato(a), 3);
  EXPECT_EQ(Payload(a), Richiesta(0x0D));
  // Direct mode: no cyclic traffic at all.
  l.chiedi(4, "\x02");
  size_t prima = Conta(l.log(), " T 4102030C4C");
  Pausa(300);
  EXPECT_EQ(Conta(l.log(), " T 4102030C4C"), prima);
}

TEST(Linkhop, CachedRequestsAreAnsweredWhileAPollWaitsForTheEcu) {
  Ecusim sim;
  Cartella traccia;
  const fs::path ricevute = traccia.p / "ecusim.txt";
  // The first request of the frame (the priming) is quick, every poll after
  // it takes 3 s.
  ASSERT_TRUE(sim.avvia({"--fault", "delay=3000 cmd=0x0C always after=1", "--log", ricevute.string()}));
  Linkhop l;
  l.configura({"[AttesaGlobale_usec]", "6000000", "[MSG]", "1", "Live", "4102030C4C", "1", "0", "10", "x", "1"},
              sim.pty);
  ASSERT_TRUE(l.avvia());
  ASSERT_EQ(Stato(l.connetti()), 1);
  // Wait until the first background poll is on the line: the ECU has had
  // the frame twice (the bridge writes its own log out only between jobs).
  for (int i = 0; i < 250 && Conta(LeggiFile(ricevute), "4102030C4C") < 2; ++i) Pausa(20);
  ASSERT_EQ(Conta(LeggiFile(ricevute), "4102030C4C"), 2u);

  l.invia(bridge::ComponiRichiesta(6, Richiesta(0x0C)) + bridge::ComponiRichiesta(7, Richiesta(0x0C)) +
          bridge::ComponiRichiesta(0, "after"));
  std::string a6 = l.risposta(), a7 = l.risposta();
  // Both came while the poll still waited: the log, written out before each
  // answer, has the poll's frame and not its answer yet.
  std::string log = l.log();
  EXPECT_EQ(Conta(log, " T 4102030C4C"), 2u) << log;
  EXPECT_EQ(log.rfind(" R "), log.rfind(" R ", log.rfind(" T 4102030C4C"))) << log;
  EXPECT_EQ(Istruzione(a6), 6);
  EXPECT_EQ(Payload(a6)[3], '\x0C');
  EXPECT_EQ(Istruzione(a7), 7);
  // The next request waited for the poll to end, and still got its answer.
  std::string a0 = l.risposta();
  EXPECT_EQ(Payload(a0), "after");
  EXPECT_GE(Conta(l.log(), " R 42"), 3u);
}

TEST(Linkhop, TrafficLogIsKeptAtEachStart) {
  Linkhop l;
  l.configura({});
  ASSERT_TRUE(l.avvia());
  l.chiedi(0, "one");
  l.chiedi(3, "\x09");  // COM9 is not in the table: logs the failed open
  l.invia(std::string("\x05\x00\x01\x02\x03", 5));
  EXPECT_EQ(Risultato(l.risposta()), 1);
  l.chiedi(1);
  ASSERT_TRUE(l.terminato(10000));
  std::string primo = l.log();
  EXPECT_NE(primo.find("CreateFile Error#-1"), std::string::npos) << primo;
  EXPECT_NE(primo.find("PIPE ERR#1 0500010203"), std::string::npos);

  ASSERT_TRUE(l.avvia());
  l.chiedi(0);
  EXPECT_EQ(LeggiFile(l.dir.p / "Last_RxTx.TXT"), primo);
  l.chiedi(1);
  ASSERT_TRUE(l.terminato(10000));

  l.configura({"[APPEND LOG]", "1"});
  ASSERT_TRUE(l.avvia());
  l.chiedi(1);
  ASSERT_TRUE(l.terminato(10000));
  bool datato = false;
  for (const auto& e : fs::directory_iterator(l.dir.p)) {
    std::string n = e.path().filename().string();
    datato |= n.size() == 24 && n.rfind("RxTx_", 0) == 0 && n.substr(13, 1) == "_" && n.substr(20) == ".TXT";
  }
  EXPECT_TRUE(datato);
}

TEST(Linkhop, ABridgeEndedBySignalMidTransactionLeavesItsLogComplete) {
  Ecusim sim;
  ASSERT_TRUE(sim.avvia({"--fault", "silent cmd=0x0D always"}));
  Linkhop l;
  l.configura({}, sim.pty);
  ASSERT_TRUE(l.avvia());
  ASSERT_EQ(Stato(l.connetti()), 1);
  l.chiedi(4, "\x02");
  // A request the ECU never answers: the bridge tries again and again (its
  // entries wait in its buffer) until the client ends it.
  l.invia(bridge::ComponiRichiesta(6, Richiesta(0x0D)));
  Pausa(400);
  l.termina();
  ASSERT_TRUE(l.terminato(10000));
  const std::string log = l.log();
  EXPECT_NE(log.find(" T 4102030D4D\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");  // no entry cut in half
}

TEST(Linkhop, UsbDeviceListFromTheFakeDevice) {
  // The test build of the bridge lists the fake devices; the shipped one
  // never reads the variable.
  ::setenv("KVR_FAKE_FTDI", "AB12|KVR USB Interface;FT998877|Second cable", 1);
  Linkhop spedito;
  spedito.configura({});
  bool avviato = spedito.avvia();
  Linkhop l;
  l.configura({});
  avviato = l.avvia(LinkhopFinto()) && avviato;
  ::unsetenv("KVR_FAKE_FTDI");
  ASSERT_TRUE(avviato);
  spedito.chiedi(2, std::string(1, '\0'));
  EXPECT_EQ(Payload(spedito.chiedi(5, std::string(1, '\0'))), std::string(28, ' '));
  // Before any closing the list holds one empty element.
  EXPECT_EQ(Payload(l.chiedi(5, std::string(1, '\0'))), std::string(28, ' '));
  l.chiedi(2, std::string(1, '\0'));
  std::string p = Payload(l.chiedi(5, std::string(1, '\0')));
  ASSERT_EQ(p.size(), 56u);
  EXPECT_EQ(p.substr(0, 8), std::string("AB12\0\0\0\0", 8));
  EXPECT_EQ(p.substr(8, 20), std::string("KVR USB Interface\0\0\0", 20));
  EXPECT_EQ(p.substr(28, 8), "FT998877");
  // The fake cables carry no ECU: both are tried, the connection fails.
  std::string a = l.chiedi(3, std::string(1, '\0'));
  EXPECT_EQ(Stato(a), 0);
  EXPECT_NE(l.log().find("APERTURA [USB ID0]"), std::string::npos);
  EXPECT_NE(l.log().find("APERTURA [USB ID1]"), std::string::npos);
  EXPECT_FALSE(fs::exists(l.dir.p / "Handle.ini"));
}

TEST(Linkhop, EndsOnInstructionOneOnEndOfInputAndThroughTheWatchdog) {
  {
    Linkhop l;
    l.configura({});
    ASSERT_TRUE(l.avvia());
    std::string a = l.chiedi(1);
    EXPECT_EQ(Istruzione(a), 1);
    EXPECT_EQ(a.size(), 8u);
    ASSERT_TRUE(l.terminato(10000));
    EXPECT_EQ(l.codiceUscita(), 0);
  }
  {
    // The client's pipe closes: the bridge does not outlive it.
    Linkhop l;
    l.configura({});
    ASSERT_TRUE(l.avvia());
    l.chiedi(0);
    l.chiudiIngresso();
    EXPECT_TRUE(l.terminato(10000));
  }
  {
    // A client name no process has (made unique to this run, not merely
    // unlikely): ended after the auto-off time.
    Linkhop l;
    l.configura({"[AutoSpegnimento_usec]", "300000"});
    ASSERT_TRUE(l.avvia());
    Pausa(700);
    ASSERT_FALSE(l.terminato(0));  // no name given yet: keeps running
    l.chiedi(14, "gone_client_" + l.dir.p.filename().string() + ".exe");
    EXPECT_TRUE(l.terminato(20000));
  }
  {
    // A client that runs keeps it alive through several auto-off times.
    Linkhop l;
    l.configura({"[AutoSpegnimento_usec]", "200000"});
    ASSERT_TRUE(l.avvia());
    l.chiedi(14, "LINKHOP.EXE");
    EXPECT_FALSE(l.terminato(1000));
    l.chiedi(1);
    EXPECT_TRUE(l.terminato(10000));
  }
}

TEST(Linkhop, AClientThatNeverReadsCannotHangTheBridgePastTheWriteLimit) {
  // The bridge on pipes of its own, whose answers nobody ever reads.
  Cartella dir;
  fs::copy_file(Stage() / "bin" / "Linkhop", dir.p / "Linkhop");
  platform::ChildProcess p;
  ASSERT_TRUE(p.start((dir.p / "Linkhop").string(), {}, dir.p.string()));
  // An echo as long as a request can be nearly fills the answer pipe; the
  // answer to instruction 1 then finds no room.
  ASSERT_TRUE(p.write(bridge::ComponiRichiesta(0, std::string(65535 - 8, 'x'))));
  ASSERT_TRUE(p.write(bridge::ComponiRichiesta(1)));
  const auto inizio = std::chrono::steady_clock::now();
  auto secondi = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count(); };
  const double limite = bridge::kLimiteScritturaRispostaUsec / 1e6;
  while (p.running() && secondi() < limite + 15) Pausa(20);
  const double fine = secondi();
  EXPECT_FALSE(p.running()) << "still writing after " << fine << " s";
  // A reader that is merely slow gets the whole limit before the answer is
  // given up.
  EXPECT_GE(fine, limite - 1);
  EXPECT_EQ(p.exitCode(), 0);
}

TEST(Linkhop, BadRequestsAndBadSettingsNeverStopIt) {
  Linkhop l;
  std::string binario;
  for (int i = 0; i < 3000; ++i) binario.push_back(static_cast<char>((i * 131 + 7) & 0xFF));
  ScriviRighe(l.dir.p / "SetCom.ini", {binario, "[MSG]", "zz", "", "GG", "1", "-5"});
  ASSERT_TRUE(l.avvia());
  struct Caso {
    std::string bytes;
  } casi[] = {{std::string("\x05\x00\x01\x02\x03", 5)},  // length field below 8
              {std::string("\xFF\xFF\x00\x00\x00", 5)},  // never completed
              {std::string("\x09\x00\x00\x00\x00\x00\x00\x00", 8)},  // one byte short
              {bridge::ComponiRichiesta(40, "x")}};
  int attesi[] = {1, 1, 1, 2};
  for (size_t i = 0; i < 4; ++i) {
    l.invia(casi[i].bytes);
    std::string a = l.risposta(10000);
    EXPECT_EQ(Risultato(a), attesi[i]) << i;
    EXPECT_EQ(a.size(), 8u) << i;
  }
  EXPECT_EQ(Payload(l.chiedi(0, "still here")), "still here");
  // A request split across writes is completed, two in one write are both served.
  std::string r = bridge::ComponiRichiesta(0, "split");
  l.invia(r.substr(0, 4));
  Pausa(50);
  l.invia(r.substr(4) + bridge::ComponiRichiesta(17));
  EXPECT_EQ(Payload(l.risposta()), "split");
  EXPECT_EQ(Istruzione(l.risposta()), 17);
}
