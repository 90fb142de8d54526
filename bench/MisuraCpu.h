#pragma once
// What the benchmarks read of a process's cost: its CPU time and how often
// it woke. On a virtual machine a wake-up costs tens of microseconds before
// any work is done, so a CPU share means little without the count of wakes
// and the price of a bare one on the same machine at the same moment.
#include <sys/resource.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace banco {

// CPU seconds of a process, all its threads: the scheduler's own nanosecond
// count where the kernel keeps it, else utime + stime, in 10 ms ticks.
inline double CpuSecondsOf(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid);
  {
    std::error_code ec;
    unsigned long long ns = 0;
    bool letto = false;
    for (const auto& t : std::filesystem::directory_iterator(dir + "/task", ec)) {
      std::ifstream f(t.path() / "schedstat");
      unsigned long long n = 0;
      if (f >> n) {
        ns += n;
        letto = true;
      }
    }
    if (letto) return ns / 1e9;
  }
  std::ifstream f(dir + "/stat");
  std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const size_t close = s.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(s.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stod(field);
  return ticks / 100.0;  // USER_HZ
}

inline double CpuSecondsSelf() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// Times the threads of a process gave up the CPU to wait (each ends in a
// wake) and were preempted, as the kernel counts them.
struct Risvegli {
  long volontari = 0, forzati = 0;
  long Totale() const { return volontari + forzati; }
  Risvegli operator-(const Risvegli& prima) const { return {volontari - prima.volontari, forzati - prima.forzati}; }
};

inline Risvegli RisvegliDi(pid_t pid) {
  Risvegli r;
  std::error_code ec;
  for (const auto& t : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream f(t.path() / "status");
    std::string chiave;
    long valore = 0;
    while (f >> chiave) {
      if (chiave == "voluntary_ctxt_switches:" && f >> valore) r.volontari += valore;
      else if (chiave == "nonvoluntary_ctxt_switches:" && f >> valore) r.forzati += valore;
    }
  }
  return r;
}

// The CPU that one bare timed sleep and wake costs this thread, in
// microseconds, over `volte` sleeps of `micros`: what the machine charges
// for a wake-up before any work is done.
inline double CostoRisveglioNudo(long micros, int volte) {
  auto cpu = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
  };
  const timespec pausa{micros / 1000000, (micros % 1000000) * 1000};
  const double c0 = cpu();
  for (int i = 0; i < volte; ++i) nanosleep(&pausa, nullptr);
  return volte > 0 ? (cpu() - c0) / volte : 0;
}

}  // namespace banco
