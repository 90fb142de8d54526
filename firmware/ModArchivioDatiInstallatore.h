#pragma once
// The installer data archive kept in the ECU's block 17: eight records, each
// the code of the PC that worked on the ECU, the date and time to the minute
// and the kind of work (an ECU write or an auto-tuning run). This module
// derives the PC's code, keeps the archive as a table, chooses the slot of a
// new record, clears records and converts between the table and block 17.
// The main window writes block 17 (operations 63 and 48); the archive dialog
// shows the table.
#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace firmware::ModArchivioDatiInstallatore {

struct RecordIntervento {
  std::string Codice;  // 8 characters
  int32_t Anno = 0;    // year - 2000
  int32_t Mese = 1;
  int32_t Giorno = 1;
  int32_t Ora = 0;
  int32_t Minuto = 0;
  int32_t Tipo = 255;  // 0 ECU write, 1 auto-tuning run, 255 empty
  bool Valido = false;
};

inline constexpr int kSlot = 8;
inline constexpr int kByteRecord = 15;
inline constexpr int32_t kTipoScrittura = 0;
inline constexpr int32_t kTipoTaratura = 1;
inline constexpr int32_t kTipoVuoto = 255;

// Slots 0 to 7 in block order.
inline std::array<RecordIntervento, kSlot> ArchivioInterventi;

// The PC's clock; tests set their own time.
inline std::function<std::tm()> Adesso;

// The user's Documents folder; false without one.
bool CartellaDocumenti(std::string& cartella);
// The folder of "sdk_id.ini": the Documents folder, or without one the
// user's data folder of the program, made when missing; empty when neither.
std::string CartellaCodicePc();
// This PC's 8-character code from "sdk_id.ini" in that folder, which is
// created (201 bytes made from the clock) when missing.
std::string LeggiCodicePc();
// The code from the file's bytes (any length).
std::string CodiceDaByte(std::string testo);

// lower when v < lower, else the smaller of v and upper.
int32_t Limita(int32_t v, int32_t lower, int32_t upper);
// The key that orders records by date and time.
int32_t MinutiIntervento(const RecordIntervento& r);
// Slot of the newest record of the type; 0 when none has it.
int32_t IndiceUltimoIntervento(int32_t tipo);
// Whether the new record replaces the newest of its type (same PC, within 60
// minutes). A type no slot holds is never recent. Always true.
bool InterventoDaAggiornare(bool& recente, const RecordIntervento& r);
// Where a new record of the type goes when it replaces none.
int32_t IndiceInterventoLibero(int32_t tipo);
// A record of this PC, now, into the table; prepares the block-17 write.
bool RegistraIntervento(int32_t tipo);
// Empties one slot (0..7) or, for any other number, all of them; prepares
// the block-17 write.
bool CancellaIntervento(int32_t slot);
// true: block 17's values into the table; false: the table into
// ModBlck::ModificheBlocco17 (120 edits storing each byte).
void ConvertiArchivio(bool daBlocco);

// The 120 bytes of the table as block 17 holds them, and the table from
// such bytes (missing bytes read as 0).
std::string ByteArchivio(const std::array<RecordIntervento, kSlot>& archivio);
std::array<RecordIntervento, kSlot> ArchivioDaByte(const std::vector<int32_t>& valori);

// The rows of the archive dialog: slots by key, newest first, empty slots
// after them in slot order.
std::array<int32_t, kSlot> OrdineRighe(const std::array<RecordIntervento, kSlot>& archivio);

// Fills the main window's hooks (the executor's operations 63 and 48 and the
// conversion after every read of block 17).
void InstallaServizi();

}  // namespace firmware::ModArchivioDatiInstallatore
