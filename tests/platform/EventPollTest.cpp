#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "TempDir.h"
#include "platform/EventPoll.h"

namespace {

bool nonBlocking(int fd) { return (::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0; }

}  // namespace

TEST(EventPoll, OwnNonBlockingPipeLeavesTheSharedDescriptionAlone) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // What a parent would still hold of the same description.
  const int shared = ::dup(fds[1]);
  ASSERT_TRUE(platform::setNonBlockingOwn(fds[1]));
  EXPECT_TRUE(nonBlocking(fds[1]));
  EXPECT_FALSE(nonBlocking(shared));
  // Still the same pipe: what goes in comes out at the read end.
  ASSERT_EQ(::write(fds[1], "ab", 2), 2);
  ASSERT_EQ(::write(shared, "c", 1), 1);
  std::string got;
  EXPECT_EQ(platform::readAvailable(fds[0], got), platform::ReadOutcome::Data);
  EXPECT_EQ(got, "abc");
  // A full pipe makes a write give up after its limit instead of blocking.
  EXPECT_FALSE(platform::writeAll(fds[1], std::string(1 << 20, 'x'), 100000));
  ::close(shared);
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(EventPoll, OwnNonBlockingLeavesARegularFileAsItIs) {
  testutil::TempDir dir;
  int fd = ::open(dir.file("out").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "one", 3), 3);
  EXPECT_TRUE(platform::setNonBlockingOwn(fd));
  ASSERT_EQ(::write(fd, "two", 3), 3);
  ::close(fd);
  fd = ::open(dir.file("out").c_str(), O_RDONLY);
  char buf[16] = {};
  EXPECT_EQ(::read(fd, buf, sizeof buf), 6);
  EXPECT_EQ(std::string(buf), "onetwo");
  ::close(fd);
  EXPECT_FALSE(platform::setNonBlockingOwn(-1));
}
