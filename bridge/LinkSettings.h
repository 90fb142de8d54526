#pragma once
// The link settings of SetCom.ini in the bridge's folder: serial parameters,
// the waits and resends of an ECU transaction, logging, the substitution
// choice, the client watchdog time and the cyclic messages.
#include <cstdint>
#include <string>
#include <vector>

#include "core/ModGlobFunct.h"

namespace bridge {

// One cyclic message: an ECU request the bridge polls on its own, with the
// cache of its last answer and a buffer of time-stamped answers.
struct MessaggioCiclico {
  int32_t Id = 0;
  std::string Nome;
  std::string Trama;  // request frame, raw bytes
  bool Abilitato = false;
  double Scadenza = 0;  // clock (microseconds) when next due in normal mode
  int32_t PeriodoMs = 0;
  int32_t Numero = 0;   // buffer capacity in records
  int32_t Residui = 0;  // records that may still be added before dropping
  std::string Risposta;
  int32_t TempoMs = 0;
  std::string Buffer;
  bool Bufferizzato = false;
};

// At most this many cyclic entries are kept from the settings file.
inline constexpr size_t kMaxMessaggiCiclici = 256;

struct ImpostazioniLinea {
  int32_t BaudRate = 38400;
  uint8_t Bit = 8;
  uint8_t StopBit = 0;
  uint8_t Parity = 0;
  double AttesaByteTxUsec = 500;
  double AttesaGlobaleUsec = 250000;
  double MolAttesaGlobale = 20;
  double IdleUsec = 30000;
  int16_t NumResend = 9;
  int32_t DcbFlags = 0;
  bool Log = false;
  int32_t AttesaPipeUsec = 15000000;
  bool AppendLog = false;
  uint8_t CriptProto = 0;
  double AutoSpegnimentoUsec = 25000000;
};

// Settings and cyclic list from the file's lines (defaults first; a key is
// a whole line, any case; a value that does not convert is passed over).
// The list always holds at least one (empty) entry.
void LeggiConfigurazioneDaRighe(const std::vector<std::string>& righe, ImpostazioniLinea& imp,
                                std::vector<MessaggioCiclico>& messaggi);

// The same from the file (plain or in the encoded line form); a missing
// file leaves the defaults. True when the file was found.
bool LeggiConfigurazione(const std::string& percorso, ImpostazioniLinea& imp, std::vector<MessaggioCiclico>& messaggi);

// A whole number as the settings file writes it (blanks around allowed, an
// optional sign, a fraction rounded); false when the text is not one or it
// does not fit.
bool NumeroIntero(const std::string& testo, long long& valore);

using ModGlobFunct::Trim;

}  // namespace bridge
