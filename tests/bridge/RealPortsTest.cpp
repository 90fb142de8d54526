// The real port layer: serial ports through the port table on a
// pseudo-terminal, and the USB path through the FTDI interface with the fake
// device.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "FakeLine.h"
#include "fakeusb/FakeFtdi.h"
#include "platform/Ftdi.h"
#include "platform/Pty.h"
#include "platform/Serial.h"

using namespace bridgetest;

// Takes one port through its whole life: held, configured, written, read, flushed, cut off by its
// peer, closed and opened again. The pseudo-terminal's other side plays the device, so both
// directions can be checked.
TEST(BridgeRealPorts, SerialPortOnAPseudoTerminal) {
  platform::PseudoTerminal pty;
  ASSERT_TRUE(pty.open());
  platform::SerialPort port;
  ASSERT_TRUE(port.open(pty.slavePath()));
  {
    // Held: a second opener is refused, also when it is privileged.
    platform::SerialPort other;
    EXPECT_FALSE(other.open(pty.slavePath()));
    EXPECT_EQ(other.error(), EBUSY);
  }
  platform::SerialSettings s;
  EXPECT_TRUE(port.configure(s));
  s.baudRate = 12345;
  EXPECT_FALSE(port.configure(s));  // no such rate
  EXPECT_EQ(port.bytesWaiting(), 0);
  ASSERT_TRUE(port.writeByte(0x41));
  EXPECT_EQ(platform::waitReadable({pty.fd()}, 2000)[0], true);
  EXPECT_EQ(pty.read(), "A");
  ASSERT_TRUE(pty.write("xyz"));
  // The three bytes may not be counted at once, so the wait is repeated until all are there, for
  // at most 100 turns.
  for (int i = 0; i < 100 && port.bytesWaiting() < 3; ++i) platform::waitReadable({port.fd()}, 20);
  std::string got;
  // Reading two of the three bytes leaves "z" waiting, so the count of 0 below shows that the
  // flush dropped it.
  EXPECT_TRUE(port.read(2, got));
  EXPECT_EQ(got, "xy");
  EXPECT_TRUE(port.flushInput());
  EXPECT_EQ(port.bytesWaiting(), 0);
  // The peer goes away: the port reports a failed call, not silence.
  pty.close();
  // -1 marks a failed call, where 0 would mean an open line with nothing on it.
  EXPECT_EQ(port.bytesWaiting(), -1);
  EXPECT_TRUE(port.close());
  // Closed, the port is free again.
  platform::PseudoTerminal pty2;
  ASSERT_TRUE(pty2.open());
  ASSERT_TRUE(port.open(pty2.slavePath()));
  port.close();
  platform::SerialPort again;
  EXPECT_TRUE(again.open(pty2.slavePath()));
  // Only terminals are ports.
  CartellaTemp dir;
  std::ofstream(dir.p / "file") << "x";
  EXPECT_FALSE(port.open((dir.p / "file").string()));
}

// Instruction 13 tries every port of the table, here COM 2, 4 and 7, none of which answers. The
// table is handed out by a counting function, so a scan that read it again for each port would
// show as more than one reading.
TEST(BridgeRealPorts, ScanTakesThePortTableOnce) {
  platform::PseudoTerminal pty[3];
  std::vector<platform::PortEntry> tabella;
  const int numeri[3] = {2, 4, 7};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(pty[i].open());
    platform::PortEntry e;
    e.number = numeri[i];
    e.device = pty[i].slavePath();
    e.present = true;
    tabella.push_back(e);
  }
  int letture = 0;
  auto porte = bridge::creaPorteReali([&] {
    ++letture;
    return tabella;
  });
  CartellaTemp dir;
  bridge::Bridge b(dir.str(), *porte, -1, -1);
  std::vector<std::string> risposte;
  b.uscitaRisposte = [&](const std::string& a) { risposte.push_back(a); };
  b.Imp.AttesaByteTxUsec = 0;
  b.Imp.AttesaGlobaleUsec = 20000;
  b.ServiRichiesta(bridge::ComponiRichiesta(13, std::string(1, '\0')));
  ASSERT_EQ(risposte.size(), 1u);
  EXPECT_EQ(Payload(risposte[0]), std::string("\0 ", 2));  // nobody answers
  EXPECT_EQ(letture, 1);
  // Every listed port got the identification request all the same.
  for (auto& p : pty) EXPECT_EQ(p.read().size(), b.RichiestaIdentificazione().size());
}

