#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "TempDir.h"
#include "platform/Clock.h"
#include "platform/Process.h"

using platform::ChildProcess;

namespace {

bool procEntryExists(pid_t pid) {
  return std::filesystem::exists("/proc/" + std::to_string(pid));
}

// Reads from the child until `count` bytes came or 10 s passed.
std::string readAtLeast(ChildProcess& child, size_t count) {
  std::string got;
  const double deadline = platform::monotonicMicros() + 10e6;
  while (got.size() < count && platform::monotonicMicros() < deadline) {
    if (child.bytesAvailable() == 0) {
      pollfd p {child.readFd(), POLLIN, 0};
      ::poll(&p, 1, 100);
    }
    got += child.read(count - got.size());
  }
  return got;
}

// Waits until the child has ended and been reaped by running().
bool endsWithin(ChildProcess& child, double micros) {
  const double deadline = platform::monotonicMicros() + micros;
  while (child.running()) {
    if (platform::monotonicMicros() > deadline) return false;
    platform::sleepMicros(2000);
  }
  return true;
}

}  // namespace

TEST(ChildProcess, CatEchoesEveryByte) {
  ChildProcess cat;
  ASSERT_TRUE(cat.start("/bin/cat"));
  EXPECT_GT(cat.pid(), 0);
  EXPECT_TRUE(cat.running());
  std::string bytes;
  for (int round = 0; round < 3; ++round) {
    for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
  }
  ASSERT_TRUE(cat.write(bytes));
  EXPECT_EQ(readAtLeast(cat, bytes.size()), bytes);

  // More than a pipe holds: the writer must not deadlock while cat's
  // output fills up, so read while writing.
  std::string big(300000, 'z');
  std::string echoed;
  for (size_t off = 0; off < big.size(); off += 30000) {
    ASSERT_TRUE(cat.write(big.substr(off, 30000)));
    echoed += readAtLeast(cat, 30000);
  }
  EXPECT_EQ(echoed, big);
  EXPECT_EQ(cat.read(10), "");  // nothing left, and no blocking

  cat.closeInput();
  EXPECT_FALSE(cat.write("x"));
  ASSERT_TRUE(endsWithin(cat, 10e6));
  EXPECT_EQ(cat.exitCode(), 0);
  EXPECT_FALSE(procEntryExists(cat.pid()));  // reaped: no zombie
}

TEST(ChildProcess, WriteToDeadChildFailsWithoutKillingUs) {
  ChildProcess cat;
  ASSERT_TRUE(cat.start("/bin/cat"));
  const pid_t pid = cat.pid();
  cat.kill(1000);
  EXPECT_FALSE(cat.running());
  EXPECT_FALSE(procEntryExists(pid));
  // The pipe has no reader now: the write fails and SIGPIPE must not end
  // this test program.
  EXPECT_FALSE(cat.write("hello"));
  EXPECT_FALSE(cat.write(std::string(100000, 'a')));
  EXPECT_EQ(cat.exitCode(), -1);  // ended by a signal
}

TEST(ChildProcess, OutputLeftAfterExitCanStillBeRead) {
  testutil::TempDir dir;
  ChildProcess pwd;
  ASSERT_TRUE(pwd.start("/bin/pwd", {}, dir.path()));
  ASSERT_TRUE(endsWithin(pwd, 10e6));
  std::string out = readAtLeast(pwd, dir.path().size() + 1);
  EXPECT_EQ(out, std::filesystem::canonical(dir.path()).string() + "\n");
}

TEST(ChildProcess, StartFailures) {
  ChildProcess child;
  EXPECT_FALSE(child.start("/no/such/program"));
  EXPECT_FALSE(child.start(""));
  EXPECT_FALSE(child.start("/bin/cat", {}, "/no/such/folder"));
  EXPECT_FALSE(child.running());
  EXPECT_FALSE(child.write("x"));
  EXPECT_EQ(child.bytesAvailable(), 0u);
  // The object can still start a program after the failures.
  ASSERT_TRUE(child.start("/bin/echo", {"a b", "c"}));
  EXPECT_EQ(readAtLeast(child, 6), "a b c\n");
}

