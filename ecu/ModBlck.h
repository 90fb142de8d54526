#pragma once
// The in-memory image of the gas ECU: the table of blocks loaded from the
// block-definition file, the pending-edit record, the block codec and the ECU
// frame. Everything here is free of GUI so the bridge, the simulated ECU and
// the fuzz targets link it alone.
//
// Byte strings (answers, frames, payloads) hold one raw byte per char.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// One ECU block as the program knows it. The four layout arrays share one
// index range; item i of the file's layout is value i of the block.
struct BloccoEcu {
    int32_t Id = 0;
    std::string Nome;
    int32_t TempoMs = 0;                      // time of a recorded sample
    std::vector<std::string> TipiVariabili;   // "UB", "SB", "UW", "SW", "SL"
    std::vector<int32_t> Posizioni;           // 1-based, in the answer frame
    std::vector<int32_t> Moltiplicatori;
    std::vector<int32_t> Valori;              // decoded values
    std::string Richiesta;                    // request frame as hex text
    std::string RispostaGrezza;               // last answer frame, raw bytes
    int16_t Ciclico = 0;                      // -1 while the bridge polls it
};

// One pending edit of a block's values. A negative Indice marks an entry
// that is skipped; a Maschera below 1 stores Valore whole, otherwise a
// non-zero Valore sets the mask's bits and zero clears them.
struct ParametroScrittura {
    int32_t Valore = 0;
    int32_t Indice = -1;
    int32_t Maschera = 0;
};

