#pragma once
// The staged block definitions and configuration lines, loaded as the
// program loads them at start-up (the lines without their carriage returns).
#include <string>
#include <vector>

#include "core/ConfigIni.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "platform/TextFile.h"

namespace kvrtest {

inline void CaricaDefinizioniEConfigurazione(const std::string& stage) {
  ModMain::FileDefinizioniBlocchi = stage + "/bin/SetObd.ini";
  ModBlck::CaricaDefinizioniBlocchi(ModMain::FileDefinizioniBlocchi);
  ModMain::RigheConfigSc = platform::readLines(stage + "/lng/ConfigScObd.ini").value_or(std::vector<std::string>{});
  for (auto& r : ModMain::RigheConfigSc)
    while (!r.empty() && r.back() == '\r') r.pop_back();
}

}  // namespace kvrtest
