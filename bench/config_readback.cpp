// The read-back of a whole configuration load (the LPG template, every
// section operation 18 writes) through the shipped bridge and the simulated
// ECU at 38400 baud with the bridge's per-byte pause, timed against the
// wire-time bound of what it reads: its request frames with their pauses,
// the answers and the ECU's answer delay. Target: ratio 1.1 at most. Prints
// the figures; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/Breve.h"
#include "bench/FiloBridge.h"
#include "core/FileCodificati.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/SequenzaScrittura.h"

using Clock = std::chrono::steady_clock;

int main() {
  msgbox::setSink([](const msgbox::Request&) { return msgbox::Ok; });
  const std::string modello = (banco::Stage() / "lng" / "06 LPG_ZR100-MAPPA.xqn").string();
  banco::filo::Rig rig;
  if (!rig.Avvia("kvr_bench_readback", {"--seed", modello, "--set", "engine=manual", "--set", "key=off"})) return 1;
  ModMain::FileDefaultGpl = modello;
  ModMain::TipoHardware = 2;
  ModMain::EcuVerNewMka = ModMain::EcuVerDatiIn = ModMain::EcuVer2ndGen = -1;
  if (!rig.Connetti()) return 1;

  // The image a connection reads, as far as the load's preparation uses it.
  for (size_t n : {3, 5, 15}) ModBlck::LeggiBloccoDaEcu(n);
  if (ModBlck::InviaComandoSemplice(0x21, std::string(54, '\0')) == 0 && ModPipe::UltimaRisposta.size() > 6)
    ModBlck::BlocchiEcu[0].RispostaGrezza = ModPipe::UltimaRisposta.substr(5, ModPipe::UltimaRisposta.size() - 6);

  // The load's writes, sent once: every read-back then finds them.
  ModMain::OperazioneRichiesta = 18;
  const ModMain::PianoCaricamento piano = ModMain::PreparaCaricamento(ModBlck::LeggiFileTesto(modello), modello, false);
  if (!piano.valido) {
    std::fprintf(stderr, "template refused: %s\n", piano.motivo.c_str());
    return 1;
  }
  // The load's writes, sent once in a sequence: every read-back then
  // finds them.
  ModBlck::SequenzaScrittura seq;
  for (const auto& v : piano.voci) {
    if (v.tipo != ModMain::VoceCaricamento::Tipo::Trama) continue;
    if (ModBlck::InviaTramaEcu(v.trama) != 0) {
      std::fprintf(stderr, "write refused\n");
      return 1;
    }
  }

  // The wire bound of the read-back: each request and its answer.
  double bound = 0;
  int letture = 0;
  size_t byteLetti = 0;
  for (const std::string& richiesta : seq.Chiavi()) {
    if (ModBlck::InviaTramaEcu(richiesta) != 0) {
      std::fprintf(stderr, "read-back refused\n");
      return 1;
    }
    ++letture;
    byteLetti += ModPipe::UltimaRisposta.size();
    bound += banco::filo::LimiteUs(richiesta.size(), ModPipe::UltimaRisposta.size());
  }

  const int giri = banco::Volte(20);
  std::vector<double> tempi;
  bool uguale = true;
  for (int i = 0; i < giri; ++i) {
    ModBlck::EsitoVerifica esito;
    const auto t0 = Clock::now();
    uguale &= seq.Rileggi(esito);
    tempi.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  std::sort(tempi.begin(), tempi.end());
  const double mediana = tempi[tempi.size() / 2];
  std::printf("configuration read-back: %d reads, %zu bytes read (%s), median of %d %.1f ms, wire bound %.1f ms, ratio %.2f "
              "(target 1.10)\n",
              letture, byteLetti, uguale ? "all as written" : "SOME DIFFER", giri, mediana / 1000, bound / 1000,
              mediana / bound);
  return uguale ? 0 : 1;
}
