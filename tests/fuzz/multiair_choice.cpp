// The easy mode's MultiAir choice from any RazuderaCompPress.ini and any
// configuration lists: the line chosen is the third line of an entry of
// the file (or the default's, here none), its hex decodes into block 16
// without reading past the frame, a write frame built from it has the one
// length the ECU takes, the two thresholds are items above the measure, and
// the pressure centring keeps every axis point at 0 or above.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "autotuning/CalcoliTaratura.h"
#include "core/FileCodificati.h"
#include "core/ModMain.h"
#include "ecu/EcuText.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModMainModelli.h"
#include "maps/compensation/TabelleCompensazione.h"

namespace {

// Block 16 as its definition codes it: 32 two-byte values.
BloccoEcu blocco16() {
  BloccoEcu b;
  for (size_t i = 0; i < 32; ++i) {
    b.TipiVariabili.push_back(i % 2 ? "UW" : "SW");
    b.Posizioni.push_back(static_cast<int32_t>(6 + i * 2));
    b.Moltiplicatori.push_back(1);
  }
  b.Valori.assign(32, 0);
  return b;
}

std::vector<std::string> righe(const std::string& testo) {
  std::vector<std::string> r{""};
  for (char c : testo) {
    if (c == '\n') r.emplace_back();
    else if (c != '\r') r.back() += c;
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  static const std::string file = "/tmp/kvr-fuzz-multiair-" + std::to_string(::getpid()) + ".ini";
  const int32_t cella = static_cast<int32_t>(data[0] | (data[1] << 8)) - 300;
  const int32_t misura = static_cast<int32_t>(data[2] | (data[3] << 8));
  const std::string testo(reinterpret_cast<const char*>(data + 4), size - 4);
  {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f << testo;
  }
  // No default configuration file: a miss gives the empty line.
  ModMain::FileDefaultGpl.clear();
  ModMain::FileDefaultMetano.clear();
  const std::string scelta = ModMain::LeggiCompensazioneMultiAir(cella, file);
  const std::vector<std::string> r = ModBlck::DividiCrLf(testo);
  if (!scelta.empty()) {
    bool trovata = false;
    for (size_t i = 0; i + 2 < r.size() && !trovata; ++i) trovata = r[i] == "[COM_MULTIAIR]" && r[i + 2] == scelta;
    if (!trovata) std::abort();
  }
  BloccoEcu b = blocco16();
  const std::string trama = ecutext::hexToBytes(ecutext::trim(scelta));
  if (!trama.empty()) ModBlck::DecodificaBlocco(trama, b);
  if (b.Valori.size() != 32) std::abort();
  if (const auto* t = maps::compensa::TabellaDaSelettore(5)) {
    const std::string f = maps::compensa::TramaScrittura(*t, b);
    if (!f.empty() && f.size() != 4 + 64 + 1) std::abort();
  }
  // The thresholds from the same text read as the configuration INI.
  const std::vector<std::string> ini = righe(testo);
  const auto vac = ModTaratura::VociLista(ini, "[Vacuum Compensazione]", 1000);
  if (const auto s = ModTaratura::SogliaPressioneMultiAir(vac, misura); s && (*s < misura || *s > 0xFFFF)) std::abort();
  const auto rpm = ModTaratura::VociLista(ini, "[Rpm Compensazione]", 0);
  if (const auto s = ModTaratura::SogliaGiriMultiAir(rpm, misura); s && (*s < misura || *s > 0xFFFF)) std::abort();
  // The decoded values as a pressure table, centred on the measure.
  std::vector<int32_t> v = b.Valori;
  if (ModTaratura::CentraAsse(v, misura)) {
    for (size_t n = 0; n <= 14; ++n)
      if (v[2 * n] < 0) std::abort();
    if (v[31] < 0 || v[31] > 15 || v[30] != 1) std::abort();
  }
  return 0;
}
