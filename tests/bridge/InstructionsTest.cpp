/*
 * Drives the bridge's client instructions one request at a time on fake ports, then the watchdog
 * that ends the bridge once its client is gone. Each test builds a Banco on a folder of its own;
 * Esegui sends an instruction number with its payload and hands back the single answer, which
 * Payload, Risultato and Stato take apart. The bridge keeps its state between requests, so order
 * matters within a test: what sets a value comes before what reads it back.
 */
#include <gtest/gtest.h>

#include "FakeLine.h"

using namespace bridgetest;

TEST(BridgeInstructions, SmallInstructions) {
  CartellaTemp dir;
  Banco banco(dir.str());
  EXPECT_EQ(banco.Esegui(0, ""), bridge::ComponiRisposta(0, 0, 0, 0, 0, ""));
  EXPECT_EQ(Payload(banco.Esegui(0, "echo")), "echo");
  // Low byte first: E8 03 is 1000, answered widened to four bytes and kept as 1000 ms, that is
  // 1000000 microseconds.
  EXPECT_EQ(Payload(banco.Esegui(8, "\xE8\x03")), std::string("\xE8\x03\x00\x00", 4));
  EXPECT_EQ(banco.b->AttesaRispostaUsec, 1000000);
  EXPECT_EQ(Payload(banco.Esegui(8, "\x05")), std::string("\x05\x00\x00\x00", 4));
  // 2C 01 is 300, and here the value is kept in microseconds unscaled.
  EXPECT_EQ(Payload(banco.Esegui(9, "\x2C\x01")), std::string("\x2C\x01\x00\x00", 4));
  EXPECT_EQ(banco.b->Imp.AttesaByteTxUsec, 300);
  std::string a = banco.Esegui(11, "\x05\x01");
  EXPECT_EQ(Risultato(a), 3);
  EXPECT_EQ(Payload(a), "\x05\x01");
  EXPECT_EQ(Risultato(banco.Esegui(11, std::string("\0\x01", 2))), 0);
  EXPECT_TRUE(banco.b->MessaggiCiclici[0].Abilitato);
  banco.Esegui(15, "\0");
  EXPECT_EQ(Payload(banco.Esegui(17, "\0")), "\x01");
  banco.Esegui(16, "\0");
  EXPECT_EQ(Payload(banco.Esegui(17, "\0")), std::string(1, '\0'));
  EXPECT_EQ(Payload(banco.Esegui(14, "corvidobd_kvr.exe")), "corvidobd_kvr.exe");
  a = banco.Esegui(1, "");
  EXPECT_TRUE(banco.b->FineBridge);
  EXPECT_EQ(a.size(), 8u);
}

TEST(BridgeInstructions, UsbDeviceListAndDescription) {
  CartellaTemp dir;
  FakeEcu ecu;
  Banco banco(dir.str());
  // No device: 28 blanks.
  banco.Esegui(2, std::string(1, '\0'));
  EXPECT_EQ(Payload(banco.Esegui(5, std::string(1, '\0'))), std::string(28, ' '));
  banco.porte.testiUsbDispositivi = {{"AB12", "KVR USB Interface"}, {"FT123456789", "A description too long for it"}};
  banco.Esegui(2, std::string(1, '\0'));
  std::string p = Payload(banco.Esegui(5, std::string(1, '\0')));
  // Each device takes 28 bytes, 8 of serial and 20 of description, zero filled or cut: two make
  // 56.
  ASSERT_EQ(p.size(), 56u);
  EXPECT_EQ(p.substr(0, 8), std::string("AB12\0\0\0\0", 8));
  EXPECT_EQ(p.substr(8, 20), std::string("KVR USB Interface\0\0\0", 20));
  EXPECT_EQ(p.substr(28, 8), "FT123456");
  // Instruction 12 with no USB interface open: result 4 and "1".
  std::string a = banco.Esegui(12, std::string(20, 'd'));
  EXPECT_EQ(Risultato(a), 4);
  EXPECT_EQ(Payload(a), "1");
  banco.porte.usb = {&ecu};
  banco.Esegui(10, Identificazione());
  ASSERT_EQ(Stato(banco.Esegui(3, std::string(1, '\0'))), 1);
  a = banco.Esegui(12, std::string(20, 'd'));
  EXPECT_EQ(Risultato(a), 0);
  EXPECT_EQ(Payload(a), std::string(20, 'd'));
}

TEST(BridgeWatchdog, ClientNameComparedWithoutCaseAfterSilence) {
  CartellaTemp dir;
  Banco banco(dir.str());
  bridge::Bridge& b = *banco.b;
  std::vector<std::string> processi = {"init", "CORVIDOBD_KVR"};
  b.elencaProcessi = [&] { return processi; };
  b.Imp.AutoSpegnimentoUsec = 1e9;
  EXPECT_FALSE(b.VerificaClienteAttivo());  // no client name: never ends
  banco.Esegui(14, "CorvidOBD_KVR.exe");
  EXPECT_FALSE(b.VerificaClienteAttivo());  // silence not long enough yet
  // A deadline of 0 has already passed, so the process list is looked at now instead of after 1000
  // seconds.
  b.ScadenzaCliente = 0;
  EXPECT_FALSE(b.VerificaClienteAttivo());
  processi = {"init"};
  EXPECT_FALSE(b.VerificaClienteAttivo());  // looked again only after the auto-off time
  b.ScadenzaCliente = 0;
  EXPECT_TRUE(b.VerificaClienteAttivo());
  // Linux keeps 15 characters of a process name.
  processi = {"kvr_integration"};
  banco.Esegui(14, "kvr_integration_tests");
  b.ScadenzaCliente = 0;
  EXPECT_FALSE(b.VerificaClienteAttivo());
}