TEST(ChildProcess, ChildGetsOnlyItsStandardDescriptors) {
  // A descriptor opened without close-on-exec, as a careless library might.
  int leaked = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 0);
  ChildProcess sh;
  ASSERT_TRUE(sh.start("/bin/sh", {"-c", "ls /proc/$$/fd | tr '\\n' ' '"}));
  ASSERT_TRUE(endsWithin(sh, 10e6));
  std::string out = readAtLeast(sh, 6);
  out += sh.read(1000);
  ::close(leaked);
  EXPECT_EQ(out.find(" " + std::to_string(leaked) + " "), std::string::npos) << out;
  EXPECT_EQ(out.rfind("0 1 2 ", 0), 0u) << out;
}

TEST(ChildProcess, DestructorReapsAChildThatEndsOnEndOfInput) {
  pid_t pid = 0;
  {
    ChildProcess cat;
    ASSERT_TRUE(cat.start("/bin/cat"));
    pid = cat.pid();
  }
  EXPECT_FALSE(procEntryExists(pid));
}

TEST(ChildProcess, WriteGivesUpWhenTheChildReadsNothing) {
  ChildProcess sleeper;
  ASSERT_TRUE(sleeper.start("/bin/sleep", {"60"}));
  const double before = platform::monotonicMicros();
  EXPECT_FALSE(sleeper.write(std::string(1 << 20, 'x'), 200));
  EXPECT_GE(platform::monotonicMicros() - before, 150e3);
  sleeper.kill(1000);
  EXPECT_FALSE(sleeper.running());
}

TEST(Process, EndProcessEndsSleepingChildAndOneThatIgnoresTerm) {
  ChildProcess sleeper;
  ASSERT_TRUE(sleeper.start("/bin/sleep", {"60"}));
  EXPECT_TRUE(platform::endProcess(sleeper.pid(), 5000));
  EXPECT_TRUE(endsWithin(sleeper, 5e6));

  // An ignored signal stays ignored across exec: this sleep ignores SIGTERM.
  ChildProcess stubborn;
  ASSERT_TRUE(stubborn.start("/bin/sh", {"-c", "trap '' TERM; echo ready; exec sleep 60"}));
  ASSERT_EQ(readAtLeast(stubborn, 6), "ready\n");
  const double before = platform::monotonicMicros();
  EXPECT_TRUE(platform::endProcess(stubborn.pid(), 300));
  EXPECT_GE(platform::monotonicMicros() - before, 250e3);  // SIGTERM was not enough
  EXPECT_TRUE(endsWithin(stubborn, 5e6));
}

TEST(Process, EndProcessRefusesGroupsAndItself) {
  EXPECT_FALSE(platform::endProcess(0));
  EXPECT_FALSE(platform::endProcess(-1));
  EXPECT_FALSE(platform::endProcess(-::getpgrp()));
  EXPECT_FALSE(platform::endProcess(::getpid()));
}

TEST(Process, ListFindsFullNamesBeyondFifteenCharacters) {
  auto list = platform::listProcesses();
  auto self = std::find_if(list.begin(), list.end(),
                           [](const platform::ProcessInfo& p) { return p.pid == ::getpid(); });
  ASSERT_NE(self, list.end());
  EXPECT_EQ(self->name, "kvr_platform_tests");

  // A name no other process has, well past the kernel's 15 characters: the
  // test looks only at the child it starts, never at what else runs on the
  // machine (end-to-end tests start bridges beside it).
  testutil::TempDir dir;
  const std::string name = "KvrProcTest_" + std::to_string(::getpid()) + "_" +
                           std::filesystem::path(dir.path()).filename().string() + "_with_a_long_name";
  ASSERT_GT(name.size(), 15u);
  std::filesystem::copy_file("/bin/sleep", dir.file(name));
  std::filesystem::permissions(dir.file(name), std::filesystem::perms::owner_all);
  ChildProcess child;
  ASSERT_TRUE(child.start(dir.file(name), {"60"}));
  std::string anyCase = name;
  for (size_t i = 0; i < anyCase.size(); i += 2) anyCase[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(anyCase[i])));
  auto found = platform::findProcesses(anyCase);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], child.pid());
  // Only the whole name finds it: not the 15 characters the kernel keeps.
  auto cut = platform::findProcesses(name.substr(0, 15));
  EXPECT_EQ(std::find(cut.begin(), cut.end(), child.pid()), cut.end());
  EXPECT_TRUE(platform::findProcesses("").empty());
  child.kill(1000);
  auto after = platform::findProcesses(name);
  EXPECT_EQ(std::find(after.begin(), after.end(), child.pid()), after.end());
}
