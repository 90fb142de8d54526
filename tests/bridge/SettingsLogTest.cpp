/*
 * Checks the bridge's settings reader and its traffic log by their results alone. The settings
 * tests hand LeggiConfigurazioneDaRighe a list of lines and then look at the ImpostazioniLinea and
 * the cyclic messages it filled in. The log tests work in a temporary folder and look at the files
 * that TrafficLog and SalvaLogPrecedente leave there.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "FakeLine.h"
#include "bridge/LinkSettings.h"
#include "bridge/TrafficLog.h"

// Its own namespace: the bridge's names must not meet the test rig's
// where the test program compiles several files together.
namespace settingslogtest {

using namespace bridge;
using bridgetest::CartellaTemp;

TEST(BridgeSettings, KeysAreWholeLinesInAnyCase) {
  ImpostazioniLinea imp;
  std::vector<MessaggioCiclico> m;
  // The line after a key is its value: " 1 " still reads as 1, and the comma list splits into
  // 19200, 8, 0 and 2. A 3 for [CRIPT PROTO] ends as 0, while the 2 given further down is taken.
  LeggiConfigurazioneDaRighe({"[log]", " 1 ", "[Setport,BaudRate,Bit,StopBit,Parity]", "19200,8,0,2", "[CRIPT PROTO]",
                              "3", "[NumResend]", "abc", "[AttesaByteTx_usec]", "250"},
                             imp, m);
  EXPECT_TRUE(imp.Log);
  EXPECT_EQ(imp.BaudRate, 19200);
  EXPECT_EQ(imp.Bit, 8);
  EXPECT_EQ(imp.StopBit, 0);
  EXPECT_EQ(imp.Parity, 2);
  EXPECT_EQ(imp.CriptProto, 0);
  EXPECT_EQ(imp.NumResend, 9);  // did not convert: default kept
  EXPECT_EQ(imp.AttesaByteTxUsec, 250);
  ASSERT_EQ(m.size(), 1u);  // no [MSG]: one empty entry
  EXPECT_FALSE(m[0].Abilitato);

  // Log was true after the first call and the leading space keeps " [LOG]" from being a key, so
  // false here shows that a call does not carry the old value over.
  LeggiConfigurazioneDaRighe({" [LOG]", "1"}, imp, m);
  EXPECT_FALSE(imp.Log);
  LeggiConfigurazioneDaRighe({"[LOG]", "11", "[CRIPT PROTO]", "2"}, imp, m);
  EXPECT_FALSE(imp.Log);
  EXPECT_EQ(imp.CriptProto, 2);
}

TEST(BridgeSettings, CyclicEntriesInFileOrder) {
  ImpostazioniLinea imp;
  std::vector<MessaggioCiclico> m;
  LeggiConfigurazioneDaRighe({"[MSG]", "1", "Live", "41020C000F", " 1", "50", "3", "x", "0", "[MSG]", "2", "Cfg",
                              "41020D000E", "0", "500", "abc", "x", "1"},
                             imp, m);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].Nome, "Live");
  // The length is given because the frame holds a zero byte, which would end a plain C string
  // after three bytes.
  EXPECT_EQ(m[0].Trama, std::string("\x41\x02\x0C\x00\x0F", 5));
  EXPECT_TRUE(m[0].Abilitato);
  EXPECT_EQ(m[0].PeriodoMs, 50);
  EXPECT_EQ(m[0].Numero, 3);
  EXPECT_EQ(m[0].Residui, 3);
  EXPECT_FALSE(m[0].Bufferizzato);
  EXPECT_EQ(m[1].Numero, 0);
  EXPECT_TRUE(m[1].Bufferizzato);
  EXPECT_FALSE(m[1].Abilitato);
}

TEST(BridgeSettings, BinaryOrTruncatedFileNeverBreaksTheReader) {
  ImpostazioniLinea imp;
  std::vector<MessaggioCiclico> m;
  std::string garbage;
  // 37 is odd, so the product runs through all 256 byte values, zero and line ends included,
  // before it repeats.
  for (int i = 0; i < 2000; ++i) garbage.push_back(static_cast<char>((i * 37) & 0xFF));
  LeggiConfigurazioneDaRighe({garbage, "[MSG]", "1"}, imp, m);  // entry cut short by the end
  EXPECT_EQ(m.size(), 1u);
  LeggiConfigurazioneDaRighe({"[AttesaGlobale_usec]", "-5", "[Idle_usec]", "1e99"}, imp, m);
  EXPECT_EQ(imp.AttesaGlobaleUsec, 250000);
  EXPECT_EQ(imp.IdleUsec, 30000);
}

TEST(BridgeLog, CommandNameLineBeforePcFrames) {
  CartellaTemp dir;
  {
    // The inner scope destroys the log before the file is read, so nothing is still held in its
    // buffer.
    TrafficLog log;
    ASSERT_TRUE(log.apri(dir.str(), false, 0, 0));
    log.imposta(0);
    log.ScriviLog("T ", "4102032161", 1500);
    log.ScriviLog("T ", "4102038500", 2500);
    log.ScriviLog("R ", "420104210066", 3400);
  }
  std::ifstream f(dir.p / "RxTx.TXT", std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  std::string s = ss.str();
  // Times are given in microseconds and logged in milliseconds, with halves going to the even
  // number: 1500 and 2500 both give 2, and 3400 gives 3.
  EXPECT_NE(s.find("\r\nCMD_READ_FIRMWARE\r\n2 T 4102032161\r\n"), std::string::npos) << s;
  EXPECT_NE(s.find("\r\n XXXXXXXXXX \r\n2 T 4102038500\r\n"), std::string::npos) << s;
  EXPECT_NE(s.find("\r\n3 R 420104210066\r\n"), std::string::npos) << s;
  EXPECT_EQ(s.rfind("0 TimerApi_uSec ", 0), 0u);
}

TEST(BridgeLog, PreviousLogIsKept) {
  CartellaTemp dir;
  std::ofstream(dir.p / "RxTx.TXT") << "old";
  std::tm t{};
  // Years count from 1900 and months from 0, so 113 and 2 are March 2013; -1 leaves daylight
  // saving to mktime.
  t.tm_year = 113;
  t.tm_mon = 2;
  t.tm_mday = 3;
  t.tm_hour = 14;
  t.tm_min = 5;
  t.tm_sec = 9;
  t.tm_isdst = -1;
  std::time_t quando = std::mktime(&t);
  EXPECT_EQ(NomeLogPrecedente(true, quando), "RxTx_20130303_140509.TXT");
  SalvaLogPrecedente(dir.str(), true, quando);
  // Both saves start from the one RxTx.TXT, so the dated save must leave it in place for this one.
  SalvaLogPrecedente(dir.str(), false, quando);
  EXPECT_TRUE(std::filesystem::exists(dir.p / "RxTx_20130303_140509.TXT"));
  EXPECT_TRUE(std::filesystem::exists(dir.p / "Last_RxTx.TXT"));
}

// A wrong settings file can neither make the watchdog spin the loop nor fill
// memory with cyclic entries the client could never address.
TEST(BridgeSettings, WatchdogFloorAndEntryCap) {
  ImpostazioniLinea imp;
  std::vector<MessaggioCiclico> m;
  std::vector<std::string> righe{"[AutoSpegnimento_usec]", "0"};
  for (int k = 0; k < 1000; ++k) {
    for (const char* r : {"[MSG]", "1", "Live", "41020C000F", "0", "50", "3", "x", "0"}) righe.emplace_back(r);
  }
  LeggiConfigurazioneDaRighe(righe, imp, m);
  EXPECT_GE(imp.AutoSpegnimentoUsec, 1e5);
  EXPECT_EQ(m.size(), kMaxMessaggiCiclici);
}

}  // namespace settingslogtest