namespace ModBlck {

// Value i of a block, 0 past its end (a block whose definition is shorter).
inline int32_t ValoreOZero(const BloccoEcu& b, size_t i) { return i < b.Valori.size() ? b.Valori[i] : 0; }

// ---- Globals of the block table (filled by CaricaDefinizioniBlocchi) ----

// Indexed from 0 in the order of the file's [MSG] entries. Before loading
// (and when the file is missing) it holds one entry with one-element arrays.
inline std::vector<BloccoEcu> BlocchiEcu = {
    BloccoEcu{0, "", 0, {""}, {0}, {0}, {0}, "", "", 0}};

inline int32_t AttesaPipeUsec = 0;      // answer time-out of a bridge request
inline int32_t AttesaGlobaleUsec = 0;   // bridge's ECU answer wait
inline int32_t MolAttesaGlobale = 0;    // multiplier of that wait for long operations
inline int32_t TipoPorta = 0;           // 0, 1, or 2 = serial ports only

inline std::vector<std::string> TabellaFirmware = {""};     // identification frames
inline std::vector<int32_t> TabellaFirmwareHw = {0};        // hardware generation of each
inline std::vector<std::string> TabellaIdentitaBoot = {""}; // 6-byte boot-loader identities
inline std::vector<int32_t> TabellaIdentitaBootHw = {0};

// Engine-speed factor of the connected ECU (from CalcolaFattoreRpm of
// block 3's values 1 and 0); the live-data decoder divides it by the period.
inline float FattoreRpm = 1.0f;

// The 16 configuration bytes read with 0x31 and written with 0x32, and the
// pages' write copy of them. Byte 14 is the injector mask.
inline std::array<uint8_t, 16> ByteConfigurazione{};
inline std::array<uint8_t, 16> ByteConfigurazioneScrittura{};

// ---- Block table and block-definition file ----

// Everything the block-definition file sets, so that a reader other than the
// main program (the simulated ECU, tests) can load it without touching the
// globals above.
struct BlockDefinitions {
    std::vector<BloccoEcu> Blocchi = {BloccoEcu{0, "", 0, {""}, {0}, {0}, {0}, "", "", 0}};
    int32_t AttesaPipeUsec = 0;
    int32_t AttesaGlobaleUsec = 0;
    int32_t MolAttesaGlobale = 0;
    int32_t TipoPorta = 0;
    std::vector<std::string> TabellaFirmware = {""};
    std::vector<int32_t> TabellaFirmwareHw = {0};
    std::vector<std::string> TabellaIdentitaBoot = {""};
    std::vector<int32_t> TabellaIdentitaBootHw = {0};
};

// Parses the file's lines into defs (whose current numbers are kept where a
// line does not set them). Never fails: bad lines are skipped.
void parseBlockDefinitions(const std::vector<std::string>& righe, BlockDefinitions& defs);

// The same from the file's bytes, plain or in the encoded line form.
void parseBlockDefinitionBytes(const std::string& bytes, BlockDefinitions& defs);

// Reads a plain or encoded block-definition file; a missing file leaves the
// reset table (one empty entry). Fills BlocchiEcu and the globals above.
void CaricaDefinizioniBlocchi(const std::string& percorso);

// The same from lines already read (used by the simulated ECU and tests).
void CaricaDefinizioniBlocchiDaRighe(const std::vector<std::string>& righe);
// True when the loaded table can serve the program: the blocks 0 to 21 it
// reaches by index, each with its own number and request, and the pipe
// wait. False after a file missing, empty, cut short or of other content.
bool DefinizioniUtilizzabili();

// Engine-speed factor: b * 240000000 / (a * 16) when a <= 8, b <= 8, a != 0;
// else 1.
float CalcolaFattoreRpm(int32_t a, int32_t b);

// Period constant of the engine-speed signal kind k (block 3 value 42).
int32_t FattoreRpmSegnale(int32_t k);

// Safe read of a value of the image: 0 when the block or value does not
// exist (a short definition file must not make a page read past a table).
int32_t ValoreBlocco(int blocco, int indice);

// ---- Block codec ----

// Decodes an answer frame into the block's Valori (positions count from 1 at
// the start byte); a value whose bytes lie past the answer keeps its previous
// content. Then the block-specific live-data steps run by the block's Id.
void DecodificaBlocco(const std::string& risposta, BloccoEcu& blocco);

// The write layout: values one after another in layout order, 1, 2 or 4
// bytes each, positions ignored.
void CodificaBlocco(std::string& out, const BloccoEcu& blocco);

// Each value of the write layout as an answer of the block holds it: the
// value's index, its width in the write (1, 2 or 4 bytes), and its raw bits
// as the write would carry them, read at its own position (none when the
// answer does not reach it). In the order CodificaBlocco sends them.
struct ValoreGrezzo {
    size_t indice;
    int larghezza;
    std::optional<uint32_t> letto;
};
std::vector<ValoreGrezzo> ValoriGrezziDaRisposta(const BloccoEcu& blocco, const std::string& risposta);

// Rebuilds offline the answer frame the ECU would send for the block when
// read with the given command: every value at its own position in the read
// byte order, so that decoding the frame gives the same values back.
std::string ComponiRispostaBlocco(const BloccoEcu& blocco, int32_t comando);

// ---- ECU frame ----

inline constexpr uint8_t kStartRichiesta = 0x41;
inline constexpr uint8_t kIndirizzoEcu = 0x02;
inline constexpr uint8_t kStartRisposta = 0x42;
inline constexpr uint8_t kIndirizzoPc = 0x01;

// Start byte, address, length (payload + 3), command, payload, XOR. The empty
// string when the payload exceeds 252 bytes.
std::string ComponiPacchetto(int32_t start, int32_t indirizzo, int32_t comando, const std::string& payload);

// The answer frame the ECU sends for data read with the command (status 0):
// start byte, address, length, command, status, data, XOR. The empty string
// when the data exceed 251 bytes.
std::string ComponiRisposta(int32_t comando, const std::string& dati);

// True for a whole ECU answer frame: at least head and XOR, start byte 0x42
// (or 0x44), and exactly as many bytes as its length byte says.
bool RispostaBenFormata(const std::string& frame);
// The answer frame a line of hex text holds (blanks around it allowed), or
// "" when the line is no whole answer frame (odd or bad hex included).
std::string RispostaDaHex(const std::string& riga);

// XOR of every byte; 0 for the empty string.
uint8_t CalcolaXor(const std::string& dati);

// Traffic-log name of an ECU command code (1 to 132, "CMD_READ_MEM3"); any
// other code gives " XXXXXXXXXX " (blanks included), as the log writes it.
std::string NomeComando(int32_t codice);

// ---- Pending edits ----

// Applies the list to the block's Valori in list order (entries with an
// index past the block's values are skipped), then refreshes the visible
// page through AggiornaPaginaDopoModifiche. The list is not changed.
void ApplicaModifiche(BloccoEcu& blocco, std::vector<ParametroScrittura>& lista);
// The rule alone, without the page refresh (the online writers).
void ApplicaListaAValori(BloccoEcu& blocco, const std::vector<ParametroScrittura>& lista);

// The offline branch of an edit: applies the list to the block, resets the
// list to the empty list and rebuilds the block's RispostaGrezza as the ECU
// would answer the given read command.
void ApplicaModificheOffline(BloccoEcu& blocco, std::vector<ParametroScrittura>& lista, int32_t comando);

// The command byte of the block's request frame (its Richiesta), which the
// ECU echoes in the answer; -1 when the request is no frame.
int32_t ComandoLettura(const BloccoEcu& blocco);

// The empty list: one entry whose Indice is -1.
std::vector<ParametroScrittura> ListaVuota();

// Keeps the injector mask (configuration byte 14) within the cylinder count
// (block 3 value 1).
void LimitaMascheraIniettori();

// The pending-edit lists of the blocks that pages edit through lists, filled
// by the pages and emptied (reset to ListaVuota) by the main window after each
// write or offline application.
inline std::vector<ParametroScrittura> ModificheBlocco2 = {ParametroScrittura{}};
inline std::vector<ParametroScrittura> ModificheBlocco3 = {ParametroScrittura{}};
inline std::vector<ParametroScrittura> ModificheBlocco11 = {ParametroScrittura{}};
inline std::vector<ParametroScrittura> ModificheBlocco12 = {ParametroScrittura{}};
inline std::vector<ParametroScrittura> ModificheBlocco14 = {ParametroScrittura{}};
inline std::vector<ParametroScrittura> ModificheBlocco15 = {ParametroScrittura{}};
inline std::vector<ParametroScrittura> ModificheBlocco17 = {ParametroScrittura{}};
inline std::vector<ParametroScrittura> ModificheBlocco19 = {ParametroScrittura{}};
inline std::vector<ParametroScrittura> ModificheBlocco20 = {ParametroScrittura{}};

// Set by the main window: refreshes the visible page from the image after
// pending edits were applied. Empty (no refresh) in programs without pages.
inline std::function<void()> AggiornaPaginaDopoModifiche;

}  // namespace ModBlck
