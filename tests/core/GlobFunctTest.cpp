// General services: hex text, paths, number texts, error box text, grid text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <cmath>

#include "core/MessageBoxSink.h"
#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "QtApp.h"

using namespace ModGlobFunct;

// Runs the ModGlobFunct helpers against literal expected results, grouped by the kind of text or
// service. Number and list tests switch the global ModMain::SeparatoreDecimale to a comma and put
// the point back at their end, because later tests in the same process share it. Tests that build
// widgets or wait on events call testApp() first. Message boxes are caught by a temporary sink,
// and waits are timed against the real clock.
TEST(HexText, OddTextGetsLeadingZeroInCallersVariable) {
  std::string hex = "ABC";
  EXPECT_EQ(HexInStringa(hex), std::string("\x0A\xBC", 2));
  EXPECT_EQ(hex, "0ABC");
  std::string boot = "420104210066";
  // The explicit length is needed because the literal holds a zero byte: built from a plain C
  // string, the expected text would stop after four bytes.
  EXPECT_EQ(HexInStringa(boot), std::string("\x42\x01\x04\x21\x00\x66", 6));
}

TEST(HexText, NonHexPairGivesEmptyText) {
  // One bad pair empties the whole result: "12 4" splits into "12" and " 4", and the valid first
  // byte is dropped too. The loop variable is a modifiable copy because HexInStringa may pad its
  // argument.
  for (std::string bad : {"4G", "12 4", "0x12", "zz"}) EXPECT_EQ(HexInStringa(bad), "") << bad;
  std::string empty;
  // Empty input and bad input give the same answer, so a caller can't tell them apart by the
  // result.
  EXPECT_EQ(HexInStringa(empty), "");
}

TEST(HexText, RoundTripOfEveryByte) {
  std::string all;
  // The full range includes the zero byte and the bytes from 0x80 up, which are negative where
  // char is signed and would show a sign extension in the digits.
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  std::string hex = StringaInHex(all);
  EXPECT_EQ(hex.size(), 512u);
  EXPECT_EQ(hex.substr(0, 6), "000102");
  EXPECT_EQ(hex.substr(508), "FEFF");
  EXPECT_EQ(HexInStringa(hex), all);
  EXPECT_EQ(StringaInHex("abc"), "616263");
  EXPECT_EQ(StringaInHex(std::string(1, '\x05')), "05");
}

TEST(Bytes, EmptyTextCases) {
  // Empty text becomes one zero byte here, while StringaInByte refuses it and leaves the caller's
  // vector as it was.
  EXPECT_EQ(StringaInArrayByte(""), std::vector<uint8_t>{0});
  std::vector<uint8_t> keep{9, 9};
  EXPECT_FALSE(StringaInByte("", keep));
  EXPECT_EQ(keep, (std::vector<uint8_t>{9, 9}));
  EXPECT_TRUE(StringaInByte(std::string("\xFF\x00", 2), keep));
  EXPECT_EQ(keep, (std::vector<uint8_t>{0xFF, 0}));
  std::string text;
  EXPECT_TRUE(ArrayByteInStringa({0x41, 0x00, 0xFE}, text));
  EXPECT_EQ(text, std::string("A\0\xFE", 3));
}

TEST(Paths, ParentFolder) {
  EXPECT_EQ(CartellaSuperiore("/Prog/bin"), "/Prog");
  EXPECT_EQ(CartellaSuperiore("/opt/kvr/bin"), "/opt/kvr");
  // A folder directly under the root and a name without a separator both give an empty parent.
  EXPECT_EQ(CartellaSuperiore("/bin"), "");
  EXPECT_EQ(CartellaSuperiore("bin"), "");
}

TEST(Files, ExistenceTests) {
  const std::string dir = ::testing::TempDir() + "/kvr_files_test";
  // Creates the missing parents as well. The folder is not removed afterwards, so a later run may
  // meet an existing path and must still get true.
  EXPECT_TRUE(CreaCartella(dir + "/a/b"));
  EXPECT_TRUE(EsisteCartella(dir + "/a/b"));
  EXPECT_FALSE(EsisteFile(dir + "/a/b"));  // a folder is no file
  EXPECT_FALSE(EsisteFile(dir + "/none"));
  EXPECT_FALSE(EsisteFile(""));
  EXPECT_FALSE(EsisteCartella(""));
}

