#include "platform/Ftdi.h"

#include <chrono>
#include <ftdi.h>
#include <libusb.h>

namespace platform {

// ------------------------------------------------------------- libftdi ----

namespace {

// Device searches pass vendor and product 0, which the library takes as
// "every default vendor/product pair of the chip"; a vendor with product 0
// would match no device at all.

// A context for the backend. Opening a device takes its interface from the
// kernel's serial driver (ftdi_sio); by default libftdi never gives it back,
// so after one USB probe the cable's serial device would be gone until it is
// plugged in again. With this mode libusb detaches the driver when the
// interface is claimed and attaches it again when closing releases it.
ftdi_context* newContext() {
  ftdi_context* ctx = ftdi_new();
  if (ctx) ctx->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
  return ctx;
}

void reattachSerialDriver(libusb_device* dev, int interface) {
  libusb_device_handle* handle = nullptr;
  if (libusb_open(dev, &handle) != 0) return;
  libusb_attach_kernel_driver(handle, interface);
  libusb_close(handle);
}

class LibFtdiDevice : public FtdiDevice {
 public:
  explicit LibFtdiDevice(ftdi_context* ctx) : ctx_(ctx) {}
  ~LibFtdiDevice() override { close(); }

  FtStatus setBaudRate(long baud) override {
    return ftdi_set_baudrate(ctx_, static_cast<int>(baud)) == 0 ? kFtOk : kFtIoError;
  }
  FtStatus setDataCharacteristics(int dataBits, int stopBits, int parity) override {
    ftdi_bits_type bits = dataBits == 7 ? BITS_7 : BITS_8;
    ftdi_stopbits_type stop = stopBits == 0 ? STOP_BIT_1 : (stopBits == 1 ? STOP_BIT_15 : STOP_BIT_2);
    ftdi_parity_type par = NONE;
    switch (parity) {
      case 1: par = ODD; break;
      case 2: par = EVEN; break;
      case 3: par = MARK; break;
      case 4: par = SPACE; break;
      default: par = NONE; break;
    }
    return ftdi_set_line_property(ctx_, bits, stop, par) == 0 ? kFtOk : kFtIoError;
  }
  FtStatus setFlowControl(int mode, uint8_t, uint8_t) override {
    return ftdi_setflowctrl(ctx_, mode == 0 ? SIO_DISABLE_FLOW_CTRL : mode) == 0 ? kFtOk : kFtIoError;
  }
  FtStatus setTimeouts(int readMs, int writeMs) override {
    // Reads poll the chip (read-ahead), so they use a short USB timeout of
    // their own; the write timeout is the one asked for.
    // The chip answers a bulk read at once only when it holds data; the
    // latency timer bounds how long it keeps a few bytes back.
    (void)readMs;
    ctx_->usb_read_timeout = 5;
    ftdi_set_latency_timer(ctx_, 2);
    ctx_->usb_write_timeout = writeMs;
    return kFtOk;
  }
  FtStatus setChars(uint8_t event, bool eventOn, uint8_t error, bool errorOn) override {
    if (ftdi_set_event_char(ctx_, event, eventOn ? 1 : 0) != 0) return kFtIoError;
    if (ftdi_set_error_char(ctx_, error, errorOn ? 1 : 0) != 0) return kFtIoError;
    return kFtOk;
  }
  FtStatus getQueueStatus(uint32_t& waiting) override {
    // Every look at the queue would be a USB transfer; the bridge looks
    // before each byte it sends, so the chip is asked at most once a
    // millisecond while nothing is held.
    FtStatus st = kFtOk;
    auto now = std::chrono::steady_clock::now();
    if (ahead_.empty() && now - lastFill_ >= std::chrono::milliseconds(1)) {
      lastFill_ = now;
      st = fill();
    }
    waiting = static_cast<uint32_t>(ahead_.size());
    return st;
  }
  FtStatus write(const std::string& bytes, uint32_t& written) override {
    int n = ftdi_write_data(ctx_, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    if (n < 0) {
      written = 0;
      return kFtIoError;
    }
    written = static_cast<uint32_t>(n);
    return kFtOk;
  }
  FtStatus read(uint32_t count, std::string& out) override {
    FtStatus st = ahead_.empty() ? fill() : kFtOk;
    size_t n = count < ahead_.size() ? count : ahead_.size();
    out.append(ahead_, 0, n);
    ahead_.erase(0, n);
    return st;
  }
  FtStatus purge(unsigned mask) override {
    int rc = 0;
    if (mask & kFtPurgeRx) {
      ahead_.clear();
      rc |= ftdi_tciflush(ctx_);
    }
    if (mask & kFtPurgeTx) rc |= ftdi_tcoflush(ctx_);
    return rc == 0 ? kFtOk : kFtIoError;
  }
  FtStatus readDescription(std::string& description) override {
    if (ftdi_read_eeprom(ctx_) != 0 || ftdi_eeprom_decode(ctx_, 0) != 0) return kFtEepromReadFailed;
    char manufacturer[128] = {}, product[128] = {}, serial[128] = {};
    if (ftdi_eeprom_get_strings(ctx_, manufacturer, sizeof manufacturer, product, sizeof product, serial, sizeof serial) != 0)
      return kFtEepromReadFailed;
    description = product;
    return kFtOk;
  }
  FtStatus programDescription(const std::string& description) override {
    char manufacturer[128] = {}, product[128] = {}, serial[128] = {};
    ftdi_eeprom_get_strings(ctx_, manufacturer, sizeof manufacturer, product, sizeof product, serial, sizeof serial);
    std::string text = description.substr(0, description.find('\0'));
    if (ftdi_eeprom_initdefaults(ctx_, manufacturer, const_cast<char*>(text.c_str()), serial) != 0) return kFtEepromWriteFailed;
    if (ftdi_eeprom_build(ctx_) < 0 || ftdi_write_eeprom(ctx_) != 0) return kFtEepromWriteFailed;
    return kFtOk;
  }
  FtStatus close() override {
    if (!ctx_) return kFtInvalidHandle;
    // Releases the interface, which hands it back to the serial driver.
    int rc = ftdi_usb_close(ctx_);
    ftdi_free(ctx_);
    ctx_ = nullptr;
    return rc == 0 ? kFtOk : kFtIoError;
  }

 private:
  FtStatus fill() {
    if (!ctx_) return kFtInvalidHandle;
    unsigned char buf[4096];
    int n = ftdi_read_data(ctx_, buf, sizeof buf);
    if (n < 0) return kFtIoError;
    ahead_.append(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
    return kFtOk;
  }
  ftdi_context* ctx_;
  std::string ahead_;  // read ahead of the caller: the queue status
  std::chrono::steady_clock::time_point lastFill_{};
};

class LibFtdiBackend : public FtdiBackend {
 public:
  FtStatus deviceCount(int& count) override {
    count = 0;
    ftdi_context* ctx = newContext();
    if (!ctx) return kFtOtherError;
    ftdi_device_list* list = nullptr;
    int n = ftdi_usb_find_all(ctx, &list, 0, 0);
    if (list) ftdi_list_free(&list);
    ftdi_free(ctx);
    if (n < 0) return kFtIoError;
    count = n;
    return kFtOk;
  }
  FtStatus deviceTexts(int index, std::string& serial, std::string& description) override {
    ftdi_context* ctx = newContext();
    if (!ctx) return kFtOtherError;
    ftdi_device_list* list = nullptr;
    int n = ftdi_usb_find_all(ctx, &list, 0, 0);
    FtStatus st = kFtDeviceNotFound;
    int i = 0;
    for (ftdi_device_list* p = list; p && n > 0; p = p->next, ++i) {
      if (i != index) continue;
      char manufacturer[128] = {}, product[128] = {}, serialText[128] = {};
      if (ftdi_usb_get_strings(ctx, p->dev, manufacturer, sizeof manufacturer, product, sizeof product, serialText,
                               sizeof serialText) == 0) {
        serial = serialText;
        description = product;
        st = kFtOk;
      } else {
        st = kFtIoError;
      }
      break;
    }
    if (list) ftdi_list_free(&list);
    ftdi_free(ctx);
    return st;
  }
  FtStatus open(int index, std::unique_ptr<FtdiDevice>& device) override {
    ftdi_context* ctx = newContext();
    if (!ctx) return kFtOtherError;
    ftdi_device_list* list = nullptr;
    int n = ftdi_usb_find_all(ctx, &list, 0, 0);
    libusb_device* dev = nullptr;
    int i = 0;
    for (ftdi_device_list* p = list; p && n > 0; p = p->next, ++i)
      if (i == index) dev = p->dev;
    int rc = dev ? ftdi_usb_open_dev(ctx, dev) : -1;
    // An open that fails after claiming the interface (the chip's reset or
    // first settings refused) closes the device without releasing it, so
    // the serial driver is not attached again there: attach it here. When
    // the driver is still attached this changes nothing.
    if (dev && rc != 0) reattachSerialDriver(dev, ctx->interface);
    if (list) ftdi_list_free(&list);
    if (!dev || rc != 0) {
      ftdi_free(ctx);
      return dev ? kFtDeviceNotOpened : kFtDeviceNotFound;
    }
    device = std::make_unique<LibFtdiDevice>(ctx);
    return kFtOk;
  }
};

std::unique_ptr<FtdiBackend>& backendSlot() {
  static std::unique_ptr<FtdiBackend> slot;
  return slot;
}

}  // namespace

std::unique_ptr<FtdiBackend> makeLibFtdiBackend() { return std::make_unique<LibFtdiBackend>(); }

bool libFtdiReattachesSerialDriver() {
  ftdi_context* ctx = newContext();
  if (!ctx) return false;
  const bool reattach = ctx->module_detach_mode == AUTO_DETACH_REATACH_SIO_MODULE;
  ftdi_free(ctx);
  return reattach;
}

FtdiBackend& ftdiBackend() {
  auto& slot = backendSlot();
  if (!slot) slot = makeLibFtdiBackend();
  return *slot;
}

void setFtdiBackend(std::unique_ptr<FtdiBackend> backend) { backendSlot() = std::move(backend); }

}  // namespace platform
