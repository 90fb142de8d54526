/*
 * Checks how the bridge stores, serves and polls its list of cyclic messages. ScomponiMessaggio
 * files an answer under the entry with the same request frame, as the last answer and, for
 * buffered entries, as a time-stamped record. Instruction 7 drains those records, while
 * instruction 6 answers from the stored answer or from the ECU according to the mode set by
 * instruction 4. EseguiLetturaCiclica is the background poll. Tests that need traffic open the
 * fake port first; the others feed answers in directly.
 */
#include <gtest/gtest.h>

#include "FakeLine.h"
#include "platform/EventPoll.h"

using namespace bridgetest;
using bridge::MessaggioCiclico;

namespace {

// Numero is the buffer's capacity in records, and Residui starts equal to it because the buffer is
// empty.
MessaggioCiclico Voce(uint8_t cmd, bool abilitato, bool bufferizzato, int numero = 5, int periodo = 50) {
  MessaggioCiclico m;
  m.Trama = Richiesta(cmd);
  m.Abilitato = abilitato;
  m.Bufferizzato = bufferizzato;
  m.Numero = m.Residui = numero;
  m.PeriodoMs = periodo;
  return m;
}

// Members are built in this order and destroyed in reverse: banco needs the folder's path, and b
// refers to the bridge inside banco.
struct Ciclici : ::testing::Test {
  CartellaTemp dir;
  FakeEcu ecu;
  Banco banco{dir.str()};
  bridge::Bridge& b = *banco.b;

  // Opens the port without instruction 3, so no identification or priming frame enters
  // ecu.ricevute and the tests can count frames exactly.
  void Collega() {
    banco.porte.com[1] = &ecu;
    b.PortaAttiva = 1;
    ASSERT_TRUE(b.ApriPorta());
    b.StatoLinea = 1;
  }
};

}  // namespace

TEST_F(Ciclici, RecordTimeStampAndCapacity) {
  b.MessaggiCiclici = {Voce(0x0C, true, true, 3), Voce(0x0D, true, true, 0)};
  b.TempoAvvio = b.Ora() - 74565000.0;  // so the stamp is 74565 ms
  // Five stores into room for three: payloads 0 and 1 are pushed out, 2, 3 and 4 remain.
  for (int i = 0; i < 5; ++i) b.ScomponiMessaggio(Richiesta(0x0C), Risposta(0x0C, std::string(4, static_cast<char>(i))));
  const auto& m = b.MessaggiCiclici[0];
  // A record is a 4-byte stamp and the 10-byte answer, whose payload starts at its byte 5.
  ASSERT_EQ(m.Buffer.size(), 3u * 14u);  // the last three records
  EXPECT_EQ(m.Buffer[4 + 5], '\x02');  // oldest kept is the third store
  // 74565 ms (0x00012345) is stamped 23 45 00 01; a loaded machine may add
  // a millisecond or two before the store.
  uint32_t t = static_cast<uint32_t>(m.TempoMs);
  EXPECT_GE(t, 74565u);
  EXPECT_LT(t, 74565u + 200u);
  // The low 16-bit word goes first, each word with its high byte first.
  std::string atteso = {static_cast<char>(t >> 8), static_cast<char>(t), static_cast<char>(t >> 24),
                        static_cast<char>(t >> 16)};
  // Offset 28 is 2 x 14, the newest record, the one TempoMs belongs to.
  EXPECT_EQ(m.Buffer.substr(28, 4), atteso);
  if (t == 74565u) {
    EXPECT_EQ(atteso, std::string("\x23\x45\x00\x01", 4));
  }
  b.ScomponiMessaggio(Richiesta(0x0D), Risposta(0x0D, "x"));
  // With a capacity of 0 nothing is buffered, yet the last answer is still kept.
  EXPECT_TRUE(b.MessaggiCiclici[1].Buffer.empty());
  EXPECT_EQ(b.MessaggiCiclici[1].Risposta, Risposta(0x0D, "x"));
}

