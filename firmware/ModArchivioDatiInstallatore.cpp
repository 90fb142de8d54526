/*
 * Holds the shared table ArchivioInterventi and moves it to and from the bytes of block 17. A new
 * job goes from recordAdesso, stamped with the clock and ModMain::CodicePc, through
 * InterventoDaAggiornare and the slot choosers into the table; ConvertiArchivio(false) then turns
 * the whole table into pending edits. Those edits cover all eight slots, so the table has to be
 * loaded with ConvertiArchivio(true) before a record is added or cleared. LeggiCodicePc and its
 * helpers stand apart: they make the PC code from a small file.
 */
#include "firmware/ModArchivioDatiInstallatore.h"

#include <QStandardPaths>
#include <QString>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "mainwindow/ModBlckImmagine.h"
#include "platform/System.h"
#include "platform/TextFile.h"

namespace firmware::ModArchivioDatiInstallatore {

namespace {

std::tm adesso() {
  if (Adesso) return Adesso();
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// A record of this PC at the present minute.
RecordIntervento recordAdesso(int32_t tipo, bool valido) {
  const std::tm t = adesso();
  RecordIntervento r;
  r.Codice = ModMain::CodicePc;
  // tm_year counts from 1900 and tm_mon from 0: May 2024 (124 and 4) is stored as 24 and 5. A
  // clock set before 2000 gives year 0.
  r.Anno = std::max(0, t.tm_year + 1900 - 2000);
  r.Mese = t.tm_mon + 1;
  r.Giorno = t.tm_mday;
  r.Ora = t.tm_hour;
  r.Minuto = t.tm_min;
  r.Tipo = tipo;
  r.Valido = valido;
  return r;
}

}  // namespace

bool CartellaDocumenti(std::string& cartella) {
  const std::string documenti = platform::documentsFolder();
  if (documenti.empty()) return false;
  cartella = documenti;
  return true;
}

// Positions count from 1. A byte 3 at position 21 gives "C" (67), a byte 7 at position 36 gives
// "7" (55). An empty text leaves only blanks, so its code is three grave accents (32 + 64) and
// five "P" (32 + 48).
std::string CodiceDaByte(std::string testo) {
  // The blanks make the eight positions exist even for a short file.
  testo += std::string(100, ' ');
  const auto c = [&](size_t n) { return static_cast<int>(static_cast<uint8_t>(testo[n - 1])); };
  std::string codice;
  for (size_t n : {21, 26, 31}) codice += static_cast<char>((c(n) + 64) & 0xFF);
  for (size_t n : {36, 41, 46, 51, 56}) codice += static_cast<char>((c(n) + 48) & 0xFF);
  return codice;
}

std::string CartellaCodicePc() {
  std::string cartella;
  if (CartellaDocumenti(cartella)) return cartella;
  // Without a Documents folder the code would be made from no file at all,
  // the same for every such PC: the file goes to the user's own data folder
  // of the program instead.
  const QString dati = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (dati.isEmpty()) return {};
  cartella = dati.toStdString();
  std::error_code ec;
  std::filesystem::create_directories(cartella, ec);
  // Errors of the creation are not looked at: what counts is whether the folder exists afterwards.
  return std::filesystem::is_directory(cartella, ec) ? cartella : std::string();
}

std::string LeggiCodicePc() {
  std::string testo;
  // With no folder to keep it in, the code is made from an empty text, as a
  // failed read always gave.
  if (const std::string cartella = CartellaCodicePc(); !cartella.empty()) {
    const std::string percorso = cartella + "/sdk_id.ini";
    if (!ModGlobFunct::EsisteFile(percorso)) {
      std::string nuovo;
      for (int i = 0; i <= 200; ++i) {
        // The wait lets the clock move on, so that successive bytes can differ.
        ModLingue::AttendiMicrosecondi(17);
        const double istante = std::nearbyint(ModGlobFunct::TempoMicrosecondi());
        int t = static_cast<int>(std::fmod(std::fabs(istante), 100.0));
        // Index i is position i + 1 in CodiceDaByte. Values below 16 there become "@" to "O",
        // values below 10 become digits, so these indexes and the positions read there must change
        // together.
        if (i == 20 || i == 25 || i == 30) t %= 16;
        if (i == 35 || i == 40 || i == 45 || i == 50 || i == 55) t %= 10;
        nuovo += static_cast<char>(t);
      }
      platform::writeFileBytes(percorso, nuovo);
    }
    // Read back even when just written: the code rests on what is stored, and a file that cannot
    // be read counts as an empty text.
    testo = platform::readFileBytes(percorso, 65536).value_or(std::string());
  }
  return CodiceDaByte(testo);
}

int32_t Limita(int32_t v, int32_t lower, int32_t upper) { return v < lower ? lower : std::min(v, upper); }

// A month counts as 32 days (46080 minutes) and a year as 13 months (599040), so a later date has
// the larger key even across a month's end. Differences are real minutes only within one month.
// With month and day at least 1 the key is never below 47520, hence above 0.
int32_t MinutiIntervento(const RecordIntervento& r) {
  return r.Anno * 599040 + r.Mese * 46080 + r.Giorno * 1440 + r.Ora * 60 + r.Minuto;
}

// A result of 0 can also mean that nothing was found, so the caller checks for a record of the
// type first. On equal keys the lowest slot stays.
int32_t IndiceUltimoIntervento(int32_t tipo) {
  int32_t migliore = 0;
  int32_t chiave = 0;
  for (int32_t k = 0; k < kSlot; ++k) {
    const RecordIntervento& r = ArchivioInterventi[static_cast<size_t>(k)];
    const int32_t m = r.Tipo == tipo ? MinutiIntervento(r) : 0;
    if (m > chiave) {
      chiave = m;
      migliore = k;
    }
  }
  return migliore;
}

bool InterventoDaAggiornare(bool& recente, const RecordIntervento& r) {
  recente = false;
  // A tuning run is never recent: IndiceInterventoLibero finds the slot of the earlier run itself,
  // whatever its age or PC.
  if (r.Tipo == kTipoTaratura) return true;
  bool presente = false;
  for (const RecordIntervento& x : ArchivioInterventi) presente |= x.Tipo == r.Tipo && MinutiIntervento(x) > 0;
  // With no record of its type, slot 0 may hold a record of another kind:
  // it must never be taken as this one's predecessor.
  if (!presente) return true;
  const RecordIntervento& u = ArchivioInterventi[static_cast<size_t>(IndiceUltimoIntervento(r.Tipo))];
  // The limit is inclusive: after a record at 10:00, one at 11:00 is recent and one at 11:01 is
  // not. A predecessor dated later than the new record, as after the clock was set back, passes
  // too.
  recente = u.Codice == r.Codice && u.Valido && u.Tipo != kTipoVuoto &&
            MinutiIntervento(u) + 60 >= MinutiIntervento(r);
  return true;
}

int32_t IndiceInterventoLibero(int32_t tipo) {
  if (tipo == kTipoTaratura)
    for (int32_t k = 0; k < kSlot; ++k)
      if (ArchivioInterventi[static_cast<size_t>(k)].Tipo == kTipoTaratura) return k;
  // The type decides, not the date, because a cleared slot carries the time of its clearing.
  for (int32_t k = 0; k < kSlot; ++k)
    if (ArchivioInterventi[static_cast<size_t>(k)].Tipo == kTipoVuoto) return k;
  // Reached only when all eight slots are taken; the oldest record is given up.
  int32_t piuVecchio = 0;
  for (int32_t k = 1; k < kSlot; ++k)
    if (MinutiIntervento(ArchivioInterventi[static_cast<size_t>(k)]) <
        MinutiIntervento(ArchivioInterventi[static_cast<size_t>(piuVecchio)]))
      piuVecchio = k;
  return piuVecchio;
}

bool RegistraIntervento(int32_t tipo) {
  const RecordIntervento r = recordAdesso(tipo, true);
  bool recente = false;
  InterventoDaAggiornare(recente, r);
  // Overwriting the newest record also moves its time on, so writes by one PC at 10:00, 10:50 and
  // 11:40 leave a single record of 11:40.
  const int32_t slot = recente ? IndiceUltimoIntervento(tipo) : IndiceInterventoLibero(tipo);
  ArchivioInterventi[static_cast<size_t>(slot)] = r;
  ConvertiArchivio(false);
  return true;
}

bool CancellaIntervento(int32_t slot) {
  // The emptied record keeps this PC's code and the present time. Once written with a matching
  // check byte it reads back as valid, so type 255 is what marks it free.
  const RecordIntervento r = recordAdesso(kTipoVuoto, false);
  if (slot >= 0 && slot < kSlot) {
    ArchivioInterventi[static_cast<size_t>(slot)] = r;
  } else {
    ArchivioInterventi.fill(r);
  }
  ConvertiArchivio(false);
  return true;
}

std::string ByteArchivio(const std::array<RecordIntervento, kSlot>& archivio) {
  std::string out;
  for (const RecordIntervento& r : archivio) {
    std::string rec = r.Codice.substr(0, 8);
    // The fixed width keeps each record at 15 bytes (8 + 6 + 1), so slot 2 starts at byte 30.
    rec.resize(8, ' ');
    for (int32_t v : {r.Anno, r.Mese, r.Giorno, r.Ora, r.Minuto, r.Tipo}) rec += static_cast<char>(v & 0xFF);
    rec += static_cast<char>(ModBlck::CalcolaXor(rec));
    out += rec;
  }
  return out;
}

std::array<RecordIntervento, kSlot> ArchivioDaByte(const std::vector<int32_t>& valori) {
  std::array<RecordIntervento, kSlot> archivio;
  auto byte = [&](size_t i) { return i < valori.size() ? valori[i] : 0; };
  for (size_t k = 0; k < kSlot; ++k) {
    const size_t b = k * kByteRecord;
    RecordIntervento& r = archivio[k];
    std::string grezzo;
    // The check needs the bytes as stored: a month 0 is limited to 1 below and would no longer
    // match.
    for (size_t i = 0; i < 14; ++i) grezzo += static_cast<char>(byte(b + i) & 0xFF);
    r.Codice = grezzo.substr(0, 8);
    r.Anno = Limita(byte(b + 8), 0, 255);
    r.Mese = Limita(byte(b + 9), 1, 12);
    r.Giorno = Limita(byte(b + 10), 1, 31);
    r.Ora = Limita(byte(b + 11), 0, 23);
    r.Minuto = Limita(byte(b + 12), 0, 59);
    r.Tipo = byte(b + 13);
    r.Valido = (byte(b + 14) & 0xFF) == ModBlck::CalcolaXor(grezzo);
    // A record that fails its check becomes empty, so no search counts it and its slot can be
    // reused.
    if (!r.Valido) r.Tipo = kTipoVuoto;
  }
  return archivio;
}

void ConvertiArchivio(bool daBlocco) {
  if (daBlocco) {
    // Without a block 17 in the image the table stays as it was.
    if (ModBlck::BlocchiEcu.size() > 17) ArchivioInterventi = ArchivioDaByte(ModBlck::BlocchiEcu[17].Valori);
    return;
  }
  const std::string b = ByteArchivio(ArchivioInterventi);
  std::vector<ParametroScrittura> lista;
  lista.reserve(b.size());
  for (size_t d = 0; d < b.size(); ++d)
    lista.push_back(ParametroScrittura{static_cast<uint8_t>(b[d]), static_cast<int32_t>(d), 0});
  // The list is replaced, not extended, so two changes before a write leave one set of edits.
  ModBlck::ModificheBlocco17 = std::move(lista);
}

std::array<int32_t, kSlot> OrdineRighe(const std::array<RecordIntervento, kSlot>& archivio) {
  std::array<int32_t, kSlot> ordine{};
  std::array<bool, kSlot> preso{};
  for (size_t riga = 0; riga < kSlot; ++riga) {
    int32_t scelto = -1;
    // Starting below 0 lets empty slots, whose key is 0, be chosen once the dated ones are used
    // up.
    int32_t chiave = -1;
    for (size_t k = 0; k < kSlot; ++k) {
      if (preso[k]) continue;
      const int32_t m = archivio[k].Tipo == kTipoVuoto ? 0 : MinutiIntervento(archivio[k]);
      if (m > chiave) {
        chiave = m;
        scelto = static_cast<int32_t>(k);
      }
    }
    preso[static_cast<size_t>(scelto)] = true;
    ordine[riga] = scelto;
  }
  return ordine;
}

// The leading "::" names the hooks of the global namespace, while the calls inside the lambdas
// reach this namespace's functions of the same name. The first two hooks answer -1 when the
// operation ran and 0 when it did not.
void InstallaServizi() {
  // The executor writes block 17 only for a firmware that keeps the
  // archive; for any other the operations have nothing to write.
  ::ModArchivioDatiInstallatore::RegistraIntervento = [](int32_t tipo) -> int16_t {
    if (ModMain::EcuVerDatiIn != -1) return 0;
    RegistraIntervento(tipo);
    return -1;
  };
  ::ModArchivioDatiInstallatore::CancellaIntervento = [](int32_t slot) -> int16_t {
    if (ModMain::EcuVerDatiIn != -1) return 0;
    CancellaIntervento(slot);
    return -1;
  };
  ::ModArchivioDatiInstallatore::ConvertiArchivio = [](bool daBlocco) { ConvertiArchivio(daBlocco); };
}

}  // namespace firmware::ModArchivioDatiInstallatore
