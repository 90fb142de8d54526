// Language dictionary, current-language file, interface font, icons and the
// 8-bit text conversion at the widget.
#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "QtApp.h"
#include "core/ClsLingue.h"
#include "core/CodePage.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "platform/TextFile.h"

namespace fs = std::filesystem;

namespace {

class DictFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ::testing::TempDir() + "/kvr_dict_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir + "/ico");
    diz = dir + "/dqn.diz";
    con = dir + "/dqn.con";
  }
  void write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  std::string read(const std::string& path) { return platform::readFileBytes(path).value_or("<missing>"); }
  ClsLingue load() {
    ClsLingue d;
    d.SetPathDizionario(diz);
    d.SetPathAttualeLingua(con);
    d.LoadDizionario();
    return d;
  }
  std::string dir, diz, con;
};

const char* kTwoLanguages =
    "###\r\n#English&2&EN\r\n[Frm_Firmware]\r\nUpdate\r\n\r\n  Cancel  \r\n[START_ICONA]\r\nen.png\r\n"
    "###\r\n#Italiano&1&IT&extra\r\n[Frm_Firmware]\r\nAggiorna\r\n";

}  // namespace

TEST_F(DictFiles, FileRules) {
  ClsLingue d;
  d.CaricaDaByte(kTwoLanguages);
  EXPECT_EQ(d.UboundLingue(), 1);
  EXPECT_EQ(d.UboundVoci(), 4);
  EXPECT_EQ(d.VoceDizionario(0, 2), "  Cancel  ");  // blank line skipped, blanks kept
  EXPECT_EQ(d.VoceDizionario(1, 1), "Aggiorna");
  EXPECT_EQ(d.VoceDizionario(1, 2), "");  // beyond the shorter language
  EXPECT_EQ(d.UboundVociLingua(1), 1);
  EXPECT_EQ(d.NomeLingua(0), "English");
  EXPECT_EQ(d.Sigla(1), "IT");  // fourth field ignored
  EXPECT_EQ(d.Lingue()[0].Numero, 2);
  for (int32_t bad : {-1, 2, 32767}) {
    EXPECT_EQ(d.VoceDizionario(bad, 0), "");
    EXPECT_EQ(d.NomeLingua(bad), "");
    EXPECT_EQ(d.Sigla(bad), "");
    EXPECT_EQ(d.UboundVociLingua(bad), -1);
  }
  EXPECT_EQ(d.VoceDizionario(0, -1), "");
  EXPECT_EQ(d.TrovaMarcatore("[Frm_Firmware]"), 0);
  EXPECT_EQ(d.TrovaMarcatore("[Missing]"), 5);  // UboundVoci + 1: every text ""
  EXPECT_EQ(d.VoceDizionario(0, d.TrovaMarcatore("[Missing]") + 1), "");
}

TEST_F(DictFiles, Headers) {
  struct Case {
    const char* header;
    const char* name;
    int16_t number;
    const char* code;
  } cases[] = {
      {"#Deutsch", "Deutsch", 1, ""}, {"#Fr&0&FR", "Fr", 1, "FR"}, {"#Es&-4", "Es", 1, ""},
      {"#Pt&x&PT", "Pt", 1, "PT"},     {"Polski&3&PL", "", 3, "PL"}, {"#", "", 1, ""},
      {"", "", 1, ""},                 {"#N&99999", "N", 32767, ""},
  };
  for (const Case& c : cases) {
    ClsLingue d;
    d.CaricaDaByte(std::string("###\r\n") + c.header + "\r\nentry\r\n");
    ASSERT_EQ(d.UboundLingue(), 0) << c.header;
    EXPECT_EQ(d.NomeLingua(0), c.name) << c.header;
    EXPECT_EQ(d.Lingue()[0].Numero, c.number) << c.header;
    EXPECT_EQ(d.Sigla(0), c.code) << c.header;
    EXPECT_EQ(d.VoceDizionario(0, 0), "entry") << c.header;
  }
}