TEST_F(Ciclici, BufferReadGivesSizeAndRecordsThenEmpty) {
  // Not enabled, only buffered: storing records does not depend on Abilitato.
  b.MessaggiCiclici = {Voce(0x0C, false, true)};
  std::string ans = Risposta(0x0C, std::string(4, 'a'));  // 10 bytes
  b.ScomponiMessaggio(Richiesta(0x0C), ans);
  b.ScomponiMessaggio(Richiesta(0x0C), ans);
  std::string a = banco.Esegui(7, Richiesta(0x0C));
  EXPECT_EQ(Risultato(a), 0);
  EXPECT_EQ(Payload(a).size(), 4u + 28u);
  // The record size, 14, as four bytes with the low one first; it comes even when no records
  // follow, as the second read shows.
  EXPECT_EQ(Payload(a).substr(0, 4), std::string("\x0E\x00\x00\x00", 4));
  EXPECT_EQ(Payload(banco.Esegui(7, Richiesta(0x0C))), std::string("\x0E\x00\x00\x00", 4));
  // A frame of no buffered entry: result 3 and the frame echoed.
  a = banco.Esegui(7, Richiesta(0x0D));
  EXPECT_EQ(Risultato(a), 3);
  EXPECT_EQ(Payload(a), Richiesta(0x0D));
}

TEST_F(Ciclici, BufferReadSendsOnlyWholeRecordsAndKeepsTheRest) {
  b.MessaggiCiclici = {Voce(0x0C, false, true, 1000)};
  std::string ans = Risposta(0x0C, std::string(94, 'a'));  // 100 bytes, records of 104
  for (int i = 0; i < 50; ++i) b.ScomponiMessaggio(Richiesta(0x0C), ans);
  std::string p1 = Payload(banco.Esegui(7, Richiesta(0x0C)));
  // 39 x 104 is 4056; a 40th record would need 4160. The 11 left over come with the next read.
  EXPECT_EQ(p1.size(), 4u + 39u * 104u);  // 39 whole records fit in 4084 bytes
  std::string p2 = Payload(banco.Esegui(7, Richiesta(0x0C)));
  EXPECT_EQ(p2.size(), 4u + 11u * 104u);
  EXPECT_EQ(Payload(banco.Esegui(7, Richiesta(0x0C))).size(), 4u);
}

TEST_F(Ciclici, InstructionSixByMode) {
  Collega();
  // One entry is enabled only and the other buffered only, so each mode can serve just one of
  // them.
  b.MessaggiCiclici = {Voce(0x0C, true, false), Voce(0x0D, false, true)};
  b.MessaggiCiclici[0].Risposta = Risposta(0x0C, "cached");
  // Normal mode: the enabled entry's answer, no traffic.
  EXPECT_EQ(Payload(banco.Esegui(6, Richiesta(0x0C))), Risposta(0x0C, "cached"));
  EXPECT_TRUE(ecu.ricevute.empty());
  // Normal mode, frame of no enabled entry: live.
  EXPECT_EQ(Payload(banco.Esegui(6, Richiesta(0x0D))), Risposta(0x0D, std::string(10, '\x0D')));
  EXPECT_EQ(ecu.ricevute.size(), 1u);
  // Buffered mode, no answer stored for the buffered entry: result 3, echo.
  banco.Esegui(4, "\x01");
  // The live answer to this same frame in normal mode does not count as a stored one.
  std::string a = banco.Esegui(6, Richiesta(0x0D));
  EXPECT_EQ(Risultato(a), 3);
  EXPECT_EQ(Payload(a), Richiesta(0x0D));
  // Direct mode: always the ECU.
  banco.Esegui(4, "\x02");
  banco.Esegui(6, Richiesta(0x0C));
  EXPECT_EQ(ecu.ricevute.size(), 2u);
  // Direct mode also stops the background poll, although an entry is enabled.
  EXPECT_FALSE(b.EseguiLetturaCiclica());
}

TEST_F(Ciclici, FailedLiveTransactionAnswersStatusZeroAndEmpty) {
  Collega();
  ecu.rispondi = [](const std::string&) { return std::string(); };
  b.Imp.NumResend = 0;
  banco.Esegui(4, "\x02");
  std::string a = banco.Esegui(6, Richiesta(0x0C));
  // The result is 0 as on success, so only the status tells a failed exchange.
  EXPECT_EQ(Stato(a), 0);
  EXPECT_EQ(Risultato(a), 0);
  EXPECT_TRUE(Payload(a).empty());
}

