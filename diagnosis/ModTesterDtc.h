#pragma once
// Trouble codes between the two bytes the car's engine ECU sends and the
// five-character text the installer reads and types (letter, a digit 0-3,
// three upper-case hex digits: P0171, U0100). The scan tool's code lists,
// the PID values that are codes and the OBD page's selective error list all
// go through these, so one code always reads the same everywhere.
#include <cstdint>
#include <string>

namespace diagnosis::ModTester {

// Text of the code whose high byte is `alto` and low byte `basso` (only
// their low 8 bits count): 0x01, 0x71 give P0171; 0xC1, 0x00 give U0100.
std::string TestoDtc(int32_t alto, int32_t basso);

// Text of the two bytes of `risposta` (one char per byte) at the 1-based
// position `inizio` and the one after it; "" when either lies outside.
std::string TestoDtcDaRisposta(const std::string& risposta, int32_t inizio);

// The 16-bit code of a trouble-code text (case does not matter; the caller
// trims blanks): true with the code in `codice`, or false with 0 there when
// the text is no trouble code. P0000 is valid and gives 0.
bool CodiceDtcDaTesto(const std::string& testo, int32_t& codice);

}  // namespace diagnosis::ModTester