TEST_F(DictFiles, LanguageBlocks) {
  ClsLingue d;
  d.CaricaDaByte("text before any language\r\n###\r\n\r\na\r\n###");  // empty header; closing ### adds none
  EXPECT_EQ(d.UboundLingue(), 0);
  EXPECT_EQ(d.VoceDizionario(0, 0), "a");
  d.CaricaDaByte("no language at all\r\n");
  EXPECT_EQ(d.UboundLingue(), -1);
  EXPECT_EQ(d.VoceDizionario(0, 0), "");
  d.CaricaDaByte("###\r\n#A\r\n###\r\n#B\r\nb0\r\n");  // a language without entries
  EXPECT_EQ(d.UboundLingue(), 1);
  EXPECT_EQ(d.VoceDizionario(0, 0), "");
  EXPECT_EQ(d.VoceDizionario(1, 0), "b0");
}

TEST_F(DictFiles, MissingCurrentLanguageFileIsCreatedHoldingMinusOne) {
  write(diz, kTwoLanguages);
  ClsLingue d;
  d.SetPathDizionario(diz);
  d.SetPathAttualeLingua(dir + "/elsewhere/x.con");
  d.LoadDizionario();
  EXPECT_EQ(d.PathAttualeLingua(), con);  // the dictionary's path with "con"
  EXPECT_EQ(read(con), "-1\r\n");
  EXPECT_EQ(d.IdLingua(), -1);
  d.SetIdLingua(1);
  EXPECT_EQ(read(con), "1\r\n");
  EXPECT_EQ(d.IdLingua(), 1);
}

TEST_F(DictFiles, CurrentLanguageFile) {
  write(diz, kTwoLanguages);
  struct Case {
    std::string content;
    int16_t id;
  } cases[] = {{"1\r\n", 1}, {"  +1  \r\n", 1}, {"lang\r\n\r\n0\r\n", 0}, {"", -1}, {"x\r\n", -1}, {"-1", -1},
               {"99999\r\n1\r\n", 1}};
  for (const Case& c : cases) {
    write(con, c.content);
    ClsLingue d;
    d.SetPathAttualeLingua(con);
    EXPECT_EQ(d.IdLingua(), c.id) << c.content;
  }
  // An id beyond the languages falls back to 0 at load; -1 stays.
  write(con, "7\r\n");
  EXPECT_EQ(load().IdLingua(), 0);
  EXPECT_EQ(read(con), "0\r\n");
  write(con, "-1\r\n");
  EXPECT_EQ(load().IdLingua(), -1);
}

TEST_F(DictFiles, CurrentLanguageIsReadOnceAndFollowsEveryChange) {
  write(diz, kTwoLanguages);
  write(con, "0\r\n");
  ClsLingue d = load();
  EXPECT_EQ(d.IdLingua(), 0);
  // Kept between queries: a file changed behind the program's back is seen
  // only when asked to read it again.
  write(con, "1\r\n");
  EXPECT_EQ(d.IdLingua(), 0);
  d.RileggiIdLingua();
  EXPECT_EQ(d.IdLingua(), 1);
  EXPECT_EQ(d.VoceDizionario(d.IdLingua(), 1), "Aggiorna");
  // The program's own change is seen at once and stored.
  d.SetIdLingua(0);
  EXPECT_EQ(d.IdLingua(), 0);
  EXPECT_EQ(read(con), "0\r\n");
  // A vanished file: -1 and every text "" once read again; setting the
  // language recreates the file, so the choice is kept.
  fs::remove(con);
  d.RileggiIdLingua();
  EXPECT_EQ(d.IdLingua(), -1);
  EXPECT_EQ(d.VoceDizionario(d.IdLingua(), 1), "");
  d.SetIdLingua(1);
  EXPECT_EQ(d.IdLingua(), 1);
  EXPECT_EQ(read(con), "1\r\n");
  // Another file, or the dictionary loaded again, is read afresh.
  const std::string altro = dir + "/altro.con";
  write(altro, "0\r\n");
  d.SetPathAttualeLingua(altro);
  EXPECT_EQ(d.IdLingua(), 0);
  write(altro, "1\r\n");
  d.LoadDizionario();
  EXPECT_EQ(d.IdLingua(), 1);
  // A change that cannot be written (the path is a folder) is not taken for
  // stored: the query reads what the file holds.
  d.SetPathAttualeLingua(dir + "/ico");
  d.SetIdLingua(1);
  EXPECT_EQ(d.IdLingua(), -1);
}

