/*
 * Simulates USB serial devices in memory, so code written for the platform interface can run
 * without hardware. The backend finds a device by its index and hands out a handle that refers
 * back to it. Each written byte passes through the device's responder, and the answer waits in the
 * handle's own buffer until it is read or purged. Failure flags on the backend and on the devices
 * make chosen calls return an error.
 */
#include "fakeusb/FakeFtdi.h"

namespace fakeusb {

using platform::kFtDeviceNotFound;
using platform::kFtDeviceNotOpened;
using platform::kFtEepromReadFailed;
using platform::kFtEepromWriteFailed;
using platform::kFtInvalidHandle;
using platform::kFtInvalidParameter;
using platform::kFtIoError;
using platform::kFtOk;
using platform::kFtPurgeRx;

namespace {

// Refers to an element of the backend's device vector, so that vector must not grow, shrink or be
// destroyed while a handle is in use. The description and responder are shared through the device;
// the receive buffer and closed state belong to one handle.
class FakeDeviceHandle : public FtdiDevice {
 public:
  explicit FakeDeviceHandle(FakeFtdiDevice& dev) : dev_(dev) {}
  FtStatus setBaudRate(long baud) override { return baud > 0 ? kFtOk : kFtInvalidParameter; }
  FtStatus setDataCharacteristics(int, int, int) override { return check(); }
  FtStatus setFlowControl(int, uint8_t, uint8_t) override { return check(); }
  FtStatus setTimeouts(int, int) override { return check(); }
  FtStatus setChars(uint8_t, bool, uint8_t, bool) override { return check(); }
  FtStatus getQueueStatus(uint32_t& waiting) override {
    if (closed_) return kFtInvalidHandle;
    waiting = static_cast<uint32_t>(rx_.size());
    return kFtOk;
  }
  // The responder runs once per byte inside this call, so the whole answer is already waiting when
  // write returns. Without a responder the bytes are counted and dropped.
  FtStatus write(const std::string& bytes, uint32_t& written) override {
    written = 0;
    if (closed_) return kFtInvalidHandle;
    for (char c : bytes) {
      if (dev_.responder) rx_ += dev_.responder(static_cast<uint8_t>(c));
      ++written;
    }
    return kFtOk;
  }
  // Never waits: asking for 5 bytes with 3 waiting gives 3 and still returns success. The bytes
  // are appended to out, so earlier content stays.
  FtStatus read(uint32_t count, std::string& out) override {
    if (closed_) return kFtInvalidHandle;
    size_t n = count < rx_.size() ? count : rx_.size();
    out.append(rx_, 0, n);
    rx_.erase(0, n);
    return kFtOk;
  }
  // Only the receive side has anything to drop, because write consumes its bytes at once.
  FtStatus purge(unsigned mask) override {
    if (closed_) return kFtInvalidHandle;
    if (mask & kFtPurgeRx) rx_.clear();
    return kFtOk;
  }
  FtStatus readDescription(std::string& description) override {
    if (closed_ || dev_.failEepromRead) return kFtEepromReadFailed;
    description = dev_.description;
    return kFtOk;
  }
  // Changes the shared device, so a later deviceTexts() on the backend returns the new description
  // too.
  FtStatus programDescription(const std::string& description) override {
    if (closed_ || dev_.failEepromWrite) return kFtEepromWriteFailed;
    dev_.description = description;
    return kFtOk;
  }
  FtStatus close() override {
    if (closed_) return kFtInvalidHandle;
    closed_ = true;
    return kFtOk;
  }

 private:
  FtStatus check() const { return closed_ ? kFtInvalidHandle : kFtOk; }
  FakeFtdiDevice& dev_;
  std::string rx_;
  bool closed_ = false;
};

}  // namespace

// Empty items are skipped and do not count toward the limit: "A1|Foo;;B2" gives two devices, the
// second with an empty description. After the last item start becomes size + 1, which ends the
// loop.
FakeFtdiBackend FakeFtdiBackend::fromDescription(const std::string& text) {
  FakeFtdiBackend backend;
  size_t start = 0;
  while (start <= text.size() && backend.devices.size() < 16) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(start, end - start);
    if (!item.empty()) {
      FakeFtdiDevice dev;
      size_t bar = item.find('|');
      // Without a bar the whole item is the serial. With several, the first one splits and the
      // rest stay in the description.
      dev.serial = item.substr(0, bar).substr(0, 63);
      if (bar != std::string::npos) dev.description = item.substr(bar + 1).substr(0, 63);
      backend.devices.push_back(dev);
    }
    start = end + 1;
  }
  return backend;
}

FtStatus FakeFtdiBackend::deviceCount(int& count) {
  if (failCount) return kFtIoError;
  count = static_cast<int>(devices.size());
  return kFtOk;
}

FtStatus FakeFtdiBackend::deviceTexts(int index, std::string& serial, std::string& description) {
  if (index < 0 || index >= static_cast<int>(devices.size())) return kFtDeviceNotFound;
  serial = devices[static_cast<size_t>(index)].serial;
  description = devices[static_cast<size_t>(index)].description;
  return kFtOk;
}

// On failure the caller's pointer is left as it was. Opening the same index twice gives two
// handles with separate receive buffers.
FtStatus FakeFtdiBackend::open(int index, std::unique_ptr<FtdiDevice>& device) {
  if (index < 0 || index >= static_cast<int>(devices.size())) return kFtDeviceNotFound;
  if (devices[static_cast<size_t>(index)].failOpen) return kFtDeviceNotOpened;
  device = std::make_unique<FakeDeviceHandle>(devices[static_cast<size_t>(index)]);
  return kFtOk;
}

}  // namespace fakeusb
