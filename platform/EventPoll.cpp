#include "platform/EventPoll.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <ctime>
#include <string>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

int toPollMillis(double micros) {
  if (micros < 0) return -1;
  // Round up so a wait never ends before its deadline and the caller does
  // not come back for a zero-length sleep (that would be a busy loop).
  double ms = micros / 1000.0;
  if (ms > 2000000000.0) return 2000000000;
  int whole = static_cast<int>(ms);
  return (static_cast<double>(whole) < ms) ? whole + 1 : whole;
}

}  // namespace

bool pollReadable(std::vector<PollEntry>& entries, double timeoutMicros) {
  std::vector<pollfd> fds;
  std::vector<size_t> index;
  for (size_t i = 0; i < entries.size(); ++i) {
    entries[i].readable = false;
    if (entries[i].fd >= 0) {
      fds.push_back(pollfd{entries[i].fd, POLLIN, 0});
      index.push_back(i);
    }
  }
  if (fds.empty()) {
    if (timeoutMicros > 0) std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(timeoutMicros)));
    return false;
  }
  // ppoll keeps the microseconds of the wait: the link layer sleeps through
  // answer bytes still on the wire, a few hundred microseconds each.
  timespec ts{};
  timespec* limit = nullptr;
  if (timeoutMicros >= 0) {
    double us = timeoutMicros > 2e15 ? 2e15 : timeoutMicros;
    ts.tv_sec = static_cast<time_t>(us / 1e6);
    ts.tv_nsec = static_cast<long>((us - static_cast<double>(ts.tv_sec) * 1e6) * 1000.0);
    limit = &ts;
  }
  int rc;
  do {
    rc = ::ppoll(fds.data(), fds.size(), limit, nullptr);
  } while (rc < 0 && errno == EINTR);
  if (rc <= 0) return false;
  bool any = false;
  for (size_t k = 0; k < fds.size(); ++k) {
    if (fds[k].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
      entries[index[k]].readable = true;
      any = true;
    }
  }
  return any;
}

ReadOutcome readAvailable(int fd, std::string& out, size_t max) {
  if (fd < 0) return ReadOutcome::Failed;
  pollfd p{fd, POLLIN, 0};
  int rc;
  do {
    rc = ::poll(&p, 1, 0);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) return ReadOutcome::Failed;
  if (rc == 0) return ReadOutcome::NothingWaiting;
  if (p.revents & POLLNVAL) return ReadOutcome::Failed;
  return readNonBlocking(fd, out, max);
}

ReadOutcome readNonBlocking(int fd, std::string& out, size_t max) {
  if (fd < 0) return ReadOutcome::Failed;
  char buf[65536];
  size_t want = max < sizeof buf ? max : sizeof buf;
  if (want == 0) return ReadOutcome::NothingWaiting;
  ssize_t n;
  do {
    n = ::read(fd, buf, want);
  } while (n < 0 && errno == EINTR);
  if (n > 0) {
    out.append(buf, static_cast<size_t>(n));
    return ReadOutcome::Data;
  }
  if (n == 0) return ReadOutcome::EndOfFile;
  if (errno == EAGAIN || errno == EWOULDBLOCK) return ReadOutcome::NothingWaiting;
  return ReadOutcome::Failed;
}

bool writeAll(int fd, const std::string& bytes, double timeoutMicros) {
  if (fd < 0) return false;
  size_t done = 0;
  auto start = std::chrono::steady_clock::now();
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      double spent = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
      if (spent >= timeoutMicros) return false;
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, toPollMillis(timeoutMicros - spent));
      continue;
    }
    return false;
  }
  return true;
}

bool setNonBlocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  return ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool setNonBlockingOwn(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  struct stat st {};
  if (flags < 0 || ::fstat(fd, &st) != 0) return false;
  // A regular file never keeps a read or write waiting, and a description
  // of its own would lose the shared offset.
  if (S_ISREG(st.st_mode)) return true;
  if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
    // Opening /proc/self/fd/N opens the pipe or terminal itself again: a
    // new description with flags of its own, put in place of the old one.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    int own = ::open(path.c_str(), (flags & O_ACCMODE) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (own >= 0) {
      bool ok = ::dup2(own, fd) == fd;
      ::close(own);
      if (ok) return true;
    }
  }
  return setNonBlocking(fd);
}

void ignoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

PipePair makePipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  return PipePair{fds[0], fds[1]};
}

void closeFd(int fd) {
  if (fd >= 0) ::close(fd);
}

void closeOwnedFd(int& fd) {
  closeFd(fd);
  fd = -1;
}

}  // namespace platform
