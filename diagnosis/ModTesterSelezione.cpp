/*
 * Converts between the definition table and block 19, and between the table and a text list of
 * indices. SegnaPidSupportati fills the table from the block, while ComponiPidMonitorati goes the
 * other way and also produces the edit list. Flags are -1 for set and 0 for clear.
 * SegnaPidSupportati resets every Monitorato, so marks read from the text survive only if loaded
 * after it, and composing drops marks whose Supportato is still 0.
 */
#include "diagnosis/ModTesterSelezione.h"

#include "core/ModGlobFunct.h"
#include "diagnosis/ModTesterNumeri.h"
#include "ecu/ModBlck.h"
#include "platform/TextFile.h"

namespace diagnosis::ModTester {

namespace {

constexpr size_t kSlot = 16;
constexpr size_t kPrimoSlotUtente = 8;
constexpr size_t kInizioBitmap = 20;

int32_t slot(const BloccoEcu& b, size_t i) { return ModBlck::ValoreOZero(b, i); }

}  // namespace

// Slot 6 is never returned, so composing leaves it 0.
int32_t PostoFisso(uint8_t pid) {
  switch (pid) {
    case 0x03: return 0;
    case 0x06: return 1;
    case 0x07: return 2;
    case 0x08: return 3;
    case 0x09: return 4;
    case 0x04: return 5;
    case 0x01: return 7;
    default: return -1;
  }
}

// PID 1 in any other group state must find room in slots 8 to 15 to pass PidMonitorabile, although
// PostoFisso gives it slot 7.
bool PidFisso(const DefinizionePid& d) {
  if (d.Pid == 0x01) return d.StatoGruppo == 1 || d.StatoGruppo == 2;
  return d.Pid != 0x01 && PostoFisso(d.Pid) >= 0;
}

bool PidMonitorabile(const BloccoEcu& blocco19, const DefinizionePid& d) {
  if (PidFisso(d)) return true;
  for (size_t s = kPrimoSlotUtente; s < kSlot; ++s) {
    const int32_t v = slot(blocco19, s);
    if (v == d.Pid || v == 0) return true;
  }
  return false;
}

bool PidSupportatoDaBitmap(const BloccoEcu& blocco19, int32_t pid) {
  // PID 0 has no bit: p - 1 would be negative.
  if (pid < 1 || pid > 255) return false;
  const size_t n = static_cast<size_t>((pid - 1) / 8);
  // PID 12 gives n = 1 and bit 4, so it is read from value 21 with mask 0x10.
  const int bit = 7 - (pid - 1) % 8;
  return (slot(blocco19, kInizioBitmap + n) >> bit) & 1;
}

void SegnaPidSupportati(const BloccoEcu& blocco19, std::vector<DefinizionePid>& tabella) {
  for (auto& d : tabella) {
    d.Supportato = PidSupportatoDaBitmap(blocco19, d.Pid) ? -1 : 0;
    d.IndiceMonitor = -1;
    d.Monitorato = 0;
    if (!d.Supportato) continue;
    // The lowest matching slot wins; free slots cannot match, since PID 0 never counts as
    // supported.
    for (size_t s = 0; s < kSlot; ++s)
      if (slot(blocco19, s) == d.Pid) {
        d.IndiceMonitor = static_cast<int32_t>(s);
        d.Monitorato = -1;
        break;
      }
  }
}

void ComponiPidMonitorati(BloccoEcu& blocco19, std::vector<DefinizionePid>& tabella,
                          std::vector<ParametroScrittura>& modifiche) {
  if (blocco19.Valori.size() < kSlot) blocco19.Valori.resize(kSlot, 0);
  for (size_t s = 0; s < kSlot; ++s) blocco19.Valori[s] = 0;
  size_t libero = kPrimoSlotUtente;
  bool piazzato = false;
  for (auto& d : tabella) {
    if (!(d.Monitorato && d.Supportato)) {
      d.Monitorato = 0;
      d.IndiceMonitor = -1;
      continue;
    }
    const int32_t fisso = PostoFisso(d.Pid);
    if (fisso >= 0) {
      blocco19.Valori[static_cast<size_t>(fisso)] = d.Pid;
      d.IndiceMonitor = fisso;
      piazzato = true;
      continue;
    }
    // Definitions with the same PID share one slot: if the first took slot 8, the second finds it
    // there and libero stays at 9.
    int32_t gia = -1;
    for (size_t s = kPrimoSlotUtente; s < libero; ++s)
      if (blocco19.Valori[s] == d.Pid) {
        gia = static_cast<int32_t>(s);
        break;
      }
    if (gia >= 0) {
      d.IndiceMonitor = gia;
    } else if (libero < kSlot) {
      blocco19.Valori[libero] = d.Pid;
      d.Monitorato = -1;
      d.IndiceMonitor = static_cast<int32_t>(libero);
      ++libero;
      piazzato = true;
    } else {
      // Slots 8 to 15 are full, so a ninth distinct PID loses its mark.
      d.Monitorato = 0;
      d.IndiceMonitor = -1;
    }
  }
  // Starting empty keeps each edit's position equal to its slot number, which the replacement at
  // index 7 relies on.
  modifiche.clear();
  for (size_t s = 0; s < kSlot; ++s)
    modifiche.push_back(ParametroScrittura{blocco19.Valori[s], static_cast<int32_t>(s), 0});
  // The ECU always requests at least PID 1; the image keeps the free slot
  // until the block is read back.
  if (!piazzato) modifiche[7] = ParametroScrittura{1, 7, 0};
}

void LeggiSelParDaTesto(const std::string& bytes, std::vector<DefinizionePid>& tabella) {
  for (const auto& riga : platform::splitLines(bytes)) {
    int32_t indice = 0;
    const std::string t = ModGlobFunct::Trim(riga);
    if (t.empty() || !ModGlobFunct::InteroDecimale(t, indice)) continue;
    if (indice >= 0 && static_cast<size_t>(indice) < tabella.size()) tabella[static_cast<size_t>(indice)].Monitorato = -1;
  }
}

// Indices are table positions, so reordering the definitions changes what a saved list selects.
std::string TestoSelPar(const std::vector<DefinizionePid>& tabella) {
  std::string t;
  for (size_t i = 0; i < tabella.size(); ++i)
    if (tabella[i].Monitorato && tabella[i].Supportato) t += std::to_string(i) + "\r\n";
  return t;
}

void LeggiScriviSelPar(const std::string& percorso, std::vector<DefinizionePid>& tabella, int32_t direzione) {
  if (direzione == 0) {
    if (const auto bytes = platform::readFileBytes(percorso)) LeggiSelParDaTesto(*bytes, tabella);
    return;
  }
  // Written only when it changes: each write goes to the disk whole.
  const std::string testo = TestoSelPar(tabella);
  // A failed read compares unequal even to an empty text, so the write is still attempted.
  if (platform::readFileBytes(percorso) != testo) platform::writeFileBytes(percorso, testo);
}

}  // namespace diagnosis::ModTester
