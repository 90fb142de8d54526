// The probes on pseudo-terminals (the real simulated ECU and terminals the
// test answers itself) and on fake USB devices.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "LauncherFixture.h"
#include "fakeusb/FakeFtdi.h"
#include "bridge/ModCript.h"
#include "launcher/ImpostazioniLinea.h"
#include "launcher/ModCom.h"
#include "platform/Pty.h"
#include "platform/Serial.h"

using namespace launcher;
using namespace lancio;

namespace {

// The first folder is where PortMap.ini lies; the other two are the ones ScriviPortMap creates, so
// that helper has to run before a probe uses these paths.
CartellePorte Porte(const CartellaProva& dir) { return {dir.p.string(), dir / "dev", dir / "tty"}; }

// Lists both the normal identifications and the boot answers, so either kind of ECU can be found.
// The wait is in microseconds: 300000 is 0.3 s, against a default of 4 s, which keeps the silent
// cases short.
std::vector<std::string> Link(int modo, const std::string& attesaUsec = "300000") {
  return std::vector<std::string>{"[CRIPT PROTO]", std::to_string(modo), "[AttesaGlobale_usec]", attesaUsec} +
         IdentificazioniObd() + RisposteBoot();
}

TEST(SondaCom, EachModeFindsTheSimulatedEcu) {
  struct Caso {
    int modo;
    std::vector<std::string> ecusim;
    int attesa;
  };
  // The port table has a single line, so a find is COM1 and returns 1, while -1 means that nothing
  // matched. The boot loader case relies on the fault answers that Link adds.
  const std::vector<Caso> casi = {
      {0, {}, 1},
      {1, {"--set", "line=either"}, 1},
      {2, {}, 1},
      {1, {}, -1},  // a plain ECU takes the substituted frame for garbage
      {0, {"--boot"}, 1},
  };
  for (const auto& c : casi) {
    // Folder and simulated ECU are made anew for each case, so no case sees another's settings or
    // terminal.
    CartellaProva dir;
    Ecusim sim;
    ASSERT_TRUE(sim.Avvia(c.ecusim));
    ScriviPortMap(dir, {sim.pty});
    dir.Scrivi("Link.ini", Link(c.modo));
    EXPECT_EQ(CercaSuCom(dir / "Link.ini", Porte(dir)), c.attesa) << "mode " << c.modo;
  }
}

TEST(SondaCom, BootLoaderCountsOnlyWithTheFaultAnswersListed) {
  CartellaProva dir;
  Ecusim sim;
  ASSERT_TRUE(sim.Avvia({"--boot"}));
  ScriviPortMap(dir, {sim.pty});
  // The same settings as Link(0), less the fault answers. The boot loader still replies, but its
  // reply is on neither list.
  dir.Scrivi("Link.ini", std::vector<std::string>{"[CRIPT PROTO]", "0", "[AttesaGlobale_usec]", "300000"} +
                             IdentificazioniObd());
  EXPECT_EQ(CercaSuCom(dir / "Link.ini", Porte(dir)), -1);
}

// A terminal the test answers: it records each read of what the probe sent
// and answers with `risposta` once the frame is complete.
struct TerminaleProva {
  platform::PseudoTerminal pty;
  // One element for each read, not joined, so that a test can see whether the frame came in
  // pieces. The thread appends to it without a lock: read it only after the thread has been
  // joined.
  std::vector<std::string> letture;
  std::string risposta;
  // At 0, or with an empty `risposta`, the terminal only records and stays silent.
  size_t attesi = 0;
  std::thread t;
  std::atomic<bool> fine{false};
  void Avvia() {
    t = std::thread([this] {
      std::string tutto;
      while (!fine) {
        // The wait has a limit so that a silent line still comes back to look at `fine`; otherwise
        // joining the thread could hang.
        auto r = platform::waitReadable({pty.fd()}, 50);
        if (r.empty() || !r[0]) continue;
        std::string b = pty.read(4096);
        if (b.empty()) continue;
        letture.push_back(b);
        tutto += b;
        if (attesi > 0 && tutto.size() >= attesi && !risposta.empty()) {
          pty.write(risposta);
          // The count starts again after an answer, so a repeated frame is answered too.
          tutto.clear();
        }
      }
    });
  }
  // A std::thread destroyed while joinable ends the process, and a failed ASSERT can leave a test
  // before its own join. The join also comes before the terminal is destroyed, which the thread is
  // still using.
  ~TerminaleProva() {
    fine = true;
    if (t.joinable()) t.join();
  }
};

TEST(SondaCom, FrameLeavesInOneWriteAndOldInputIsDropped) {
  for (int modo : {0, 2}) {
    CartellaProva dir;
    TerminaleProva term;
    ASSERT_TRUE(term.pty.open());
    // Bytes waiting before the probe: they must not spoil the answer.
    ASSERT_TRUE(term.pty.write("stale bytes"));
    // The length is given because the answer contains a zero byte; without it the string would
    // stop after four bytes.
    const std::string boot("\x42\x01\x04\x21\x00\x66", 6);
    term.risposta = boot;
    // The whole frame has 16 bytes in mode 2 and 59 in mode 0. Answering earlier would hide a
    // frame that is sent in parts.
    term.attesi = modo == 2 ? 16 : 59;
    term.Avvia();
    ScriviPortMap(dir, {term.pty.slavePath()});
    dir.Scrivi("Link.ini", Link(modo, "200000"));
    EXPECT_EQ(CercaSuCom(dir / "Link.ini", Porte(dir)), 1) << modo;
    term.fine = true;
    term.t.join();
    ASSERT_FALSE(term.letture.empty());
    // The first read has to hold the complete frame; a frame written byte by byte could show up
    // here as a shorter read.
    EXPECT_EQ(term.letture[0].size(), term.attesi) << "the frame came in pieces, mode " << modo;
  }
}

TEST(SondaCom, SilentGarbageAndHeldPortsArePassedOver) {
  CartellaProva dir;
  TerminaleProva muto, rumore;
  ASSERT_TRUE(muto.pty.open());
  ASSERT_TRUE(rumore.pty.open());
  const char rumoreByte[] = "\x42\x01\xFF garbage \x00\x13 not an answer at all";
  // sizeof counts the literal's closing zero, which is taken off, while the zero byte inside the
  // noise is kept.
  rumore.risposta = std::string(rumoreByte, sizeof rumoreByte - 1);
  rumore.attesi = 59;
  muto.Avvia();
  rumore.Avvia();
  Ecusim sim, tenuto;
  ASSERT_TRUE(sim.Avvia());
  ASSERT_TRUE(tenuto.Avvia());
  // Another program holds COM4: its ECU would answer, but the port is not ours.
  platform::SerialPort altroProgramma;
  // This handle stays open until the test ends, so the port is held during the whole search.
  ASSERT_TRUE(altroProgramma.open(tenuto.pty));
  // COM2 is listed but absent: it is not probed.
  ScriviPortMap(dir, {muto.pty.slavePath(), dir / "dev/ttyUSB9", rumore.pty.slavePath(), tenuto.pty, sim.pty});
  dir.Scrivi("Link.ini", Link(0, "200000"));
  EXPECT_EQ(CercaSuCom(dir / "Link.ini", Porte(dir)), 5);
  for (TerminaleProva* t : {&muto, &rumore}) {
    t->fine = true;
    t->t.join();
  }
  // Shows that the silent and the noisy port were really probed and not just skipped.
  EXPECT_FALSE(muto.letture.empty());
  EXPECT_FALSE(rumore.letture.empty());
  // Without any port: nothing at once.
  CartellaProva vuota;
  ScriviPortMap(vuota, {});
  vuota.Scrivi("Link.ini", Link(0, "200000"));
  EXPECT_EQ(CercaSuCom(vuota / "Link.ini", Porte(vuota)), -1);
}

// ---- USB ----

// The bridge's fake devices, each handle counted open and closed, and a
// device that refuses its baud rate on demand.
struct ContaDispositivi {
  int aperti = 0;
  int chiusi = 0;
  // What was written to each device, by its index. BackendContato sets the size, and the devices
  // write into it by reference.
  std::vector<std::string> scritti;
};

class DispositivoContato : public platform::FtdiDevice {
 public:
  DispositivoContato(std::unique_ptr<platform::FtdiDevice> d, ContaDispositivi& c, bool rifiuta, size_t indice)
      : d_(std::move(d)), c_(c), rifiuta_(rifiuta), indice_(indice) {
    // The wrapper is built only after the inner open has succeeded, so failed opens are not
    // counted.
    ++c_.aperti;
  }
  platform::FtStatus setBaudRate(long baud) override {
    // The refusal does not reach the inner device, so set-up fails at this step whatever the fake
    // would have said.
    return rifiuta_ ? platform::kFtIoError : d_->setBaudRate(baud);
  }
  platform::FtStatus setDataCharacteristics(int a, int b, int p) override {
    return d_->setDataCharacteristics(a, b, p);
  }
  platform::FtStatus setFlowControl(int m, uint8_t a, uint8_t b) override { return d_->setFlowControl(m, a, b); }
  platform::FtStatus setTimeouts(int r, int w) override { return d_->setTimeouts(r, w); }
  platform::FtStatus setChars(uint8_t e, bool eo, uint8_t r, bool ro) override { return d_->setChars(e, eo, r, ro); }
  platform::FtStatus getQueueStatus(uint32_t& w) override { return d_->getQueueStatus(w); }
  platform::FtStatus write(const std::string& b, uint32_t& w) override {
    c_.scritti[indice_] += b;
    return d_->write(b, w);
  }
  platform::FtStatus read(uint32_t n, std::string& out) override { return d_->read(n, out); }
  platform::FtStatus purge(unsigned m) override { return d_->purge(m); }
  platform::FtStatus readDescription(std::string& d) override { return d_->readDescription(d); }
  platform::FtStatus programDescription(const std::string& d) override { return d_->programDescription(d); }
  platform::FtStatus close() override {
    // Every call counts, so a handle closed twice would show as more closed than opened.
    ++c_.chiusi;
    return d_->close();
  }

