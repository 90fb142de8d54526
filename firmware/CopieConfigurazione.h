#pragma once
// The copies of the vehicle's configuration that a firmware update keeps:
// the backup that stays pending for an ECU until a whole configuration has
// been written to it again, the dated copies of the backups it replaces,
// and the copy the user opens from the files page after a restore that did
// not go through.
#include <string>
#include <vector>

namespace firmware {

// The backup that an update saved stays pending for that ECU from the
// request into programming mode on, until a whole configuration has been
// written to that ECU and read back (by the update's restore or any other
// path): the next update of the same ECU (told by the serial number of its
// production data) restores it, even when the ECU then answers as its boot
// loader, and it is never overwritten. A pending backup that is no longer
// needed is retired: kept under a dated name, never deleted.

// The serial number of block 5's raw answer, as hex; "" when there is none
// to tie a backup to: nothing read, too short, or a blank record (all 0x00
// or all 0xFF).
std::string SerialeProduzione(const std::string& rispostaBlocco5);
// The pending backup of an ECU: beside the backup file, "qn-<serial>.pen";
// the ECUs without a serial share "qn-noserial.pen".
std::string FileInSospeso(const std::string& seriale);
// Renames the ECU's pending backup to a dated name beside it; nothing when
// there is none.
void RitiraInSospeso(const std::string& seriale);
// The connected ECU's pending backup retired, once a whole configuration has
// been written to it and read back: what it holds is newer. An ECU without
// a serial keeps it: the backup cannot be told to be another's.
void RitiraInSospesoEcuCollegata();
// Makes the configuration-write layer retire the connected ECU's pending
// backup once a whole configuration has been written and read back.
void InstallaRitiroInSospeso();
// The copy of the backup put in the user's data folder after a restore that
// did not go through, named so that the files page lists it and says what it
// is; "" when it cannot be written.
std::string CopiaBackupNeiDati(const std::string& configurazione);
// The OBD flag the vehicle had and the configuration file's bytes of a
// pending backup; false when there is none.
bool LeggiInSospeso(const std::string& seriale, bool& obd, std::string& configurazione);
// False, and nothing written, when the ECU has one already.
bool ScriviInSospeso(const std::string& seriale, bool obd, const std::string& configurazione);
// Keeps the backup file that a new one is about to replace beside it under
// a dated name, and only the newest `copie` of those.
void ConservaBackup(const std::string& percorso, int copie);
// The dated copies kept beside the backup, newest first.
std::vector<std::string> CopieBackup(const std::string& percorso);
// When a file was last written, as the page shows it.
std::string QuandoScritto(const std::string& file);

}  // namespace firmware
