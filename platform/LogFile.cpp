#include "platform/LogFile.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

// Writes what every open log holds (the signal handler's work).
void flushLogFilesNow();

namespace {

// The open log files, for the signal handler. A handful is plenty: a
// program keeps one log.
constexpr int kMaxLogFiles = 8;
std::atomic<LogFile*> openLogs[kMaxLogFiles];

void registerLog(LogFile* f) {
  for (auto& slot : openLogs) {
    LogFile* empty = nullptr;
    if (slot.compare_exchange_strong(empty, f)) return;
  }
}

void unregisterLog(LogFile* f) {
  for (auto& slot : openLogs) {
    LogFile* mine = f;
    slot.compare_exchange_strong(mine, nullptr);
  }
}

// Only async-signal-safe calls: write(2) in a loop.
void writeFully(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

constexpr int kLogSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction earlierActions[sizeof kLogSignals / sizeof kLogSignals[0]];

void onSignal(int sig, siginfo_t* info, void*) {
  const int saved = errno;
  flushLogFilesNow();
  for (size_t i = 0; i < sizeof kLogSignals / sizeof kLogSignals[0]; ++i) {
    if (kLogSignals[i] == sig) ::sigaction(sig, &earlierActions[i], nullptr);
  }
  errno = saved;
  // A fault of an instruction comes back when the instruction runs again,
  // now to the earlier handler; a signal that was sent is sent again.
  const bool fault = (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) && info != nullptr &&
                     info->si_code > 0;
  if (!fault) ::raise(sig);
}

}  // namespace

void flushLogFilesNow() {
  for (auto& slot : openLogs) {
    LogFile* f = slot.load();
    if (f == nullptr || f->fd_ < 0) continue;
    const size_t from = f->written_.load(), to = f->used_.load();
    if (to > from) writeFully(f->fd_, f->buffer_ + from, to - from);
    f->written_.store(to);
  }
}

LogFile::~LogFile() { close(); }

bool LogFile::open(const std::string& path) {
  close();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd_ < 0) return false;
  used_.store(0);
  written_.store(0);
  registerLog(this);
  return true;
}

void LogFile::append(const std::string& bytes) {
  if (fd_ < 0 || bytes.empty()) return;
  if (used_.load() + bytes.size() > kBufferBytes) flush();
  if (bytes.size() > kBufferBytes) {
    writeFully(fd_, bytes.data(), bytes.size());
    return;
  }
  const size_t used = used_.load();
  std::memcpy(buffer_ + used, bytes.data(), bytes.size());
  // The handler sees the entry only once it is whole.
  std::atomic_signal_fence(std::memory_order_release);
  used_.store(used + bytes.size());
}

void LogFile::flush() {
  if (fd_ < 0) return;
  // What went out is marked as it goes, so a signal in the middle writes
  // only the rest.
  for (;;) {
    const size_t from = written_.load(), to = used_.load();
    if (from >= to) break;
    ssize_t n = ::write(fd_, buffer_ + from, to - from);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // a failing disk loses the entries, as a failed write did before
    written_.store(from + static_cast<size_t>(n));
  }
  used_.store(0);
  written_.store(0);
}

void LogFile::close() {
  if (fd_ < 0) return;
  flush();
  unregisterLog(this);
  ::close(fd_);
  fd_ = -1;
}

void flushLogsOnSignals() {
  struct sigaction sa {};
  sa.sa_sigaction = onSignal;
  sigemptyset(&sa.sa_mask);
  // Every other of these signals waits while the logs are written.
  for (int s : kLogSignals) sigaddset(&sa.sa_mask, s);
  sa.sa_flags = SA_RESTART | SA_SIGINFO;
  for (size_t i = 0; i < sizeof kLogSignals / sizeof kLogSignals[0]; ++i) {
    ::sigaction(kLogSignals[i], &sa, &earlierActions[i]);
  }
}

}  // namespace platform
