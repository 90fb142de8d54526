#pragma once
// The copies of the vehicle's configuration that a firmware update keeps:
// the backup that stays pending for an ECU until a whole configuration has
// been written to it again, and the copies in the user's data folder, which
// the files page lists and opens.
#include <string>
#include <vector>

namespace firmware {

// ---- The pending backup ----
//
// The backup that an update saved stays pending for that ECU from the
// request into programming mode on, until a whole configuration has been
// written to that ECU and read back (by the update's restore or any other
// path): the next update of the same ECU (told by the serial number of its
// production data) restores it, even when the ECU then answers as its boot
// loader, and it is never overwritten. It lives beside the backup file, out
// of the user's sight; its copy in the user's data folder, made with it,
// is what the user finds. A pending backup that is no longer needed is
// retired: its copy stays, the pending file goes; it is never deleted
// without a copy.

// The serial number of block 5's raw answer, as hex; "" when there is none
// to tie a backup to: nothing read, too short, or a blank record (all 0x00
// or all 0xFF).
std::string SerialeProduzione(const std::string& rispostaBlocco5);
// The pending backup of an ECU: beside the backup file, "qn-<serial>.pen";
// the ECUs without a serial share "qn-noserial.pen".
std::string FileInSospeso(const std::string& seriale);
// Retires the ECU's pending backup: its copy is made sure of in the user's
// data folder, then the pending file goes; when no copy can be made there,
// the pending file is kept beside under a dated name. True when the ECU has
// none pending any more; false when it could be neither read nor renamed,
// and it stays pending.
bool RitiraInSospeso(const std::string& seriale);
// The connected ECU's pending backup retired, once a whole configuration has
// been written to it and read back: what it holds is newer. An ECU without
// a serial keeps it: the backup cannot be told to be another's.
void RitiraInSospesoEcuCollegata();
// Makes the configuration-write layer retire the connected ECU's pending
// backup once a whole configuration has been written and read back.
void InstallaRitiroInSospeso();
// The OBD flag the vehicle had and the configuration file's bytes of a
// pending backup; false when there is none.
bool LeggiInSospeso(const std::string& seriale, bool& obd, std::string& configurazione);
// Writes the ECU's pending backup with the time it is saved, and its copy in
// the user's data folder named by that same time. False, and nothing
// written, when the ECU has one already or the pending file cannot be
// written (a copy that cannot be written does not stop it).
bool ScriviInSospeso(const std::string& seriale, bool obd, const std::string& configurazione);
// When a file was saved, as the pages show it ("06/05/2024 06:05"): for a
// pending backup the time it was saved with, which its copy's name carries;
// for any other file the time it was last written.
std::string QuandoScritto(const std::string& file);

// ---- The copies in the user's data folder ----
//
// "ECU 1111 2024-05-06 06.05.12.cqn": the ECU's serial number (none for an
// ECU without one) and the time its configuration was saved. A copy is made
// once for a configuration: a second save of the same configuration finds
// the copy already there. Each ECU keeps its newest copies; the last copy
// of an ECU, the copy of a backup still pending and the copies of ECUs
// without a serial are never deleted.

// How many copies of an ECU are kept.
inline constexpr int kCopiePerEcu = 5;

// A clock reading as the copies' names carry it: "20240506-060512".
std::string Adesso();
// "06/05/2024 06:05" of a clock reading; "" for one that is none.
std::string IstanteInTesto(const std::string& istante);
// The file name of a copy (`numeroSerie` "" for an ECU without serial).
std::string NomeCopia(const std::string& numeroSerie, const std::string& istante);
// True when `nome` is the name of a copy; its serial number and clock reading.
bool NomeDiCopia(const std::string& nome, std::string* numeroSerie = nullptr, std::string* istante = nullptr);
// What a copy is, in the user's words, from its name; "" for a name that is
// no copy's.
std::string DescrizioneCopia(const std::string& nome);

// The path of the copy in the user's data folder that holds this
// configuration (sections compared, not the header and the note); made now
// when none does, named by the time of the pending backup that holds it,
// else by now. "" when it cannot be written. The one place that says where
// a backup's copy is.
std::string CopiaBackupNeiDati(const std::string& configurazione);
// Keeps the configuration file at `percorso` (the backup an update is about
// to replace, or has just saved) as a copy in the user's data folder, unless
// a copy holds it already, named by the time the file was written; then the
// copies of its ECU are cut to the newest `copie`. `obd`: the vehicle had
// the OBD adaptation on, which the update switched off before the save; the
// copy has it on. Without it a copy that differs in that flag alone holds
// the file.
void ConservaBackup(const std::string& percorso, int copie = kCopiePerEcu, bool obd = false);
// The copies in the user's data folder of the ECU with this serial (as
// SerialeProduzione gives it), newest first; "" lists the copies of no ECU's.
std::vector<std::string> CopieDellEcu(const std::string& seriale);

}  // namespace firmware
