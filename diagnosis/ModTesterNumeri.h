#pragma once
// The two number forms of the scan tool's definition files: whole numbers
// written in decimal or as "&H" hexadecimal (PID numbers, masks of the
// state tests), and numbers with the user's decimal separator (offsets,
// factors and the values the states compare with).
#include <cstdint>
#include <string>

namespace diagnosis::ModTester {

// Blanks around, optional sign, decimal digits; or "&H" and hex digits
// (up to 32 bits: &HFFFF is 65535, &HFFFFFFFF is -1). False for
// anything else or a value beyond 32 bits.
bool InteroVb(const std::string& testo, int64_t& valore);

// Blanks around, optional sign, digits with at most one decimal separator
// (ModMain::SeparatoreDecimale), at least one digit; or what InteroVb takes.
bool NumeroLocale(const std::string& testo, double& valore);

}  // namespace diagnosis::ModTester
