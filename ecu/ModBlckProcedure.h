#pragma once
// The ECU request procedures: every fixed command the program sends through
// the bridge (clears, prepared frames, sample and adaptive tables, gas map,
// axes, configuration bytes, lock mask, changeover, injector test, sequence
// acquisition), the configuration files that save and restore the whole
// image, and their section readers. The main window's operation executor
// calls them one operation per tick; they show no message of their own
// except where noted.
//
// Direct-mode procedures switch the bridge to direct mode and give it back
// its saved mode on every way out, failures included (unless the bridge
// itself stopped answering, when a restore could not reach it either).
//
// Result conventions: Boolean procedures return true on success; result-code
// procedures return 0 on success and 1 to 4 otherwise. A request counts as
// failed when the link client reports an error, the bridge reports the ECU
// unreachable, or the answer is no well-formed ECU answer frame: a failed
// transaction must never be stored as data.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/FileCodificati.h"
#include "ecu/ModBlck.h"

namespace ModBlck {

using MappaGas = std::array<std::array<uint8_t, 24>, 23>;
using Configurazione16 = std::array<uint8_t, 16>;

// ---- Building blocks shared by every procedure ----

// Sends one ECU request frame (bridge instruction 6) and checks the answer.
// 0 when the ECU answered with a well-formed frame (left in
// ModPipe::UltimaRisposta), else a non-zero code.
int InviaTramaEcu(const std::string& trama);
// Builds the request 0x41 0x02 comando payload and sends it.
int InviaComandoSemplice(int32_t comando, const std::string& payload = {});
// Sends the block's own request frame; on success stores the answer as its
// RispostaGrezza and decodes it. A block that does not exist is a failure.
int LeggiBloccoDaEcu(size_t indice);
// Sets the bridge's answer wait (instruction 8) in milliseconds.
int ImpostaAttesaBridge(int64_t millisecondi);
// The long answer wait of slow ECU operations and the normal one, in ms.
int64_t AttesaLungaMs();
int64_t AttesaNormaleMs();

// ---- Reading back what was written ----

// What the ECU runs on once a configuration write has ended, as read
// after its last request.
enum class StatoEcuDopoScrittura {
    Scritta,      // read back after the last request that could change it as written (and saved, where the write saves)
    Precedente,   // did not take: its working memory holds again what it held before the write, read back so
    Mista,        // did not take: its working memory holds `sezioniNuove` as written, the rest as before, until the key is turned off
    Salvata,      // saved to its memory as written, but not read back after the save (the link was lost)
    Sconosciuta,  // did not take and could not be read back (the link was lost): known once it is read again
    // The link lost once something was written: the next connection reads
    // it, puts it back on what it held before and says what it runs on.
    DaRileggere,
};

// What a read-back of written configuration found: what did not take, and
// whether the ECU seemed to restart while it was written.
struct EsitoVerifica {
    StatoEcuDopoScrittura stato = StatoEcuDopoScrittura::Scritta;
    // With Mista: the sections that hold what was written.
    std::vector<std::string> sezioniNuove;
    bool salvata = false;  // the save to flash was sent and answered
    bool eseguita = false;        // a read-back was made (or tried)
    bool letturaFallita = false;  // the ECU did not answer all of it
    bool riavvio = false;         // the ECU went silent mid-write and lost what came before
    bool nullaInviato = false;    // the link lost before any write went out
    // The sections of a configuration file (in the order written) whose
    // read-back differs from what was sent.
    std::vector<std::string> sezioni;
    // After a restart: the sections written earlier and not saved to flash
    // that the ECU no longer holds (edits lost with it).
    std::vector<std::string> persi;
    // The map pieces (0 to 4) and the configuration bytes not confirmed.
    std::vector<int> pezziMappa;
    bool configurazione = false;
    bool Riuscita() const
    {
        return eseguita && stato == StatoEcuDopoScrittura::Scritta && !letturaFallita && !riavvio && sezioni.empty() &&
               pezziMappa.empty() && !configurazione;
    }
};

// The section of a configuration file a write request carries ("[BLK_2]",
// "[MAP_3]", ...); empty for a request that writes no configuration.
std::string SezioneDiScrittura(const std::string& trama);
// The request that reads back what a write request wrote; empty when there
// is none.
std::string RichiestaDiRilettura(const std::string& trama);
// True when the answer to that read-back holds what the write sent, apart
// from what the ECU owns itself (live values, counters, the slots it
// rewrites): those would differ on every ECU that runs.
bool ScritturaPresa(const std::string& trama, const std::string& risposta);
// What the ECU moves of its own in the blocks a write reads back, and the
// comparison passes over: value `valore` of block `blocco`, its bits `bit`
// (0: the whole value).
struct ValoreProprioEcu {
    size_t blocco;
    size_t valore;
    uint32_t bit;
};
std::vector<ValoreProprioEcu> ValoriPropriEcu();

// The bridge's direct mode for the life of the object: the saved mode goes
// back at destruction (or at Ripristina) on every path.
class ModoDiretto {
public:
    ModoDiretto();
    ~ModoDiretto();
    ModoDiretto(const ModoDiretto&) = delete;
    ModoDiretto& operator=(const ModoDiretto&) = delete;
    // The result of the switch to direct mode (0 = switched).
    int Esito() const { return esito_; }
    // Restores now; later calls do nothing and return the first result. A
    // failed restore raises the reconnect request (unless the link client
    // already took the program offline), so a bridge left in direct mode is
    // never passed over; procedures whose result depends on the restore
    // return its result as well.
    int Ripristina();

private:
    int32_t salvato_ = 0;
    int esito_ = 0;
    bool fatto_ = false;
    int esitoRipristino_ = 0;
};

// The pauses between ECU steps, in microseconds. Empty: the wait that serves
// GUI events meanwhile. Tests record the pauses instead of sitting them out.
inline std::function<void(double)> PausaProcedura;
void Pausa(double microsecondi);

// ---- Simple commands ----
bool CancellaErroriEcu();
bool ScriviBlocco6();
bool ScriviBlocchiCompensazione();
int InviaComandoEcu3F();
int InviaComandoEcu1D();
int InviaComandoEcu1E();
int InviaComandoEcu40();
int InviaComandoEcu87();
int InviaComandoEcu86();
int InviaComandoEcu88();
int LeggiTabelleCampioni(std::string& tBenz, std::string& tGas, std::string& tRisult, std::string& tIsto);

// Blanks the floating OBD window's bars after the petrol samples were
// cleared; installed by that window.
inline std::function<void()> SbiancaObdMobile;

// ---- Gas map ----

// The five pieces of the 552-byte map area (column order): offset, count.
inline constexpr std::array<std::array<int, 2>, 5> kPezziMappa{{{0, 110}, {110, 110}, {220, 110}, {330, 110}, {440, 112}}};

// The map in the ECU's column order (byte 23 x column + row) and back.
std::string MappaInTesto(const MappaGas& mappa);
void TestoInMappa(const std::string& testo, MappaGas& mappa);

int LeggiMappa(MappaGas& mappa, Configurazione16& configurazione);
// Sends the pieces, and the configuration bytes, that differ from what the
// ECU last confirmed (MappaConfermata), or all of them with forza, so an
// edit whose write failed is sent again. What the editor keeps for its undo
// plays no part.
bool ScriviMappa(MappaGas& mappa, Configurazione16& configurazione, bool forza);
// What the last ScriviMappa left in the ECU when it failed: how many of the
// pieces it was to send had been written, of how many (0 of n after a write
// that went through or failed before its first piece). A failure with some
// written leaves the ECU running on a map partly new.
struct ScritturaMappaInterrotta {
    int scritti = 0;
    int daScrivere = 0;
};
inline ScritturaMappaInterrotta UltimaScritturaMappa;
// The same; the reference copies are ignored (kept for existing callers).
inline bool ScriviMappa(MappaGas& mappa, MappaGas& /*riferimento*/, Configurazione16& configurazione,
                        Configurazione16& /*configurazioneRiferimento*/, bool forza)
{
    return ScriviMappa(mappa, configurazione, forza);
}
void DuplicaMappa(const MappaGas& sorgente, MappaGas& destinazione);

// What the last ScriviMappa found when it failed: the pieces (and the
// configuration bytes) it was to write that the ECU did not confirm.
inline EsitoVerifica UltimaVerificaMappa;

// A map write whose link was lost before its read-back: what it sent, to be
// compared once the connection has read the ECU again, so that the pieces
// named as not taken are exactly those the ECU does not hold.
struct MappaNonVerificata {
    bool attiva = false;
    std::string testo;               // the map sent, in the ECU's column order
    std::array<bool, 5> pezzi{};     // the pieces that were to go out
    bool configurazione = false;     // the configuration bytes went out too
    Configurazione16 byte{};
};
inline MappaNonVerificata MappaDaVerificare;
// Compares it with the image's map and bytes (just read) and forgets it:
// the pieces that differ into `esito`. False when none was waiting.
bool VerificaMappaRiletta(EsitoVerifica& esito);

// What the ECU last confirmed of each map piece and of the configuration
// bytes (by a read or a read-back); a piece not known is always sent.
inline MappaGas MappaConfermata{};
inline Configurazione16 ConfigurazioneConfermata{};
inline std::array<bool, 5> PezzoConfermato{};
inline bool ConfigurazioneNota = false;
// Forgets the confirmation (after anything else wrote the map).
void DimenticaMappaConfermata();

// ---- Axes ----
int LeggiScriviTabelleAssi(std::array<uint8_t, 128>& vettoreRpm, std::array<uint8_t, 180>& vettoreTInj, bool scrivi);

// ---- Configuration tables ----
bool ScriviTabella16(Configurazione16& sorgente, Configurazione16& destinazione);
int LeggiTabella64(std::string& tabella);
int LeggiTabella66(std::string& tabella);
int LeggiScriviTabella65(std::string& tabella, bool scrivi, bool cancella);
int LeggiScriviTabella67(std::string& tabella, bool scrivi, bool cancella);
int LeggiScriviTabella84(std::string& maschera, bool scrivi);

// ---- Changeover and injector test ----
inline uint8_t ComandoIniettori = 0;   // 0 nothing, 1 one injector, 2 cylinder-count change
inline uint8_t IniettoreScelto = 0;    // cylinder index, or the new cylinder count
inline int16_t ValoreIniettore = -1;   // wanted state 0, 3 or 4
bool InvertiComandoCommutazione();
bool EseguiTestIniettore();

// ---- Injection sequence ----
// Shows that a sequence cannot be prepared (the pop-up's own text); installed
// by the sequence pop-up.
inline std::function<void()> MostraSequenzaImpossibile;
bool AcquisisciSequenza(uint8_t comando, uint8_t sottoCodice, std::string& risposta);
// Fills ModificheBlocco15; false (list empty, nothing to write) when the ECU
// says the sequence cannot be prepared.
bool PreparaSequenza();
void OrdinaSequenza(std::vector<uint8_t>& mappa, const std::vector<uint8_t>& sequenza, bool successore, uint8_t ultimo);

}  // namespace ModBlck

