// The pacing of the bytes sent to the ECU on a real serial port (a
// pseudo-terminal): the pause after each byte, and the look at the line for
// answer bytes that arrive while a frame is being sent.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "FakeLine.h"
#include "bridge/Hex.h"
#include "platform/Clock.h"
#include "platform/EventPoll.h"
#include "platform/Pty.h"

using namespace bridgetest;

namespace {

// The real port of a COM number, with the moment of every byte written.
class PortaCronometrata : public bridge::LinkPort {
 public:
  PortaCronometrata(std::unique_ptr<bridge::LinkPort> p, std::vector<double>& tempi, int& guardie)
      : p_(std::move(p)), tempi_(tempi), guardie_(guardie) {}
  bool usb() const override { return p_->usb(); }
  long handle() const override { return p_->handle(); }
  // Asked for by every wait that watches the line; counted once the frame
  // has gone (its length set by the test).
  int attesaFd() const override {
    if (lunghezzaTrama > 0 && tempi_.size() % lunghezzaTrama == 0) ++guardie_;
    return p_->attesaFd();
  }
  static inline size_t lunghezzaTrama = 0;
  long stato() const override { return p_->stato(); }
  bool byteInCoda(uint32_t& n) override { return p_->byteInCoda(n); }
  bool scriviByte(uint8_t b) override {
    tempi_.push_back(platform::monotonicMicros());
    return p_->scriviByte(b);
  }
  bool leggi(uint32_t n, std::string& out) override { return p_->leggi(n, out); }
  bool svuotaIngresso() override { return p_->svuotaIngresso(); }
  bool purga() override { return p_->purga(); }
  bool chiudi() override { return p_->chiudi(); }

 private:
  std::unique_ptr<bridge::LinkPort> p_;
  std::vector<double>& tempi_;
  int& guardie_;
};

class PorteCronometrate : public bridge::PortProvider {
 public:
  explicit PorteCronometrate(const std::string& dispositivo)
      : reali_(bridge::creaPorteReali([dispositivo] {
          platform::PortEntry e;
          e.number = 1;
          e.device = dispositivo;
          e.present = true;
          return std::vector<platform::PortEntry>{e};
        })) {}
  std::vector<double> tempi;
  int guardie = 0;  // waits that watched the line after a whole frame
  std::unique_ptr<bridge::LinkPort> apriCom(const bridge::PortaCom& porta, const bridge::ImpostazioniLinea& imp,
                                            std::string& chiamata, long& stato, long& errore) override {
    auto p = reali_->apriCom(porta, imp, chiamata, stato, errore);
    return p ? std::make_unique<PortaCronometrata>(std::move(p), tempi, guardie) : nullptr;
  }
  std::unique_ptr<bridge::LinkPort> apriUsb(int, const bridge::ImpostazioniLinea&, std::string& chiamata,
                                            long& stato) override {
    chiamata = "FT_Open";
    stato = 2;
    return nullptr;
  }
  bridge::PortaCom portaCom(int n) override { return reali_->portaCom(n); }
  std::vector<bridge::PortaCom> porteCom() override { return reali_->porteCom(); }
  bool contaUsb(int& n, long&) override {
    n = 0;
    return true;
  }
  bool testiUsb(int, std::string&, std::string&, long&) override { return false; }

 private:
  std::unique_ptr<bridge::PortProvider> reali_;
};

// The ECU on the terminal's other side, in a thread of its own: takes each
// whole frame and answers it; with `disturbo`, the first frame's second
// byte is followed at once by a stray byte on the line, and a 0x41 always
// starts a frame again (the frames sent then hold no other 0x41).
class EcuSulTerminale {
 public:
  EcuSulTerminale(platform::PseudoTerminal& pty, bool disturbo) : pty_(pty), disturbo_(disturbo) {
    thread_ = std::thread([this] { corri(); });
  }
  ~EcuSulTerminale() { ferma(); }
  // Ends the thread; then `tentativi` may be read.
  void ferma() {
    fine_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::vector<std::string> tentativi;  // every whole frame taken
  std::atomic<int> ritardoUs{0};        // before each answer

 private:
  void corri() {
    std::string frame;
    bool disturbato = false;
    while (!fine_) {
      platform::waitReadable({pty_.fd()}, 20);
      for (char c : pty_.read()) {
        if (disturbo_ && static_cast<unsigned char>(c) == 0x41) frame.clear();
        frame.push_back(c);
        if (static_cast<unsigned char>(frame[0]) != 0x41) {
          frame.clear();
          continue;
        }
        if (disturbo_ && !disturbato && frame.size() == 2) {
          disturbato = true;
          pty_.write("\x55");
        }
        if (frame.size() >= 3 && frame.size() >= static_cast<unsigned char>(frame[2]) + 2u) {
          tentativi.push_back(frame);
          if (ritardoUs > 0) std::this_thread::sleep_for(std::chrono::microseconds(ritardoUs.load()));
          pty_.write(Risposta(static_cast<uint8_t>(frame[3]), "ok"));
          frame.clear();
        }
      }
    }
  }
  platform::PseudoTerminal& pty_;
  bool disturbo_;
  std::atomic<bool> fine_{false};
  std::thread thread_;
};

struct Ritmo : ::testing::Test {
  platform::PseudoTerminal pty;
  CartellaTemp dir;
  std::unique_ptr<PorteCronometrate> porte;
  std::unique_ptr<bridge::Bridge> b;
  std::vector<std::string> risposte;  // what the bridge sent its client