// In the description text a semicolon parts the devices and a bar parts serial from description.
// The empty piece between the two semicolons makes no device, so two remain, and the 100
// characters of the second description are cut to 63.
TEST(BridgeRealPorts, FakeDeviceDescriptionIsTextOnly) {
  auto b = fakeusb::FakeFtdiBackend::fromDescription("AB12|KVR USB;;/etc/passwd|" + std::string(100, 'x'));
  ASSERT_EQ(b.devices.size(), 2u);
  EXPECT_EQ(b.devices[0].serial, "AB12");
  EXPECT_EQ(b.devices[0].description, "KVR USB");
  EXPECT_EQ(b.devices[1].serial, "/etc/passwd");  // a name like any other: nothing is opened
  EXPECT_EQ(b.devices[1].description.size(), 63u);
}

// Runs connection, ECU request, description write and device list through the real port layer,
// with only the FTDI backend replaced. The first device never answers, so the bridge has to pass
// over it and settle on index 1.
TEST(BridgeRealPorts, UsbConnectionThroughTheFtdiInterface) {
  auto fake = std::make_unique<fakeusb::FakeFtdiBackend>();
  fakeusb::FakeFtdiDevice muto;
  muto.serial = "DEAD";
  fakeusb::FakeFtdiDevice ecu;
  ecu.serial = "FT0001";
  ecu.description = "KVR cable";
  // The ECU behind the chip: collects a frame, answers it whole.
  auto frame = std::make_shared<std::string>();
  // Called with each byte written; the string returned is what the chip then has to read, empty
  // while the frame is incomplete. The buffer is shared by pointer because the device, and this
  // function with it, is copied into the backend's list below.
  ecu.responder = [frame](uint8_t b) {
    frame->push_back(static_cast<char>(b));
    if ((*frame)[0] != 0x41) frame->clear();
    // The third byte counts what follows it less one, so a frame is whole at that value plus 2: a
    // 3 there ends it at 5 bytes. The command is taken out before the buffer is cleared for the
    // next frame.
    if (frame->size() >= 3 && frame->size() >= static_cast<unsigned char>((*frame)[2]) + 2u) {
      uint8_t cmd = static_cast<uint8_t>((*frame)[3]);
      frame->clear();
      return cmd == 0x21 ? Identificazione() : Risposta(cmd, "ok");
    }
    return std::string();
  };
  fake->devices = {muto, ecu};
  // The backend is set for the whole process, so it is put in place before the bridge looks for
  // devices and taken out again at the end of the test.
  platform::setFtdiBackend(std::move(fake));

  CartellaTemp dir;
  auto porte = bridge::creaPorteReali(dir.str());
  bridge::Bridge b(dir.str(), *porte, -1, -1);
  std::vector<std::string> risposte;
  b.uscitaRisposte = [&](const std::string& a) { risposte.push_back(a); };
  b.Imp.AttesaByteTxUsec = 0;
  b.Imp.AttesaGlobaleUsec = b.AttesaRispostaUsec = 20000;
  b.Imp.IdleUsec = 1000;
  b.PausaElencoUsbUsec = 0;
  b.ServiRichiesta(bridge::ComponiRichiesta(10, Identificazione()));
  b.ServiRichiesta(bridge::ComponiRichiesta(3, std::string(1, '\0')));
  ASSERT_EQ(risposte.size(), 2u);
  EXPECT_EQ(Stato(risposte[1]), 1);
  EXPECT_EQ(b.IndiceUsb, 1);
  b.ServiRichiesta(bridge::ComponiRichiesta(4, "\x02"));
  b.ServiRichiesta(bridge::ComponiRichiesta(6, Richiesta(0x0D)));
  EXPECT_EQ(Payload(risposte.back()), Risposta(0x0D, "ok"));
  // The length is given because the text holds zero bytes: 15 characters and 5 zeros make the 20
  // bytes that instruction 12 requires.
  b.ServiRichiesta(bridge::ComponiRichiesta(12, std::string("New description\0\0\0\0\0", 20)));
  EXPECT_EQ(Risultato(risposte.back()), 0);
  b.ServiRichiesta(bridge::ComponiRichiesta(5, std::string(1, '\0')));
  std::string lista = Payload(risposte.back());
  ASSERT_EQ(lista.size(), 56u);
  // The silent device is listed too, so the ECU's entry starts at byte 28, its six-character
  // serial filled with zeros to 8.
  EXPECT_EQ(lista.substr(28, 8), std::string("FT0001\0\0", 8));
  platform::setFtdiBackend(nullptr);
}
