#pragma once
// Which PIDs the car supports and which the gas ECU monitors, kept in step
// with block 19: values 0..15 are the sixteen monitor slots (the PID each
// requests, 0 free), values 20 on the car's supported-PID bitmaps (PID p in
// value 20 + (p - 1) / 8, bit 7 - (p - 1) % 8). Seven PIDs have fixed
// slots; slots 8..15 take the user's other choices in definition order. The
// selection is also kept in bin/SelPar.ini, one definition index a line.
#include <cstdint>
#include <string>
#include <vector>

#include "diagnosis/ModTesterDefinizioni.h"

struct BloccoEcu;
struct ParametroScrittura;

namespace diagnosis::ModTester {

// The fixed slot of a PID, -1 when it has none (PID 1 counts here whatever
// its group state).
int32_t PostoFisso(uint8_t pid);

// True when the definition's slot is fixed: PID 1 on a group head, or PID
// 3, 4, 6, 7, 8, 9.
bool PidFisso(const DefinizionePid& d);

// True when the PID may be switched on: fixed, or slots 8..15 hold it
// already or have a free one before any other decides. A block shorter than
// its slots reads those slots as free.
bool PidMonitorabile(const BloccoEcu& blocco19, const DefinizionePid& d);

// True when block 19's bitmap marks the PID as supported; a bitmap byte past
// the block's end reads as not supported.
bool PidSupportatoDaBitmap(const BloccoEcu& blocco19, int32_t pid);

// Supported, monitored and slot of every definition, from block 19.
void SegnaPidSupportati(const BloccoEcu& blocco19, std::vector<DefinizionePid>& tabella);

// Rebuilds slots 0..15 of block 19 (in the image) from the definitions that
// are monitored and supported, and the sixteen pending edits that write
// them; with nothing placed the edit of slot 7 still asks for PID 1. A
// block shorter than sixteen values is lengthened so no slot is lost.
void ComponiPidMonitorati(BloccoEcu& blocco19, std::vector<DefinizionePid>& tabella,
                          std::vector<ParametroScrittura>& modifiche);

// Direction 0 reads the file and marks every definition it lists as
// monitored (clearing none); any other direction writes the file, one line
// per definition both monitored and supported. A file that cannot be read
// marks nothing; one that cannot be written is left alone.
void LeggiScriviSelPar(const std::string& percorso, std::vector<DefinizionePid>& tabella, int32_t direzione);

// The reading part from the file's bytes.
void LeggiSelParDaTesto(const std::string& bytes, std::vector<DefinizionePid>& tabella);
// The bytes the writing part writes.
std::string TestoSelPar(const std::vector<DefinizionePid>& tabella);

}  // namespace diagnosis::ModTester
