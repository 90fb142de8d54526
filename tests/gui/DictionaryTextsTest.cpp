// Dictionary texts as the forms find them: marker search, offsets after it,
// absolute entries, the missing-marker rule, and the text load of a form.
#include "GuiTestSupport.h"
#include "core/ClsLingue.h"
#include "core/ModLingue.h"
#include "gui/AnsiText.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/Page.h"

using namespace gui;
using guitest::TableDictionary;

namespace {

TableDictionary sampleDictionary() {
  TableDictionary d;
  d.languages = {
      {"Title", "[Frm_A]", "Open", "Close", "[Frm_B]", "Read", "[Frm_B]", "Write"},
      {"Titolo", "[Frm_A]", "Apri", "Chiudi", "[Frm_B]", "Leggi", "[Frm_B]"},
  };
  return d;
}

}  // namespace

TEST(DictionaryTexts, MarkerSearchFindsFirstOrLastAndMissingGivesEmptyTexts) {
  const TableDictionary d = sampleDictionary();
  EXPECT_EQ(findMarker(d, "[Frm_A]"), 1);
  EXPECT_EQ(findMarker(d, "[Frm_B]"), 4);
  EXPECT_EQ(findMarker(d, "[Frm_B]", 0, MarkerMatch::Last), 6);
  // Missing: one past the last entry, so every offset reads "".
  EXPECT_EQ(findMarker(d, "[Frm_None]"), 8);
  EXPECT_EQ(findMarker(d, "[frm_a]"), 8);  // case-sensitive, whole text
  SectionTexts missing(&d, "[Frm_None]");
  missing.locate();
  EXPECT_EQ(missing.text(1), "");
}

TEST(DictionaryTexts, OffsetsReadTheCurrentLanguage) {
  TableDictionary d = sampleDictionary();
  SectionTexts t(&d, "[Frm_A]");
  t.locate();
  EXPECT_EQ(t.text(1), "Open");
  d.current = 1;
  EXPECT_EQ(t.text(2), "Chiudi");
  // An entry that the shorter language lacks, and a negative language.
  EXPECT_EQ(t.text(6), "");
  d.current = -1;
  EXPECT_EQ(t.text(1), "");
  EXPECT_EQ(dictText(d, 0), "");
}

TEST(DictionaryTexts, EntriesAreWindows1252WithCrLfLines) {
  EXPECT_EQ(fromAnsi("\x80 5\r\nnext\rlast"), QString::fromUtf8("€ 5\nnext\nlast"));
  EXPECT_EQ(fromAnsi("caf\xE9"), QString::fromUtf8("café"));
  EXPECT_EQ(toAnsi(QString::fromUtf8("€ café ✓")), std::string("\x80 caf\xE9 ?"));
}

TEST(DictionaryTexts, TextLoadFillsCaptionsAndTooltipsFromTheTable) {
  TableDictionary d = sampleDictionary();
  FormsEnvironment env;
  env.dictionary = &d;
  const std::string savedFont = ModLingue::NomeFont;
  ModLingue::NomeFont = "DejaVu Sans";
  Page page(env, kPageSize);
  page.setMarker("[Frm_A]");
  ControlSpec s;
  s.kind = ControlKind::KqButton;
  s.name = "CmdOpen";
  s.box = {0, 0, 1200, 400};
  s.font = {"Arial", 9, true};
  s.caption = CaptionSource::offset(1);
  s.toolTip = CaptionSource::offset(2);
  auto* open = page.add<KqButton>(s);
  s.kind = ControlKind::Label;
  s.name = "LblTitle";
  s.caption = CaptionSource::absolute(0);
  s.toolTip = {};
  auto* title = page.add<Label>(s);
  s.name = "LblUnit";
  s.caption = CaptionSource::fixed(" V");
  auto* unit = page.add<Label>(s);

  d.current = 1;
  page.CaricaLingua();
  EXPECT_EQ(open->Caption(), "Apri");
  EXPECT_TRUE(open->toolTip().contains("Chiudi"));
  EXPECT_EQ(title->Caption(), "Titolo");
  EXPECT_EQ(unit->Caption(), " V");
  EXPECT_EQ(page.T(2), "Chiudi");
  // The interface font went on every control, keeping size and bold.
  EXPECT_EQ(open->FontName(), "DejaVu Sans");
  EXPECT_EQ(open->FontSize(), 9);
  EXPECT_TRUE(open->FontBold());
  ModLingue::NomeFont = savedFont;
}