 private:
  std::unique_ptr<platform::FtdiDevice> d_;
  ContaDispositivi& c_;
  bool rifiuta_;
  size_t indice_;
};

class BackendContato : public platform::FtdiBackend {
 public:
  BackendContato(fakeusb::FakeFtdiBackend f, ContaDispositivi& c, int rifiuta) : f_(std::move(f)), c_(c), rifiuta_(rifiuta) {
    // Uses f_ and not f, which has already been moved from. The assignment also empties the
    // records of an earlier backend that shared the same counters; the open and close counts run
    // on.
    c_.scritti.assign(f_.devices.size(), {});
  }
  platform::FtStatus deviceCount(int& n) override { return f_.deviceCount(n); }
  platform::FtStatus deviceTexts(int i, std::string& s, std::string& d) override { return f_.deviceTexts(i, s, d); }
  platform::FtStatus open(int i, std::unique_ptr<platform::FtdiDevice>& d) override {
    // Opened into a local first, so that on failure the caller's pointer is left as it was.
    std::unique_ptr<platform::FtdiDevice> interno;
    platform::FtStatus st = f_.open(i, interno);
    if (st == platform::kFtOk)
      d = std::make_unique<DispositivoContato>(std::move(interno), c_, i == rifiuta_, static_cast<size_t>(i));
    return st;
  }

