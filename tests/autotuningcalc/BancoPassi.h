#pragma once
// The bench the step tests run on: the recording bridge stand-in with a small
// engine behind it (blocks 1, 2, 3, 5, 9, 15 and 16 kept as the ECU holds
// them), a fake clock whose waits advance time and run scripted events, and
// a page that records what the steps show.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "autotuning/ModTaratura.h"
#include "autotuning/RisultatoTaratura.h"
#include "ecu/FintoBridge.h"

namespace banco {

// The engine: petrol times per cylinder and how the gas time answers the
// offset under calibration (the petrol ECU's time lengthens when the gas
// mixture is lean: measured = reference + needed - offset).
struct Motore {
  int32_t giri = 850;
  bool quadro = true;
  int32_t tempoBenzina = 2500;   // measured per cylinder on petrol
  int32_t necessario = 600;      // the offset that gas really needs
  int32_t pressione = 1000;      // block 1 value 33
  int32_t colonna = 4, riga = 5, vuoto = 400;  // block 1 values 50, 51, 48
  bool servitoGas = true;        // the ECU reports fuel state 3 when asked
  bool lasciaGas = false;        // the ECU drops the gas request by itself
};

class Ambiente final : public ModTaratura::Ambiente {
 public:
  double Adesso() override { return t; }
  void Attendi(double us) override {
    t += us;
    ++attese;
    if (aOgniAttesa) aOgniAttesa(attese);
  }
  msgbox::Answer Messaggio(const msgbox::Request& r) override {
    scatole.push_back(r.text);
    return msgbox::defaultAnswer(r.buttons);
  }
  double t = 1.0e9;
  int attese = 0;
  std::function<void(int)> aOgniAttesa;
  std::vector<std::string> scatole;
};

class Pagina final : public ModTaratura::PaginaTaratura {
 public:
  void LampeggioInTaratura(bool) override {}
  void ImpostaMessaggio(const std::string& t) override { messaggi.push_back(t); }
  std::string Messaggio() const override { return messaggi.empty() ? std::string() : messaggi.back(); }
  void MostraMessaggio(bool) override {}
  bool MessaggioVisibile() const override { return true; }
  void ImpostaPasso(const std::string& t) override { passo = t; }
  void ImpostaAvanzamento(int32_t v) override { avanzamento = v; }
  void MostraStatoTara(bool v) override { statoTara = v; }
  void AbilitaStart(bool) override {}
  void AbilitaOk(bool a) override { ok.push_back(a); }
  void AbilitaAnnulla(bool a) override { annulla.push_back(a); }
  void AbilitaTipoIniettore(bool) override {}
  void MostraSceltaIniettore(bool) override {}
  int32_t TipoIniettoreScelto() const override { return -1; }
  void MostraTipiRisultato(bool, bool) override {}
  void LampeggiaCornice() override {}
  void CorniceNormale() override {}
  void MostraUgelli(bool) override {}
  void ImpostaUgelli(const std::string& t, double v) override {
    ugelliTesto = t;
    ugelli = v;
  }
  double ValoreUgelli() const override { return ugelli; }
  void VisualizzaTempiCampionamentoBenzina(int32_t t, bool) override { benzina.push_back(t); }
  void VisualizzaTempiCampionamentoGas(int32_t t, bool) override { gas.push_back(t); }
  std::string DidascaliaStart() const override { return "Start"; }
  std::string DidascaliaOk() const override { return "Ok"; }
  std::string DidascaliaAnnulla() const override { return "Cancel"; }

  std::vector<std::string> messaggi;
  std::string passo, ugelliTesto;
  int32_t avanzamento = -1;
  bool statoTara = false;
  double ugelli = 0;
  std::vector<bool> ok, annulla;
  std::vector<int32_t> benzina, gas;
};

class Finestra final : public ModTaratura::FinestraTaratura {
 public:
  std::string Voce(int32_t n) const override { return "E" + std::to_string(n); }
  std::string VoceAssoluta(int32_t n) const override { return "A" + std::to_string(n); }
  std::string VoceSezione(const std::string& m, int32_t n) const override { return m + std::to_string(n); }
  std::string Titolo() const override { return "KVR"; }
  void AbilitaComandi(bool) override {}
  void CaricaMappaNeiControlli() override {}
  void MostraPaginaRisultato() override {}
};

// The ECU command each block is read with.
int Lettura(size_t blocco);

class BancoPassi : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // The ECU's value of a block (as last written or seeded).
  int32_t& Ecu(size_t blocco, size_t indice);
  // Block 1 as the engine gives it now.
  std::vector<int32_t> Blocco1() const;
  // Every ECU command sent, in order; the reads of blocks 1 and 2 of the
  // polls can be left out.
  std::vector<int> Comandi(bool senzaSondaggi = false) const;
  // The run-log lines written by the steps.
  const std::vector<std::string>& Log() const { return log_; }
  // The image and the ECU prepared for a step that starts on gas.
  void SuGas();

  fintobridge::Bridge* bridge = nullptr;
  Motore motore;
  Ambiente ambiente;
  Pagina pagina;
  Finestra finestra;
  std::map<size_t, std::vector<int32_t>> ecu;
  int letture1 = 0;
  // Changes the engine at a given read of block 1 (from 1).
  std::function<void(int)> allaLettura1;

 private:
  std::unique_ptr<fintobridge::Bridge> bridge_;
  std::string rispondi(const std::string& trama);
  std::vector<std::string> log_;
};

}  // namespace banco
