#pragma once
// The USB interface of the ECU cable, behind the few D2XX calls the bridge
// makes. The programs use libftdi1 (the real chip); the tests put a fake
// device of their own behind the same interface. libftdi has no
// queue-status call, so the real backend reads ahead into a buffer and
// reports what that buffer holds.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// D2XX status codes the bridge logs and tests.
using FtStatus = unsigned long;
inline constexpr FtStatus kFtOk = 0;
inline constexpr FtStatus kFtInvalidHandle = 1;
inline constexpr FtStatus kFtDeviceNotFound = 2;
inline constexpr FtStatus kFtDeviceNotOpened = 3;
inline constexpr FtStatus kFtIoError = 4;
inline constexpr FtStatus kFtInvalidParameter = 6;
inline constexpr FtStatus kFtEepromReadFailed = 11;
inline constexpr FtStatus kFtEepromWriteFailed = 12;
inline constexpr FtStatus kFtOtherError = 18;

// Purge masks of FT_Purge.
inline constexpr unsigned kFtPurgeRx = 1;
inline constexpr unsigned kFtPurgeTx = 2;

class FtdiDevice {
 public:
  virtual ~FtdiDevice() = default;
  virtual FtStatus setBaudRate(long baud) = 0;
  virtual FtStatus setDataCharacteristics(int dataBits, int stopBits, int parity) = 0;
  virtual FtStatus setFlowControl(int mode, uint8_t xon, uint8_t xoff) = 0;
  virtual FtStatus setTimeouts(int readMs, int writeMs) = 0;
  virtual FtStatus setChars(uint8_t event, bool eventOn, uint8_t error, bool errorOn) = 0;
  virtual FtStatus getQueueStatus(uint32_t& waiting) = 0;
  virtual FtStatus write(const std::string& bytes, uint32_t& written) = 0;
  // Reads up to `count` bytes of what waits (never waits for more).
  virtual FtStatus read(uint32_t count, std::string& out) = 0;
  virtual FtStatus purge(unsigned mask) = 0;
  // The description string of the chip's memory (FT_EE_Read / FT_EE_Program).
  virtual FtStatus readDescription(std::string& description) = 0;
  virtual FtStatus programDescription(const std::string& description) = 0;
  virtual FtStatus close() = 0;
};

class FtdiBackend {
 public:
  virtual ~FtdiBackend() = default;
  // FT_ListDevices with FT_LIST_NUMBER_ONLY.
  virtual FtStatus deviceCount(int& count) = 0;
  // FT_ListDevices by index: serial number and description.
  virtual FtStatus deviceTexts(int index, std::string& serial, std::string& description) = 0;
  // FT_Open by index.
  virtual FtStatus open(int index, std::unique_ptr<FtdiDevice>& device) = 0;
};

// The libftdi1 backend (vendor 0x0403). Opening a device detaches the
// kernel's serial driver from it; closing attaches the driver again, so the
// same cable still works as a serial port after a USB probe.
std::unique_ptr<FtdiBackend> makeLibFtdiBackend();
// True when the contexts of the libftdi1 backend are set to hand the
// interface back to the serial driver on close (what can be checked without
// a device).
bool libFtdiReattachesSerialDriver();

// The backend of this process: libftdi1 unless a test program has put
// another in its place.
FtdiBackend& ftdiBackend();
void setFtdiBackend(std::unique_ptr<FtdiBackend> backend);

}  // namespace platform
