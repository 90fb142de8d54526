// The sound player of the cues: the two shipped wave files are taken, a
// missing, truncated or foreign file plays nothing, and a player put in
// place receives every sound until it is taken away.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "LettoreRegistrato.h"
#include "integration/BridgeRig.h"
#include "platform/LettoreSuoni.h"

namespace {

TEST(LettoreSuoni, TheShippedCuesAreWaveFilesAndBrokenOnesPlayNothing) {
  for (const char* n : {"sample_ok.wav", "sampling_run.wav"})
    EXPECT_TRUE(platform::fileWaveValido((rig::Stage() / "snd" / n).string())) << n;
  rig::Cartella c;
  const std::string buono = rig::LeggiFile(rig::Stage() / "snd" / "sample_ok.wav");
  const std::pair<const char*, std::string> guasti[] = {
      {"empty", ""},
      {"header only", buono.substr(0, 12)},
      {"no data chunk", buono.substr(0, 36)},
      {"text", "RIFF is not a wave file at all"},
      {"huge chunk", std::string("RIFF\x10\0\0\0WAVEjunk\xff\xff\xff\x7f", 20)},
  };
  for (const auto& [nome, byte] : guasti) {
    const auto f = c.p / "guasto.wav";
    std::ofstream(f, std::ios::binary) << byte;
    EXPECT_FALSE(platform::fileWaveValido(f.string())) << nome;
    EXPECT_FALSE(platform::RiproduciSuono(f.string())) << nome;
  }
  EXPECT_FALSE(platform::RiproduciSuono((c.p / "missing.wav").string()));
}

TEST(LettoreSuoni, APlayerPutInPlaceTakesEverySoundUntilItLeaves) {
  {
    kvrtest::LettoreRegistrato lettore;
    EXPECT_TRUE(platform::RiproduciSuono("/x/snd/sample_ok.wav"));
    EXPECT_TRUE(platform::RiproduciSuono("/x/snd/sampling_run.wav"));
    EXPECT_EQ(lettore.suonati, (std::vector<std::string>{"sample_ok.wav", "sampling_run.wav"}));
  }
  // The system's again: a missing file plays nothing there.
  EXPECT_FALSE(platform::RiproduciSuono("/x/snd/sample_ok.wav"));
}

}  // namespace
