/* The floor of the polling benchmark: the smallest client and bridge that
 * do only what the wire and the pipe between them ask, so that the
 * benchmark can say how much of the programs' CPU share is the machine's
 * price for the wire's wakes. The client asks for block 1 every 50 ms (and
 * for block 2 after every sixth, as the live poll does) over a pipe; the
 * bridge writes each request to the pseudo-terminal a byte at a time with
 * the byte pacing after every byte but the last, sleeps to the answer's
 * end as it learnt it from the first answer of that request, reads the
 * answer and hands it back in one write. Nothing else: no event loop, no
 * log, no window.
 *
 *   link_poll_floor DEVICE SECONDS PACE_US
 *
 * prints one line: "floor WALL_S CLIENT_CPU_S BRIDGE_CPU_S CLIENT_WAKES
 * CLIENT_PREEMPTIONS BRIDGE_WAKES BRIDGE_PREEMPTIONS EXCHANGES FAILED". */
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static void add_ns(struct timespec* t, long ns) {
  t->tv_nsec += ns;
  while (t->tv_nsec >= 1000000000L) {
    t->tv_nsec -= 1000000000L;
    t->tv_sec += 1;
  }
}

static long since_ns(const struct timespec* a) {
  struct timespec b;
  clock_gettime(CLOCK_MONOTONIC, &b);
  return (b.tv_sec - a->tv_sec) * 1000000000L + (b.tv_nsec - a->tv_nsec);
}

static double cpu_s(const struct rusage* u) {
  return u->ru_utime.tv_sec + u->ru_utime.tv_usec / 1e6 + u->ru_stime.tv_sec + u->ru_stime.tv_usec / 1e6;
}

/* Reads one answer frame (length in its third byte, plus head and check)
 * from the device; its size, or -1 when the ECU stayed silent for a second. */
static int read_answer(int fd, unsigned char* a, int room) {
  int got = 0, need = 3;
  while (got < need) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) return -1;
    const ssize_t k = read(fd, a + got, (size_t)(room - got));
    if (k <= 0) return -1;
    got += (int)k;
    if (got >= 3) need = a[2] + 2 < room ? a[2] + 2 : room;
  }
  return got;
}

static int bridge(const char* device, int requests, int answers, long pace_ns) {
  const int fd = open(device, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 1;
  struct termios t;
  if (tcgetattr(fd, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
  }
  tcflush(fd, TCIOFLUSH);
  long learnt[256] = {0}; /* answer time after the last byte, by command */
  unsigned char r[64], a[512];
  for (;;) {
    const ssize_t n = read(requests, r, sizeof r);
    if (n <= 0) break;
    struct timespec at;
    clock_gettime(CLOCK_MONOTONIC, &at);
    for (ssize_t i = 0; i < n; ++i) {
      if (write(fd, r + i, 1) != 1) return 1;
      if (i + 1 < n) {
        add_ns(&at, pace_ns);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, NULL);
      }
    }
    struct timespec sent;
    clock_gettime(CLOCK_MONOTONIC, &sent);
    const unsigned char cmd = n > 3 ? r[3] : 0;
    if (learnt[cmd] > 0) {
      struct timespec end = sent;
      add_ns(&end, learnt[cmd]);
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, NULL);
    }
    int got = read_answer(fd, a, (int)sizeof a);
    if (got > 0 && learnt[cmd] == 0) learnt[cmd] = since_ns(&sent);
    if (got < 0) got = 0; /* an empty answer: the client counts it failed */
    if (write(answers, a, (size_t)got > 0 ? (size_t)got : 1) < 0) return 1;
  }
  close(fd);
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: link_poll_floor DEVICE SECONDS PACE_US\n");
    return 2;
  }
  const double seconds = atof(argv[2]);
  const long pace_ns = atol(argv[3]) * 1000L;
  int req[2], ans[2];
  if (pipe2(req, O_CLOEXEC) != 0 || pipe2(ans, O_CLOEXEC) != 0) return 1;
  const pid_t b = fork();
  if (b < 0) return 1;
  if (b == 0) {
    close(req[1]);
    close(ans[0]);
    _exit(bridge(argv[1], req[0], ans[1], pace_ns));
  }
  close(req[0]);
  close(ans[1]);

  static const unsigned char block1[] = {0x41, 0x02, 0x03, 0x0C, 0x4C};
  static const unsigned char block2[] = {0x41, 0x02, 0x03, 0x0D, 0x4D};
  unsigned char a[512];
  int exchanges = 0, failed = 0;
  /* One exchange first, so the bridge has learnt the answer's time. */
  if (write(req[1], block1, sizeof block1) < 0 || read(ans[0], a, sizeof a) <= 0) return 1;
  if (write(req[1], block2, sizeof block2) < 0 || read(ans[0], a, sizeof a) <= 0) return 1;

  struct rusage u0, u1;
  getrusage(RUSAGE_SELF, &u0);
  struct timespec start, next;
  clock_gettime(CLOCK_MONOTONIC, &start);
  next = start;
  const int ticks = (int)(seconds * 20);
  for (int k = 0; k < ticks; ++k) {
    add_ns(&next, 50000000L);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL);
    for (int second = 0; second < (k % 6 == 5 ? 2 : 1); ++second) {
      const unsigned char* frame = second ? block2 : block1;
      if (write(req[1], frame, 5) != 5) return 1;
      const ssize_t got = read(ans[0], a, sizeof a);
      if (got <= 0) return 1;
      ++exchanges;
      failed += got < 4;
    }
  }
  const double wall = since_ns(&start) / 1e9;
  getrusage(RUSAGE_SELF, &u1);
  close(req[1]);
  int status = 0;
  struct rusage ub;
  if (wait4(b, &status, 0, &ub) != b || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  /* The bridge's count is its whole life; its start-up is two exchanges and
   * an open, against the hundreds of the run. */
  printf("floor %.3f %.6f %.6f %ld %ld %ld %ld %d %d\n", wall, cpu_s(&u1) - cpu_s(&u0), cpu_s(&ub),
         u1.ru_nvcsw - u0.ru_nvcsw, u1.ru_nivcsw - u0.ru_nivcsw, ub.ru_nvcsw, ub.ru_nivcsw, exchanges, failed);
  return 0;
}