  void SetUp() override {
    ASSERT_TRUE(pty.open());
    porte = std::make_unique<PorteCronometrate>(pty.slavePath());
    Apri(-1);
  }
  // A bridge on the line, reading its client's requests from `ingresso`.
  void Apri(int ingresso) {
    b.reset();
    b = std::make_unique<bridge::Bridge>(dir.str(), *porte, ingresso, -1);
    b->uscitaRisposte = [this](const std::string& r) { risposte.push_back(r); };
    b->Imp.AttesaByteTxUsec = 500;
    b->Imp.NumResend = 2;
    b->AttesaRispostaUsec = 2000000;
    b->Tabelle.ImpostaTabelleProtocollo(false);
    b->Log.apri(dir.str(), false, 0, 0);
    b->PortaAttiva = 1;
    ASSERT_TRUE(b->ApriPorta());
    b->StatoLinea = 1;
  }
  std::string Log() {
    b->Log.svuota();
    std::ifstream f(dir.p / "RxTx.TXT", std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
};

}  // namespace

TEST_F(Ritmo, EachByteIsFollowedByItsPause) {
  const std::string frame = Richiesta(0x0D, std::string(12, '\x07'));
  std::string r;
  {
    EcuSulTerminale ecu(pty, false);
    ASSERT_TRUE(b->EseguiTransazione(frame, r, false)) << Log();
    ecu.ferma();
    ASSERT_EQ(ecu.tentativi.size(), 1u);
    EXPECT_EQ(ecu.tentativi[0], frame);
  }
  EXPECT_EQ(r, Risposta(0x0D, "ok"));
  ASSERT_EQ(porte->tempi.size(), frame.size());
  // However quick the line, no byte follows the one before sooner than the
  // pause (slower is allowed: a loaded machine wakes late).
  for (size_t i = 1; i < porte->tempi.size(); ++i)
    EXPECT_GE(porte->tempi[i] - porte->tempi[i - 1], 500.0) << "byte " << i;
  EXPECT_NE(Log().find(" T " + bridge::StringaInHex(frame)), std::string::npos);
}

TEST_F(Ritmo, AnswerBytesDuringTheSendStopItAndTheTryIsRepeated) {
  // A long frame, so the stray byte arrives while it is being sent even on a
  // slow machine.
  const std::string frame = Richiesta(0x0D, std::string(40, '\x07'));
  std::string r;
  {
    EcuSulTerminale ecu(pty, true);
    ASSERT_TRUE(b->EseguiTransazione(frame, r, false)) << Log();
    ecu.ferma();
    ASSERT_EQ(ecu.tentativi.size(), 1u);
    EXPECT_EQ(ecu.tentativi[0], frame);
  }
  EXPECT_EQ(r, Risposta(0x0D, "ok"));
  // The first send stopped when the stray byte was seen, after the pause of
  // the byte it came during; the second went whole.
  EXPECT_NE(Log().find("ERR_DISAL  # 0 " + bridge::StringaInHex(frame)), std::string::npos) << Log();
  EXPECT_LT(porte->tempi.size(), 2 * frame.size());
  EXPECT_GT(porte->tempi.size(), frame.size());
  for (size_t i = 1; i < porte->tempi.size(); ++i) EXPECT_GE(porte->tempi[i] - porte->tempi[i - 1], 500.0) << i;
}

TEST_F(Ritmo, ARepeatedRequestSleepsThroughToItsAnswersTime) {
  const std::string frame = Richiesta(0x0D, std::string(4, '\x07'));
  const std::string atteso = Risposta(0x0D, "ok");
  PortaCronometrata::lunghezzaTrama = frame.size();
  b->UsiFineRisposta = 5;
  EcuSulTerminale ecu(pty, false);
  ecu.ritardoUs = 20000;
  std::string r;
  // How many waits for the answer watched the line.
  auto transazione = [&] {
    porte->guardie = 0;
    EXPECT_TRUE(b->EseguiTransazione(frame, r, false)) << Log();
    EXPECT_EQ(r, atteso);
    return porte->guardie;
  };
  // The first time the wait wakes on the answer's bytes, and learns when
  // the answer was whole (counted from the end of the pause after the last
  // byte, which the ECU does not wait for).
  EXPECT_GE(transazione(), 1);
  ASSERT_EQ(b->FineRispostaPrevista.count(frame), 1u);
  EXPECT_GE(b->FineRispostaPrevista[frame].dopoInvio, 15000.0);
  // Asked again, the answer is slept through to that time. (On a loaded
  // machine the ECU here may answer later than it did: that answer is
  // waited for as the first was, and the time learnt again.)
  bool dormita = false;
  for (int i = 0; i < 20 && !dormita; ++i) dormita = transazione() == 0;
  EXPECT_TRUE(dormita);

  // The ECU answers much later now: the answer is still taken whole, the
  // time is dropped, and learnt again from the next one.
  ecu.ritardoUs = 300000;
  transazione();
  EXPECT_EQ(b->FineRispostaPrevista.count(frame), 0u);
  EXPECT_GE(transazione(), 1);
  ASSERT_EQ(b->FineRispostaPrevista.count(frame), 1u);
  EXPECT_GE(b->FineRispostaPrevista[frame].dopoInvio, 250000.0);

  // Quicker again: after a few uses the time is measured anew, and the
  // quicker kept.
  ecu.ritardoUs = 10000;
  for (int i = 0; i < 10 && b->FineRispostaPrevista[frame].dopoInvio >= 250000.0; ++i) transazione();
  EXPECT_LT(b->FineRispostaPrevista[frame].dopoInvio, 250000.0);
  ecu.ferma();
  for (const std::string& t : ecu.tentativi) EXPECT_EQ(t, frame);
  EXPECT_EQ(Log().find("ERR_"), std::string::npos) << Log();
  PortaCronometrata::lunghezzaTrama = 0;
}

TEST_F(Ritmo, AClientRequestDuringTheSleepToAnAnswersTimeKeepsThatTime) {
  auto pipe = platform::makePipe();
  ASSERT_GE(pipe.readFd, 0);
  Apri(pipe.readFd);
  const std::string frame = Richiesta(0x0D, std::string(4, '\x07'));
  bridge::MessaggioCiclico letta;
  letta.Trama = Richiesta(0x0C);
  letta.Abilitato = true;
  letta.Risposta = Risposta(0x0C, "cached");
  b->MessaggiCiclici = {letta};
  EcuSulTerminale ecu(pty, false);
  ecu.ritardoUs = 40000;
  std::string r;
  // A background poll of a request whose answer's time is known: the client
  // asks for a cached answer while the poll sleeps to that time. It is
  // answered at once, and the poll's answer, not yet come, is waited for
  // without forgetting its time. (On a loaded machine the ECU here may
  // answer later than it did, which rightly drops the time: tried again.)
  bool tenuto = false;
  for (int prova = 0; prova < 5 && !tenuto; ++prova) {
    ASSERT_TRUE(b->EseguiTransazione(frame, r, false)) << Log();
    ASSERT_EQ(b->FineRispostaPrevista.count(frame), 1u);
    risposte.clear();
    std::thread cliente([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      platform::writeAll(pipe.writeFd, bridge::ComponiRichiesta(6, Richiesta(0x0C)));
    });
    EXPECT_TRUE(b->EseguiTransazione(frame, r, true)) << Log();
    cliente.join();
    EXPECT_EQ(r, Risposta(0x0D, "ok"));
    ASSERT_EQ(risposte.size(), 1u);
    EXPECT_EQ(Payload(risposte[0]), Risposta(0x0C, "cached"));
    tenuto = b->FineRispostaPrevista.count(frame) == 1;
  }
  EXPECT_TRUE(tenuto);
  ecu.ferma();
  platform::closeFd(pipe.writeFd);
  platform::closeFd(pipe.readFd);
}
