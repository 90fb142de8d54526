#pragma once
// The staged tree the benchmarks run: KVR_STAGE when set, else "stage"
// beside the benchmark's own folder (build/bench -> build/stage).
#include <cstdlib>
#include <filesystem>

namespace banco {

inline std::filesystem::path Stage() {
  const char* s = std::getenv("KVR_STAGE");
  if (s) return s;
  return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "stage";
}

}  // namespace banco
