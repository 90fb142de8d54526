#pragma once
// Small fixture logs for the logger's tests: answer frames of blocks 1 and
// 12 built from chosen values with the staged block table, and log texts
// made of records.
#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "support/TestStage.h"

namespace loggertest {

inline void CaricaBlocchi() { ModBlck::CaricaDefinizioniBlocchi(kvrtest::CartellaStage() + "/bin/SetObd.ini"); }

// The logger's files in a test's folder `cartella` (the channel settings a
// copy of the staged ones, the channel list the staged one, the running log
// at `temporaneo`), and the program's own put back at the end.
class FileLogger {
 public:
  void Prepara(const std::string& cartella, const std::string& temporaneo) {
    salvati_ = {ModMain::FileSettaggiCanali, ModMain::FileElencoVariabili, ModMain::FileLoggerTemporaneo,
                ModMain::CartellaDati,       ModMain::EstensioneFileConfigurazione, ModMain::PercorsoBase};
    ModMain::FileSettaggiCanali = cartella + "/OsciSetQN.ini";
    std::filesystem::copy_file(kvrtest::CartellaStage() + "/lng/OsciSetQN.ini", ModMain::FileSettaggiCanali);
    ModMain::FileElencoVariabili = kvrtest::CartellaStage() + "/lng/OsciList.ini";
    ModMain::FileLoggerTemporaneo = temporaneo;
    ModMain::CartellaDati = cartella;
    ModMain::EstensioneFileConfigurazione = "cqn";
  }
  void Ripristina() const {
    ModMain::FileSettaggiCanali = salvati_[0];
    ModMain::FileElencoVariabili = salvati_[1];
    ModMain::FileLoggerTemporaneo = salvati_[2];
    ModMain::CartellaDati = salvati_[3];
    ModMain::EstensioneFileConfigurazione = salvati_[4];
    ModMain::PercorsoBase = salvati_[5];
  }

 private:
  std::array<std::string, 6> salvati_;
};

// The answer frame of block `b` (read with `comando`) holding `valori`,
// every other value 0.
inline std::string Risposta(int b, int comando, const std::map<int, int32_t>& valori) {
  BloccoEcu blocco = ModBlck::BlocchiEcu.at(static_cast<size_t>(b));
  std::fill(blocco.Valori.begin(), blocco.Valori.end(), 0);
  blocco.RispostaGrezza.clear();
  for (const auto& [i, v] : valori) blocco.Valori.at(static_cast<size_t>(i)) = v;
  return ModBlck::ComponiRispostaBlocco(blocco, comando);
}
inline std::string Blocco1(const std::map<int, int32_t>& v) { return Risposta(1, 0x0C, v); }
inline std::string Blocco12(const std::map<int, int32_t>& v) { return Risposta(12, 0x44, v); }

// One record of the log as the recorder writes it.
inline std::string Record(bool blocco1, int t, const std::string& frame) {
  const std::string ts = std::to_string(t);
  return std::string(blocco1 ? "CMD_READ_MEM1" : "CMD_READ_OBD_DATA") + "\r\n" + ts + " T " +
         (blocco1 ? "4102032161" : "4102034404") + "\r\n" + ts + " R " + ModGlobFunct::StringaInHex(frame) + "\r\n";
}
inline std::string Intestazione() { return "0 TimerApi_uSec 1000 Now 17/12/2026 10:00:00\r\nCMD_READ_MEM1\r\n0 T 4102032161\r\n0 R \r\n"; }

// Samples of a decode, one vector of 9 numbers each.
inline std::vector<std::vector<int32_t>> PerCampione(const std::vector<int32_t>& a) {
  std::vector<std::vector<int32_t>> r;
  for (size_t e = 0; e + 8 < a.size(); e += 9) r.emplace_back(a.begin() + static_cast<long>(e), a.begin() + static_cast<long>(e) + 9);
  return r;
}

}  // namespace loggertest
