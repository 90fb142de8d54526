#include "platform/Process.h"
#include "platform/EventPoll.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "platform/TextFile.h"
#include "platform/Wait.h"

namespace platform {

namespace {

std::string baseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The executable's file name of one process: the file it runs (full length,
// unlike the 15 characters of "comm"), else its argv[0], else "comm".
std::string processName(const std::string& dir) {
  char buf[PATH_MAX + 1];
  ssize_t n = ::readlink((dir + "/exe").c_str(), buf, PATH_MAX);
  if (n > 0) {
    std::string path(buf, static_cast<size_t>(n));
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
      path.resize(path.size() - deleted.size());
    }
    std::string name = baseName(path);
    if (!name.empty()) return name;
  }
  if (auto cmdline = readFileBytes(dir + "/cmdline", 65536)) {
    std::string argv0 = cmdline->substr(0, cmdline->find('\0'));
    std::string name = baseName(argv0);
    if (!name.empty()) return name;
  }
  if (auto comm = readFileBytes(dir + "/comm", 4096)) {
    std::string name = *comm;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\0')) name.pop_back();
    return name;
  }
  return {};
}

// State letter of /proc/<pid>/stat; 0 when the process is gone.
char processState(pid_t pid) {
  auto stat = readFileBytes("/proc/" + std::to_string(pid) + "/stat", 4096);
  if (!stat) return 0;
  // The name in brackets may itself hold ") ", so look from the last one.
  size_t close = stat->rfind(')');
  if (close == std::string::npos || close + 2 >= stat->size()) return 0;
  return (*stat)[close + 2];
}

// A zombie has ended: only its parent's reaping is left.
bool processGone(pid_t pid) {
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  char state = processState(pid);
  return state == 0 || state == 'Z' || state == 'X';
}

bool waitGone(pid_t pid, int ms) {
  const double deadline = monotonicMicros() + std::max(ms, 0) * 1000.0;
  for (;;) {
    if (processGone(pid)) return true;
    if (monotonicMicros() >= deadline) return false;
    sleepMicros(2000);
  }
}

// Children whose reaping had to be left for later: their owner went away
// while they still ran. Reaped whenever a child process is touched.
std::mutex pendingMutex;
std::vector<pid_t> pendingReap;

void reapPending() {
  std::lock_guard<std::mutex> lock(pendingMutex);
  pendingReap.erase(std::remove_if(pendingReap.begin(), pendingReap.end(),
                                   [](pid_t p) {
                                     int status = 0;
                                     pid_t r = ::waitpid(p, &status, WNOHANG);
                                     return r == p || (r < 0 && errno == ECHILD);
                                   }),
                    pendingReap.end());
}

// Writes without letting a closed pipe raise SIGPIPE in this process: the
// signal is blocked for the call and a SIGPIPE it raised is taken off the
// thread again. Nothing process-wide is changed.
ssize_t writeNoSigpipe(int fd, const char* data, size_t size) {
  sigset_t pipeSet, oldSet;
  sigemptyset(&pipeSet);
  sigaddset(&pipeSet, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipeSet, &oldSet);
  // A SIGPIPE of this thread's own can only be pending while it was already
  // blocked; only then is there one to leave alone.
  bool wasPending = false;
  if (sigismember(&oldSet, SIGPIPE)) {
    sigset_t pending;
    sigemptyset(&pending);
    ::sigpending(&pending);
    wasPending = sigismember(&pending, SIGPIPE);
  }
  ssize_t n = ::write(fd, data, size);
  int err = errno;
  if (n < 0 && err == EPIPE && !wasPending) {
    timespec zero {};
    while (::sigtimedwait(&pipeSet, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &oldSet, nullptr);
  errno = err;
  return n;
}

}  // namespace

std::vector<ProcessInfo> listProcesses() {
  std::vector<ProcessInfo> list;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return list;
  const uid_t me = ::getuid();
  while (dirent* entry = ::readdir(proc)) {
    const char* name = entry->d_name;
    if (*name == '\0' || std::strspn(name, "0123456789") != std::strlen(name)) continue;
    const std::string dir = std::string("/proc/") + name;
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || st.st_uid != me) continue;
    long pid = std::strtol(name, nullptr, 10);
    if (pid <= 0 || pid > INT_MAX) continue;
    ProcessInfo info;
    info.pid = static_cast<pid_t>(pid);
    info.name = processName(dir);
    if (info.name.empty()) continue;  // ended while it was read
    list.push_back(std::move(info));
  }
  ::closedir(proc);
  std::sort(list.begin(), list.end(),
            [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
  return list;
}

std::vector<pid_t> findProcesses(const std::string& name) {
  std::vector<pid_t> pids;
  if (name.empty()) return pids;
  auto lower = [](std::string s) {
    for (char& c : s) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
  };
  const std::string wanted = lower(name);
  const pid_t self = ::getpid();
  for (const auto& p : listProcesses()) {
    if (p.pid != self && lower(p.name) == wanted) pids.push_back(p.pid);
  }
  return pids;
}

bool endProcess(pid_t pid, int graceMs) {
  // 0 and negative pids name whole process groups, and this process must
  // never end itself this way.
  if (pid <= 0 || pid == ::getpid()) return false;
  if (::kill(pid, SIGTERM) != 0) return errno == ESRCH;
  if (waitGone(pid, graceMs)) return true;
  if (::kill(pid, SIGKILL) != 0) return errno == ESRCH;
  // SIGKILL cannot be refused; allow for a process stuck in the kernel.
  return waitGone(pid, 5000);
}

ChildProcess::~ChildProcess() {
  closeOwnedFd(in_);
  forgetDescriptor(out_);
  closeOwnedFd(out_);
  if (pid_ > 0 && !exited_) {
    // The child normally ends when its input closes; give it a moment, then
    // leave its reaping for later rather than hang here.
    const double deadline = monotonicMicros() + 1e6;
    while (running() && monotonicMicros() < deadline) sleepMicros(2000);
    if (!exited_) {
      std::lock_guard<std::mutex> lock(pendingMutex);
      pendingReap.push_back(pid_);
    }
  }
  reapPending();
}

bool ChildProcess::start(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDir) {
  if (program.empty()) return false;
  if (pid_ > 0) {
    if (running()) return false;
    closeOwnedFd(in_);
    forgetDescriptor(out_);
    closeOwnedFd(out_);
    pid_ = 0;
  }
  reapPending();
  buffer_.clear();
  exited_ = false;
  outputEnded_ = false;
  status_ = -1;

  int toChild[2] = {-1, -1};
  int fromChild[2] = {-1, -1};
  int errPipe[2] = {-1, -1};  // carries exec's errno; closes itself on success
  if (::pipe2(toChild, O_CLOEXEC) != 0) return false;
  if (::pipe2(fromChild, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) {
      if (fd >= 0) ::close(fd);
    }
    return false;
  }

  // Everything the child needs is made before fork.
  std::vector<std::string> argvStore;
  argvStore.push_back(program);
  argvStore.insert(argvStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  const char* dir = workingDir.empty() ? nullptr : workingDir.c_str();

  pid_t child = ::fork();
  if (child == 0) {
    // Only async-signal-safe calls from here to exec. The three pipe ends
    // first move above the standard descriptors, so none is overwritten
    // when they are put in place (the parent may have run with 0 or 1
    // closed, and then a pipe got that number).
    int inFd = ::fcntl(toChild[0], F_DUPFD_CLOEXEC, 10);
    int outFd = ::fcntl(fromChild[1], F_DUPFD_CLOEXEC, 10);
    int errFd = ::fcntl(errPipe[1], F_DUPFD_CLOEXEC, 10);
    auto fail = [&](int fd) {
      int e = errno;
      (void)!::write(fd, &e, sizeof e);
      ::_exit(127);
    };
    if (errFd < 0) fail(errPipe[1]);
    if (inFd < 0 || outFd < 0) fail(errFd);
    // dup2 leaves the copies on 0 and 1 open across exec.
    if (::dup2(inFd, 0) < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 3) < 0) fail(errFd);
    ::fcntl(3, F_SETFD, FD_CLOEXEC);
    if (dir != nullptr && ::chdir(dir) != 0) fail(3);
    // The child starts with plain signal handling whatever the parent set
    // (an ignored SIGPIPE would otherwise be inherited across exec).
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Nothing else of the parent's leaks into the child (descriptors made
    // without close-on-exec by libraries included).
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, 4u, ~0u, 0u) != 0)
#endif
    {
      long max = ::sysconf(_SC_OPEN_MAX);
      if (max < 0 || max > 65536) max = 65536;
      for (int fd = 4; fd < max; ++fd) ::close(fd);
    }
    ::execv(argv[0], argv.data());
    fail(3);
  }

  ::close(toChild[0]);
  ::close(fromChild[1]);
  ::close(errPipe[1]);
  if (child < 0) {
    ::close(toChild[1]);
    ::close(fromChild[0]);
    ::close(errPipe[0]);
    return false;
  }

  int childErrno = 0;
  ssize_t got;
  do {
    got = ::read(errPipe[0], &childErrno, sizeof childErrno);
  } while (got < 0 && errno == EINTR);
  ::close(errPipe[0]);
  if (got > 0) {
    // exec failed: the child has exited already.
    ::close(toChild[1]);
    ::close(fromChild[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    errno = childErrno;
    return false;
  }

  pid_ = child;
  in_ = toChild[1];
  out_ = fromChild[0];
  ::fcntl(in_, F_SETFL, ::fcntl(in_, F_GETFL) | O_NONBLOCK);
  ::fcntl(out_, F_SETFL, ::fcntl(out_, F_GETFL) | O_NONBLOCK);
  return true;
}

bool ChildProcess::running() {
  if (pid_ <= 0 || exited_) return false;
  int status = 0;
  pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    exited_ = true;
    status_ = status;
    return false;
  }
  if (r < 0 && errno == ECHILD) {  // reaped elsewhere
    exited_ = true;
    return false;
  }
  return true;
}

int ChildProcess::exitCode() const {
  if (!exited_ || status_ < 0) return -1;
  if (WIFEXITED(status_)) return WEXITSTATUS(status_);
  return -1;
}

bool ChildProcess::write(const std::string& bytes, int timeoutMs) {
  if (in_ < 0) return false;
  const char* data = bytes.data();
  size_t left = bytes.size();
  const double deadline = monotonicMicros() + std::max(timeoutMs, 0) * 1000.0;
  while (left > 0) {
    ssize_t n = writeNoSigpipe(in_, data, left);
    if (n > 0) {
      data += n;
      left -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The child is not reading: wait for room, but not for ever.
      double now = monotonicMicros();
      if (now >= deadline) return false;
      pollfd p {in_, POLLOUT, 0};
      int ms = static_cast<int>(std::min((deadline - now) / 1000.0 + 1, 100.0));
      ::poll(&p, 1, ms);
      continue;
    }
    return false;  // EPIPE: the child closed its input or died
  }
  return true;
}

void ChildProcess::fill() {
  if (out_ < 0) return;
  char buf[65536];
  // Reading ahead is bounded so a flooding child cannot exhaust memory;
  // the rest stays in the pipe until it is read.
  while (buffer_.size() < kMaxReadAhead) {
    const size_t want = std::min(sizeof buf, kMaxReadAhead - buffer_.size());
    ssize_t n = ::read(out_, buf, want);
    if (n > 0) {
      buffer_.append(buf, static_cast<size_t>(n));
      // A pipe gives all it holds at once: a short read left it empty, and
      // asking again would only hear so.
      if (static_cast<size_t>(n) < want) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) outputEnded_ = true;
    break;  // EAGAIN (nothing now), end of file, or an error
  }
}

size_t ChildProcess::bytesAvailable() {
  fill();
  return buffer_.size();
}

std::string ChildProcess::read(size_t max) {
  if (buffer_.size() < max) fill();
  size_t n = std::min(max, buffer_.size());
  std::string out = buffer_.substr(0, n);
  buffer_.erase(0, n);
  return out;
}

void ChildProcess::closeInput() { closeOwnedFd(in_); }

void ChildProcess::kill(int graceMs) {
  if (pid_ <= 0 || !running()) return;
  endProcess(pid_, graceMs);
  // endProcess saw it end (a zombie now) or gave up after SIGKILL; reap
  // without blocking in either case.
  const double deadline = monotonicMicros() + 1e6;
  while (running() && monotonicMicros() < deadline) sleepMicros(2000);
}

}  // namespace platform
