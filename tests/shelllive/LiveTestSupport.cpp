/*
 * Builds the two inputs of the live-page tests: a text dictionary whose entries spell out their
 * own section and offset, and the global ECU image at zero. ResetImage() has to run before
 * SetValue(), because the blocks get their size from the definitions it loads and at() throws
 * outside them.
 */
#include "LiveTestSupport.h"

#include "support/TestStage.h"

#include <QApplication>
#include <cstdlib>

#include "core/ModMain.h"
#include "ecu/LiveData.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckTipi.h"

namespace livetest {

TableDictionary PageDictionary(bool paramInEveryLanguage) {
  const std::vector<std::pair<std::string, int>> sections = {
      {"Frm_MapObd", 10}, {"Frm_Generale", 40},         {"FrmCompensaTbl", 5},
      {"Frm_Param", 6},   {"Frm_Matrix", 10}, {"Start_KVR_DASHBOARD", 17}};
  TableDictionary d;
  d.languages.resize(2);
  for (int lang = 0; lang < 2; ++lang) {
    auto& l = d.languages[static_cast<size_t>(lang)];
    l.push_back("Title");
    for (int i = 1; i < 20; ++i) l.push_back("Fixed " + std::to_string(i));
    for (const auto& [name, highest] : sections) {
      const bool marker = lang == 0 || paramInEveryLanguage || name != "Frm_Param";
      // The replaced marker still takes up its slot, so later entries keep the same index in both
      // languages.
      l.push_back(marker ? "[" + name + "]" : "Not a marker");
      const std::string shortName = name.substr(name.find('_') == std::string::npos ? 0 : name.find('_') + 1);
      for (int n = 1; n <= highest; ++n)
        l.push_back(shortName + " " + std::to_string(n) + (lang == 1 ? " #1" : ""));
    }
  }
  return d;
}

std::string StageFolder() { return kvrtest::CartellaStage(); }

void ResetImage() {
  ModBlck::CaricaDefinizioniBlocchi(StageFolder() + "/bin/SetObd.ini");
  for (BloccoEcu& b : ModBlck::BlocchiEcu) std::fill(b.Valori.begin(), b.Valori.end(), 0);
  // Copied after the zeroing, so the copy has block 1's size and holds only zeros.
  ModBlck::Blocco1Precedente = ModBlck::BlocchiEcu.at(1);
  ModBlck::ByteConfigurazione = {};
  ModMain::SeparatoreDecimale = ".";
  ModBlck::TabellaSondeLambda.assign(1, {});
}

void SetValue(size_t block, size_t index, int32_t value) {
  ModBlck::BlocchiEcu.at(block).Valori.at(index) = value;
}

}  // namespace livetest
