/*
 * Drives Bridge::EseguiTransazione against a fake ECU plugged in as port 3. A test sets how the
 * fake answers, runs one or more transactions and then checks the answer, the frames the fake
 * received, the log text and the state of the line. The last test needs no port: it checks the
 * substitution tables by themselves.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "FakeLine.h"
#include "bridge/Hex.h"

using namespace bridgetest;

namespace {

// The order of the members matters: banco is built from dir, b refers into banco, and ecu is
// declared before banco so that it outlives the bridge whose port table points at it.
struct Transazione : ::testing::Test {
  CartellaTemp dir;
  FakeEcu ecu;
  Banco banco{dir.str()};
  bridge::Bridge& b = *banco.b;

  // The log as the file holds it once the bridge has written out its
  // buffered entries (it does before every answer and whenever it idles).
  std::string LeggiLog(const CartellaTemp& d) {
    b.Log.svuota();
    std::ifstream f(d.p / "RxTx.TXT", std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }

  void SetUp() override {
    banco.porte.com[3] = &ecu;
    b.Log.apri(dir.str(), false, 0, 0);
    b.PortaAttiva = 3;
    // Two resends make three tries in all; the frame counts in the tests below rest on this.
    b.Imp.NumResend = 2;
    ASSERT_TRUE(b.ApriPorta());
    b.StatoLinea = 1;
  }
};

}  // namespace

TEST_F(Transazione, GoodAnswerFirstTry) {
  std::string r;
  ASSERT_TRUE(b.EseguiTransazione(Richiesta(0x0D), r, false));
  EXPECT_EQ(r, Risposta(0x0D, std::string(10, '\x0D')));
  EXPECT_EQ(ecu.ricevute.size(), 1u);
  std::string log = LeggiLog(dir);
  EXPECT_NE(log.find("CMD_READ_MEM2\r\n"), std::string::npos);
  // The last byte of the frame is the XOR of the others: 41, 02, 03 and 0D give 4D.
  EXPECT_NE(log.find(" T 4102030D4D"), std::string::npos) << log;
  EXPECT_NE(log.find(" R 4201"), std::string::npos);
}

TEST_F(Transazione, AnAnswerThatCameInTimeIsTakenWhenTheBridgeLooksLate) {
  // The answer is there at once, but the bridge is kept from running past
  // its answer window before it looks.
  ecu.ritardoPrimaLettura = std::chrono::microseconds(static_cast<int64_t>(b.AttesaRispostaUsec * 3));
  std::string r;
  ASSERT_TRUE(b.EseguiTransazione(Richiesta(0x0D), r, false));
  EXPECT_EQ(r, Risposta(0x0D, std::string(10, '\x0D')));
  EXPECT_EQ(ecu.ricevute.size(), 1u);  // never sent twice
}

TEST_F(Transazione, EachBadAnswerIsRetriedWithItsReason) {
  struct Caso {
    const char* guasto;
    const char* motivo;
  } casi[] = {{"xor", "RX ESITO_CKSUM"}, {"echo", "ECO COMANDO"}, {"fe", "ESITO_EXE_ERR"},
              {"ff", "TX ESITO_CKSUM"}, {"extra", "RX ESITO_CKSUM"}, {"silent", nullptr}};
  for (const auto& c : casi) {
    ecu.ricevute.clear();
    // A list of one fault spoils one answer, so the second try gets a good one and each case ends
    // with two frames sent.
    ecu.guasti = {c.guasto};
    std::string r;
    ASSERT_TRUE(b.EseguiTransazione(Richiesta(0x0C), r, false)) << c.guasto;
    EXPECT_EQ(ecu.ricevute.size(), 2u) << c.guasto;
    // The silent case names no reason, so only its retry is checked.
    if (c.motivo) {
      EXPECT_NE(LeggiLog(dir).find(std::string("COMUNICATION ERROR:") + c.motivo), std::string::npos);
    }
  }
}

TEST_F(Transazione, AlternativeStartByteAcceptedOthersNeverComplete) {
  ecu.rispondi = [](const std::string& f) {
    std::string a = Risposta(static_cast<uint8_t>(f[3]), "ab");
    a[0] = 0x44;
    // The start byte is part of the checksum, so it has to be worked out again after the change;
    // otherwise the answer would be refused for its checksum and not for its first byte.
    a.back() = static_cast<char>(ModBlck::CalcolaXor(a.substr(0, a.size() - 1)));
    return a;
  };
  std::string r;
  EXPECT_TRUE(b.EseguiTransazione(Richiesta(0x0C), r, false));
  EXPECT_EQ(static_cast<unsigned char>(r[0]), 0x44);
  // Both frames carry a right checksum (43, 01, 04, 0C, 00 give 4A; with 42 first they give 4B),
  // so the start byte alone decides.
  EXPECT_FALSE(bridge::RispostaCompletaDi(std::string("\x43\x01\x04\x0C\x00\x4A", 6)));
  EXPECT_TRUE(bridge::RispostaCompletaDi(std::string("\x42\x01\x04\x0C\x00\x4B", 6)));
}

TEST_F(Transazione, SilentEcuLosesTheLinkAfterAllTries) {
  ecu.rispondi = [](const std::string&) { return std::string(); };
  // Starting from old text shows that a failed transaction empties the answer and does not leave
  // the previous one in it.
  std::string r = "stale";
  EXPECT_FALSE(b.EseguiTransazione(Richiesta(0x0C), r, false));
  EXPECT_TRUE(r.empty());
  EXPECT_EQ(ecu.ricevute.size(), 3u);  // NumResend 2: three tries
  EXPECT_EQ(b.StatoLinea, 0);
  EXPECT_EQ(b.Porta, nullptr);
  // Handle.ini is emptied when the port closes.
  std::ifstream h(dir.p / "Handle.ini");
  // getline leaves the string alone when the file could not be opened, so an "x" still here would
  // mean that Handle.ini is missing and not empty.
  std::string riga = "x";
  std::getline(h, riga);
  EXPECT_TRUE(riga == "\r" || riga.empty());
}

TEST_F(Transazione, MisalignedSendIsNotCountedButElevenEndIt) {
  ecu.primaDelProssimoInvio.clear();
  b.Porta.reset();
  ecu.primaDelProssimoInvio = "\x99";
  ASSERT_TRUE(b.ApriPorta());
  std::string r;
  ASSERT_TRUE(b.EseguiTransazione(Richiesta(0x0C), r, false));
  EXPECT_NE(LeggiLog(dir).find("ERR_DISAL  # 0 4102"), std::string::npos) << LeggiLog(dir);
  // A stray byte after every answer makes every send misaligned.
  ecu.rispondi = [](const std::string& f) { return Risposta(static_cast<uint8_t>(f[3]), "") + "\x01"; };
  // The transaction has to end by itself, with the line marked as lost, even though each send
  // finds a byte left over from the answer before it.
  EXPECT_FALSE(b.EseguiTransazione(Richiesta(0x0C), r, false));
  EXPECT_EQ(b.StatoLinea, 0);
}

TEST_F(Transazione, FailedWriteOrNoPortEndsAfterOneTry) {
  ecu.scritturaFallisce = true;
  std::string r;
  EXPECT_FALSE(b.EseguiTransazione(Richiesta(0x0C), r, false));
  EXPECT_NE(LeggiLog(dir).find("WriteFile Send"), std::string::npos);
  // No port open: every port call fails, one try.
  b.StatoLinea = 1;
  EXPECT_FALSE(b.EseguiTransazione(Richiesta(0x0C), r, false));
  EXPECT_EQ(b.StatoLinea, 0);
}

TEST_F(Transazione, TransactionDeadlineMakesTheNextSendTheLast) {
  ecu.rispondi = [](const std::string&) { return std::string(); };
  // By count alone 51 sends would be allowed; the 30 ms limit has to stop them after three at
  // most. The check is an upper bound because the exact number depends on timing.
  b.Imp.NumResend = 50;
  b.Imp.AttesaPipeUsec = 30000;  // passed during the first window
  std::string r;
  EXPECT_FALSE(b.EseguiTransazione(Richiesta(0x0C), r, false));
  EXPECT_LE(ecu.ricevute.size(), 3u);
}

TEST_F(Transazione, SubstitutedLineCarriesThePlainFrames) {
  // Both ends have to switch together: the fake ECU and the bridge's tables. The fake keeps the
  // frames it receives in plain form, so they compare directly with Richiesta.
  ecu.sostituita = true;
  b.Tabelle.ImpostaTabelleProtocollo(true);
  std::string r;
  ASSERT_TRUE(b.EseguiTransazione(Richiesta(0x0E), r, false));
  EXPECT_EQ(r, Risposta(0x0E, std::string(10, '\x0E')));
  EXPECT_EQ(ecu.ricevute.back(), Richiesta(0x0E));
  // The log shows the plain bytes both ways.
  EXPECT_NE(LeggiLog(dir).find(" R " + bridge::StringaInHex(r)), std::string::npos);
}

TEST(BridgeTables, SubstitutedTablesAreInverseBijections) {
  auto tx = ModCript::TabellaTxSostituita();
  auto rx = ModCript::TabellaRxSostituita();
  int uguali = 0;
  for (int i = 0; i < 256; ++i) {
    // Getting back all 256 values proves both things at once: no two bytes share a code in tx, and
    // rx undoes it.
    EXPECT_EQ(rx[tx[static_cast<size_t>(i)]], i);
    uguali += tx[static_cast<size_t>(i)] == i;
  }
  // An unchanged table would pass the inverse check too, with 256 bytes equal to their code; this
  // makes sure that the bytes really are replaced.
  EXPECT_LT(uguali, 4);
  ModCript::Tabelle t;
  t.ImpostaTabelleProtocollo(false);
  EXPECT_EQ(t.Tx, ModCript::TabellaPiana());
}
