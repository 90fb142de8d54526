#pragma once
// Shared state of the main program: the product-variant file names, the
// folder layout and every path built from it, the request flags that the main
// window serves, the single pending ECU operation and the small values the
// start-up fixes. Everything lives in the one GUI thread.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/ModGlobFunct.h"

namespace ModMain {

// Which program the shared sources are built into. The thin main of each
// program hands its value to the start routine.
enum class Variante {
  Principale,         // main product
  Gemella,            // sibling product (the build-time product switch)
  EdizionePrecedente  // earlier edition: main-product names but its own
                      // dictionary, configuration INI and bridge name
};

// The product switch as the start routine received it.
inline bool VarianteGemella = false;
inline Variante VarianteCorrente = Variante::Principale;

// ---- Product-variant names ----
// Programs run without the ".exe" the Windows names carry.
inline std::string NomeFileDefinizioni;
inline std::string NomeBridge;
inline std::string NomeDizionario;
inline std::string NomeLinguaCorrente;
inline std::string NomeConfigurazioneIni;
inline std::string NomeFirmwareMka;
inline std::string NomeFirmwareMkb;
inline std::string NomeFirmwareMkc;
inline std::string NomeSettaggiCanali;
inline std::string NomeParametriTaratura;
inline std::string EstensioneModelloConfigurazione;
inline std::string NomeFileBackup;
inline std::string EstensioneFileConfigurazione;
inline std::string RisorsaFirmwareMka;
inline std::string RisorsaFirmwareMkb;
inline std::string RisorsaFirmwareMkc;

// ---- Folders and paths ----
// The program's own folder (where the bridge lies too) and its parent.
inline std::string CartellaProgramma;
inline std::string PercorsoBase;

inline std::string FileSuonoOk;
inline std::string FileSuonoCampionamento;
inline std::string FilePortaCom;
inline std::string FileDefinizioniBlocchi;
inline std::string FileConfigurazioneIni;
inline std::string FileZoneFlash;
inline std::string FileZoneFlashMkb;
inline std::string FileFirmwareMka;
inline std::string FileFirmwareMkb;
inline std::string FileFirmwareMkc;
inline std::string FileSettaggiCanali;
inline std::string FileElencoVariabili;
inline std::string FileAbout;
inline std::string FileParametriTaratura;
inline std::array<std::string, 5> FileStatoTuning;
inline std::string SuffissoModelloConfigurazione;
inline std::string FileDefaultGpl;
inline std::string FileDefaultMetano;
inline std::string FileBackupConfigurazione;
inline std::string CartellaDati;
inline std::string FileCostruttori;
inline std::string FileLoggerTemporaneo;
inline std::string CartellaIcone;
inline std::string CartellaPdf;
inline std::string FileFont;
inline std::string FileCompensazionePressione;

// Paths kept outside globals in the original, built here once.
std::string PercorsoDizionario();      // lng/ & NomeDizionario
std::string PercorsoLinguaCorrente();  // lng/ & NomeLinguaCorrente
std::string CartellaLingue();          // lng/ (coefficient files, templates)
std::string PercorsoBridge();          // program folder / NomeBridge

// ---- Requests served by the main window's Timer1 (0 = none) ----
inline uint8_t RichiestaConnessione = 0;
inline uint8_t RichiestaOffline = 0;
inline uint8_t RichiestaAutoTuning = 0;
inline uint8_t RichiestaFirmware = 0;  // 1 start the update, 2 cancel it
inline uint8_t RichiestaUscita = 0;
// True from the moment an update has asked the ECU into programming mode,
// or a connection has found it waiting in its boot loader, until it answers
// as its firmware again: the ECU may then run no program at all, and every
// way out of the program must say so first.
inline bool EcuSenzaFirmware = false;

// The one pending ECU operation (0 = none).
inline int32_t OperazioneRichiesta = 0;

// Number-splitting scratch: CopiaLongAppoggio() copies LongAppoggio into
// ByteAppoggio, low byte first.
inline int32_t LongAppoggio = 0;
inline std::array<uint8_t, 4> ByteAppoggio{};
void CopiaLongAppoggio();

// ---- Values fixed at start ----
inline int32_t TipoHardware = 2;  // 0 MKA, 1 MKB, 2 MKC
inline std::string IdentitaBoot;  // 6 raw bytes
inline std::string IndirizzoIdFirmware = "00FFE000";
inline std::string SeparatoreDecimale = ".";
inline ModGlobFunct::TipoInfoSistema InfoSistema;
inline std::string FirmwareAtteso;  // identification of the image for TipoHardware
// Title of the program (message box titles); the start routine sets it.
inline std::string TitoloProgramma;

// ---- What the identification and the pages tell each other ----
// -1 while the home menu marks its ECU button: a firmware update is advised.
inline int16_t AggiornamentoFirmwareSuggerito = 0;
// -1 when the firmware has the second-generation tables (lock mask,
// adaptive map).
inline int16_t EcuVer2ndGen = -1;
// -1 when the firmware allows the selective clearing of OBD errors.
inline int16_t FunzioneCancErrSel = 0;
// -1 once the diagnosis page has run all its checks.
inline int16_t DiagnosiConclusa = 0;
// -1 after an auto-tuning run (operation 63 records it with type 1), and the
// installer-archive slot operation 48 clears (-1 all).
inline int16_t TaraturaDaArchiviare = 0;
inline int16_t RecordArchivioDaCancellare = -1;
// The PC's code for the installer archive.
inline std::string CodicePc;

// Starts the busy indicator. The page that owns it installs this hook; until
// then a queued operation shows no indicator.
inline std::function<void()> AvviaIndicatoreOccupato;

// Queues an ECU operation for the main window. False, and nothing changed,
// when another code is pending.
bool RichiediOperazione(int32_t Codice, bool AvviaIndicatore);

// Fills the sixteen variant names of the product.
void ImpostaNomiVariante(Variante variante);

// PercorsoBase := the parent of the program's folder, then every path global
// (CartellaDati provisional: base & "/Data/").
void CostruisciPercorsi(const std::string& cartellaProgramma);

// Both, in the start routine's order.
void PreparaVarianteEPercorsi(Variante variante, const std::string& cartellaProgramma);

}  // namespace ModMain
