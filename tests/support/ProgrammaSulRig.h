#pragma once
// The program's files as an end-to-end test on the bridge rig gives them:
// its folder and port file in the rig's folder (where the bridge started),
// the port a USB one, and from the staged tree the default LPG file and the
// firmware images of every generation with their zone files, any of which
// the ECU's identification may pick.
#include <filesystem>
#include <string>

#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "support/TestStage.h"

namespace kvrtest {

inline void ProgrammaSulRig(const std::filesystem::path& cartella) {
  using namespace ModMain;
  const std::string stage = CartellaStage();
  CartellaProgramma = cartella.string();
  FilePortaCom = CartellaProgramma + "/PortCom.ini";
  FileFirmwareMka = stage + "/bin/KvrQuillon_Mka.frh";
  FileFirmwareMkb = stage + "/bin/KvrQuillon_Mkb.frh";
  FileFirmwareMkc = stage + "/bin/KvrQuillon_MKC.frh";
  FileZoneFlash = stage + "/bin/Flash.ini";
  FileZoneFlashMkb = stage + "/bin/Flash_MKB.ini";
  FileDefaultGpl = stage + "/lng/06 LPG_ZR100-MAPPA.xqn";
  ModBlck::TipoPorta = 2;
}

}  // namespace kvrtest
