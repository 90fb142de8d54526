#pragma once
// Shared state of the link to the ECU as the main window keeps it: what the
// identification decided (firmware-version flags, suggested update), the
// port search's one-message flag, the diagnosis states the full read resets,
// the copies an auto-tuning keeps for a restore, and the OBD initialisation's
// cancel flag and protocol code.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"

namespace ModMain {

// -1 once the settings page has shown its no-port message in this search.
inline int16_t AvvisoNessunaPorta = 0;
// Result of each diagnosis procedure (2 = not run yet).
inline std::array<int32_t, 14> StatoDiagnosi{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};

// The settings an auto-tuning run saved before changing them. A copy counts
// as saved while its Richiesta is not empty. The first five are what a
// roll-back needs; the rest cover everything else the run's result writes
// (map area, axes, MultiAir table, auto-tuned mark) and go back when saved.
struct TipoRisultatiTaratura {
  BloccoEcu Blocco2;
  BloccoEcu Blocco3;
  BloccoEcu Blocco15;
  BloccoEcu Blocco9;
  std::string ByteConfigurazione;  // 16 characters, one per byte
  BloccoEcu Blocco16;
  BloccoEcu Blocco5;
  bool MappaSalvata = false;
  ModBlck::Mappa Mappa{};
  bool AssiSalvati = false;
  std::array<uint8_t, 128> VettoreRpm{};
  std::array<uint8_t, 180> VettoreTInj{};
  // The configuration file the run saved the ECU into before its first
  // write: named by every message about a roll-back still to do.
  std::string FileSalvataggio;
};
inline TipoRisultatiTaratura RisultatiTaratura;

// -1 once the OBD initialisation's window asked to stop (or to close).
inline int16_t AnnullaInizializzazioneObd = 0;
// The OBD protocol code the initialisation tries.
inline uint8_t ProtocolloObdCorrente = 255;

}  // namespace ModMain

namespace ModMain {
// How the last OBD initialisation ended: its result code (0 cancelled, 1 a
// failed exchange, 2 no protocol, 3 no engine ECU, 255 not started) and -1
// when it succeeded.
inline uint8_t EsitoInizializzazioneObd = 255;
inline int16_t InizializzazioneObdRiuscita = 0;
}  // namespace ModMain

namespace ModMain {
// The whole answer frame of the last sequence acquisition or diagnosis test
// (codes 56, 59-61), one char per byte: char 5 the status, then the data.
inline std::string RispostaTestDiagnosi;
// Run once when the program ends, before the bridge is told to close: a
// window that holds the ECU in test settings puts them back, or tells the
// user it could not. Set by that window for as long as it exists.
inline std::function<void()> RipristinoPrimaDellUscita;
}  // namespace ModMain
