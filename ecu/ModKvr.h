#pragma once
// Helpers several pages share: opening documents, the
// texts of the diagnosis self-test errors, the self-adaptation state, the
// pending edits of an adaptation parameter set, and the OBD protocols the
// ECU is asked to try.
#include <array>
#include <cstdint>
#include <string>

namespace ModKvr {

// Index of the dictionary entry after the marker "[KVR_Err2]" in language 0;
// -1 without the marker.
inline int32_t BaseErroriWizard = -1;

// Opens the file with the desktop's program for it; true when it was handed
// over.
bool ApriDocumento(const std::string& percorso);

void TrovaErroriWizard();
// Text of a self-test error code (-1 to -6) in the current language; empty
// for other codes or without the marker.
std::string TestoErroreWizard(int8_t codice, int16_t f1, int16_t f2, int16_t f3);

// Self-adaptation on (bit 0x04 or 0x08 of block 2 value 2); false before
// block 2 has been read.
bool AdattamentoAttivo();
// OBD self-adaptation on (bit 0x20 of block 2 value 2 or bit 0x10 of value 5).
bool AdattamentoObdAttivo();

// Turns a 20-value adaptation set into the pending edits of blocks 3 and 14
// and the configuration bytes' write copy. Values for a configuration byte
// outside 0..255 are clamped to it.
void PreparaModificheObd(const std::array<int32_t, 20>& parametri);

}  // namespace ModKvr

namespace ModEvoObd {

// Advances the code to the next protocol to try and returns the 3-byte
// protocol request (family byte, code, 1).
std::string ProtocolloSuccessivo(uint8_t& codice);

// Name of a protocol code; empty for codes outside 1..11.
std::string NomeProtocollo(uint8_t codice);

}  // namespace ModEvoObd
