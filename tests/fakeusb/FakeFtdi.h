#pragma once
// A fake FTDI device behind the platform's USB interface, for the test
// programs and the test-only bridge LinkhopFake; the shipped programs never
// contain it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Ftdi.h"

namespace fakeusb {

using platform::FtdiDevice;
using platform::FtStatus;

// One fake device. Bytes written go to `responder` (when set), whose return
// value becomes the bytes waiting to be read.
struct FakeFtdiDevice {
  std::string serial;
  std::string description;
  bool failOpen = false;
  bool failEepromRead = false;
  bool failEepromWrite = false;
  std::function<std::string(uint8_t byte)> responder;
};

class FakeFtdiBackend : public platform::FtdiBackend {
 public:
  std::vector<FakeFtdiDevice> devices;
  bool failCount = false;

  // Parses a device list "SERIAL|Description;SERIAL|Description" (what
  // LinkhopFake takes from KVR_FAKE_FTDI). Only text: each field is cut to
  // 63 bytes and at most 16 devices are taken; nothing in it names a file or
  // a command.
  static FakeFtdiBackend fromDescription(const std::string& text);

  FtStatus deviceCount(int& count) override;
  FtStatus deviceTexts(int index, std::string& serial, std::string& description) override;
  FtStatus open(int index, std::unique_ptr<FtdiDevice>& device) override;
};

}  // namespace fakeusb