TEST_F(Ciclici, OverdueEntriesPolledEarliestFirstThenInListOrder) {
  Collega();
  // A period far longer than the test, so that "none due" holds however
  // slowly a loaded machine runs the three exchanges.
  const int lungo = 60000;
  b.MessaggiCiclici = {Voce(0x0C, true, false, 5, lungo), Voce(0x0D, true, false, 5, lungo),
                       Voce(0x0E, true, false, 5, lungo)};
  // Ora counts microseconds, so the entries are 2 ms and 1 ms late. One reading serves all three,
  // which makes the tie between 0x0C and 0x0E exact and leaves it to list order.
  double ora = b.Ora();
  b.MessaggiCiclici[0].Scadenza = ora - 1000;
  b.MessaggiCiclici[1].Scadenza = ora - 2000;
  b.MessaggiCiclici[2].Scadenza = ora - 1000;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(b.EseguiLetturaCiclica());
  ASSERT_EQ(ecu.ricevute.size(), 3u);
  EXPECT_EQ(ecu.ricevute[0][3], '\x0D');
  EXPECT_EQ(ecu.ricevute[1][3], '\x0C');
  EXPECT_EQ(ecu.ricevute[2][3], '\x0E');
  EXPECT_FALSE(b.EseguiLetturaCiclica());  // none due now
  EXPECT_EQ(b.MessaggiCiclici[1].Risposta, Risposta(0x0D, std::string(10, '\x0D')));
}

TEST_F(Ciclici, BufferedModeVisitsOnlyBufferedEntries) {
  Collega();
  b.MessaggiCiclici = {Voce(0x0C, true, false), Voce(0x0D, false, true), Voce(0x0E, false, false)};
  b.Modo = bridge::kModoBufferizzato;
  // Each call must send 0x0D again at once, although its period is 50 ms.
  for (int i = 0; i < 3; ++i) b.EseguiLetturaCiclica();
  ASSERT_EQ(ecu.ricevute.size(), 3u);
  for (const auto& f : ecu.ricevute) EXPECT_EQ(f[3], '\x0D');
}

// The silent ECU keeps the poll waiting for 200 ms, with no resend, and the bridge must serve its
// input pipe meanwhile.
TEST(BridgeCyclic, CachedRequestAnsweredWhileBackgroundPollWaits) {
  auto pipe = platform::makePipe();
  ASSERT_GE(pipe.readFd, 0);
  CartellaTemp dir;
  FakeEcu ecu;
  ecu.rispondi = [](const std::string&) { return std::string(); };  // the poll waits its whole window
  Banco banco(dir.str(), pipe.readFd);
  bridge::Bridge& b = *banco.b;
  banco.porte.com[1] = &ecu;
  b.PortaAttiva = 1;
  ASSERT_TRUE(b.ApriPorta());
  b.StatoLinea = 1;
  b.Imp.NumResend = 0;
  b.AttesaRispostaUsec = 200000;
  b.MessaggiCiclici = {Voce(0x0C, true, false), Voce(0x0D, false, true)};
  b.MessaggiCiclici[0].Risposta = Risposta(0x0C, "cached");
  // Long overdue, so the call below is sure to poll this entry.
  b.MessaggiCiclici[0].Scadenza = 0;
  std::string seconda = bridge::ComponiRichiesta(3, "\x01");
  // All three requests are in the pipe before the poll starts, so no second thread is needed.
  platform::writeAll(pipe.writeFd, bridge::ComponiRichiesta(6, Richiesta(0x0C)) +
                                       bridge::ComponiRichiesta(7, Richiesta(0x0D)) + seconda);
  EXPECT_TRUE(b.EseguiLetturaCiclica());
  // Both cache reads were answered during the poll; the connection waits.
  ASSERT_EQ(banco.risposte.size(), 2u);
  EXPECT_EQ(Payload(banco.risposte[0]), Risposta(0x0C, "cached"));
  EXPECT_EQ(static_cast<unsigned char>(banco.risposte[1][2]), 7);
  std::string trattenuta;
  // The connection request must still be in the reader, whole, to be run after the poll: it would
  // act on the port the poll is using.
  ASSERT_TRUE(b.Lettore.guarda(trattenuta));
  EXPECT_EQ(trattenuta, seconda);
  platform::closeFd(pipe.writeFd);
  platform::closeFd(pipe.readFd);
}
