#pragma once
// The main program's link to the bridge: the bridge runs as a child process
// whose standard input and output are two pipes; the program writes one
// request packet at a time and waits for its one answer.
//
// Request packet: total length (low byte first), instruction, five header
// bytes (0), payload. Answer packet: total length (HIGH byte first),
// instruction, link status, reserved, bridge mode, port, result, payload.
// Packets and payloads are byte strings (one raw byte per char).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ModMain {
// The main window's link state (0 searching, 2 connected and idle, 3
// executing, 4 offline, 5 closing, 6 firmware update, 7 auto-tuning). The
// main window owns it; it lives here because the link client is the lowest
// layer that reads it: a lost link raises the connect request only in the
// states that can reconnect.
inline int32_t StatoConnessione = 0;
}  // namespace ModMain

namespace ModPipe {

// ---- Answer state: written only by InterpretaRisposta ----

// Updated only by an answer that passes the length check.
inline int32_t StatoRisposta = 0;   // link status: 1 = ECU linked
// Header byte 4 of an ECU transaction's answer: how many of the bridge's
// tries met an ECU that did not answer within its wait (0 from a bridge
// that does not count them).
inline int32_t SilenziRisposta = 0;
inline int32_t BancoCorrente = 0;   // bridge mode: 0 normal, 1 buffered, 2 direct
inline int32_t PortaCorrente = 0;   // port in use: 0 = USB interface, n = COMn
inline int32_t EsitoRisposta = 0;   // bridge's result code
// Set by every answer read.
inline int32_t IstruzioneRisposta = -1;  // instruction answered; -1 when the length check failed
inline std::string UltimaRisposta;       // payload as the instruction requires; empty on a failed check

// Results of InviaComando and InterpretaRisposta.
inline constexpr int kRispostaOk = 0;
inline constexpr int kLunghezzaErrata = 1;   // shorter than 8, or length field differs
inline constexpr int kIstruzioneErrata = 2;  // instruction code above 17
inline constexpr int kDatiCorti = 3;         // payload too short for its instruction
inline constexpr int kNessunaRisposta = 4;   // not written, or no answer in three windows

// Largest payload the 16-bit length field can carry.
inline constexpr size_t kMaxDatiIstruzione = 65535 - 8;

// Starts the bridge program (the program's own folder / ModMain::NomeBridge,
// without the Windows extension) on two pipes. A failure shows its message
// and leaves later requests to fail with the time-out messages.
void AvviaBridge();

// The same for a given program and arguments (tests, and programs that run
// the bridge from elsewhere). Ends a bridge this module started earlier.
void AvviaBridgeDa(const std::string& programma, const std::vector<std::string>& argomenti = {});

// Sends one instruction and waits for its answer: up to three windows of
// `AttesaUsec` microseconds, serving GUI events meanwhile. `Risposta` gets
// the whole raw answer (header included), empty when none was read.
// Returns 0 to 4 (above); shows the link's messages and raises the offline,
// quit or connect requests as the link requires.
int InviaComando(int32_t Istruzione, const std::string& DatiIstruzione, int64_t AttesaUsec,
                 std::string& Risposta);
// The same when the caller needs only the answer globals.
int InviaComando(int32_t Istruzione, const std::string& DatiIstruzione, int64_t AttesaUsec);

// Builds and writes one request packet. 0 when written, 4 when not.
int ScriviPipe(int32_t Istruzione, uint8_t b3, uint8_t b4, uint8_t b5, uint8_t b6, uint8_t b7,
               const std::string& DatiIstruzione);

// Checks one raw answer and fills the answer globals (IstruzioneRisposta and
// UltimaRisposta through the two references). Returns 0 to 3.
int InterpretaRisposta(const std::string& Risposta, int32_t& Istruzione, std::string& Ultima);

// ---- Linux-side helpers ----

// Test seam: while set, InviaComando hands every instruction and payload to
// this function instead of the bridge process and treats what it returns as
// the bridge's raw answer packet (checked and stored as any answer; an empty
// text is a request that got no answer, result 4, without the time-out box).
// Lets the ECU procedures be tested frame by frame without a child process.
using BridgeSostitutivo = std::function<std::string(int32_t Istruzione, const std::string& DatiIstruzione)>;
inline BridgeSostitutivo SostitutoBridge;
// Told of every instruction once its answer is in (or given up on): the
// instruction, its payload and its result. The ECU layer watches the
// requests of a configuration write through it, whoever sends them.
using OsservatoreIstruzioni = std::function<void(int32_t Istruzione, const std::string& DatiIstruzione, int Esito)>;
inline OsservatoreIstruzioni Osservatore;

// True while the bridge started by this module runs.
bool BridgeAttivo();
// Process id of that bridge; 0 when none was started.
int64_t PidBridge();
// Ends the bridge started by this module (by its pid) and forgets it, so
// later requests fail as with no bridge at all. Programs end the bridge with
// instruction 1; this is for tests and for a bridge that ignored it.
void TerminaBridge();

}  // namespace ModPipe
