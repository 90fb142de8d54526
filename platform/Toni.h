#pragma once
// The short tones of the pages (a cancelled value entry, the working
// point leaving its window): one replaceable hook, so the program plays
// them without blocking and tests record them.
#include <functional>

namespace platform {

// Plays `hz` for `ms`; empty: silent. The program installs its default.
inline std::function<void(int hz, int ms)> Tono;

inline void Suona(int hz, int ms) {
  if (Tono) Tono(hz, ms);
}

}  // namespace platform
