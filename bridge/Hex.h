#pragma once
// Hex text of byte strings as the traffic log and the settings file write
// them (the shared helpers), and single numbers in hex for the log.
#include <string>

#include "core/ModGlobFunct.h"

namespace bridge {

using ModGlobFunct::StringaInHex;

// One byte per pair of hex digits; empty when a pair is not hex.
inline std::string HexInStringa(const std::string& hex) {
  std::string copia = hex;
  return ModGlobFunct::HexInStringa(copia);
}

// A number in hex without leading zeros ("0" for zero), as the log writes
// status codes.
std::string NumeroInHex(unsigned long value);

}  // namespace bridge
