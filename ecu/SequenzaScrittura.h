#pragma once
// The one layer every configuration write goes through: a file load, a
// template, the update's restore, a map write, a pending-edit write, the
// auto-tuning's put-back. An ack says only that a frame arrived. An ECU
// that restarts (the key turned off and on, a reset) comes back on its
// flash copy and acks what follows, so what it holds is known only from a
// read made after the last request that could change it, and a request
// that met a silent ECU puts every read made before it in doubt.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlckProcedure.h"

namespace ModBlck {

// The ECU answers on the link and the program is not offline: what a write
// left in it can be read.
inline bool EcuCollegata() { return ModPipe::StatoRisposta == 1 && ModMain::RichiestaOffline == 0; }

// The write frame that would put back what a read-back answer holds, for a
// write frame of the same section: the same command and payload head, the
// answer's data. Empty when the answer does not fit the section.
std::string TramaDaLettura(const std::string& tramaScritta, const std::string& risposta);
// The key of a write's section: the request that reads it back (a map
// piece, a vector half and a table half each have their own).
inline std::string ChiaveScrittura(const std::string& trama) { return RichiestaDiRilettura(trama); }

// Every ECU request sent while an object lives is seen, whoever sends it:
// whether the bridge met a silent ECU on the way is counted, and the writes
// that have a read-back are kept by section, the last frame of each
// standing. Sequences nest: an outer one sees the requests of an inner one
// too.
class SequenzaScrittura {
public:
    SequenzaScrittura();
    ~SequenzaScrittura();
    SequenzaScrittura(const SequenzaScrittura&) = delete;
    SequenzaScrittura& operator=(const SequenzaScrittura&) = delete;

    // How many requests so far met a silent ECU; compare two counts to tell
    // whether one came in between.
    size_t Silenzi() const { return silenzi_; }
    // The sections written, in the order first written, and the last frame
    // sent for each.
    const std::vector<std::string>& Chiavi() const { return chiavi_; }
    const std::string& UltimaScrittura(const std::string& chiave) const;

    // Reads back every section written, in order, each read timed as the
    // rest, and compares it with the last frame written: the sections that
    // differ go into `esito.sezioni` (once). The answers read go into
    // `letture` by section. False on a difference, on a read that failed
    // (`esito.letturaFallita`) or on a read that met a silent ECU
    // (`esito.riavvio`): a restart during the reads makes the earlier ones
    // worthless.
    bool Rileggi(EsitoVerifica& esito, std::map<std::string, std::string>* letture = nullptr);

    // The watch's own: one request seen (`silenziosa`: a try of the bridge
    // met an ECU silent past its answer wait), and the sequence begun before
    // this.
    void Osserva(const std::string& trama, bool silenziosa);
    SequenzaScrittura* Esterna() const { return esterna_; }

private:
    SequenzaScrittura* esterna_ = nullptr;
    std::vector<std::string> chiavi_;
    std::map<std::string, std::string> ultime_;
    size_t silenzi_ = 0;
};

// ---- Edits not yet saved to flash ----

// Every section written to the ECU since its last save to flash, with the
// last frame written: what a restart takes away. Kept for every write the
// program sends, in a sequence or not; a save emptied it.
const std::map<std::string, std::string>& ScrittureNonSalvate();
void DimenticaScrittureNonSalvate();
// Installs the watch over the requests (idempotent). The main window calls
// it once; a sequence makes sure of it.
void OsservaRichiesteEcu();

// After a request met a silent ECU (it may have restarted on its flash
// copy): reads back every section written since the last save, puts what it
// holds into the image (blocks, map and configuration bytes, axis vectors,
// adaptive tables, lock mask) and tells which of them no longer hold what
// was written. `esclusi`: sections the caller reports on its own (the write
// that met the restart). False when the ECU could not be read (what could be
// read is in the image all the same).
bool RileggiDopoRiavvio(std::vector<std::string>& persi, const std::vector<std::string>& esclusi = {});
// The image takes what a read-back answer of that section holds.
void ImmagineDaLettura(const std::string& chiave, const std::string& risposta);

}  // namespace ModBlck