TEST(Numbers, FormattaNumero) {
  ModMain::SeparatoreDecimale = ",";
  struct Case {
    double v;
    // Decimals wanted, and the least number of digits before the separator: 3.14159 with 2 and 2
    // gives "03,14".
    int32_t dec, digits;
    const char* want;
    int32_t decAfter, digitsAfter;
  } cases[] = {
      {3.14159, 2, 2, "03,14", 2, 2},
      {-0.001, 2, 1, "-0,01", 2, 1},   // rounded down, towards minus infinity
      {2.30, 2, 1, "2,30", 2, 1},      // not 2,29 from the binary form of 2.30
      {7.9, -1, 0, "7", 0, 1},         // both counts corrected in place
      {0, 3, 1, "0,000", 3, 1},
      {123456, 0, 1, "123456", 0, 1},
  };
  for (const Case& c : cases) {
    // Copies, because FormattaNumero corrects both counts in the caller's variables.
    int32_t d = c.dec, n = c.digits;
    EXPECT_EQ(FormattaNumero(c.v, d, n), c.want) << c.v;
    EXPECT_EQ(d, c.decAfter);
    EXPECT_EQ(n, c.digitsAfter);
  }
  int32_t d = 2, n = 1;
  EXPECT_FALSE(FormattaNumero(1e300, d, n).empty());  // no overflow, no crash
  ModMain::SeparatoreDecimale = ".";
}

TEST(Numbers, FormattaMillesimi) {
  ModMain::SeparatoreDecimale = ",";
  struct Case {
    // The value is in thousandths and surplus decimals are cut towards zero: -1500 without
    // decimals gives "-1", where FormattaNumero would round down.
    int32_t v, dec;
    const char* want;
    // The count is brought into 0 to 3, so 5 becomes 3 and -2 becomes 0.
    int32_t decAfter;
  } cases[] = {
      {5, 3, "0,005", 3},     {12345, 1, "12,3", 1}, {-1500, 0, "-1", 0}, {7, 0, "0", 0},
      {1234567, 3, "1234,567", 3}, {999, 5, "0,999", 3}, {42, -2, "0", 0}, {INT32_MIN, 3, "-2147483,648", 3},
  };
  for (const Case& c : cases) {
    int32_t d = c.dec;
    EXPECT_EQ(FormattaMillesimi(c.v, d), c.want) << c.v;
    EXPECT_EQ(d, c.decAfter);
  }
  ModMain::SeparatoreDecimale = ".";
}

TEST(ErrorBox, TextAndCapture) {
  EXPECT_EQ(TestoErrore("X", "Cat", false, 0, "desc"), "CatErrorX:\r");
  EXPECT_EQ(TestoErrore("X", "", false, 52, "Bad file"), "ErrorX:\r\r52 - Bad file");
  // Code 3146 is a special case: with the third argument false neither code nor description
  // appears, with true the code appears but its description is left out.
  EXPECT_EQ(TestoErrore("X", "", false, 3146, "odbc"), "ErrorX:\r");
  EXPECT_EQ(TestoErrore("X", "", true, 3146, "dropped"), "ErrorX:\r\r3146 - ");
  // 52 and 3146 are written in decimal, while 100000 and -1 appear as eight hex digits, the
  // negative one in two's complement.
  EXPECT_EQ(TestoErrore("X", "", false, 100000, "d"), "ErrorX:\r\r = &H000186A0 - d");
  EXPECT_EQ(TestoErrore("X", "", false, -1, "d"), "ErrorX:\r\r = &HFFFFFFFF - d");

  std::vector<msgbox::Request> seen;
  msgbox::setSink([&](const msgbox::Request& r) {
    seen.push_back(r);
    return msgbox::Ok;
  });
  ModMain::TitoloProgramma = "CorvidOBD_KVR";
  MostraErrore("Error 009 - Update ", "Comunication error", true);
  // The recorder holds a reference to the local list, so it must be taken out before this test
  // returns.
  msgbox::setSink({});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "CorvidOBD_KVR: Error");
  EXPECT_EQ(seen[0].icon, msgbox::Icon::Warning);
  // Category, the word "Error" and the routine text are joined without spaces, hence the run of
  // words.
  EXPECT_EQ(seen[0].text, "Comunication errorErrorError 009 - Update :\r");
}

TEST(MessageBox, HeadlessDefaultNeverBlocks) {
  // Without a display nobody can answer: the default sink writes the box to
  // stderr and answers its first button, with or without a widget
  // application on the offscreen platform.
  EXPECT_EQ(msgbox::show(msgbox::Icon::Question, "t", "<b>q</b>", msgbox::Buttons::YesNo), msgbox::Yes);
  testApp();
  EXPECT_EQ(msgbox::show(msgbox::Icon::None, "t", "x", msgbox::Buttons::OkCancel), msgbox::Ok);
}

TEST(System, RecordPassesTheNtTest) {
  TipoInfoSistema info;
  EXPECT_EQ(VersioneWindows(info), "");
  EXPECT_EQ(info.IdPiattaforma, 2);
  EXPECT_TRUE(TestNT(info));
  EXPECT_TRUE(TestNT(TipoInfoSistema{}));  // an empty record passes too
  // TestNT refuses by name: these four fail, while an empty name and "Windows ME" pass.
  for (const char* old : {"Windows 95", "Windows 98", "Windows 3.x", "Win32s on Windows 3.1"}) {
    TipoInfoSistema o;
    o.Nome = old;
    EXPECT_FALSE(TestNT(o)) << old;
  }
  TipoInfoSistema me;
  me.Nome = "Windows ME";
  EXPECT_TRUE(TestNT(me));
}

