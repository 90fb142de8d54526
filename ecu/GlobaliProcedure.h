#pragma once
// Values of the main window that the ECU procedures read. The main window
// and the start routine carry the same definitions (same types and first
// values) until one header holds them for all; keep them identical, and
// include this header only from the procedures' own sources.
#include <cstdint>

namespace ModMain {
inline int32_t SchedaCorrente = 16;
inline int16_t EcuVerNewMka = -1;
inline int16_t EcuVerDatiIn = -1;
// The self-adaptation dialog's answer (0 while none; 2 switch it off).
inline uint8_t RispostaAbilAutoAdat = 0;
// 1 after the user declined to switch self-adaptation off, until the page
// is switched.
inline int16_t DomandaAdattamentoSospesa = 0;
}  // namespace ModMain
