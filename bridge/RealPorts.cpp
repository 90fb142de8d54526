/*
 * Implements the port interface over the platform's serial and FTDI classes, and the provider that
 * opens them. The provider opens a device, applies the line settings, and only then wraps it in a
 * port object that owns it; a failed step gives null plus the name of the call and its code. COM
 * numbers are resolved through a table function that is called anew for each lookup or listing.
 */
#include <algorithm>

#include "bridge/LinkPort.h"
#include "platform/Ftdi.h"
#include "platform/Ports.h"
#include "platform/Serial.h"

namespace bridge {

namespace {

// Owns an open, configured serial port and forwards to it. The descriptor serves both as the
// recorded handle and as the one to wait on.
class ComPort : public LinkPort {
 public:
  ComPort(std::unique_ptr<platform::SerialPort> p, std::string dispositivo)
      : p_(std::move(p)), dispositivo_(std::move(dispositivo)) {}
  bool usb() const override { return false; }
  std::string dispositivo() const override { return dispositivo_; }
  long handle() const override { return p_->fd(); }
  int attesaFd() const override { return p_->fd(); }
  long stato() const override { return p_->error(); }
  bool byteInCoda(uint32_t& n) override {
    int w = p_->bytesWaiting();
    // A negative count means the query failed; n is then left untouched.
    if (w < 0) return false;
    n = static_cast<uint32_t>(w);
    return true;
  }
  bool scriviByte(uint8_t b) override { return p_->writeByte(b); }
  bool leggi(uint32_t n, std::string& out) override { return p_->read(n, out); }
  bool svuotaIngresso() override { return p_->flushInput(); }
  bool purga() override { return p_->isOpen(); }  // reads never pend on Linux: nothing to abort
  bool chiudi() override { return p_->close(); }

 private:
  std::unique_ptr<platform::SerialPort> p_;
  std::string dispositivo_;
};

// Each driver call goes through ok(), which keeps its status for stato(). There is no descriptor
// to wait on, so attesaFd() stays at the inherited -1.
class UsbPort : public LinkPort {
 public:
  explicit UsbPort(std::unique_ptr<platform::FtdiDevice> d) : d_(std::move(d)) {}
  bool usb() const override { return true; }
  long handle() const override { return 0; }
  long stato() const override { return static_cast<long>(st_); }
  bool byteInCoda(uint32_t& n) override { return ok(d_->getQueueStatus(n)); }
  bool scriviByte(uint8_t b) override {
    uint32_t w = 0;
    // Success needs both a good status and one byte reported as written.
    return ok(d_->write(std::string(1, static_cast<char>(b)), w)) && w == 1;
  }
  bool leggi(uint32_t n, std::string& out) override { return ok(d_->read(n, out)); }
  // Purges both directions, so bytes still waiting to be sent are dropped along with the received
  // ones.
  bool svuotaIngresso() override { return ok(d_->purge(platform::kFtPurgeRx | platform::kFtPurgeTx)); }
  // Only the send side is purged here; received bytes stay queued.
  bool purga() override { return ok(d_->purge(platform::kFtPurgeTx)); }
  bool chiudi() override { return ok(d_->close()); }
  bool leggiDescrizione(std::string& s) override { return ok(d_->readDescription(s)); }
  bool scriviDescrizione(const std::string& s) override { return ok(d_->programDescription(s)); }

 private:
  // Successes are stored too, so st_ holds the status of the latest call, not of the latest
  // failure.
  bool ok(platform::FtStatus s) {
    st_ = s;
    return s == platform::kFtOk;
  }
  std::unique_ptr<platform::FtdiDevice> d_;
  platform::FtStatus st_ = platform::kFtOk;
};

class RealPorts : public PortProvider {
 public:
  explicit RealPorts(TabellaPorte tabella) : tabella_(std::move(tabella)) {}

