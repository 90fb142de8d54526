#pragma once
// An ECU on a fake line for the bridge's unit tests: the port provider hands
// out ports whose written bytes reach a scripted ECU and whose answers wait
// to be read, with the faults a real line shows.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bridge/Bridge.h"
#include "bridge/ModCript.h"
#include "ecu/ModBlck.h"

namespace bridgetest {

// 42 01 L cmd status data XOR.
inline std::string Risposta(uint8_t cmd, const std::string& dati, uint8_t stato = 0) {
  return ModBlck::ComponiPacchetto(0x42, 0x01, cmd, std::string(1, static_cast<char>(stato)) + dati);
}
inline std::string Richiesta(uint8_t cmd, const std::string& payload = {}) {
  return ModBlck::ComponiPacchetto(0x41, 0x02, cmd, payload);
}
// Identification data: version, date, then "CORVID <f1> <f2> " and blanks to 38.
inline std::string DatiIdentificazione(const std::string& f1 = "Q4", const std::string& f2 = "MKC") {
  std::string d = std::string("\x05\x71\x03\x03\x20\x15\x20", 7) + "CORVID " + f1 + " " + f2 + " ";
  d.resize(38, ' ');
  return d;
}
inline std::string Identificazione(const std::string& f1 = "Q4", const std::string& f2 = "MKC") {
  return Risposta(0x21, DatiIdentificazione(f1, f2));
}

struct FakeEcu {
  // The answer to a complete request frame; empty: silent.
  std::function<std::string(const std::string&)> rispondi = [](const std::string& f) {
    uint8_t cmd = static_cast<uint8_t>(f[3]);
    if (cmd == 0x21) return Identificazione();
    return Risposta(cmd, std::string(10, static_cast<char>(cmd)));
  };
  bool sostituita = false;      // the line carries substituted bytes
  std::deque<std::string> guasti;  // per request: "" none, or "silent", "xor", "echo", "fe", "ff", "extra"
  std::string primaDelProssimoInvio;  // stray bytes waiting before the next send
  std::vector<std::string> ricevute;  // every complete request frame
  bool scritturaFallisce = false;
  bool aperturaFallisce = false;
  // The bridge kept from running: the first wait after an answer is put
  // there first loses this long.
  std::chrono::microseconds ritardoPrimaLettura{0};
};

class FakePort : public bridge::LinkPort {
 public:
  FakePort(FakeEcu& ecu, bool usb) : ecu_(ecu), usb_(usb) {
    rx_ = ecu_.primaDelProssimoInvio;
    ecu_.primaDelProssimoInvio.clear();
  }
  bool usb() const override { return usb_; }
  long handle() const override { return 42; }
  long stato() const override { return 5; }
  // The bridge asks for the descriptor as each wait begins: the place where
  // a bridge kept from running loses its time.
  int attesaFd() const override {
    if (rispostaNuova_ && ecu_.ritardoPrimaLettura.count() > 0) std::this_thread::sleep_for(ecu_.ritardoPrimaLettura);
    rispostaNuova_ = false;
    return -1;
  }
  bool byteInCoda(uint32_t& n) override {
    if (chiusa_) return false;
    n = static_cast<uint32_t>(rx_.size());
    return true;
  }
  bool scriviByte(uint8_t b) override {
    if (chiusa_ || ecu_.scritturaFallisce) return false;
    static const auto inv = ModCript::TabellaRxSostituita();  // inverse of the send table
    frame_.push_back(static_cast<char>(ecu_.sostituita ? inv[b] : b));
    if (static_cast<unsigned char>(frame_[0]) != 0x41) {
      frame_.clear();
      return true;
    }
    if (frame_.size() >= 3 && frame_.size() >= static_cast<unsigned char>(frame_[2]) + 2u) {
      std::string f = frame_;
      frame_.clear();
      ecu_.ricevute.push_back(f);
      std::string g;
      if (!ecu_.guasti.empty()) {
        g = ecu_.guasti.front();
        ecu_.guasti.pop_front();
      }
      if (g == "silent") return true;
      std::string a = ecu_.rispondi(f);
      if (a.empty()) return true;
      if (g == "xor") a.back() = static_cast<char>(a.back() ^ 1);
      if (g == "echo") {
        a[3] = static_cast<char>(a[3] + 1);
        a.back() = static_cast<char>(a.back() ^ 1);
      }
      if (g == "fe" || g == "ff") a = Risposta(static_cast<uint8_t>(f[3]), "", g == "fe" ? 0xFE : 0xFF);
      if (g == "extra") a.push_back('\x07');
      static const auto tx = ModCript::TabellaTxSostituita();
      if (ecu_.sostituita)
        for (char& c : a) c = static_cast<char>(tx[static_cast<unsigned char>(c)]);
      rx_ += a;
      rispostaNuova_ = true;
    }
    return true;
  }
  bool leggi(uint32_t n, std::string& out) override {
    if (chiusa_) return false;
    out += rx_.substr(0, n);
    rx_.erase(0, n);
    return true;
  }
  bool svuotaIngresso() override {
    rx_.clear();
    return !chiusa_;
  }
  bool purga() override { return !chiusa_; }
  bool chiudi() override {
    chiusa_ = true;
    return true;
  }
  bool leggiDescrizione(std::string& s) override {
    s = descrizione;
    return usb_ && !eepromFallisce;
  }
  bool scriviDescrizione(const std::string& s) override {
    descrizione = s;
    return usb_ && !eepromFallisce;
  }
  std::string descrizione = "KVR USB";
  bool eepromFallisce = false;

