#pragma once
// Shared state of the main window and its pages: the visible page id, the
// flags of the side windows, the title suffix, the file an offline load
// takes, and the ECU-version switches the page preparation reads.
//
// The start routine gives some of these their first value; the definitions
// that it still carries must stay identical to these until it includes this
// header instead.
#include <cstdint>
#include <functional>
#include <string>

#include "ecu/GlobaliProcedure.h"  // SchedaCorrente, EcuVerNewMka, EcuVerDatiIn, adaptation dialog
#include "ecu/ModBlck.h"

namespace ModMain {

// ---- Shared with the start routine (same types and first values) ----
inline int16_t AvviaVersionePrecedente = 0;
inline int16_t VistaObdMobile = 0;
inline int16_t ChiudiObdMobile = 0;
inline int16_t WizardAttivo = 0;
inline uint8_t InfoObdInAttesa = 0;
inline int16_t ModificaDaArchiviare = 0;
inline uint8_t PrimoAvvioOffline = 0;

// ---- The main window's own ----
// Size class of the main window by its width (9 to 12); pages pick font sizes by it.
inline int32_t ClasseDimensione = 9;
inline std::string SuffissoTitolo;
inline int32_t ScalaPressioneMappa = 64;
inline uint8_t MappettaAperta = 0;
inline int16_t FinestraEspertoAperta = 0;
inline int16_t TesterAperto = 0;
// 1 after the logger page chose a log file to open.
inline uint8_t ApriLoggerRichiesto = 0;
// The configuration file operations 18 and 53 load.
inline std::string FileConfigurazioneDaCaricare;
// The backup an interrupted firmware update keeps for the connected ECU,
// "" when it has none; given by the firmware pages.
inline std::function<std::string()> BackupInSospesoEcuCollegata;
// The file operation 8 saves the ECU into; the configuration-files page names it.
inline std::string FileConfigurazioneDaSalvare;
// The title suffix of the configuration-files page's save, taken once that
// save has written its file.
inline std::string SuffissoDopoSalvataggio;
// Copy of block 3 taken when the program goes offline and after each
// offline operation.
inline BloccoEcu RiferimentoBlocco3;
// -1.0 while the results of an interrupted auto-tuning wait to be sent again.
inline double TaraturaInterrottaMarcatore = 0.0;

}  // namespace ModMain
