#pragma once
// The bridge's one loop sleeps in poll(): on its standard input, on the open
// serial port, and until its next due job. These helpers keep every POSIX
// call of that loop inside the platform layer.
#include <cstddef>
#include <string>
#include <vector>

namespace platform {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;

struct PollEntry {
  int fd = -1;            // entries below 0 are skipped
  bool readable = false;  // data waits (or end of file / hang-up: a read tells which)
};

// Sleeps until one entry is readable or `timeoutMicros` has passed (below 0:
// no limit). With no usable entry it is a plain sleep. Returns true when an
// entry became readable.
bool pollReadable(std::vector<PollEntry>& entries, double timeoutMicros);

enum class ReadOutcome { Data, NothingWaiting, EndOfFile, Failed };

// Appends to `out` what can be read from `fd` now, at most `max` bytes,
// without blocking.
ReadOutcome readAvailable(int fd, std::string& out, size_t max = 65536);
// The same for a descriptor already made non-blocking: one read, without
// the look that keeps readAvailable from blocking on any other.
ReadOutcome readNonBlocking(int fd, std::string& out, size_t max = 65536);

// Writes every byte, waiting for room when the pipe is full (at most
// `timeoutMicros` in all). False when the reader has gone or stays full.
bool writeAll(int fd, const std::string& bytes, double timeoutMicros = 5000000);

// Makes reads and writes on `fd` return at once instead of blocking.
bool setNonBlocking(int fd);

// The same for this process's own use of a standard descriptor: `fd` is
// reopened as a description of its own (a pipe or a terminal), so a parent
// or shell that shares the old one keeps its blocking reads and writes.
// Where that cannot be done (a socket) the shared description is changed.
bool setNonBlockingOwn(int fd);

// A write to a pipe whose reader has gone must fail, not end the process.
void ignoreBrokenPipe();

// A pipe (tests drive the bridge loop through one): {read end, write end};
// both -1 on failure.
struct PipePair {
  int readFd = -1;
  int writeFd = -1;
};
PipePair makePipe();
void closeFd(int fd);
// Closes a descriptor this object owns and marks it closed (-1).
void closeOwnedFd(int& fd);

}  // namespace platform
