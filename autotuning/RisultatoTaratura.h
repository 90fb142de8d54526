#pragma once
// What the measuring and calibration steps share beyond the run state: the
// gas-time and idle-pressure accumulators, the working map of the result,
// the per-cylinder limit on the image, and the last part of the idle step:
// the result built as a line or a map, the closing writes and the
// pressure-compensation centring.
#include <cstdint>
#include <string>

#include "autotuning/CalcoliTaratura.h"
#include "autotuning/ModTaratura.h"
#include "ecu/ModBlck.h"

namespace ModTaratura {

// Sum of a cycle's gas-time samples, their mean at the cycle's end.
inline int32_t TGasCil = 0;
// Idle gas pressure: sum over the cycle, then its mean (the centring uses it).
inline int32_t PressioneMinimo = 0;
inline int32_t ContaPressioneMinimo = 0;
// The working map of a map result, before it is clamped into the ECU's map.
inline MatriceTaratura MappaTaratura{};

// The limit check on the image (blocks 1 and 3, the injection step): true
// when the correction was replaced so that a cylinder lands on the limit.
bool CalcolaTempoInjCilindro(int32_t& correzione);

// The result and the closing writes after the user's Ok, through the last
// confirmation: the step's result code.
int32_t ConcludiTaraturaMinimo();

// Loads the default pressure compensation of a configuration file (the line
// after "[COM_PRESS]") into the block; a missing file or section, or a line
// that is no hex text, leaves it unchanged.
void LeggiCompensazionePressioneDefault(const std::string& percorso, BloccoEcu& blocco);
// The default compensation re-centred on the idle pressure.
void CentraCompensazionePressione(int32_t pressione, BloccoEcu& blocco);

// A result that cannot be built from what the run measured: its own
// message (the reason), shown before anything of the result is written.
inline constexpr int32_t kRisultatoImpossibile = kFermatoConAvviso;
// The text of a reason (kMotivo*), from the dictionary.
std::string TestoMotivo(int32_t motivo);

}  // namespace ModTaratura
