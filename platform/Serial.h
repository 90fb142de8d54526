#pragma once
// A serial port (or a pseudo-terminal slave) opened raw, non-blocking and
// exclusively, with the calls the bridge's link layer makes on a COM port:
// bytes waiting, one byte written, what waits read, input dropped.
#include <cstdint>
#include <string>

namespace platform {

struct SerialSettings {
  long baudRate = 38400;
  int dataBits = 8;    // 5 to 8
  int stopBits = 0;    // 0 one, 1 one and a half (two on Linux), 2 two
  int parity = 0;      // 0 none, 1 odd, 2 even, 3 mark, 4 space
  uint32_t flags = 0;  // Windows port flag word; 0 keeps the driver's flow control
};

class SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens the device for reading and writing, not as controlling terminal,
  // and claims it exclusively (TIOCEXCL and a lock on the device) so a
  // second program cannot open it while the bridge holds it. False with
  // error() set on failure (EBUSY: held by another).
  bool open(const std::string& device);
  // Raw line with the given parameters. False when the device refuses them
  // (an unknown baud rate included).
  bool configure(const SerialSettings& settings);
  bool close();
  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // errno of the last failed call.
  int error() const { return error_; }

  // Bytes received and not read yet; -1 when the call failed (device gone).
  int bytesWaiting();
  // Writes one byte; false when the device refused it.
  bool writeByte(uint8_t byte);
  // Appends up to `max` bytes that wait; false when the read failed.
  bool read(size_t max, std::string& out);
  // Drops received bytes not read yet.
  bool flushInput();

 private:
  bool fail();
  int fd_ = -1;
  int error_ = 0;
};

// The termios speed constant of a baud rate; 0 when the rate has none.
unsigned baudConstant(long baudRate);

}  // namespace platform
