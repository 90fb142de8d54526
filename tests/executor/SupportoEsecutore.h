#pragma once
// Fixture of the executor's tests: the main window with spy pages (the main
// window tests' own, plus the methods the executor alone calls), the real
// executor and write procedures, and the recording stand-in bridge of the
// ECU procedure tests answering from its small ECU model.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ecu/FintoBridge.h"
#include "mainwindow/MainWindowTestSupport.h"

namespace esectest {

// Spy page that also records the refreshes only the executor calls.
class PaginaSpiaEsecutore : public mwtest::PaginaSpia {
 public:
  using PaginaSpia::PaginaSpia;
  void Form_Resize() override { r("Form_Resize"); }
  void AggiornaElencoErroriSelettiviOBD() override { r("AggiornaElencoErroriSelettiviOBD"); }
  void CaricaMatriceInGriglia() override { r("CaricaMatriceInGriglia"); }
  void CaricaMatriceInTextEasy() override { r("CaricaMatriceInTextEasy"); }
  void AggiornaInfo() override { r("AggiornaInfo"); }
};

// The main window with the real executor; the link's own procedures are
// left out (connected at once, no poll) and the OBD initialisation records
// its call instead of waiting for the ignition key.
class MDIFrmEsecutore : public mainwindow::MDIFrm {
 public:
  using MDIFrm::MDIFrm;
  int inizializzazioniObd = 0;
  void CercaPortaEConnetti() override { ModMain::StatoConnessione = 2; }
  void VerificaVersioneFirmware(const std::string&, const std::string&) override {}
  void LeggiDatiCiclici() override {}
  void RinviaRisultatiTuning() override {}
  void InizializzaObd() override { ++inizializzazioniObd; }
};

class EsecutoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Queues the code and runs the link tick that executes it (connected).
  void esegui(int32_t codice);
  // Every instruction-6 request gets link status 0 (the bridge gave up).
  void ecuIrraggiungibile();
  // The ECU commands sent, read commands of blocks written as -block.
  std::vector<int> comandi() const;
  // The texts of the boxes shown.
  std::vector<std::string> testi() const;
  std::vector<std::string> chiamate(const std::vector<std::string>& forms) const;

  mwtest::TableDictionary dizionario;
  std::unique_ptr<MDIFrmEsecutore> mdi;
  std::vector<msgbox::Request> scatole;
  std::unique_ptr<fintobridge::Bridge> bridge;
};

// The read command of a block, from the block definitions.
int lettura(size_t blocco);

}  // namespace esectest
