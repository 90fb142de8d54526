/*
 * Byte and line transport over pseudo-terminals, device nodes and Unix-domain sockets. Both
 * terminal classes and the socket classes share two helpers: readSome drains what is there now,
 * writeAll retries until a deadline. These rely on non-blocking descriptors, which is why each
 * open, listen, connect or accept sets that mode. The server is driven by its caller: wait on the
 * descriptors from fds(), call poll() to collect whole lines, then answer with reply() using the
 * descriptor stored in the line. The client pairs one request line with one reply line.
 */
#include "platform/Pty.h"
#include "platform/EventPoll.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

// Raw mode stops the terminal layer from echoing, editing lines or translating newlines, so bytes
// pass unchanged. A descriptor that is not a terminal fails tcgetattr and is left as it is.
void makeRaw(int fd) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return;
  ::cfmakeraw(&t);
  // A blocking read returns as soon as one byte is there, with no timer.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  ::tcsetattr(fd, TCSANOW, &t);
}

// Reads until `max` bytes are held or read() has no more to give. On a blocking descriptor the
// loop would hang once the input ran dry. An empty result does not tell a quiet line from a closed
// one.
std::string readSome(int fd, size_t max) {
  std::string out;
  if (fd < 0) return out;
  char buf[4096];
  while (out.size() < max) {
    size_t want = std::min(sizeof buf, max - out.size());
    ssize_t n = ::read(fd, buf, want);
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // nothing more now, end of file, or an error (EIO on a hung-up pty)
  }
  return out;
}

// The deadline covers the whole call, not each piece, and is checked only when the descriptor has
// no room. After false, part of `bytes` may already have been sent.
bool writeAll(int fd, const std::string& bytes, int timeoutMs) {
  if (fd < 0) return false;
  size_t done = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 50)));
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace

// ---- PseudoTerminal ----

PseudoTerminal::~PseudoTerminal() { close(); }

// The members are set only after every step has worked, so a failure leaves the object closed with
// the reason in error_. Each message is built before the master is closed, because close may
// change errno.
bool PseudoTerminal::open() {
  close();
  int m = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (m < 0) {
    error_ = std::string("posix_openpt: ") + std::strerror(errno);
    return false;
  }
  if (::grantpt(m) != 0 || ::unlockpt(m) != 0) {
    error_ = std::string("grantpt/unlockpt: ") + std::strerror(errno);
    ::close(m);
    return false;
  }
  char name[256] = {};
  if (::ptsname_r(m, name, sizeof name) != 0) {
    error_ = std::string("ptsname: ") + std::strerror(errno);
    ::close(m);
    return false;
  }
  int s = ::open(name, O_RDWR | O_NOCTTY);
  if (s < 0) {
    error_ = std::string("open slave: ") + std::strerror(errno);
    ::close(m);
    return false;
  }
  // Set before anyone else opens the slave: with default settings, bytes written to the master
  // would be echoed back to it.
  makeRaw(s);
  setNonBlocking(m);
  master_ = m;
  // Holding a slave descriptor here keeps the master from reporting a hang-up (EIO) whenever the
  // other program closes its side.
  slaveKeep_ = s;
  slavePath_ = name;
  error_.clear();
  return true;
}

void PseudoTerminal::close() {
  closeOwnedFd(slaveKeep_);
  closeOwnedFd(master_);
}

std::string PseudoTerminal::read(size_t max) { return readSome(master_, max); }

bool PseudoTerminal::write(const std::string& bytes, int timeoutMs) { return writeAll(master_, bytes, timeoutMs); }

// ---- RawDevice ----

RawDevice::~RawDevice() { close(); }

bool RawDevice::open(const std::string& path) {
  close();
  // O_NONBLOCK also keeps open from waiting for a carrier on a serial line; O_NOCTTY keeps the
  // device from becoming the controlling terminal.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  makeRaw(fd);
  fd_ = fd;
  return true;
}

void RawDevice::close() { closeOwnedFd(fd_); }

std::string RawDevice::read(size_t max) { return readSome(fd_, max); }

bool RawDevice::write(const std::string& bytes) { return writeAll(fd_, bytes, 2000); }

// Returns fewer than `count` bytes when the time runs out. It asks only for what is still missing,
// so later bytes stay in the device for the next read.
std::string RawDevice::readExactly(size_t count, int timeoutMs) {
  std::string out;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (out.size() < count) {
    out += readSome(fd_, count - out.size());
    if (out.size() >= count) break;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd_, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(left));
  }
  return out;
}

// ---- waiting ----

