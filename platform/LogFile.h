#pragma once
// A log file written entry by entry through a buffer of its own: the entries
// go to the file in one write when the owner flushes (between bursts of
// work), when the buffer is full and when the file is closed. When the
// process is ended by a signal or crashes, what the buffers hold is written
// first (see flushLogsOnSignals), so the file is complete up to the last
// entry made.
#include <atomic>
#include <cstddef>
#include <string>

namespace platform {

class LogFile {
 public:
  LogFile() = default;
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Creates the file, or empties it. False when it cannot be opened.
  bool open(const std::string& path);
  bool isOpen() const { return fd_ >= 0; }
  // Adds to the buffer (straight to the file when it holds more than the
  // buffer); nothing while closed. Write failures are not reported.
  void append(const std::string& bytes);
  // Writes what the buffer holds.
  void flush();
  void close();

  static constexpr size_t kBufferBytes = 64 * 1024;

 private:
  friend void flushLogFilesNow();

  int fd_ = -1;
  // Read by the signal handler: the bytes from written_ to used_ are whole
  // entries not in the file yet.
  char buffer_[kBufferBytes];
  std::atomic<size_t> used_{0};
  std::atomic<size_t> written_{0};
};

// Makes the open log files of this process be written out when it is ended
// by SIGTERM, SIGINT or SIGHUP, or crashes (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT); the signal then takes the course it had before (its earlier
// handler, or the default). For a program's entry, not for libraries.
void flushLogsOnSignals();

}  // namespace platform
