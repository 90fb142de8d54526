#include "platform/Serial.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

SerialPort::~SerialPort() { close(); }

bool SerialPort::fail() {
  error_ = errno;
  return false;
}

bool SerialPort::open(const std::string& device) {
  close();
  if (device.empty()) {
    error_ = ENOENT;
    return false;
  }
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail();
  if (!::isatty(fd)) {
    // Only terminals are ports: a plain file named in the port table must
    // not be written to as if it were the ECU.
    ::close(fd);
    error_ = ENOTTY;
    return false;
  }
  if (::ioctl(fd, TIOCEXCL) != 0) {
    error_ = errno;
    ::close(fd);
    return false;
  }
  // The terminal's exclusive mode does not stop a privileged program, and a
  // workshop PC may well run ours as one: the lock on the device keeps the
  // bridge and the launcher's probe off a port another of them holds. It
  // goes with the descriptor, so a crashed holder leaves nothing behind.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error_ = errno == EWOULDBLOCK ? EBUSY : errno;
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

unsigned baudConstant(long baudRate) {
  switch (baudRate) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 500000: return B500000;
    case 921600: return B921600;
    case 1000000: return B1000000;
    default: return 0;
  }
}

bool SerialPort::configure(const SerialSettings& s) {
  if (fd_ < 0) {
    error_ = EBADF;
    return false;
  }
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return fail();
  unsigned speed = baudConstant(s.baudRate);
  if (speed == 0) {
    error_ = EINVAL;
    return false;
  }
  ::cfmakeraw(&t);
  ::cfsetispeed(&t, speed);
  ::cfsetospeed(&t, speed);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~CSIZE;
  switch (s.dataBits) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    default: t.c_cflag |= CS8; break;
  }
  if (s.stopBits == 0) t.c_cflag &= ~CSTOPB;
  else t.c_cflag |= CSTOPB;
  t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
  switch (s.parity) {
    case 1: t.c_cflag |= PARENB | PARODD; break;
    case 2: t.c_cflag |= PARENB; break;
    case 3: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 4: t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  if (s.flags != 0) {
    // The Windows flag word replaces the flow control as a whole: its CTS
    // output flow bit and its XON/XOFF bits are the ones a line can honour.
    t.c_cflag &= ~CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF);
    if (s.flags & 0x4u) t.c_cflag |= CRTSCTS;
    if (s.flags & 0x100u) t.c_iflag |= IXON;
    if (s.flags & 0x200u) t.c_iflag |= IXOFF;
  }
  // VMIN 1 with a non-blocking descriptor: nothing waiting is EAGAIN and a
  // read of 0 bytes means the line hung up.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) return fail();
  return true;
}

bool SerialPort::close() {
  if (fd_ < 0) return false;
  int fd = fd_;
  fd_ = -1;
  ::ioctl(fd, TIOCNXCL);
  if (::close(fd) != 0 && errno != EINTR) return fail();
  return true;
}

int SerialPort::bytesWaiting() {
  if (fd_ < 0) {
    error_ = EBADF;
    return -1;
  }
  int n = 0;
  if (::ioctl(fd_, FIONREAD, &n) != 0) {
    error_ = errno;
    return -1;
  }
  if (n == 0) {
    // A line that hung up (adapter unplugged, peer gone) has nothing
    // waiting for ever: report it as a failed call, not as silence.
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
      error_ = EIO;
      return -1;
    }
  }
  return n;
}

bool SerialPort::writeByte(uint8_t byte) {
  if (fd_ < 0) {
    error_ = EBADF;
    return false;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    ssize_t n = ::write(fd_, &byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The line's output buffer is full; give it a moment to drain.
      ::usleep(1000);
      continue;
    }
    return fail();
  }
  error_ = EAGAIN;
  return false;
}

bool SerialPort::read(size_t max, std::string& out) {
  if (fd_ < 0) {
    error_ = EBADF;
    return false;
  }
  char buf[4096];
  while (max > 0) {
    size_t want = max < sizeof buf ? max : sizeof buf;
    ssize_t n = ::read(fd_, buf, want);
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
      max -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n == 0) {
      // A terminal that reads 0 bytes although bytes were reported waiting
      // has hung up.
      error_ = EIO;
      return false;
    }
    return fail();
  }
  return true;
}

bool SerialPort::flushInput() {
  if (fd_ < 0 || ::tcflush(fd_, TCIFLUSH) != 0) return fd_ < 0 ? (error_ = EBADF, false) : fail();
  return true;
}

}  // namespace platform
