#pragma once
// Running processes and child programs on two pipes.
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

struct ProcessInfo {
  pid_t pid = 0;
  std::string name;  // executable file name, as /proc gives it (no folder)
};

// Every running process of this user, read from /proc; empty when /proc
// cannot be read.
std::vector<ProcessInfo> listProcesses();

// Ends the process by its pid: SIGTERM, then SIGKILL after `graceMs` when it
// still runs. Returns true when the process is gone afterwards. Never goes
// through a shell.
bool endProcess(pid_t pid, int graceMs = 1000);

// The pids of this user's processes whose executable file name is `name`,
// compared without regard to case (this process left out).
std::vector<pid_t> findProcesses(const std::string& name);

// A program started with its standard input and output on two pipes (the
// bridge, as the main program runs it). Standard error is inherited.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();  // closes the pipes and reaps the child; does not kill it
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts `program` (a path, run without a shell) with `args`, in
  // `workingDir` when not empty. Returns false when it could not be started.
  bool start(const std::string& program, const std::vector<std::string>& args = {},
             const std::string& workingDir = {});
  bool running();  // false once the child has exited (it is reaped then)
  pid_t pid() const { return pid_; }

  // Writes all of `bytes` to the child's standard input; false when the pipe
  // is closed (the child died) or the child took in nothing for `timeoutMs`.
  bool write(const std::string& bytes, int timeoutMs = 10000);
  // Bytes that can be read now without blocking (reads ahead into a buffer).
  size_t bytesAvailable();
  // Bytes already read ahead, without looking at the pipe.
  size_t buffered() const { return buffer_.size(); }
  // Reads up to `max` bytes of what is available now, without blocking.
  std::string read(size_t max);
  // True once a read found the child's standard output closed. A child that
  // ends closes it (unless a process of its own still holds it), so while
  // this is false there is no need to ask whether it ended.
  bool outputEnded() const { return outputEnded_; }
  // File descriptor of the child's standard output, for waitUntil().
  int readFd() const { return out_; }
  // Closes the child's standard input (it sees end of file).
  void closeInput();
  // Ends the child (endProcess) and reaps it.
  void kill(int graceMs = 1000);
  // The child's exit status once running() said false; -1 when it was
  // ended by a signal or is unknown.
  int exitCode() const;

  // Most bytes read ahead into the buffer; the rest waits in the pipe.
  static constexpr size_t kMaxReadAhead = 16u * 1024u * 1024u;

 private:
  void fill();
  pid_t pid_ = 0;
  int in_ = -1;   // our end of the child's standard input
  int out_ = -1;  // our end of the child's standard output
  std::string buffer_;
  bool exited_ = false;
  bool outputEnded_ = false;
  int status_ = -1;  // waitpid status once exited
};

}  // namespace platform
