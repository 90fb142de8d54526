#pragma once
// What the auto-tuning tests share: a fake clock whose waits let a scripted
// user act, a page and a main window that record what the run shows, the
// recording fake bridge with its small ECU, and a fixture that gives each
// test its own folders and a parameter file.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "autotuning/ModTaratura.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "ecu/FintoBridge.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlckTipi.h"
#include "ecu/ModMainEcu.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/RipristinoTaratura.h"

namespace taratura_test {

class Orologio final : public ModTaratura::Ambiente {
public:
  double Adesso() override { return t; }
  void Attendi(double us) override {
    t += us;
    ++attese;
    if (utente) utente();
    // A run that never ends is a failed test, not a hung one.
    if (attese > 200000) ModTaratura::AnnullaTaratura = -1;
  }
  msgbox::Answer Messaggio(const msgbox::Request& r) override {
    scatole.push_back(r.text);
    return msgbox::Ok;
  }
  double t = 0;
  long attese = 0;
  std::function<void()> utente;
  std::vector<std::string> scatole;
};

class PaginaFinta final : public ModTaratura::PaginaTaratura {
public:
  void LampeggioInTaratura(bool spento) override { lampada = !spento; }
  void ImpostaMessaggio(const std::string& t) override {
    messaggio = t;
    messaggi.push_back(t);
  }
  std::string Messaggio() const override { return messaggio; }
  void MostraMessaggio(bool v) override {
    if (v != visibile) ++inversioni;
    visibile = v;
  }
  bool MessaggioVisibile() const override { return visibile; }
  void ImpostaPasso(const std::string& t) override { passo = t; }
  void ImpostaAvanzamento(int32_t v) override { avanzamento = v; }
  void MostraStatoTara(bool v) override { statoTara = v; }
  void AbilitaStart(bool a) override { start = a; }
  void AbilitaOk(bool a) override { ok = a; }
  void AbilitaAnnulla(bool a) override { annulla = a; }
  void AbilitaTipoIniettore(bool a) override { comboAbilitata = a; }
  void MostraSceltaIniettore(bool v) override { comboVisibile = v; }
  int32_t TipoIniettoreScelto() const override { return scelta; }
  void MostraTipiRisultato(bool rm, bool e) override {
    rettaMappa = rm;
    easy = e;
  }
  void LampeggiaCornice() override { ++cornice; }
  void CorniceNormale() override {}
  void MostraUgelli(bool v) override { ugelliVisibile = v; }
  void ImpostaUgelli(const std::string& t, double v) override {
    testoUgelli = t;
    ugelli = v;
  }
  double ValoreUgelli() const override { return ugelli; }
  void VisualizzaTempiCampionamentoBenzina(int32_t, bool) override {}
  void VisualizzaTempiCampionamentoGas(int32_t, bool) override {}
  std::string DidascaliaStart() const override { return "Start"; }
  std::string DidascaliaOk() const override { return "Ok"; }
  std::string DidascaliaAnnulla() const override { return "Cancel"; }