 private:
  FakeEcu& ecu_;
  bool usb_;
  std::string rx_, frame_;
  bool chiusa_ = false;
  mutable bool rispostaNuova_ = false;
};

class FakePorts : public bridge::PortProvider {
 public:
  std::map<int, FakeEcu*> com;
  std::vector<FakeEcu*> usb;  // one per USB device; null: a device that does not answer
  std::vector<std::pair<std::string, std::string>> testiUsbDispositivi;
  std::vector<int> aperture;  // ports opened (COM n, USB as -1 - index)
  FakeEcu muto = [] {
    FakeEcu e;
    e.rispondi = [](const std::string&) { return std::string(); };
    return e;
  }();

  std::unique_ptr<bridge::LinkPort> apriCom(const bridge::PortaCom& porta, const bridge::ImpostazioniLinea&,
                                            std::string& chiamata, long& stato, long& errore) override {
    const int n = porta.numero;
    aperture.push_back(n);
    auto it = com.find(n);
    if (it == com.end() || it->second->aperturaFallisce) {
      chiamata = "CreateFile";
      stato = -1;
      errore = 2;
      return nullptr;
    }
    return std::make_unique<FakePort>(*it->second, false);
  }
  std::unique_ptr<bridge::LinkPort> apriUsb(int i, const bridge::ImpostazioniLinea&, std::string& chiamata,
                                            long& stato) override {
    aperture.push_back(-1 - i);
    if (i < 0 || i >= static_cast<int>(usb.size())) {
      chiamata = "FT_Open";
      stato = 2;
      return nullptr;
    }
    return std::make_unique<FakePort>(usb[static_cast<size_t>(i)] ? *usb[static_cast<size_t>(i)] : muto, true);
  }
  bridge::PortaCom portaCom(int n) override { return {n, "/dev/fake" + std::to_string(n)}; }
  std::vector<bridge::PortaCom> porteCom() override {
    std::vector<bridge::PortaCom> v;
    for (auto& [n, e] : com) v.push_back(portaCom(n));
    return v;
  }
  bool contaUsb(int& n, long&) override {
    n = static_cast<int>(std::max(usb.size(), testiUsbDispositivi.size()));
    return true;
  }
  bool testiUsb(int i, std::string& s, std::string& d, long&) override {
    if (i < static_cast<int>(testiUsbDispositivi.size())) {
      s = testiUsbDispositivi[static_cast<size_t>(i)].first;
      d = testiUsbDispositivi[static_cast<size_t>(i)].second;
    }
    return true;
  }
};

// A bridge on fake ports with quick waits, its answers collected.
struct Banco {
  FakePorts porte;
  std::string cartella;
  std::unique_ptr<bridge::Bridge> b;
  std::vector<std::string> risposte;

  explicit Banco(const std::string& dir, int ingresso = -1) : cartella(dir) {
    b = std::make_unique<bridge::Bridge>(cartella, porte, ingresso, -1);
    b->uscitaRisposte = [this](const std::string& a) { risposte.push_back(a); };
    b->Imp.AttesaByteTxUsec = 0;
    b->Imp.AttesaGlobaleUsec = 20000;
    b->Imp.IdleUsec = 2000;
    b->AttesaRispostaUsec = 20000;
    b->PausaElencoUsbUsec = 0;
    b->Tabelle.ImpostaTabelleProtocollo(false);
  }
  // Runs one request as the loop does and returns its answer.
  std::string Esegui(uint8_t istruzione, const std::string& payload = {}) {
    size_t prima = risposte.size();
    b->ServiRichiesta(bridge::ComponiRichiesta(istruzione, payload));
    return risposte.size() == prima + 1 ? risposte.back() : std::string("<" + std::to_string(risposte.size() - prima) + " answers>");
  }
};

inline std::string Payload(const std::string& risposta) { return risposta.size() > 8 ? risposta.substr(8) : std::string(); }
inline int Risultato(const std::string& risposta) { return risposta.size() >= 8 ? static_cast<unsigned char>(risposta[7]) : -1; }
inline int Stato(const std::string& risposta) { return risposta.size() >= 8 ? static_cast<unsigned char>(risposta[3]) : -1; }

}  // namespace bridgetest

#include <filesystem>
#include <random>

namespace bridgetest {

// A fresh folder per test, removed afterwards.
struct CartellaTemp {
  std::filesystem::path p;
  CartellaTemp() {
    std::random_device rd;
    p = std::filesystem::temp_directory_path() / ("kvr_bridge_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(p);
  }
  ~CartellaTemp() {
    std::error_code ec;
    std::filesystem::remove_all(p, ec);
  }
  std::string str() const { return p.string(); }
};

}  // namespace bridgetest