std::vector<bool> waitReadable(const std::vector<int>& fds, int timeoutMs) {
  std::vector<pollfd> p;
  p.reserve(fds.size());
  for (int fd : fds) p.push_back(pollfd{fd, POLLIN, 0});
  std::vector<bool> ready(fds.size(), false);
  int n = ::poll(p.data(), p.size(), timeoutMs);
  if (n <= 0) return ready;
  // Results keep the order of `fds`. A hang-up or error counts as ready, so the caller's read gets
  // to see it; negative descriptors are ignored by poll and stay false.
  for (size_t i = 0; i < p.size(); ++i)
    ready[i] = fds[i] >= 0 && (p[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  return ready;
}

// ---- standard input ----

bool stdinIsTerminal() { return ::isatty(0) == 1; }

std::string readStdin() {
  pollfd p{0, POLLIN, 0};
  // The zero timeout lets standard input stay in blocking mode, since read is called only when it
  // will return at once.
  if (::poll(&p, 1, 0) <= 0) return {};
  char buf[1024];
  ssize_t n = ::read(0, buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// ---- LineSocketServer ----

LineSocketServer::~LineSocketServer() { close(); }

bool LineSocketServer::listen(const std::string& path) {
  close();
  sockaddr_un addr{};
  // The path must fit with its closing zero byte. The unlink below removes a socket file left by
  // an earlier run, which would make bind fail.
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  ::unlink(path.c_str());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
    ::close(fd);
    return false;
  }
  setNonBlocking(fd);
  listen_ = fd;
  path_ = path;
  return true;
}

void LineSocketServer::close() {
  for (auto& c : clients_) ::close(c.fd);
  clients_.clear();
  if (listen_ >= 0) {
    ::close(listen_);
    ::unlink(path_.c_str());
  }
  listen_ = -1;
}

std::vector<int> LineSocketServer::fds() const {
  std::vector<int> out;
  if (listen_ >= 0) out.push_back(listen_);
  for (const auto& c : clients_) out.push_back(c.fd);
  return out;
}

std::vector<LineSocketServer::Line> LineSocketServer::poll() {
  std::vector<Line> lines;
  if (listen_ < 0) return lines;
  for (;;) {
    int c = ::accept(listen_, nullptr, nullptr);
    if (c < 0) break;
    setNonBlocking(c);
    clients_.push_back(Client{c, {}});
  }
  // The index moves on only when the client stays, since erasing shifts the next one into its
  // place.
  for (size_t i = 0; i < clients_.size();) {
    Client& c = clients_[i];
    char buf[1024];
    bool gone = false;
    for (;;) {
      ssize_t n = ::read(c.fd, buf, sizeof buf);
      if (n > 0) {
        c.pending.append(buf, static_cast<size_t>(n));
        if (c.pending.size() > 65536) gone = true;  // a client that never ends its line
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) gone = true;
      break;
    }
    size_t pos;
    // "a\r\nb\nc" yields the lines "a" and "b"; "c" waits in pending for its newline.
    while ((pos = c.pending.find('\n')) != std::string::npos) {
      std::string text = c.pending.substr(0, pos);
      if (!text.empty() && text.back() == '\r') text.pop_back();
      c.pending.erase(0, pos + 1);
      lines.push_back(Line{c.fd, text});
    }
    // `lines` holds the lines of all clients so far, so a closed client also stays when only an
    // earlier one sent something.
    if (gone && lines.empty()) {
      ::close(c.fd);
      clients_.erase(clients_.begin() + static_cast<long>(i));
      continue;
    }
    if (gone) {
      // Answer the last lines first; the hang-up is seen again on the next poll.
      c.pending.clear();
    }
    ++i;
  }
  return lines;
}

// An unknown client is ignored. One that cannot take the reply within a second is dropped.
void LineSocketServer::reply(int client, const std::string& text) {
  for (size_t i = 0; i < clients_.size(); ++i) {
    if (clients_[i].fd != client) continue;
    if (!writeAll(client, text + "\n", 1000)) {
      ::close(client);
      clients_.erase(clients_.begin() + static_cast<long>(i));
    }
    return;
  }
}

// ---- LineSocketClient ----

LineSocketClient::~LineSocketClient() { closeOwnedFd(fd_); }

bool LineSocketClient::connect(const std::string& path) {
  closeOwnedFd(fd_);
  sockaddr_un addr{};
  if (path.size() >= sizeof addr.sun_path) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return false;
  }
  setNonBlocking(fd);
  fd_ = fd;
  return true;
}

// The timeout applies to the write and then afresh to the wait, so 500 ms can take about 1000. An
// empty result means failure, timeout or an empty reply line.
std::string LineSocketClient::request(const std::string& line, int timeoutMs) {
  if (fd_ < 0 || !writeAll(fd_, line + "\n", timeoutMs)) return {};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    size_t pos = pending_.find('\n');
    if (pos != std::string::npos) {
      std::string text = pending_.substr(0, pos);
      pending_.erase(0, pos + 1);
      return text;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return {};
    pollfd p{fd_, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(left));
    std::string got = readSome(fd_, 65536);
    // Hang-up ends the wait only when nothing was read, so a reply sent just before closing still
    // counts.
    if (got.empty() && (p.revents & POLLHUP)) return {};
    pending_ += got;
  }
}

}  // namespace platform
