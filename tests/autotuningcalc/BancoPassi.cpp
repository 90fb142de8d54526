/*
 * Simulates the ECU and engine that the calibration steps talk to. SetUp seeds the steps' globals
 * and hooks the bridge, so each frame sent reaches rispondi, which answers reads from ecu and
 * applies writes to it. Block 1 is not stored state: Blocco1 recomputes it from motore and the
 * offset in block 2, which closes the loop between a correction and the next measured time.
 * TearDown must follow, since the hooks point into the fixture.
 */
#include "BancoPassi.h"

#include <algorithm>

#include "core/ModMain.h"
#include "autotuning/PassiComuni.h"
#include "core/ModPipe.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModBlckTipi.h"
#include "ecu/ModMainEcu.h"


namespace banco {

int Lettura(size_t blocco) { return ModBlck::ComandoLettura(ModBlck::BlocchiEcu.at(blocco)); }

namespace {

// Write command to the block it changes. Block 1 has no entry, so the steps can only read it.
const std::map<int, size_t> kScritture{{0x10, 2}, {0x11, 3}, {0x2C, 5}, {0x3B, 9}, {0x6F, 15}, {0x77, 16}};

}  // namespace

void BancoPassi::SetUp() {
  fintobridge::caricaDefinizioni();
  // A case table runs SetUp again in one test: start from nothing.
  motore = Motore{};
  ambiente.t = 1.0e9;
  ambiente.attese = 0;
  ambiente.aOgniAttesa = nullptr;
  ambiente.scatole.clear();
  pagina = Pagina{};
  letture1 = 0;
  allaLettura1 = nullptr;
  bridge_ = std::make_unique<fintobridge::Bridge>();
  bridge = bridge_.get();
  bridge->sostituisci = [this](const std::string& t) { return rispondi(t); };
  ModBlck::AttesaPipeUsec = 1000000;
  // Boxes of the procedures the steps call are collected, never shown.
  msgbox::setSink([this](const msgbox::Request& r) {
    // The prefix tells these boxes from the ones Ambiente::Messaggio adds to the same list.
    ambiente.scatole.push_back("box: " + r.text);
    return msgbox::defaultAnswer(r.buttons);
  });
  ModPipe::StatoRisposta = 1;
  ModTaratura::ImpostaSeam(&ambiente);
  ModTaratura::ImpostaPagina(&pagina);
  ModTaratura::ImpostaFinestra(&finestra);
  log_.clear();
  ModTaratura::CopiaLogPassi = [this](const std::string& r) { log_.push_back(r); };
  for (size_t b : {1, 2, 3, 5, 9, 15, 16}) {
    // Zeroed at its existing size, so ecu gets the same layout and indices as the image.
    ModBlck::BlocchiEcu.at(b).Valori.assign(ModBlck::BlocchiEcu.at(b).Valori.size(), 0);
    ecu[b] = ModBlck::BlocchiEcu.at(b).Valori;
  }
  Ecu(3, 1) = 4;  // four cylinders, all on
  // Cylinder flags run downwards: k = 0 is entry 16, k = 3 is entry 13.
  for (size_t k = 0; k < 4; ++k) Ecu(3, 16 - k) = 1;
  Ecu(3, 36) = 1000;
  // Ecu() changes only the ECU's side; the image needs its own copy of the seeds.
  ModBlck::BlocchiEcu.at(3).Valori = ecu[3];
  ModBlck::ByteConfigurazione.fill(0);
  ModMain::TickIniezione = 128;
  ModBlck::FattoreRpm = 1.5e6f;
  ModBlck::TabellaIniettori.assign(1, ModelloIniettore{});
  using namespace ModTaratura;
  AnnullaTaratura = 0;
  ConfermaTaratura = 0;
  PassoCorrente = 3;
  TipoRisultatoTaratura = 1;
  IniettoreTaratura = -1;
  ContatoreGiriInsufficienti = 10;
  TBenzMin = TBenzMax = 0;
  TGasCil = 0;
  OffsetUgelli = 0;
  RpmMinimi = 200;
  AttesaMinimoMs = 1000;
  NumCampioniMinimo = 4;
  FreqCampioniMinimoMs = 100;
  // At 0 the speed step copies the idle time instead of sampling; tests that need samples set a
  // speed.
  RpmMassimo = 0;
  DeltaVisualizzazioneRpmMax = 100;
  AttesaMassimoMs = 1000;
  NumCampioniMassimo = 4;
  FreqCampioniMassimoMs = 100;
  AttivaTuttiICil = 0;
  PassaABenzinaQuandoTariIlMinimo = 0;
  PrimaAttesaMs = 500;
  AttesaCorrInjMs = 300;
  NumCampioniCorrInj = 2;
  FreqCampioniCorrInjMs = 100;
  CicliInTolleranzaInj = 2;
  MaxCicliNonInTolleranzaInj = 20;
  TolleranzaCorrezioneInjPerc = 2;
  StepCorrezioneInjPerc = 80;
  MassimaCorrezioneInjUs = 1000;
  RpmRitornoMinimo = 1200;
  AttesaRitornoMinimoMs = 1000;
  AttesaCorrMinimoMs = 300;
  NumCampioniCorrMinimo = 2;
  FreqCampioniCorrMinimoMs = 100;
  CicliInTolleranzaMinimo = 1;
  MaxCicliNonInTolleranzaMinimo = 20;
  MaxCicliSottoTolleranza = 5;
  TolleranzaCorrezioneMinimoPerc = 3;
  StepCorrezioneMinimoPerc = 80;
  MassimaCorrezioneMinimoUs = 1000;
  DisabilitaCentraggioCompensazione = 0;
  RipristinaBit04Blocco2 = RipristinaBit08Blocco2 = RipristinaBit10Blocco2 = 0;
}

void BancoPassi::TearDown() {
  bridge->sostituisci = nullptr;
  bridge_.reset();
  ModTaratura::CopiaLogPassi = nullptr;
  msgbox::setSink({});
  ModTaratura::ImpostaSeam(nullptr);
  ModTaratura::ImpostaPagina(nullptr);
  ModTaratura::ImpostaFinestra(nullptr);
}

// Throws on an unknown block or index instead of adding an entry.
int32_t& BancoPassi::Ecu(size_t blocco, size_t indice) { return ecu.at(blocco).at(indice); }

std::vector<int32_t> BancoPassi::Blocco1() const {
  std::vector<int32_t> v = ecu.at(1);
  // The ECU sends the period; the image turns it into rpm.
  v[32] = motore.giri > 0 ? static_cast<int32_t>(ModBlck::FattoreRpm / static_cast<float>(motore.giri)) : 0;
  v[37] = motore.quadro ? 1 : 0;
  v[33] = motore.pressione;
  v[50] = motore.colonna;
  v[51] = motore.riga;
  v[48] = motore.vuoto;
  const bool suGas = ecu.at(2)[1] == 3;
  // On gas the petrol ECU's time answers the offset (calibration mode).
  const int32_t t = suGas ? motore.tempoBenzina + motore.necessario - ecu.at(2)[6] : motore.tempoBenzina;
  for (size_t k = 0; k < 8; ++k) {
    v[15 - k] = t;
    v[31 - k] = 0;
  }
  return v;
}

std::string BancoPassi::rispondi(const std::string& trama) {
  // The cast keeps command bytes from 0x80 up positive, so they can match.
  const int cmd = static_cast<uint8_t>(trama[3]);
  for (size_t b : {1, 2, 3, 5, 9, 15, 16}) {
    if (cmd != Lettura(b)) continue;
    // Answering from a copy leaves the image untouched until the caller decodes the reply.
    BloccoEcu copia = ModBlck::BlocchiEcu.at(b);
    if (b == 1) {
      ++letture1;
      // Runs before Blocco1, so a change made at read n already shows in answer n.
      if (allaLettura1) allaLettura1(letture1);
      copia.Valori = Blocco1();
    } else {
      copia.Valori = ecu.at(b);
    }
    return ModBlck::ComponiRispostaBlocco(copia, cmd);
  }
  const auto it = kScritture.find(cmd);
  if (it == kScritture.end()) return {};
  // The steps write the image's block: the ECU takes what was encoded.
  std::vector<int32_t>& v = ecu.at(it->second);
  v = ModBlck::BlocchiEcu.at(it->second).Valori;
  if (it->second == 2) {
    // Must precede the next line: a dropped request also has to clear the fuel state.
    if (motore.lasciaGas) v[0] = 0;
    v[1] = v[0] == 3 && motore.servitoGas ? 3 : 0;
  }
  return fintobridge::frameRisposta(cmd, {});
}

std::vector<int> BancoPassi::Comandi(bool senzaSondaggi) const {
  std::vector<int> c = bridge->comandi();
  // Drops every read of these two blocks, whether or not a poll sent it; the rest keep their
  // order.
  if (senzaSondaggi)
    c.erase(std::remove_if(c.begin(), c.end(), [](int x) { return x == Lettura(1) || x == Lettura(2); }), c.end());
  return c;
}


void BancoPassi::SuGas() {
  Ecu(2, 0) = 3;
  Ecu(2, 1) = 3;
  Ecu(2, 2) = 0x02;
  // Without this copy, the next write of block 2 would overwrite the ECU's gas state with the
  // image's old values.
  ModBlck::BlocchiEcu.at(2).Valori = ecu[2];
}

}  // namespace banco
