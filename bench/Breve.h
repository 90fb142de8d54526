#pragma once
// The short run: with KVR_BENCH_SHORT set (scripts/bench.sh --short, as CI
// runs every benchmark) each stretch of time and each loop is cut to a few
// rounds, enough to show that the benchmark still runs to its end and
// prints its figures. The figures of a short run mean nothing.
#include <algorithm>
#include <cstdlib>

namespace banco {

inline bool Breve() {
  static const bool breve = std::getenv("KVR_BENCH_SHORT") != nullptr;
  return breve;
}
// `secondi`, or at most one second in the short run.
inline double Secondi(double secondi) { return Breve() ? std::min(secondi, 1.0) : secondi; }
// `volte` rounds, or a twentieth of them (at least one) in the short run.
inline int Volte(int volte) { return Breve() ? std::max(1, volte / 20) : volte; }

}  // namespace banco