 private:
  fakeusb::FakeFtdiBackend f_;
  ContaDispositivi& c_;
  int rifiuta_;
};

// Answers the identification request with `risposta` once its last byte
// came.
std::function<std::string(uint8_t)> Risponditore(const std::string& risposta, size_t lunghezza) {
  // std::function objects get copied, so the count is shared between the copies instead of each
  // keeping its own.
  auto ricevuti = std::make_shared<size_t>(0);
  return [=](uint8_t) {
    // Called once for each byte: for a length of 59 the first 58 calls return nothing and the 59th
    // gives the answer. The count then restarts for the next frame.
    if (++*ricevuti < lunghezza) return std::string();
    *ricevuti = 0;
    return risposta;
  };
}

struct SondaUsb : ::testing::Test {
  CartellaProva dir;
  ContaDispositivi conta;
  // The installed backend refers to `conta`, so it is taken out while the fixture's members still
  // exist.
  void TearDown() override { platform::setFtdiBackend(nullptr); }
  // A null responder makes a device that never answers. `rifiuta` is the index of the device that
  // refuses its baud rate; -1 matches none.
  void Dispositivi(const std::vector<std::function<std::string(uint8_t)>>& risponditori, int rifiuta = -1) {
    fakeusb::FakeFtdiBackend f;
    for (size_t i = 0; i < risponditori.size(); ++i) {
      fakeusb::FakeFtdiDevice d;
      d.serial = "FT" + std::to_string(i);
      d.responder = risponditori[i];
      f.devices.push_back(d);
    }
    platform::setFtdiBackend(std::make_unique<BackendContato>(std::move(f), conta, rifiuta));
  }
};

const std::string kBoot("\x42\x01\x04\x21\x00\x66", 6);

TEST_F(SondaUsb, OnlyTheSecondAnswersAndAllAreClosed) {
  Dispositivi({nullptr, Risponditore(kBoot, 59)});
  dir.Scrivi("Link.ini", Link(0, "10000"));
  // The USB result is the device index counted from 0, so 1 is the second device; the COM search
  // returns the port number, counted from 1.
  EXPECT_EQ(CercaSuUsb(dir / "Link.ini"), 1);
  EXPECT_EQ(conta.aperti, 2);
  EXPECT_EQ(conta.chiusi, 2);
  EXPECT_EQ(conta.scritti[0], conta.scritti[1]);
  EXPECT_EQ(conta.scritti[0].size(), 59u);
}

TEST_F(SondaUsb, DeviceFailingItsSetUpIsLeftOutAndClosed) {
  // Both devices would answer the 16 bytes of mode 2. Finding the second therefore shows that the
  // first was left out for its refusal and not for silence.
  Dispositivi({Risponditore(kBoot, 16), Risponditore(kBoot, 16)}, 0);
  dir.Scrivi("Link.ini", Link(2, "10000"));
  EXPECT_EQ(CercaSuUsb(dir / "Link.ini"), 1);
  EXPECT_TRUE(conta.scritti[0].empty());
  EXPECT_EQ(conta.scritti[1].size(), 16u);
  EXPECT_EQ(conta.chiusi, 2);
}

TEST_F(SondaUsb, SubstitutedLineAndNoDevice) {
  // Mode 1: the device sees the send table's bytes and answers through it;
  // the launcher reads the answer back through the receive table.
  const auto tx = ModCript::TabellaTxSostituita();
  std::string sostituita;
  // The cast to uint8_t comes before the indexing because char may be signed, and a byte above 127
  // would then give a negative index.
  for (char c : kBoot) sostituita += static_cast<char>(tx[static_cast<uint8_t>(c)]);
  Dispositivi({Risponditore(sostituita, 59)});
  dir.Scrivi("Link.ini", Link(1, "10000"));
  EXPECT_EQ(CercaSuUsb(dir / "Link.ini"), 0);
  EXPECT_EQ(conta.scritti[0], TramaIdentificazione(1));
  // Installs a backend without devices in place of the first one; -1 then means no find, where 0
  // above was a find on the first device.
  Dispositivi({});
  EXPECT_EQ(CercaSuUsb(dir / "Link.ini"), -1);
}

}  // namespace