  // The three output values are written only on failure. The error code is read from p before the
  // return destroys it.
  std::unique_ptr<LinkPort> apriCom(const PortaCom& porta, const ImpostazioniLinea& imp, std::string& chiamata,
                                    long& stato, long& errore) override {
    auto p = std::make_unique<platform::SerialPort>();
    if (!p->open(porta.dispositivo)) {
      chiamata = "CreateFile";
      stato = -1;
      errore = p->error();
      return nullptr;
    }
    platform::SerialSettings s;
    s.baudRate = imp.BaudRate;
    s.dataBits = imp.Bit;
    s.stopBits = imp.StopBit;
    s.parity = imp.Parity;
    // DcbFlags is signed in the settings; the cast keeps its bit pattern, so -1 becomes
    // 0xFFFFFFFF.
    s.flags = static_cast<uint32_t>(imp.DcbFlags);
    if (!p->configure(s)) {
      chiamata = "SetCommState";
      stato = 0;
      errore = p->error();
      return nullptr;
    }
    return std::make_unique<ComPort>(std::move(p), porta.dispositivo);
  }

  std::unique_ptr<LinkPort> apriUsb(int indice, const ImpostazioniLinea& imp, std::string& chiamata,
                                    long& stato) override {
    std::unique_ptr<platform::FtdiDevice> d;
    // Captures d by reference because it is still empty here and is filled by open() below. The
    // status comes in by value, so closing the device does not change the code reported.
    auto fail = [&](const char* name, platform::FtStatus st) {
      chiamata = name;
      stato = static_cast<long>(st);
      if (d) d->close();
      return nullptr;
    };
    platform::FtStatus st = platform::ftdiBackend().open(indice, d);
    if (st != platform::kFtOk || !d) return fail("FT_Open", st);
    // Each step runs only if the one before succeeded, so the name reported is that of the first
    // call that failed.
    if ((st = d->setBaudRate(imp.BaudRate)) != platform::kFtOk) return fail("FT_SetBaudRate", st);
    if ((st = d->setDataCharacteristics(imp.Bit, imp.StopBit, imp.Parity)) != platform::kFtOk)
      return fail("FT_SetDataCharacteristics", st);
    if ((st = d->setFlowControl(0, 0, 0)) != platform::kFtOk) return fail("FT_SetFlowControl", st);
    if ((st = d->setTimeouts(50, 50)) != platform::kFtOk) return fail("FT_SetTimeouts", st);
    if ((st = d->setChars(0x7E, false, 0, false)) != platform::kFtOk) return fail("FT_SetChars", st);
    // Ownership moves to the port here, after the last step that can call fail().
    return std::make_unique<UsbPort>(std::move(d));
  }

  // The first entry with the number wins, whether or not it is marked present. An unknown number
  // comes back with an empty device.
  PortaCom portaCom(int numero) override {
    for (const auto& e : tabella_())
      if (e.number == numero) return {numero, e.device};
    return {numero, {}};
  }

  std::vector<PortaCom> porteCom() override {
    std::vector<PortaCom> out;
    // Unlike portaCom, this takes only present ports numbered 1 to 100, so COM101 can be opened by
    // number but is not scanned.
    for (const auto& e : tabella_())
      if (e.number >= 1 && e.number <= 100 && e.present) out.push_back({e.number, e.device});
    // The table's own order is not relied on: entries 3, 1, 2 are visited as 1, 2, 3.
    std::sort(out.begin(), out.end(), [](const PortaCom& a, const PortaCom& b) { return a.numero < b.numero; });
    return out;
  }

  bool contaUsb(int& n, long& stato) override {
    platform::FtStatus st = platform::ftdiBackend().deviceCount(n);
    stato = static_cast<long>(st);
    return st == platform::kFtOk;
  }
  bool testiUsb(int indice, std::string& seriale, std::string& descrizione, long& stato) override {
    platform::FtStatus st = platform::ftdiBackend().deviceTexts(indice, seriale, descrizione);
    stato = static_cast<long>(st);
    return st == platform::kFtOk;
  }

 private:
  TabellaPorte tabella_;
};

}  // namespace

std::unique_ptr<PortProvider> creaPorteReali(const std::string& cartella) {
  // The lambda holds its own copy of the folder, since the provider may outlive the caller's
  // string. It converts to TabellaPorte, which selects the overload below.
  return creaPorteReali([cartella] { return platform::portTable(cartella); });
}

std::unique_ptr<PortProvider> creaPorteReali(TabellaPorte tabella) {
  return std::make_unique<RealPorts>(std::move(tabella));
}

}  // namespace bridge