namespace ModMain {

// ---- Image helpers ----
void LeggiBlocco4();
void PreparaScritturaBlocco9(int32_t ultimoValore);
int32_t ColonnaObdCorrente();
// The product word of an identification text: the first word after its six
// BCD version and date bytes.
std::string ParolaProdotto(const std::string& identificazione);
// The feature check of the block-definition file's identification lists.
bool VersioneFirmwareMinima(const std::string& identificazione, const std::string& chiave);
bool VersioneFirmwareMinimaDaRighe(const std::vector<std::string>& righe, const std::string& identificazione,
                                   const std::string& chiave);
// The default configuration file for the ECU's fuel (bit 0x20 of block 3
// value 33: CNG).
std::string FileDefaultCarburante();

// ---- Configuration files ----

// The note written under "[NOTE]"; set by the configuration-files page.
inline std::string NotaConfigurazione;
// Copies the map editor's grid into MappaIniezione; installed by the editor
// (the offline save calls it while the editor is the visible page).
inline std::function<void()> CopiaGrigliaInMappa;

// The sections of a configuration file's text: every section line mapped to
// its data line, the last occurrence winning. A section's data line is never
// itself taken as a section, and neither is the note.
std::map<std::string, std::string> LeggiSezioni(const std::vector<std::string>& righe);
// The note as it is written: on one line, and never mistakable for a section.
std::string NotaSuUnaRiga(const std::string& nota);

bool SalvaEcuSuFile(const std::string& percorso);
// Why the last SalvaEcuSuFile returned false, for the user: the ECU could
// not be read whole (the link), or the file could not be written. Either way
// no file was created or changed.
enum class EsitoSalvataggioEcu { Salvato, LetturaInterrotta, FileNonScritto };
inline EsitoSalvataggioEcu UltimoSalvataggioEcu = EsitoSalvataggioEcu::Salvato;
// True while the image holds edits made offline that no file holds: set by
// the main window's offline operations, cleared by a save of the image and
// once the full read of a connection has replaced the image.
inline bool ModificheOfflineNonSalvate = false;
// False when the file could not be written (the old one, if any, stays).
// A written file holds the image's offline edits.
bool SalvaMemoriaSuFile(const std::string& percorso);
// The lines the offline save writes (for the writer and the tests).
std::vector<std::string> RigheMemoria();

// What the check of a whole configuration file found before any of it is
// used: a file this product saves, or one of the earlier edition, is whole;
// a section whose frame is unsound is damage; a section missing, or a line
// that ends the file half way, is a file cut short; an identification of
// another product's firmware is another product's file, whole or not. A
// file of nothing but blanks is empty; one that names no part of a
// configuration (binary, another kind of text, far too large) is no
// configuration file at all; one that is there but gives no bytes cannot
// be read.
enum class StatoFileConfigurazione { Integro, Danneggiato, Troncato, AltroProdotto, Vuoto, NonConfigurazione, Illeggibile };
struct ControlloFileConfigurazione {
    StatoFileConfigurazione stato = StatoFileConfigurazione::Integro;
    std::string sezione;  // the section found unsound or missing
    // When not empty: the default file the load takes sections from, found
    // not whole (the file opened is sound).
    std::string predefinito{};
};
// A whole configuration is some 8 kB, four times that encoded: a file this
// large is something else, refused from its size without reading it.
inline constexpr size_t kMassimoFileConfigurazione = 1u << 20;
// The one read of a configuration file that every loader makes: plain or
// encoded, its lines ended by CR LF or by LF alone.
ModBlck::FileTesto LeggiFileConfigurazione(const std::string& percorso);
// `righe`: the file's text lines as LeggiFileConfigurazione gives them.
ControlloFileConfigurazione ControllaFileConfigurazione(const std::vector<std::string>& righe);
// The same check of a file as it was read, its size and readability first.
ControlloFileConfigurazione ControllaFileConfigurazione(const ModBlck::FileTesto& file);
// Why the last load into the ECU refused its file (Integro when the load
// did not refuse the file itself), for the caller's message.
inline ControlloFileConfigurazione UltimoFileRifiutato;

// One request of a load, prepared before anything is sent.
struct VoceCaricamento {
    enum class Tipo { Trama, Cancella87, Cancella86e88 } tipo = Tipo::Trama;
    std::string trama;   // the complete request frame (Tipo::Trama)
    std::vector<int32_t> operazioni;  // operation codes that send it
};
struct PianoCaricamento {
    bool valido = false;
    std::string motivo;          // why a file was refused
    ControlloFileConfigurazione controllo;  // what of the file made it refused
    std::vector<VoceCaricamento> voci;
    bool flagObd = false;        // the file's OBD flag of block 2
    bool modello = false;        // the file is a template
};
// Reads and checks the file's text and prepares every request of the load
// against the current image; nothing is sent. Refuses (valido false) a file
// whose sections are unsound rather than send a malformed frame.
PianoCaricamento PreparaCaricamento(const std::vector<std::string>& righe, const std::string& percorso, bool archivio);
// The same from the file as it was read: one not read is refused with what
// kept it from being read.
PianoCaricamento PreparaCaricamento(const ModBlck::FileTesto& file, const std::string& percorso, bool archivio);
// Called once a whole configuration has been written to the ECU and read
// back as written, by whichever path wrote it, before it is reported done:
// a backup that an interrupted update kept for this ECU is older than what
// the ECU now holds. Installed by the firmware update.
inline std::function<void()> ConfigurazioneVerificata;
// What the read-back of the last configuration write found (a file, the
// update's restore): when the write failed with `eseguita`, the sections
// that did not take and whether the ECU seemed to restart.
inline ModBlck::EsitoVerifica UltimaVerifica;
bool ScriviFileSuEcu(const std::string& percorso, bool archivio);
// A load left DaRileggere, once the connection has read the ECU again (the
// same ECU only: another one is never written): puts its working memory back
// on what it held before the load, reads it back and leaves the outcome in
// UltimaVerifica, `file` the file that was loaded. False when no load was
// waiting; one whose link goes again keeps waiting for the next connection.
bool VerificaCaricamentoRiletto(std::string& file);
void DimenticaCaricamentoDaVerificare();
// The same; `iniziato` tells whether a write of the file went out, so a
// failed load may have left part of the file in the ECU.
bool ScriviFileSuEcu(const std::string& percorso, bool archivio, bool& iniziato);
// The same with block-2 writes after the save to flash, each one read-
// modify-write of the edits in its list, after the file's OBD flag, and
// read back with the rest (the update's restore).
bool ScriviFileSuEcu(const std::string& percorso, bool archivio, bool& iniziato,
                     const std::vector<std::vector<ParametroScrittura>>& bloccoDueDopo);

bool LeggiValoreSezione(const std::string& percorso, const std::string& sezione, std::string& riga);
bool LeggiSezioneInBlocco(int32_t indiceBlocco, const std::string& percorso, const std::string& sezione,
                          int32_t indiceValore, int32_t& valore);
// The same on a file's lines already read (no lines: no file), for callers
// that take several sections from one file.
bool LeggiValoreSezione(const std::vector<std::string>& righe, const std::string& sezione, std::string& riga);
bool LeggiSezioneInBlocco(int32_t indiceBlocco, const std::vector<std::string>& righe, const std::string& sezione,
                          int32_t indiceValore, int32_t& valore);
// Fills the map from the five map sections, each piece at its own place; a
// piece missing or unsound leaves its cells unchanged and makes the result
// false. The line vector is unpacked from the map as the line mode packs it.
bool LeggiMappeDaFile(const std::string& percorso, ModBlck::MappaGas& mappa, std::vector<int32_t>& vettoreRetta);
void LeggiRettaDaMatrice(const ModBlck::MappaGas& mappa, std::vector<int32_t>& vettoreRetta);
bool ScriviAssiSuEcu(const std::string& percorso);

}  // namespace ModMain