  std::string messaggio, passo, testoUgelli;
  std::vector<std::string> messaggi;
  bool visibile = true, lampada = false, statoTara = true, start = false, ok = false, annulla = true;
  bool comboAbilitata = false, comboVisibile = true, rettaMappa = false, easy = false, ugelliVisibile = true;
  int32_t avanzamento = -1, scelta = -1;
  int inversioni = 0, cornice = 0;
  double ugelli = 0;
};

// Texts are their own entry numbers: "V<n>" after the page's marker, "A<n>"
// from the dictionary's start; the warnings keep their English stand-ins.
class FinestraFinta final : public ModTaratura::FinestraTaratura {
public:
  std::string Voce(int32_t n) const override { return "V" + std::to_string(n); }
  std::string VoceAssoluta(int32_t n) const override { return "A" + std::to_string(n); }
  std::string VoceSezione(const std::string&, int32_t) const override { return {}; }
  std::string Titolo() const override { return "KVR"; }
  void AbilitaComandi(bool a) override { comandi = a; }
  void CaricaMappaNeiControlli() override { ++mappeCaricate; }
  void MostraPaginaRisultato() override { ++pagineRisultato; }
  bool comandi = false;
  int mappeCaricate = 0, pagineRisultato = 0;
};

inline const char* const kParametri =
    "TEMP taratura=50=50\r\nRpm minimi=400=500\r\nDisabilita Centraggio Compensazione=0=0\r\n";

// Sets value i of a block as the fake ECU answers it: its raw bytes at its
// own position, so that values the decoder converts (the engine speed from
// its period) are not converted back.
inline void valoreEcu(fintobridge::Bridge& b, size_t blocco, size_t i, int32_t v) {
  const BloccoEcu& d = ModBlck::BlocchiEcu[blocco];
  std::string& dati = b.ecu.blocchi[ModBlck::ComandoLettura(d)];
  const size_t p = static_cast<size_t>(d.Posizioni[i] - 6);
  const std::string& t = d.TipiVariabili[i];
  const int32_t m = d.Moltiplicatori[i] ? d.Moltiplicatori[i] : 1;
  const auto g = static_cast<uint32_t>(v / m);
  const size_t larghezza = (t == "UB" || t == "SB") ? 1 : 2;
  if (dati.size() < p + larghezza) dati.resize(p + larghezza, '\0');
  dati[p] = static_cast<char>(g & 0xFF);
  if (larghezza == 2) dati[p + 1] = static_cast<char>((g >> 8) & 0xFF);
}

// The fake ECU keeps block 5 when it is written (0x2C) like the others.
inline void accettaBlocco5(fintobridge::Bridge& b) {
  b.sostituisci = [&b](const std::string& f) {
    if (static_cast<uint8_t>(f[3]) != 0x2C) return std::string();
    b.ecu.blocchi[0x2B] = f.substr(4, f.size() - 5);
    return fintobridge::frameRisposta(0x2C, {});
  };
}

// The engine speed the image will read: block 1 value 32 is the period the
// rpm factor is divided by (0 stays 0).
inline constexpr int32_t kFattoreRpmProva = 2400000;
inline void giriEcu(fintobridge::Bridge& b, int32_t rpm) {
  valoreEcu(b, 1, 32, rpm ? kFattoreRpmProva / rpm : 0);
}

// Value i of a block as the fake ECU holds it.
inline int32_t valoreEcu(fintobridge::Bridge& b, size_t blocco, size_t i) {
  BloccoEcu x = ModBlck::BlocchiEcu[blocco];
  const int cmd = ModBlck::ComandoLettura(x);
  ModBlck::DecodificaBlocco(fintobridge::frameRisposta(cmd, b.ecu.blocchi[cmd]), x);
  return x.Valori[i];
}

// The values a write frame of the block carries.
inline BloccoEcu valoriScritti(const fintobridge::Voce& v, size_t blocco) {
  BloccoEcu x = ModBlck::BlocchiEcu[blocco];
  ModBlck::DecodificaBlocco(fintobridge::frameRisposta(0, v.payload()), x);
  return x;
}

class FixtureTaratura : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    fintobridge::caricaDefinizioni();
    base = dir.path().toStdString();
    ModMain::FileParametriTaratura = base + "/lng/QUILTun.Txt";
    for (size_t i = 0; i < ModMain::FileStatoTuning.size(); ++i)
      ModMain::FileStatoTuning[i] = base + "/Tune/StatoTun" + (i ? std::to_string(i) : std::string()) + ".Txt";
    ModMain::EstensioneFileConfigurazione = "cqn";
    scriviParametri(kParametri);
    ModTaratura::ImpostaSeam(&orologio);
    ModTaratura::ImpostaPagina(&pagina);
    ModTaratura::ImpostaFinestra(&finestra);
    msgbox::setSink([this](const msgbox::Request& r) {
      scatoleComuni.push_back(r.text);
      return msgbox::Ok;
    });
    ModBlck::TabellaIniettori = {ModelloIniettore{}, ModelloIniettore{"Rail", 7, 11, 12, 13, 2000, 9000, 3600, 1500}};
    ModMain::IdTipiIniettore = {7};
    ModMain::EcuVerNewMka = -1;
    ModMain::EcuVerDatiIn = -1;
    ModMain::TipoHardware = 2;
    ModMain::VarianteCorrente = ModMain::Variante::Principale;
    ModBlck::DimenticaMappaConfermata();
    azzeraStato();
  }
  void TearDown() override {
    ModTaratura::ImpostaSeam(nullptr);
    ModTaratura::ImpostaPagina(nullptr);
    ModTaratura::ImpostaFinestra(nullptr);
    msgbox::setSink(nullptr);
    ModMain::VarianteCorrente = ModMain::Variante::Principale;
    ModTaratura::PassiCorsa[0] = ModTaratura::TuningPreparazione;
    ModTaratura::PassiCorsa[1] = ModTaratura::TuningImpostaParametri;
    ModTaratura::PassiCorsa[2] = ModTaratura::TuningCampionaMinimo;
    ModTaratura::PassiCorsa[3] = ModTaratura::TuningCampionaMassimo;
    ModTaratura::PassiCorsa[4] = ModTaratura::TuningTaraIniettori;
    ModTaratura::PassiCorsa[5] = ModTaratura::TuningTaraAlMinimo;
    azzeraStato();
  }
  static void azzeraStato() {
    using namespace ModTaratura;
    PassoCorrente = 0;
    AnnullaTaratura = 0;
    ConfermaTaratura = 0;
    TipoRisultatoTaratura = 255;
    IniettoreTaratura = -1;
    ModMain::SvuotaCopieTaratura();
    ModMain::TaraturaInterrottaMarcatore = 0.0;
    ModMain::TaraturaDaArchiviare = 0;
    ModMain::RichiestaConnessione = 0;
    ModMain::RichiestaOffline = 0;
    ModMain::RichiestaUscita = 0;
    ModMain::OperazioneRichiesta = 0;
    ModMain::StatoConnessione = 7;
    ModPipe::StatoRisposta = 1;
    ModPipe::BancoCorrente = 0;
  }
  void scriviParametri(const std::string& testo) {
    std::filesystem::create_directories(base + "/lng");
    std::ofstream(ModMain::FileParametriTaratura, std::ios::binary) << testo;
  }
  // The car idling warm on petrol with the key on.
  void motoreAlMinimo(fintobridge::Bridge& b) {
    valoreEcu(b, 1, 37, 1);
    ModBlck::FattoreRpm = static_cast<float>(kFattoreRpmProva);
    giriEcu(b, 800);
    valoreEcu(b, 1, 42, 60);
    valoreEcu(b, 2, 0, 0);
    valoreEcu(b, 2, 1, 0);
  }
  // The user confirms the injector model and picks the kind of result.
  void utenteSceglie(int32_t tipo) {
    orologio.utente = [this, tipo] {
      using namespace ModTaratura;
      if (pagina.ok && IniettoreTaratura == -1) {
        pagina.scelta = 0;
        ConfermaTaratura = -1;
      }
      if (pagina.rettaMappa && TipoRisultatoTaratura == 255) TipoRisultatoTaratura = tipo;
    };
  }

  QTemporaryDir dir;
  std::string base;
  Orologio orologio;
  PaginaFinta pagina;
  FinestraFinta finestra;
  std::vector<std::string> scatoleComuni;
};

}  // namespace taratura_test
