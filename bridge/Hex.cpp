/*
 * Prepends one digit per low nibble, so 26 gives "1A" and zero gives "0".
 */
#include "bridge/Hex.h"

namespace bridge {

std::string NumeroInHex(unsigned long value) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), d[value & 15]);
    value >>= 4;
  } while (value);
  return out;
}

}  // namespace bridge
