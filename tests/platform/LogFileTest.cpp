#include <gtest/gtest.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "TempDir.h"
#include "platform/LogFile.h"
#include "platform/TextFile.h"

namespace {

std::string content(const std::string& path) { return platform::readFileBytes(path).value_or("<none>"); }

// Runs `body` in a child process and returns its wait status.
template <typename F>
int inChild(F body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    body();
    ::_exit(99);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

}  // namespace

TEST(LogFile, EntriesGoOutWhenFlushedOrClosed) {
  testutil::TempDir dir;
  const std::string path = dir.file("log.txt");
  platform::LogFile f;
  ASSERT_TRUE(f.open(path));
  f.append("one\r\n");
  f.append("two\r\n");
  EXPECT_EQ(content(path), "");  // held in the buffer
  f.flush();
  EXPECT_EQ(content(path), "one\r\ntwo\r\n");
  f.append("three\r\n");
  f.close();
  EXPECT_EQ(content(path), "one\r\ntwo\r\nthree\r\n");
  f.append("after\r\n");  // closed: nothing
  EXPECT_FALSE(f.isOpen());

  // More than the buffer holds, in one entry and in many.
  ASSERT_TRUE(f.open(path));
  const std::string big(platform::LogFile::kBufferBytes + 10, 'x');
  f.append("a");
  f.append(big);
  EXPECT_EQ(content(path), "a" + big);
  std::string many;
  for (int i = 0; i < 20000; ++i) {
    const std::string e = std::to_string(i) + "\r\n";
    many += e;
    f.append(e);
  }
  f.close();
  EXPECT_EQ(content(path), "a" + big + many);
  EXPECT_FALSE(f.open(dir.file("no/such/folder/log.txt")));
}

TEST(LogFile, ASignalThatEndsTheProcessFindsTheLogComplete) {
  testutil::TempDir dir;
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGABRT}) {
    const std::string path = dir.file("log" + std::to_string(sig) + ".txt");
    const int status = inChild([&] {
      platform::flushLogsOnSignals();
      platform::LogFile f;
      f.open(path);
      f.append("written\r\n");
      f.flush();
      f.append("still in the buffer\r\n");
      ::raise(sig);
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
    EXPECT_EQ(content(path), "written\r\nstill in the buffer\r\n") << sig;
  }
}

TEST(LogFile, ACrashFindsTheLogComplete) {
  testutil::TempDir dir;
  for (int sig : {SIGSEGV, SIGBUS}) {
    const std::string path = dir.file("crash" + std::to_string(sig) + ".txt");
    const int status = inChild([&] {
      platform::flushLogsOnSignals();
      platform::LogFile f;
      f.open(path);
      f.append("before the crash\r\n");
      // The signal a crash brings (a null pointer written through would be
      // caught before it by the undefined-behaviour checks of a sanitizer
      // build).
      ::raise(sig);
    });
    // The crash itself goes on as before (a sanitizer's report included).
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 99) << sig;
    EXPECT_EQ(content(path), "before the crash\r\n") << sig;
  }
}
