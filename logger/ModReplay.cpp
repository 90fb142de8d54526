/*
 * Feeds recorded answers into the in-memory ECU image and works out when each one is due.
 * ApplicaRisposta matches the first eight hex characters of an answer to a block or table, stores
 * the bytes there and returns what changed. Motore keeps the pace: Avvia sets the first due time,
 * then each due Controlla moves the shared index on by one and sets the next. It applies nothing
 * itself, so its caller passes on the answer at Indice().
 */
#include "logger/ModReplay.h"

#include <algorithm>

#include "core/ModGlobFunct.h"
#include "ecu/ModBlckImmagine.h"
#include "platform/Clock.h"

namespace ModReplay {

namespace {

// Keeps only the low byte, in capitals, as prefixes are compared character by character: 13 gives
// "0D".
std::string hex2(int v) {
  static const char* cifre = "0123456789ABCDEF";
  return {cifre[(v >> 4) & 0xF], cifre[v & 0xF]};
}

// The width in bytes of a value type of the block table.
int larghezza(const std::string& tipo) {
  if (tipo == "UB" || tipo == "SB") return 1;
  if (tipo == "UW" || tipo == "SW") return 2;
  if (tipo == "SL" || tipo == "UL") return 4;
  return 0;
}

void decodificaInImmagine(size_t id, const std::string& byte) {
  auto& b = ModBlck::BlocchiEcu;
  if (id >= b.size()) return;
  b[id].RispostaGrezza = byte;
  ModBlck::DecodificaBlocco(byte, b[id]);
}

}  // namespace

std::string PrefissoBlocco(const BloccoEcu& blocco) {
  // The last byte any value reaches is the last data byte; the length byte
  // counts command, status, data and check byte.
  int fine = 0;
  const size_t n = std::min(blocco.TipiVariabili.size(), blocco.Posizioni.size());
  for (size_t i = 0; i < n; ++i) {
    const int w = larghezza(blocco.TipiVariabili[i]);
    // A type of unknown width is left out, so it cannot stretch the answer.
    if (w > 0) fine = std::max(fine, blocco.Posizioni[i] + w - 1);
  }
  std::string richiesta = blocco.Richiesta;
  if (fine < 6 || richiesta.size() < 8) return {};
  // A single "UW" at position 13 ends at byte 14, so the length is 13 and the prefix starts
  // "42010D".
  const int lunghezza = fine - 1;
  if (lunghezza > 255) return {};
  return "4201" + hex2(lunghezza) + richiesta.substr(6, 2);
}

Effetto ApplicaRisposta(const std::string& hex) {
  if (hex.size() < 8) return Effetto::Nessuno;
  const std::string prefisso = hex.substr(0, 8);
  std::string testo = hex;
  const std::string byte = ModGlobFunct::HexInStringa(testo);
  // Bad hex holds no answer at all.
  if (byte.empty()) return Effetto::Nessuno;
  auto& blocchi = ModBlck::BlocchiEcu;
  if (prefisso == "4201630C") {
    decodificaInImmagine(1, byte);
    return Effetto::Blocco1;
  }
  // The size test must come before the indexing. An empty prefix from the table matches nothing,
  // since prefisso has eight characters.
  if (blocchi.size() > 2 && prefisso == PrefissoBlocco(blocchi[2])) {
    decodificaInImmagine(2, byte);
    return Effetto::Blocco2;
  }
  if (prefisso == "42014F0E") {
    decodificaInImmagine(3, byte);
    // Must follow the decoding, because the factor comes from the values just stored.
    ModBlck::FattoreRpm = ModBlck::CalcolaFattoreRpm(ModBlck::ValoreBlocco(3, 1), ModBlck::ValoreBlocco(3, 0));
    return Effetto::Blocco3;
  }
  std::string* tabella = nullptr;
  if (prefisso == "42017D1B") tabella = &ModBlck::TabellaTBenz;
  if (prefisso == "42017D1C") tabella = &ModBlck::TabellaTGas;
  if (prefisso == "42017D20") tabella = &ModBlck::TabellaTRisult;
  if (prefisso == "42017D1F") tabella = &ModBlck::TabellaTIsto;
  if (tabella) {
    // A table cut short would leave the pages reading past its end.
    if (!ModBlck::RispostaBenFormata(byte)) return Effetto::Nessuno;
    *tabella = byte;
    return Effetto::Tabella;
  }
  if (prefisso == "42013E44") {
    decodificaInImmagine(12, byte);
    return Effetto::Blocco12Riga;
  }
  if (prefisso == "42015C44") {
    decodificaInImmagine(12, byte);
    return Effetto::Blocco12;
  }
  return Effetto::Nessuno;
}

std::string RigaLogReplay(int32_t tempo, const BloccoEcu& blocco12) {
  std::string s = "#" + std::to_string(tempo);
  for (size_t i = 26; i <= 33; ++i) s += " #" + std::to_string(ModBlck::ValoreOZero(blocco12, i));
  return s;
}

std::string IntestazioneLogReplay(const std::string& titolo, const std::string& dataOra) {
  return titolo + " - " + dataOra + "\r\n#Tempo #Pid03 #Pid06 #Pid07 #Pid08 #Pid09 #Pid11 #Pid14 #Pid15\r\n";
}

double Motore::adesso() const { return orologio ? orologio() : platform::monotonicMicros(); }

// The shorter list sets the limit; -1 when either is empty.
int32_t Motore::ultimo() const {
  return static_cast<int32_t>(std::min(risposte_.size(), tempi_.size())) - 1;
}

int32_t Motore::Tempo(int32_t i) const {
  return i >= 0 && static_cast<size_t>(i) < tempi_.size() ? tempi_[static_cast<size_t>(i)] : 0;
}

bool Motore::Avvia() {
  // Nothing would be applied before the end: Play does nothing.
  if (indice_ < 0 || indice_ >= ultimo() - 1) return false;
  // Recorded times are in milliseconds, the clock in microseconds: 200 then 250 puts the due time
  // 50000 ahead.
  ProssimoIstante = adesso() + (static_cast<double>(Tempo(indice_ + 1)) - Tempo(indice_)) * 1000.0;
  return true;
}

Motore::Passo Motore::Controlla() {
  const double ora = adesso();
  if (!(ora > ProssimoIstante)) return Passo::Attesa;
  const int32_t n = ultimo();
  // Stopping at n - 1 keeps Tempo(i + 1) below within the list; the last entry only supplies the
  // closing interval.
  if (indice_ >= n - 1 || indice_ < 0) {
    indice_ = 0;
    return Passo::Fine;
  }
  const int32_t i = ++indice_;
  const int v = ritmo ? ritmo() : 100;
  // Counted from now, so a late check delays the rest instead of bunching answers. At 50 a 40 ms
  // gap takes 20000 microseconds, half the recorded time.
  ProssimoIstante = ora + v * 10.0 * (static_cast<double>(Tempo(i + 1)) - Tempo(i));
  return Passo::Applicata;
}

}  // namespace ModReplay
