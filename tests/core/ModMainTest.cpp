// Product variants, paths and the single pending operation.
#include <gtest/gtest.h>

#include "core/ModMain.h"

using namespace ModMain;

// Checks the names and paths a product variant puts into the ModMain globals, the single slot for
// a requested operation, and the split of a 32-bit number into bytes. ImpostaNomiVariante sets
// only names, whereas PreparaVarianteEPercorsi also builds full paths from them and the program
// folder. All results stay in globals, so each test first sets the ones it depends on.
TEST(Variants, SiblingUsesOnlyItsOwnNames) {
  ImpostaNomiVariante(Variante::Principale);
  // Copied before the second call, which overwrites the same globals with the sibling's names.
  const std::vector<std::string> main = {
      NomeFileDefinizioni, NomeBridge, NomeDizionario, NomeLinguaCorrente, NomeConfigurazioneIni,
      NomeFirmwareMka, NomeFirmwareMkb, NomeFirmwareMkc, NomeSettaggiCanali, NomeParametriTaratura,
      EstensioneModelloConfigurazione, NomeFileBackup, EstensioneFileConfigurazione, RisorsaFirmwareMka,
      RisorsaFirmwareMkb, RisorsaFirmwareMkc};
  EXPECT_EQ(main, (std::vector<std::string>{"SetObd.ini", "LinkhopQ", "dqn.diz", "dqn.con", "ConfigScObd.ini",
                                            "KvrQuillon_Mka.frh", "KvrQuillon_Mkb.frh", "KvrQuillon_MKC.frh",
                                            "OsciSetQN.ini", "QUILTun.Txt", "xqn", "qn.tmp", "cqn", "101", "102",
                                            "106"}));
  ImpostaNomiVariante(Variante::Gemella);
  const std::vector<std::string> sib = {
      NomeFileDefinizioni, NomeBridge, NomeDizionario, NomeLinguaCorrente, NomeConfigurazioneIni,
      NomeFirmwareMka, NomeFirmwareMkb, NomeFirmwareMkc, NomeSettaggiCanali, NomeParametriTaratura,
      EstensioneModelloConfigurazione, NomeFileBackup, EstensioneFileConfigurazione, RisorsaFirmwareMka,
      RisorsaFirmwareMkb, RisorsaFirmwareMkc};
  EXPECT_EQ(sib, (std::vector<std::string>{"SetVrx.ini", "LinkhopV", "dvr.diz", "dvr.con", "ConfigVantry.ini",
                                           "KvrVantry_Mka.frh", "KvrVantry_Mkb.frh", "KvrVantry_MKC.frh",
                                           "OsciSetVR.ini", "VtryTun.Txt", "xvx", "vt.tmp", "cvx", "103", "104",
                                           "105"}));
  // Compares each sibling name with the whole main list, so a name shared under a different role
  // fails too. The resource numbers are included.
  for (const auto& s : sib) EXPECT_EQ(std::find(main.begin(), main.end(), s), main.end()) << s;
  EXPECT_TRUE(VarianteGemella);
}

TEST(Paths, BuiltUnderTheParentOfTheProgramFolder) {
  PreparaVarianteEPercorsi(Variante::Gemella, "/opt/kvr/bin");
  EXPECT_EQ(PercorsoBase, "/opt/kvr");
  EXPECT_EQ(FileDefinizioniBlocchi, "/opt/kvr/bin/SetVrx.ini");
  EXPECT_EQ(FileConfigurazioneIni, "/opt/kvr/lng/ConfigVantry.ini");
  EXPECT_EQ(FileFirmwareMkc, "/opt/kvr/bin/KvrVantry_MKC.frh");
  // Entry 0 has no number in its file name, while entry 4 carries its index.
  EXPECT_EQ(FileStatoTuning[0], "/opt/kvr/Tune/StatoTun.Txt");
  EXPECT_EQ(FileStatoTuning[4], "/opt/kvr/Tune/StatoTun4.Txt");
  // The extension follows the variant: xvx is the sibling's template extension.
  EXPECT_EQ(FileDefaultGpl, "/opt/kvr/lng/06 LPG_ZR100-MAPPA.xvx");
  EXPECT_EQ(FileDefaultMetano, "/opt/kvr/lng/02 CNG_ZR200.xvx");
  // Folder globals end with a separator and PercorsoBase does not, which matters when a file name
  // is appended.
  EXPECT_EQ(CartellaDati, "/opt/kvr/Data/");
  EXPECT_EQ(FileCostruttori, "/opt/kvr/Data/Costruttori.txt");
  EXPECT_EQ(CartellaIcone, "/opt/kvr/lng/ico/");
  EXPECT_EQ(FileFont, "/opt/kvr/lng/font.con");
  EXPECT_EQ(PercorsoDizionario(), "/opt/kvr/lng/dvr.diz");
  EXPECT_EQ(PercorsoBridge(), "/opt/kvr/bin/LinkhopV");

  // A program folder directly under the root: the base is empty and every
  // path starts at the separator.
  PreparaVarianteEPercorsi(Variante::Principale, "/bin");
  EXPECT_EQ(PercorsoBase, "");
  EXPECT_EQ(FilePortaCom, "/bin/PortCom.ini");
  EXPECT_EQ(FileConfigurazioneIni, "/lng/ConfigScObd.ini");
}

TEST(Operation, OnlyOneCodePendingAndIndicatorOnlyWhenAsked) {
  int starts = 0;
  // The callback refers to the local counter and must not stay installed after the test.
  AvviaIndicatoreOccupato = [&] { ++starts; };
  // Zero means that no operation is pending. The slot is freed by writing 0, as done before each
  // new request that is to be accepted.
  OperazioneRichiesta = 0;
  EXPECT_TRUE(RichiediOperazione(27, false));
  EXPECT_EQ(starts, 0);
  EXPECT_FALSE(RichiediOperazione(11, true));  // refused: no indicator, first code kept
  // The refused request for 11 must not replace the waiting 27.
  EXPECT_EQ(OperazioneRichiesta, 27);
  EXPECT_EQ(starts, 0);
  OperazioneRichiesta = 0;
  EXPECT_TRUE(RichiediOperazione(11, true));
  EXPECT_EQ(starts, 1);
  OperazioneRichiesta = 0;
  AvviaIndicatoreOccupato = nullptr;
  EXPECT_TRUE(RichiediOperazione(5, true));  // no page yet: still queued
  OperazioneRichiesta = 0;
}

TEST(Scratch, LowByteFirst) {
  LongAppoggio = 0x12345678;
  CopiaLongAppoggio();
  // The lowest byte, 0x78, goes to index 0 and the highest, 0x12, to index 3.
  EXPECT_EQ(ByteAppoggio, (std::array<uint8_t, 4>{0x78, 0x56, 0x34, 0x12}));
  // As a 32-bit pattern -2 is FFFFFFFE, so the first byte is FE and the sign fills the other
  // three.
  LongAppoggio = -2;
  CopiaLongAppoggio();
  EXPECT_EQ(ByteAppoggio, (std::array<uint8_t, 4>{0xFE, 0xFF, 0xFF, 0xFF}));
}