TEST(System, ProcessListEndsWithOneEmptyElement) {
  const auto names = ElencaProcessi();
  ASSERT_GE(names.size(), 2u);  // this test runs, so at least one process
  EXPECT_EQ(names.back(), "");
  // The search stops before the closing empty element; the size check above keeps end() - 1 valid.
  EXPECT_NE(std::find(names.begin(), names.end() - 1, std::string("kvr_core_tests")), names.end() - 1);
  const std::string sep = LeggiImpostazioneLocale(0, 14);
  EXPECT_TRUE(sep == "." || sep == ",");
  EXPECT_EQ(LeggiImpostazioneLocale(0, 999), "");
}

TEST(Lists, ComboFromList) {
  ModMain::SeparatoreDecimale = ",";
  EXPECT_EQ(VoceListaDivisa("1500", 1000), "1,5");
  // A zero divisor returns the entry unchanged, as does an entry that is not a number.
  EXPECT_EQ(VoceListaDivisa("1500", 0), "1500");
  EXPECT_EQ(VoceListaDivisa("off", 1000), "off");
  EXPECT_EQ(VoceListaDivisa("-250", 100), "-2,5");
  EXPECT_EQ(VoceListaDivisa("3", 3), "1");
  EXPECT_EQ(VoceListaDivisa("1", 3), "0,333333333333333");

  testApp();
  QComboBox combo;
  combo.addItem("old");
  RiempiComboDaLista("0|500|abc||2000", &combo, 1000);
  // The old item is gone, and the empty piece between the two bars still takes a place, so combo
  // positions match list positions.
  ASSERT_EQ(combo.count(), 5);
  EXPECT_EQ(combo.itemText(0), "0");
  EXPECT_EQ(combo.itemText(1), "0,5");
  EXPECT_EQ(combo.itemText(2), "abc");
  EXPECT_EQ(combo.itemText(3), "");
  EXPECT_EQ(combo.itemText(4), "2");
  // The item data holds the divided number itself, which can be read whatever the decimal
  // separator in the shown text.
  EXPECT_DOUBLE_EQ(combo.itemData(1).toDouble(), 0.5);
  ModMain::SeparatoreDecimale = ".";
}

TEST(Grid, SelectionAsText) {
  SelezioneGriglia g;
  g.Row = 2;
  g.RowSel = 1;  // selection upwards is put in increasing order
  g.Col = 1;
  g.ColSel = 2;
  g.TextMatrix = [](int32_t r, int32_t c) { return std::to_string(r) + std::to_string(c); };
  // Row 0 and column 0 are added as headings to the selected cells, with the corner left empty.
  // Only the last line ends with a tab.
  EXPECT_EQ(GrigliaInTesto(g), "\t01\t02\r\n10\t11\t12\r\n20\t21\t22\t");
}

TEST(Forms, CentredPlaceClampsAtZero) {
  double l = 0, t = 0;
  PosizioneCentrata(2000, 1000, 12000, 7005, l, t);
  EXPECT_DOUBLE_EQ(l, 5000);
  // The top is half the free height less 450: (7005 - 1000) / 2 - 450 = 2552.5.
  EXPECT_DOUBLE_EQ(t, 3002.5 - 450);
  PosizioneCentrata(14000, 7000, 12000, 7005, l, t);
  EXPECT_EQ(l, 0);
  // The height would still fit, but 2.5 - 450 is negative and becomes 0.
  EXPECT_EQ(t, 0);
}

TEST(Waits, ServeEventsAndLastTheTimeAsked) {
  testApp();
  bool fired = false;
  QTimer::singleShot(5, [&] { fired = true; });
  const double start = TempoMicrosecondi();
  ModLingue::AttendiMicrosecondi(50000);
  // Only a lower bound is tested, since a busy machine can make the wait longer.
  EXPECT_GE(TempoMicrosecondi() - start, 50000);
  EXPECT_TRUE(fired);
  fired = false;
  QTimer::singleShot(0, [&] { fired = true; });
  ModLingue::AttendiMicrosecondi(0);  // a zero wait still serves events once
  ModLingue::AttendiMicrosecondi(0);
  EXPECT_TRUE(fired);
  const double s2 = TempoMicrosecondi();
  AttendiSecondi(0.02);
  EXPECT_GE(TempoMicrosecondi() - s2, 20000);
}

TEST(Forms, CentreAChildOnItsReference) {
  testApp();
  QWidget reference;
  reference.resize(800, 467);  // 12000 x 7005 twips at 96 dpi
  QWidget child(&reference);
  child.resize(200, 100);
  CentraForm(&child, &reference);
  const double perPixel = 1440.0 / child.logicalDpiX();
  EXPECT_EQ(child.x(), 300);
  // At 96 dpi a pixel is 15 twips, so 450 twips are 30 pixels: 183.5 - 30 = 153.5, which lround
  // takes to 154.
  EXPECT_EQ(child.y(), static_cast<int>(std::lround((467 - 100) / 2.0 - 450 / perPixel)));
}
