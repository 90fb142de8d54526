/*
 * Runs the bridge's connection instructions against fake ECUs and checks the answer's status and
 * payload, the port left active and the files written in a temporary folder. Instruction 10
 * usually comes first, because it loads the accepted identification texts that instruction 3
 * compares with the ECU's answer. Instruction 3 then connects to the port in its payload byte, 13
 * scans the ports and 2 closes the connection. The first test calls the comparison alone, with no
 * line at all.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "FakeLine.h"

using namespace bridgetest;

namespace {

// A missing file and an empty one both give "", so a test that must tell them apart asks the file
// system instead. getline removes only the line feed, hence the carriage return dropped by hand.
std::string PrimaRiga(const std::filesystem::path& p) {
  std::ifstream f(p);
  std::string r;
  std::getline(f, r);
  if (!r.empty() && r.back() == '\r') r.pop_back();
  return r;
}

}  // namespace

TEST(BridgeIdentification, FieldsOneAndTwoAfterTwelveCharacters) {
  std::string q4 = Identificazione("Q4", "MKC"), q5 = Identificazione("Q5", "MKB");
  EXPECT_TRUE(bridge::ControlloIdentificazione(q5, q4 + "//" + q5));
  EXPECT_FALSE(bridge::ControlloIdentificazione(q5, q4));
  // Separators at either end leave empty entries in the list, and these must not spoil the match.
  EXPECT_TRUE(bridge::ControlloIdentificazione(q4, "//" + q4 + "//"));
  // Field 2 empty in both: no match.
  std::string vuoto = Risposta(0x21, std::string("\x05\x71\x03\x03\x20\x15\x20", 7) + "CORVID Q4  x");
  EXPECT_FALSE(bridge::ControlloIdentificazione(vuoto, vuoto));
  // Boot loader: any accepted text, even none.
  EXPECT_TRUE(bridge::ControlloIdentificazione(std::string("\x42\x01\x04\x21\x07\x99", 6), ""));
  // One byte shorter than the frame accepted above, so it no longer counts as the boot loader's.
  EXPECT_FALSE(bridge::ControlloIdentificazione(std::string("\x42\x01\x04\x21\x07", 5), ""));
  EXPECT_FALSE(bridge::ControlloIdentificazione("", ""));
}

TEST(BridgeConnection, ComConnectPrimesTheCacheAndRestoresTheWaits) {
  CartellaTemp dir;
  FakeEcu ecu;
  Banco banco(dir.str());
  bridge::Bridge& b = *banco.b;
  banco.porte.com[4] = &ecu;
  b.MessaggiCiclici.assign(2, {});
  b.MessaggiCiclici[0].Trama = Richiesta(0x0C);
  b.MessaggiCiclici[0].Abilitato = true;
  b.MessaggiCiclici[0].PeriodoMs = 100;
  b.MessaggiCiclici[1].Trama = Richiesta(0x0D);
  banco.Esegui(10, Identificazione("Q1", "MKA") + "//" + Identificazione());
  // 0x03E8, low byte first, is 1000 ms, held as 1000000 microseconds. It differs from the
  // configured wait so that the restore after connecting shows.
  banco.Esegui(8, "\xE8\x03");
  EXPECT_EQ(b.AttesaRispostaUsec, 1000000);
  std::string a = banco.Esegui(3, "\x04");
  EXPECT_EQ(Stato(a), 1);
  EXPECT_EQ(Payload(a), std::string("\x04 ") + Identificazione());
  EXPECT_EQ(static_cast<unsigned char>(a[6]), 4);
  EXPECT_EQ(PrimaRiga(dir.p / "PortCom.ini"), "4");
  EXPECT_EQ(PrimaRiga(dir.p / "Handle.ini"), "42");
  // Connecting asks each enabled entry once, so a first cached read has an answer; the entry left
  // disabled stays empty.
  EXPECT_EQ(b.MessaggiCiclici[0].Risposta, Risposta(0x0C, std::string(10, '\x0C')));
  EXPECT_TRUE(b.MessaggiCiclici[1].Risposta.empty());
  EXPECT_GT(b.MessaggiCiclici[0].Scadenza, b.Ora());
  EXPECT_EQ(b.Imp.NumResend, 9);
  EXPECT_EQ(b.AttesaRispostaUsec, 20000);  // the configured answer wait again
  // Instruction 2 closes it.
  a = banco.Esegui(2, "\0");
  EXPECT_EQ(Stato(a), 0);
  EXPECT_EQ(b.Porta, nullptr);
  EXPECT_EQ(PrimaRiga(dir.p / "Handle.ini"), "");
}

TEST(BridgeConnection, WrongEcuOrMissingPortFails) {
  CartellaTemp dir;
  FakeEcu ecu;
  Banco banco(dir.str());
  banco.porte.com[2] = &ecu;
  banco.b->RispostaIdentificazione = "earlier";
  // Missing port: one attempt, open fails, the earlier answer stays.
  std::string a = banco.Esegui(3, "\x07");
  EXPECT_EQ(Stato(a), 0);
  EXPECT_EQ(Payload(a), "\x07 earlier");
  // An ECU not in the accepted list: its answer comes back, status 0, closed.
  banco.Esegui(10, Identificazione("Q9", "MKZ"));
  a = banco.Esegui(3, "\x02");
  EXPECT_EQ(Stato(a), 0);
  EXPECT_EQ(Payload(a), std::string("\x02 ") + Identificazione());
  EXPECT_EQ(banco.b->Porta, nullptr);
  // The port is remembered only after a successful connection, and both attempts failed.
  EXPECT_FALSE(std::filesystem::exists(dir.p / "PortCom.ini"));
}

TEST(BridgeConnection, BootLoaderGoesDirectWithoutPriming) {
  CartellaTemp dir;
  FakeEcu ecu;
  // Byte 3 of a request is its command: 0x21, the identification, gets the boot loader's six-byte
  // frame.
  ecu.rispondi = [](const std::string& f) {
    return f[3] == '\x21' ? std::string("\x42\x01\x04\x21\x02\x64", 6) : Risposta(static_cast<uint8_t>(f[3]), "");
  };
  Banco banco(dir.str());
  banco.porte.com[1] = &ecu;
  banco.b->MessaggiCiclici[0].Trama = Richiesta(0x0C);
  banco.b->MessaggiCiclici[0].Abilitato = true;
  std::string a = banco.Esegui(3, "\x01");
  EXPECT_EQ(Stato(a), 1);
  EXPECT_EQ(static_cast<unsigned char>(a[5]), 2);
  // Only the identification went out; priming the enabled entry would have made a second frame.
  EXPECT_EQ(ecu.ricevute.size(), 1u);
}

TEST(BridgeConnection, UsbTriesEachDeviceUntilOneAnswers) {
  CartellaTemp dir;
  FakeEcu ecu;
  Banco banco(dir.str());
  // The first two devices do not open. Port 0 means USB, and the fake records the attempts as -1,
  // -2, -3.
  banco.porte.usb = {nullptr, nullptr, &ecu};
  banco.Esegui(10, Identificazione());
  // The length is explicit because a plain "\0" literal would convert to an empty string.
  std::string a = banco.Esegui(3, std::string(1, '\0'));
  EXPECT_EQ(Stato(a), 1);
  EXPECT_EQ(banco.porte.aperture, (std::vector<int>{-1, -2, -3}));
  EXPECT_EQ(PrimaRiga(dir.p / "PortCom.ini"), "0");
  EXPECT_FALSE(std::filesystem::exists(dir.p / "Handle.ini"));
}

TEST(BridgeConnection, CriptProtoTwoFallsBackToSubstitutedTables) {
  CartellaTemp dir;
  FakeEcu ecu;
  ecu.sostituita = true;
  Banco banco(dir.str());
  banco.porte.com[1] = &ecu;
  banco.b->Imp.CriptProto = 2;
  banco.Esegui(10, Identificazione());
  std::string a = banco.Esegui(3, "\x01");
  EXPECT_EQ(Stato(a), 1);
  // The plain try's three sends were garbage to the ECU; then one substituted.
  ASSERT_EQ(ecu.ricevute.size(), 1u);
  EXPECT_EQ(ecu.ricevute[0].size(), 16u);  // 11 zero bytes with this setting
  // The table that worked stays in use for the exchanges that follow.
  EXPECT_EQ(banco.b->Tabelle.Tx, ModCript::TabellaTxSostituita());
}

TEST(BridgeConnection, ScanFindsTheLowestAnsweringPortAndClosesAll) {
  CartellaTemp dir;
  FakeEcu e4, e7, muto;
  muto.rispondi = [](const std::string&) { return std::string(); };
  Banco banco(dir.str());
  // Port 2 opens but stays silent, so the lowest port that answers is 4.
  banco.porte.com = {{2, &muto}, {4, &e4}, {7, &e7}};
  banco.Esegui(10, Identificazione());
  std::string a = banco.Esegui(13, std::string(1, '\0'));
  // Status 0 even with an ECU found, since the scan leaves no port open; the payload carries the
  // result.
  EXPECT_EQ(Stato(a), 0);
  EXPECT_EQ(Payload(a), std::string("\x04 ") + Identificazione());
  EXPECT_EQ(banco.b->PortaAttiva, 4);
  banco.porte.com = {{2, &muto}};
  a = banco.Esegui(13, std::string(1, '\0'));
  // Port 0 and no text: nothing answered.
  EXPECT_EQ(Payload(a), std::string("\0 ", 2));
}