TEST(DictionaryTexts, ApplicaFontRefusesEmptyNamesBadCharsetsAndOwnFonts) {
  FormsEnvironment env;
  Page page(env, kPageSize);
  ControlSpec s;
  s.kind = ControlKind::Label;
  s.name = "Lbl";
  s.font = {"Arial", 9, false};
  auto* plain = page.add<Label>(s);
  s.name = "Gauge";
  auto* gauge = page.add<Label>(s);
  gauge->setOwnFontProperties(true);
  page.ApplicaFont(0, "");
  page.ApplicaFont(300, "Tahoma");
  page.ApplicaFont(-1, "Tahoma");
  EXPECT_EQ(plain->FontName(), "Arial");
  page.ApplicaFont(0, "Tahoma");
  EXPECT_EQ(plain->FontName(), "Tahoma");
  EXPECT_EQ(gauge->FontName(), "Arial");
}

TEST(DictionaryTexts, TheCoreFontWalkIsKeptByLaterResizes) {
  FormsEnvironment env;
  Page page(env, kPageSize);
  ControlSpec s;
  s.kind = ControlKind::Label;
  s.name = "Lbl";
  s.box = {0, 0, 1000, 300};
  s.font = {"Arial", 10, false};
  auto* label = page.add<Label>(s);
  ModMain::ApplicaFont(&page, 0, "DejaVu Serif");
  EXPECT_EQ(label->FontName(), "DejaVu Serif");
  page.resizeTo(6000, 7005);
  EXPECT_EQ(label->font().family(), "DejaVu Serif");
  EXPECT_EQ(label->FontSize(), 5);
}

TEST(DictionaryTexts, PagesReadTheProgramDictionaryByDefault) {
  ClsLingue saved = ModMain::Dizionario;
  ModMain::Dizionario = ClsLingue();
  ModMain::Dizionario.CaricaDaByte("###\r\n#English&1&EN\r\nTitle\r\n[Frm_X]\r\nHello\r\n");
  FormsEnvironment env;
  Page page(env, kPageSize);
  page.setMarker("[Frm_X]");
  page.texts().locate();
  EXPECT_EQ(page.texts().base(), 1);
  // No current-language file: the language is -1 and every text is "".
  EXPECT_EQ(page.T(1), "");
  EXPECT_EQ(page.dictionary().VoceDizionario(0, 2), "Hello");
  ModMain::Dizionario = saved;
}

// A number in a design caption (the placeholder a page shows until its
// first value arrives, a step box's "0,5") follows the user's separator as
// the values do, when the control is made and at every text load; the rest
// of a fixed text stays as written.
TEST(DictionaryTexts, NumberDesignCaptionsTakeTheUserSeparator) {
  const std::string saved = ModMain::SeparatoreDecimale;
  for (const std::string sep : {".", ","}) {
    SCOPED_TRACE(sep);
    ModMain::SeparatoreDecimale = sep;
    FormsEnvironment env;
    Page page(env, kPageSize);
    const struct {
      const char* design;
      std::string shown;
    } casi[] = {{"0,000", "0" + sep + "000"}, {"0,1", "0" + sep + "1"}, {"-12.5", "-12" + sep + "5"},
                {"-/+ 0,5", "-/+ 0" + sep + "5"}, {"2,5 V", "2" + sep + "5 V"}, {"1-2-3-4", "1-2-3-4"},
                {"...", "..."}, {"0", "0"}, {"1,", "1,"}, {"5.71.04", "5.71.04"}, {"a,b", "a,b"}};
    std::vector<Label*> labels;
    for (const auto& c : casi) {
      ControlSpec s;
      s.kind = ControlKind::Label;
      s.name = "Lbl";
      s.index = static_cast<int>(labels.size());
      s.box = {0, 0, 1200, 400};
      s.caption = CaptionSource::fixed(c.design);
      labels.push_back(page.add<Label>(s));
      EXPECT_EQ(labels.back()->Caption().toStdString(), c.shown) << c.design;
    }
    page.CaricaLingua();
    for (size_t i = 0; i < labels.size(); ++i)
      EXPECT_EQ(labels[i]->Caption().toStdString(), casi[i].shown) << casi[i].design << " after the text load";
  }
  ModMain::SeparatoreDecimale = saved;
}
