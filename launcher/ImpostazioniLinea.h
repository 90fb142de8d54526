#pragma once
// The link settings of a command entry, read afresh before every probe from
// the entry's file (the form of the bridge's SetCom.ini, with the launcher's
// own defaults), and the matching of an identification answer against them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace launcher {

struct ImpostazioniLinea {
  int32_t BaudRate = 38400;
  uint8_t Bit = 8;
  uint8_t StopBit = 0;
  uint8_t Parity = 0;
  double AttesaByteTxUsec = 500;
  double AttesaGlobaleUsec = 4000000;
  double MolAttesaGlobale = 500;
  double IdleUsec = 40000;
  int16_t NumResend = 10;
  int32_t DcbFlags = 0;
  bool Log = false;
  bool AppendLog = false;
  bool SoloUsb = false;
  bool VersioneEcuFaultPresente = false;
  std::vector<std::string> VersioneEcuFault;  // answers as they stand
  std::vector<std::string> Firmware;          // accepted identifications
  int32_t CriptProto = 1;                     // 0 plain, 1 substituted, 2 short frame
};

// Reads the file into `imp` after setting every default (both answer lists
// emptied: an entry whose file names no identification accepts none of
// another entry's). False, with the defaults, when the file is missing.
bool LeggiImpostazioniLinea(const std::string& percorso, ImpostazioniLinea& imp);
// The same from lines already read.
void LeggiImpostazioniDaRighe(const std::vector<std::string>& righe, ImpostazioniLinea& imp);

// Fields 0 to 3 of an identification: the part after its first 12
// characters split at every blank, cut or completed to four; four empty
// fields for 12 characters or fewer.
std::array<std::string, 4> CampiIdentificazione(const std::string& testo);

// True when the answer (bytes after the receive table) counts as the
// entry's interface: one of the fault answers exactly, or fields 1 and 2 of
// an accepted identification, none of them empty.
bool RispostaCorrisponde(const std::string& risposta, const ImpostazioniLinea& imp);

// The identification request of the mode, through the mode's send table.
std::string TramaIdentificazione(int32_t criptProto);

}  // namespace launcher