TEST_F(DictFiles, MissingDictionary) {
  ClsLingue d = load();
  EXPECT_EQ(d.UboundLingue(), 0);
  EXPECT_EQ(d.UboundVoci(), 0);
  EXPECT_EQ(d.NomeLingua(0), "");
  EXPECT_EQ(d.VoceDizionario(0, 0), "");
  EXPECT_EQ(read(con), "-1\r\n");
}

// The shipped dictionary, whole and damaged as a file on a disk may be: the
// check must tell every damage, a cut at a line's end included, where the
// file still reads as a shorter dictionary.
TEST_F(DictFiles, WholeOnlyWithEveryLanguageAndMarkerInPlace) {
  const char* env = std::getenv("KVR_SOURCE_DIR");
  const std::string src = env ? env : fs::path(__FILE__).parent_path().parent_path().parent_path().string();
  const std::string whole = read(src + "/data/lng/dqn.diz");
  const size_t italiano = whole.find("###\r\n#Italiano");
  ASSERT_NE(italiano, std::string::npos);
  // The file up to the line end before `at`.
  auto atLineEnd = [&](size_t at) { return whole.substr(0, whole.rfind("\r\n", at) + 2); };
  const std::vector<std::string> markers = {"[Frm_Wizard]", "[ERROR_ECU_max_255]", "[END_ERROR_ECU]"};
  // The same number of entries in both languages, those of the second
  // shifted: two lines become one, and a line more at its end.
  std::string shifted = whole;
  shifted.erase(shifted.find("\r\n", italiano + 400), 2);
  shifted += "again\r\n";
  // The same number of entries, the wizard's marker one place on.
  std::string moved = whole;
  moved.replace(moved.find("[Frm_Wizard]", italiano), 12, "X\r\n[Frm_Wizard]");
  const size_t closing = moved.rfind("[END_ERROR_ECU]");
  const size_t before = moved.rfind("\r\n", closing - 3) + 2;
  moved.erase(before, closing - before);
  struct Case {
    const char* name;
    std::string bytes;
    bool whole;
  };
  const Case cases[] = {
      {"shipped", whole, true},
      {"no line end after its last line", whole.substr(0, whole.size() - 2), true},
      {"cut at a quarter, inside the first language", whole.substr(0, whole.size() / 4), false},
      {"cut at a line end inside the first language", atLineEnd(italiano / 2), false},
      {"the first language alone, whole", whole.substr(0, italiano), true},
      {"cut at a line end inside the second language", atLineEnd(italiano + (whole.size() - italiano) / 2), false},
      {"its last marker cut", whole.substr(0, whole.size() - 6), false},
      {"the second language shifted by a line", shifted, false},
      {"a marker one place on in the second language", moved, false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClsLingue d;
    d.CaricaDaByte(c.bytes);
    EXPECT_EQ(d.Integro(markers), c.whole);
  }
  // A one-language dictionary of the markers asked for is whole.
  ClsLingue one;
  one.CaricaDaByte("###\r\n#English&1&EN\r\nTitle\r\n[Frm_Wizard]\r\n[ERROR_ECU_max_255]\r\n[END_ERROR_ECU]\r\n");
  EXPECT_TRUE(one.Integro(markers));
  EXPECT_FALSE(one.Integro({"[ABOUT]"}));
}
TEST_F(DictFiles, EditingMembersAndSave) {
  write(diz, kTwoLanguages);
  ClsLingue d = load();
  d.NuovaLingua("#English");  // exists: nothing
  EXPECT_EQ(d.UboundLingue(), 1);
  d.NuovaLingua("#Deutsch");
  EXPECT_EQ(d.UboundLingue(), 2);
  EXPECT_EQ(d.NomeLingua(2), "Deutsch");
  d.SetVoceDizionario(2, 3, "drei");
  EXPECT_EQ(d.UboundVociLingua(2), 3);
  d.NuovaVoce("ignored", 1);
  EXPECT_EQ(d.VoceDizionario(0, 1), "");
  EXPECT_EQ(d.VoceDizionario(0, 2), "Update");
  EXPECT_EQ(d.VoceDizionario(2, 4), "drei");
  d.EliminaVoce(1);
  EXPECT_EQ(d.VoceDizionario(0, 1), "Update");
  EXPECT_EQ(d.UboundVoci(), 5);  // lists keep their length
  d.EliminaLingua(0);
  EXPECT_EQ(d.UboundLingue(), 1);
  EXPECT_EQ(d.NomeLingua(0), "Italiano");
  EXPECT_EQ(d.Lingue()[1].Id, 1);
  d.SaveDizionario();
  ClsLingue again = load();
  EXPECT_EQ(again.UboundLingue(), 1);
  EXPECT_EQ(again.NomeLingua(1), "Deutsch");
  EXPECT_EQ(again.VoceDizionario(1, 2), "_BLANK_");  // read back as that text
  EXPECT_EQ(again.VoceDizionario(1, 3), "drei");
}

TEST(CodePages, ByCharacterSet) {
  const std::string b("\xC0\x8A\xE8", 3);
  EXPECT_EQ(codepage::toUnicode(b, 0), QString::fromUtf8("À" "Š" "è"));
  EXPECT_EQ(codepage::toUnicode(b, 238), QString::fromUtf8("Ŕ" "Š" "č"));
  EXPECT_EQ(codepage::toUnicode(b, 204), QString::fromUtf8("А" "Љ" "и"));
  EXPECT_EQ(codepage::toUnicode(std::string("\xC1", 1), 161), QString::fromUtf8("Α"));
  EXPECT_EQ(codepage::toUnicode(std::string("\xD0", 1), 162), QString::fromUtf8("Ğ"));
  EXPECT_EQ(codepage::toUnicode(std::string("\xE0", 1), 186), QString::fromUtf8("ą"));
  EXPECT_EQ(codepage::toUnicode(std::string("\x80", 1), 128), QString::fromUtf8("€"));  // multi-byte: 1252
  EXPECT_EQ(codepage::codePageOfCharset(1), 1252);
  for (int cs : {0, 238, 204, 161, 162, 186, 177, 178, 163, 222}) {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    EXPECT_EQ(codepage::fromUnicode(codepage::toUnicode(all, cs), cs), all) << cs;
  }
  EXPECT_EQ(codepage::fromUnicode(QString::fromUtf8("Ж"), 0), "?");
}

TEST(CodePages, WidgetTextUsesTheFontCharacterSet) {
  ModLingue::CharsetFont = 204;
  EXPECT_EQ(ModLingue::TestoInterfaccia("\xCF\xF3\xF1\xEA\r\nx\ry"), QString::fromUtf8("Пуск\nx\ny"));
  EXPECT_EQ(ModLingue::TestoProdotto(QString::fromUtf8("Пуск\nx")), "\xCF\xF3\xF1\xEA\r\nx");
  ModLingue::CharsetFont = 0;
}

TEST_F(DictFiles, FontFile) {
  struct Case {
    std::string content;
    const char* name;
    uint8_t charset;
  } cases[] = {
      {"Tahoma\r\n", "Tahoma", 7},            // name only: character set kept
      {"  Arial  \r\n 238 \r\n", "Arial", 238},
      {"Arial\r\n300\r\n", "Arial", 7},       // out of range: ignored
      {"Arial\r\n-1\r\n", "Arial", 7},
      {"\r\nabc\r\n", "Prev", 7},             // empty name, no number: both kept
      {"", "Prev", 7},
  };
  for (const Case& c : cases) {
    ModLingue::NomeFont = "Prev";
    ModLingue::CharsetFont = 7;
    ModLingue::CaricaFontDaByte(c.content);
    EXPECT_EQ(ModLingue::NomeFont, c.name) << c.content;
    EXPECT_EQ(ModLingue::CharsetFont, c.charset) << c.content;
  }

  // No file and no name: the system font is taken and written (an empty
  // name and 0 when there is no GUI to ask).
  const std::string font = dir + "/font.con";
  ModLingue::NomeFont.clear();
  ModLingue::CharsetFont = 0;
  ModLingue::CaricaFont(font);
  EXPECT_EQ(read(font), ModLingue::NomeFont + "\r\n" + std::to_string(ModLingue::CharsetFont) + "\r\n");
  fs::remove(font);
  // No file but a name already set: nothing changes, nothing is written.
  ModLingue::NomeFont = "Kept";
  ModLingue::CaricaFont(font);
  EXPECT_FALSE(fs::exists(font));

  ModMain::FileFont = font;
  ModLingue::SalvaFont("", 0);
  EXPECT_FALSE(fs::exists(font));
  ModLingue::SalvaFont("Courier New", 204);
  EXPECT_EQ(read(font), "Courier New\r\n204\r\n");
  ModLingue::CaricaFont(font);
  EXPECT_EQ(ModLingue::NomeFont, "Courier New");
  EXPECT_EQ(ModLingue::CharsetFont, 204);
  ModLingue::NomeFont.clear();
  ModLingue::CharsetFont = 0;

  EXPECT_EQ(ModLingue::ByteInStringaZ({9, 'A', 'b', 0, 'c'}), "Ab");
  EXPECT_EQ(ModLingue::ByteInStringaZ({9}), "");
}

TEST_F(DictFiles, SystemFontWithAGui) {
  testApp();
  std::string name;
  uint8_t charset = 9;
  ASSERT_TRUE(ModLingue::LeggiFontDiSistema(name, charset));
  EXPECT_FALSE(name.empty());
  EXPECT_EQ(charset, 0);
}

TEST_F(DictFiles, LanguageIcons) {
  write(diz, kTwoLanguages + std::string("[START_ICONA]\r\nmissing.png\r\n"));
  write(dir + "/ico/en.png", "png");
  ModMain::Dizionario = load();
  ModMain::CartellaIcone = dir + "/ico/";
  EXPECT_EQ(ModLingue::IconaLingua(0), dir + "/ico/en.png");
  EXPECT_EQ(ModLingue::IconaLingua(1), "");  // names a missing file
  EXPECT_EQ(ModLingue::IconaLingua(5), "");  // no such language
  ModMain::Dizionario = ClsLingue();
}

TEST(Fonts, ApplyFont) {
  testApp();
  QWidget form;
  auto* a = new QLabel("a", &form);
  auto* own = new QLabel("b", &form);
  own->setProperty("kvrOwnFont", true);
  QFont big = a->font();
  big.setPointSize(17);
  big.setBold(true);
  a->setFont(big);
  const QString before = own->font().family();
  ModMain::ApplicaFont(&form, 0, "");
  EXPECT_EQ(a->font().pointSize(), 17);
  ModMain::ApplicaFont(&form, 256, "Serif");
  EXPECT_NE(a->font().family(), "Serif");
  ModMain::ApplicaFont(&form, 0, "Serif");
  EXPECT_EQ(a->font().family(), "Serif");
  EXPECT_EQ(a->font().pointSize(), 17);
  EXPECT_TRUE(a->font().bold());
  EXPECT_EQ(own->font().family(), before);
}
