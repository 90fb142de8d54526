#pragma once
// A PID's answer bytes as the scan tool shows them: the value, state text or
// trouble code that its definition makes of them, and its unit. Used on
// every refresh of the values view and for every row of the freeze frame.
#include <cstdint>
#include <string>
#include <vector>

#include "diagnosis/ModTesterDefinizioni.h"

namespace diagnosis::ModTester {

// The value text of definition `indice` for the answer text `risposta`: the
// data bytes in the order C, D, A, B, one char per byte. States show their
// text in language column `colonna`. "" for an index outside the table, a
// state test none of which holds, or a value too large to show.
std::string CalcolaValorePid(const std::string& risposta, int32_t indice, const std::vector<DefinizionePid>& tabella,
                             int32_t colonna);

// The unit of definition `indice`: the text after the first "_" of its
// format up to the next; "" without one or for an index outside the table.
std::string UnitaPid(int32_t indice, const std::vector<DefinizionePid>& tabella);

// Position of the lowest set bit of the byte, 8 when it is 0.
int32_t PrimoBitAttivo(uint8_t valore);

// The answer text of a monitored slot's four data bytes A, B, C, D.
std::string RispostaDaDati(int32_t a, int32_t b, int32_t c, int32_t d);

}  // namespace diagnosis::ModTester
