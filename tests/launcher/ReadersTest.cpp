// The command list and link-settings readers, the caption reader, the
// answer matching and the identification frames.
#include <gtest/gtest.h>

#include "bridge/ModCript.h"
#include "core/FileCodificati.h"
#include "launcher/ImpostazioniLinea.h"
#include "launcher/ModSuite.h"
#include "LauncherFixture.h"

using namespace launcher;
using lancio::CartellaProva;
using lancio::Voce;
using lancio::operator+;

namespace {

// Each Leggi rewrites Launcher.ini and reads it into the same `suite` and `comandi`. Tests that
// read several times thus also check that a reading starts from the defaults and from an empty
// list.
struct ListaComandi : ::testing::Test {
  CartellaProva dir;
  DatiSuite suite;
  std::vector<ComandoSuite> comandi;
  // Entries are accepted only when their settings file and program exist, so both are created
  // first. Their content plays no part in reading the list.
  void SetUp() override {
    dir.Scrivi("Set.ini", {"[CRIPT PROTO]", "0"});
    dir.Scrivi("Prog", {"x"});
  }
  bool Leggi(const std::vector<std::string>& righe) {
    dir.Scrivi("Launcher.ini", righe);
    return LeggiLauncherIni(dir / "Launcher.ini", suite, comandi);
  }
};

TEST_F(ListaComandi, MissingFileOrNoEntryIsAFailure) {
  // Has to come before the first Leggi, which creates the file.
  EXPECT_FALSE(LeggiLauncherIni(dir / "Launcher.ini", suite, comandi));
  EXPECT_FALSE(Leggi({"[NAME]", "Mine", "[WIN_X]", "100"}));
  // The suite's values are kept although the reading failed for want of an entry.
  EXPECT_EQ(suite.NAME, "Mine");
  EXPECT_TRUE(comandi.empty());
}

TEST_F(ListaComandi, KeysMatchInAnyCaseButNotWithBlanksAndTheLastValueWins) {
  // " [WIN_Y]" begins with a blank and is no key, so WIN_Y stays at its default. The entry's key
  // lacks its closing bracket and is still taken, since its beginning decides.
  ASSERT_TRUE(Leggi(std::vector<std::string>{"[win_x]", "800", " [WIN_Y]", "700", "[Font_Size]", " 9 ", "[FONT_SIZE]",
                                             "11", "[WIN_FULL]", "2"} +
                    Voce("[cmd_data_anything", "Set.ini", "Prog", "One")));
  // Sizes are written in pixels and kept in twips, 15 to the pixel: 800 * 15 = 12000.
  EXPECT_EQ(suite.WIN_X, 12000);
  EXPECT_EQ(suite.WIN_Y, 7200);
  EXPECT_EQ(suite.FONT_SIZE, 11);
  // 2 is read as a value but does not switch the option on.
  EXPECT_FALSE(suite.WIN_FULL);
  ASSERT_EQ(comandi.size(), 1u);
  EXPECT_EQ(comandi[0].Nome, "One");
  EXPECT_EQ(comandi[0].FileImpostazioni, dir / "Set.ini");
  EXPECT_EQ(comandi[0].Programma, dir / "Prog");
  EXPECT_EQ(comandi[0].FilePorta, dir / "PortCom.ini");
  // The written "{NULL}" arguments become an empty text and are not passed on as a word.
  EXPECT_EQ(comandi[0].Argomenti, "");
}

TEST_F(ListaComandi, DefaultsWhenNoSuiteKey) {
  ASSERT_TRUE(Leggi(Voce("[CMD_DATA_0]", "Set.ini", "Prog", "One")));
  EXPECT_EQ(suite.NAME, "Suite");
  EXPECT_EQ(suite.VER, "V.0.0");
  // The default icon is given inside the folder although no such file was created there.
  EXPECT_EQ(suite.ICON, dir / "Velmora.ico");
  EXPECT_EQ(suite.WIN_X, 9600);
  EXPECT_EQ(suite.BORDER, 225);
  EXPECT_EQ(suite.PROG_HEIGHT, 750);
  EXPECT_EQ(suite.CMD_COLOR_RIGHTONE, 8355711);
  EXPECT_TRUE(suite.LOGO_CONT);
  EXPECT_TRUE(suite.LOG_VIS);
  EXPECT_EQ(suite.KEY_FRAMES_MS, 1000);
  EXPECT_EQ(suite.KEY_FRAMES_FILE[50], "{NULL}");
}

TEST_F(ListaComandi, BadValueEndsTheReadingKeepingWhatCameBefore) {
  // WIN_FULL -1 is no byte: nothing after it is read.
  ASSERT_TRUE(Leggi(Voce("[CMD_DATA_0]", "Set.ini", "Prog", "One") + std::vector<std::string>{"[WIN_FULL]", "-1"} +
                    Voce("[CMD_DATA_1]", "Set.ini", "Prog", "Two")));
  // The second entry is well formed, so a count of 1 shows that the reading stopped at the bad
  // value. The call still succeeds because one entry came before it.
  EXPECT_EQ(comandi.size(), 1u);
  // Letters for the COM tries of the second entry: it is dropped and the
  // reading ends there.
  ASSERT_TRUE(Leggi(Voce("[CMD_DATA_0]", "Set.ini", "Prog", "One") +
                    Voce("[CMD_DATA_1]", "Set.ini", "Prog", "Two", "abc") + std::vector<std::string>{"[NAME]", "Late"}));
  ASSERT_EQ(comandi.size(), 1u);
  // The [NAME] after the broken entry was not reached.
  EXPECT_EQ(suite.NAME, "Suite");
  // An entry cut short by the end of the file is dropped.
  EXPECT_FALSE(Leggi({"[CMD_DATA_0]", "Set.ini", "Prog", "One", "1"}));
  // A pixel size that overflows when made twips.
  ASSERT_TRUE(Leggi(Voce("[CMD_DATA_0]", "Set.ini", "Prog", "One") + std::vector<std::string>{"[WIN_X]", "200000000"}));
  EXPECT_EQ(suite.WIN_X, 9600);
}

TEST_F(ListaComandi, EntriesAreFilteredAndNumberedOverTheAcceptedOnes) {
  ASSERT_TRUE(Leggi(Voce("[CMD_DATA_0]", "Set.ini", "Prog", "One", "1", "  -a  b  ") +
                    Voce("[CMD_DATA_1]", "Set.ini", "Missing", "NoProgram") +
                    Voce("[CMD_DATA_2]", "Nope.ini", "Prog", "NoSettings") +
                    Voce("[CMD_DATA_3]", "Set.ini", "Prog", "ZeroTries", "0") +
                    Voce("[CMD_DATA_4]", "Set.ini", "Prog", "TooMany", "256") +
                    Voce("[CMD_DATA_5]", "../Set.ini", "Prog", "OutsideTheFolder") +
                    Voce("[CMD_DATA_6]", "Set.ini", "Prog", "Last", "255")));
  // Only the first and the last of the seven pass. The others fail by a missing program, a missing
  // settings file, 0 or 256 COM tries, and a settings path that leads out of the folder.
  ASSERT_EQ(comandi.size(), 2u);
  // One leading blank and the trailing ones are gone; the blanks between the arguments stay as
  // written.
  EXPECT_EQ(comandi[0].Argomenti, " -a  b");
  EXPECT_EQ(comandi[1].Nome, "Last");
  EXPECT_EQ(comandi[1].TentativiCom, 255);
}

TEST_F(ListaComandi, AtMost255Entries) {
  std::vector<std::string> righe;
  for (int i = 0; i < 260; ++i) righe = righe + Voce("[CMD_DATA_" + std::to_string(i) + "]", "Set.ini", "Prog", "E");
  ASSERT_TRUE(Leggi(righe));
  // The five entries past the limit are dropped without making the reading fail.
  EXPECT_EQ(comandi.size(), 255u);
}

TEST_F(ListaComandi, KeyFramesAndPicturePaths) {
  dir.Scrivi("k0.bmp", {"x"});
  dir.Scrivi("logo.bmp", {"x"});
  // The key is followed by four numbers, which are the count, the milliseconds, the size in pixels
  // and the settle frame, and then by one file line for each frame counted.
  ASSERT_TRUE(Leggi(std::vector<std::string>{"[KEY_FRAMES]", "2", "500", "40", "1", "k0.bmp", "k1.bmp",
                                             "[PIC_LOGO_FILE]", "logo.bmp", "[PROG_BAR_STOP_ICO]", "logo.bmp",
                                             "[PIC_BACK_FILE]", "none.bmp"} +
                    Voce("[CMD_DATA_0]", "Set.ini", "Prog", "One")));
  EXPECT_EQ(suite.KEY_FRAMES_N, 2);
  EXPECT_EQ(suite.KEY_FRAMES_MS, 500);
  // 40 pixels * 15 = 600 twips.
  EXPECT_EQ(suite.KEY_FRAMES_SIZE, 600);
  EXPECT_EQ(suite.KEY_FRAMES_STOP, 1);
  EXPECT_EQ(suite.KEY_FRAMES_FILE[0], dir / "k0.bmp");
  // k1.bmp was never created, and a picture that does not exist becomes "{NULL}". The missing
  // background picture below goes the same way.
  EXPECT_EQ(suite.KEY_FRAMES_FILE[1], "{NULL}");
  EXPECT_EQ(suite.PIC_LOGO_FILE, dir / "logo.bmp");
  EXPECT_EQ(suite.PROG_BAR_STOP_ICO, "logo.bmp");  // as written, not in the folder
  EXPECT_EQ(suite.PIC_BACK_FILE, "{NULL}");
  // 52 frames: the reading ends at the count, and the count is not kept.
  EXPECT_FALSE(Leggi(std::vector<std::string>{"[KEY_FRAMES]", "52", "500", "40", "1"} +
                     Voce("[CMD_DATA_0]", "Set.ini", "Prog", "One")));
  EXPECT_EQ(suite.KEY_FRAMES_N, 0);
}

TEST_F(ListaComandi, EncodedFileReadsLikeAPlainOne) {
  // The coded keyword on the first line marks the file as encoded. Each line is encoded by itself,
  // so the file keeps its line structure.
  std::vector<std::string> righe = {ModCript::CriptaRiga(ModCript::kParolaChiave)};
  for (const auto& r : Voce("[CMD_DATA_0]", "Set.ini", "Prog", "Coded")) righe.push_back(ModCript::CriptaRiga(r));
  ASSERT_TRUE(Leggi(righe));
  EXPECT_EQ(comandi[0].Nome, "Coded");
}

TEST(PrimaRiga, FirstLineNotStartingWithHash) {
  CartellaProva dir;
  // Only lines starting with # are passed over. An empty line counts as the first line, so the
  // first case gives an empty text and not "Name". A file with only such lines, or with none,
  // gives an empty text as well.
  const std::vector<std::pair<std::vector<std::string>, std::string>> casi = {
      {{"#c", "", "Name"}, ""}, {{"#c", "Name", "Other"}, "Name"}, {{"#a", "#b"}, ""}, {{}, ""}};
  for (const auto& [righe, attesa] : casi) {
    dir.Scrivi("cap.txt", righe);
    EXPECT_EQ(LeggiPrimaRiga(dir / "cap.txt"), attesa);
  }
}

// ---- Link settings ----

ImpostazioniLinea LeggiLinea(const CartellaProva& dir, const std::vector<std::string>& righe) {
  dir.Scrivi("Link.ini", righe);
  // A new object for each call, so a value left by an earlier reading cannot pass for a default.
  ImpostazioniLinea imp;
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that returns one.
  EXPECT_TRUE(LeggiImpostazioniLinea(dir / "Link.ini", imp));
  return imp;
}

TEST(LineaLanciatore, DefaultsAndModes) {
  CartellaProva dir;
  ImpostazioniLinea imp = LeggiLinea(dir, {"[CRIPT PROTO]", "0"});
  EXPECT_EQ(imp.CriptProto, 0);
  EXPECT_EQ(imp.BaudRate, 38400);
  EXPECT_EQ(imp.AttesaGlobaleUsec, 4000000);
  EXPECT_EQ(imp.AttesaByteTxUsec, 500);
  EXPECT_EQ(imp.NumResend, 10);
  EXPECT_FALSE(imp.VersioneEcuFaultPresente);
  // A file without the mode key gives mode 1, while a number outside the known modes, such as 7
  // below, gives 0.
  EXPECT_EQ(LeggiLinea(dir, {"[NAME]", "x"}).CriptProto, 1);
  EXPECT_EQ(LeggiLinea(dir, {"[CRIPT PROTO]", " 2 "}).CriptProto, 2);
  EXPECT_EQ(LeggiLinea(dir, {"[CRIPT PROTO]", "7"}).CriptProto, 0);
  EXPECT_FALSE(LeggiImpostazioniLinea(dir / "missing.ini", imp));
  // `imp` held mode 0 from the first reading, so this shows that a failed reading also resets the
  // settings.
  EXPECT_EQ(imp.CriptProto, 1);
}

TEST(LineaLanciatore, ValuesThatDoNotConvertKeepTheirFieldAndTheScanGoesOn) {
  CartellaProva dir;
  // Unlike the command list, a value that does not convert does not end the scan: after "abc" the
  // later keys are still read. The port line has two of its four parts, which are taken, and the
  // last key has no value line at all.
  ImpostazioniLinea imp = LeggiLinea(dir, {"[Setport,BaudRate,Bit,StopBit,Parity]", "19200,8", "[AttesaGlobale_usec]",
                                           "abc", "[log]", "1", "[solo usb]", " 1 ", "[DCB_fBitFields]", "4113",
                                           "[AttesaByteTx_usec]"});
  EXPECT_EQ(imp.BaudRate, 19200);
  EXPECT_EQ(imp.Bit, 8);
  EXPECT_EQ(imp.StopBit, 0);
  EXPECT_EQ(imp.Parity, 0);
  EXPECT_EQ(imp.AttesaGlobaleUsec, 4000000);
  EXPECT_TRUE(imp.Log);
  EXPECT_TRUE(imp.SoloUsb);
  EXPECT_EQ(imp.DcbFlags, 4113);
  EXPECT_EQ(imp.AttesaByteTxUsec, 500);
}

TEST(LineaLanciatore, AnswerListsAreRebuiltByEveryReading) {
  CartellaProva dir;
  ImpostazioniLinea imp =
      LeggiLinea(dir, {"[FIRMWARE]", "41", "[MSG]", "0", "n", "[FIRMWARE]", "1", "50", "10", "x", "0", "[FIRMWARE]",
                       "142", "[VersioneEcuFault]", "420104210066", "[FIRMWARE]", "zz"});
  // The [FIRMWARE] inside the message block is consumed as part of that block, so its "1" adds
  // nothing. "142" has an odd number of digits and is read as 01 42, and "zz", which is no hex,
  // still leaves an empty element.
  EXPECT_EQ(imp.Firmware, (std::vector<std::string>{"A", "\x01\x42", ""}));
  ASSERT_TRUE(imp.VersioneEcuFaultPresente);
  EXPECT_EQ(imp.VersioneEcuFault, (std::vector<std::string>{std::string("\x42\x01\x04\x21\x00\x66", 6)}));
  // A second file without either key accepts nothing of the first.
  dir.Scrivi("Other.ini", {"[CRIPT PROTO]", "0"});
  // Reads into the same `imp` on purpose: both lists were filled above and have to be emptied by
  // this reading.
  ASSERT_TRUE(LeggiImpostazioniLinea(dir / "Other.ini", imp));
  EXPECT_TRUE(imp.Firmware.empty());
  EXPECT_FALSE(imp.VersioneEcuFaultPresente);
}

// ---- Matching ----

TEST(CorrispondenzaLanciatore, FieldsOneAndTwoDecide) {
  const std::string testa = "HEAD12345678";  // 12 characters, no part in it
  ImpostazioniLinea imp;
  // "short" has no text past its first 12 characters and cannot match. In the second, the fields
  // after those 12 are parted by single blanks: X0 is field 0, W1 and W2 are fields 1 and 2.
  imp.Firmware = {"short", "xxxxxxxxxxxxX0 W1 W2 X3 X4"};
  struct Caso {
    std::string risposta;
    bool attesa;
  };
  // Field 0 and the fields after 2 may differ or be empty, and the first 12 characters are not
  // compared. Fields 1 and 2 must both be there and agree in case: "w1" fails against "W1". With
  // two blanks in a row field 1 is empty, so "w0  W2" fails.
  const std::vector<Caso> casi = {
      {testa + "w0 W1 W2", true},        {testa + "w0 W1 W2 w3 w4 w5", true}, {testa + "w0 W1 x2", false},
      {testa + "w0 w1 W2", false},       {testa + "w0 W1", false},            {testa + " W1 W2", true},
      {testa + "w0  W2", false},         {"HEAD1234567", false},              {testa, false},
      {"other12chars" "w0 W1 W2", true},
  };
  for (const auto& c : casi) EXPECT_EQ(RispostaCorrisponde(c.risposta, imp), c.attesa) << c.risposta;
  // Empty fields on both sides never agree.
  imp.Firmware = {"xxxxxxxxxxxxX0  W2"};
  EXPECT_FALSE(RispostaCorrisponde(testa + "w0  W2", imp));
}

TEST(CorrispondenzaLanciatore, FaultAnswersMatchAsTheyStandOnlyWhenTheFileListsThem) {
  const std::string boot("\x42\x01\x04\x21\x00\x66", 6);
  ImpostazioniLinea imp;
  imp.VersioneEcuFault = {boot};
  // The list is filled but the flag is off, so the flag alone decides whether fault answers are
  // looked at.
  EXPECT_FALSE(RispostaCorrisponde(boot, imp));
  imp.VersioneEcuFaultPresente = true;
  EXPECT_TRUE(RispostaCorrisponde(boot, imp));
  // The comparison covers the whole answer; one extra byte is enough to fail.
  EXPECT_FALSE(RispostaCorrisponde(boot + "x", imp));
  imp.Firmware = {boot};  // 12 characters or fewer: passed over
  // The last byte differs from the listed fault answer, so neither list can match.
  EXPECT_FALSE(RispostaCorrisponde(std::string("\x42\x01\x04\x21\x00\x67", 6), imp));
}

TEST(TramaLanciatore, EachModeSendsItsFrame) {
  // 4 + 54 + 1 = 59 bytes. The last byte is the exclusive or of those before it: 41 ^ 02 ^ 39 ^ 21
  // = 5B. In the mode 2 frame, of 16 bytes, 41 ^ 02 ^ 0E ^ 21 = 6C.
  std::string modo0 = std::string("\x41\x02\x39\x21", 4) + std::string(54, '\0') + "\x5B";
  std::string modo2 = std::string("\x41\x02\x0E\x21", 4) + std::string(11, '\0') + "\x6C";
  EXPECT_EQ(TramaIdentificazione(0), modo0);
  EXPECT_EQ(TramaIdentificazione(2), modo2);
  std::string modo1 = TramaIdentificazione(1);
  // Has to hold before the loop, which indexes both frames by the length of the first.
  ASSERT_EQ(modo1.size(), 59u);
  const auto tx = ModCript::TabellaTxSostituita();
  // The table is applied to the finished mode 0 frame, its last byte included; that byte is not
  // worked out again from the substituted ones.
  for (size_t i = 0; i < modo0.size(); ++i)
    EXPECT_EQ(static_cast<uint8_t>(modo1[i]), tx[static_cast<uint8_t>(modo0[i])]) << i;
}

}  // namespace
