#pragma once
// The car's answers to the scan tool's OBD requests, as the gas ECU hands
// them back in its 0x0B answer frame (one char per byte: 0x42 0x01 length
// 0x0B status, the OBD service byte, the OBD data, the frame's XOR): how an
// answer is classed, the trouble codes it lists, and the vehicle
// information it carries. Answers come from outside; every reader here
// takes any bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace diagnosis::ModTester {

// The class of an answer; the values are the offsets of their texts.
enum class ClasseRisposta { Presa = 0, NessunDato = 12, Negativa = 13, Inattesa = 14 };

// The answer frame padded with zero bytes to at least `minimo` bytes.
std::string RispostaEstesa(const std::string& risposta, size_t minimo);

// The class of an answer frame to a request of `servizio` (0x02, 0x03,
// 0x07, 0x09) asking `parametro` (the PID or info type; -1 for none).
ClasseRisposta ClassificaRisposta(const std::string& risposta, int32_t servizio, int32_t parametro);

// The trouble codes of a taken answer to service 03 or 07, zeros included:
// the whole byte pairs of the data between the service byte and the XOR.
std::vector<int32_t> CodiciDaRisposta(const std::string& risposta);

// True when the car's protocol code is one of the CAN protocols (4..8).
bool ProtocolloCan(int32_t protocollo);

// The vehicle-information data: the answer frame without its first five
// bytes and its XOR (T0 is 0x49, T1 the info type).
std::string DatiInfoVeicolo(const std::string& risposta);

// Info type n (1..6) in the bitmap data of info type 0.
bool InfoSupportata(const std::string& bitmap, int32_t n, int32_t protocollo);
// The text of one vehicle-information item by its type (T1).
std::string TestoInfoVeicolo(const std::string& dati, int32_t protocollo);
// The VIN: the non-zero data bytes of its messages, at most 17 characters.
std::string TestoVin(const std::string& dati, int32_t protocollo);
// The calibration identity, at most 16 characters.
std::string TestoCalibrazione(const std::string& dati, int32_t protocollo);
// The calibration verification number: four bytes as eight hex digits.
std::string TestoCvn(const std::string& dati);

}  // namespace diagnosis::ModTester
