// The fault page's rules without a window: the split of a fault entry and
// the list between its markers, the state text of each value (the injector
// fault included), the flag toggle, the hour and service texts, the service
// choice, what a chosen item writes, and the INI section readers.
#include <gtest/gtest.h>

#include "diagnosis/ModErrori.h"
#include "support/TableDictionary.h"

namespace E = diagnosis::ModErrori;

// The first question mark ends the description, which is trimmed; the state texts after it keep
// their blanks, since they are shown as they stand. Missing states come back empty and a fourth or
// later one is dropped.
TEST(ModErrori, FaultEntrySplitKeepsTheBlanksOfTheStateTexts) {
  struct Caso {
    std::string voce, descrizione, s0, s1, s2;
  };
  // A second question mark ends the states: "Sensor?a|b?c|d" yields a, b and an empty third text,
  // so c and d are lost.
  const Caso casi[] = {
      {"  Gas pressure ? OK| low |high ", "Gas pressure", " OK", " low ", "high "},
      {"Sensor?OK", "Sensor", "OK", "", ""},
      {"Sensor", "Sensor", "", "", ""},
      {"Sensor?a|b|c|d|e", "Sensor", "a", "b", "c"},
      {"Sensor?a|b?c|d", "Sensor", "a", "b", ""},
      {"?a|b|c", "", "a", "b", "c"},
      {"", "", "", "", ""},
      {"X?||", "X", "", "", ""},
  };
  for (const auto& c : casi) {
    const auto v = E::DividiVoceErrore(c.voce);
    EXPECT_EQ(v.Descrizione, c.descrizione) << c.voce;
    EXPECT_EQ(v.Stati[0], c.s0) << c.voce;
    EXPECT_EQ(v.Stati[1], c.s1) << c.voce;
    EXPECT_EQ(v.Stati[2], c.s2) << c.voce;
  }
}

// The opening marker can occur twice in one language; the later one wins, so "old" is not
// returned.
TEST(ModErrori, FaultListLiesBetweenTheLastMarkersOfTheLanguage) {
  kvrtest::TableDictionary d;
  d.languages = {{"t", "[ERROR_ECU_max_255]", "old", "[END_ERROR_ECU]", "[ERROR_ECU_max_255]", "a?x", "b?y",
                  "[END_ERROR_ECU]"},
                 {"t", "[ERROR_ECU_max_255]", "uno?x", "[END_ERROR_ECU]"}};
  EXPECT_EQ(E::ElencoErrori(d, 0), (std::vector<std::string>{"a?x", "b?y"}));
  EXPECT_EQ(E::ElencoErrori(d, 1), (std::vector<std::string>{"uno?x"}));
  // Both markers exist but in the wrong order: the result is a present, empty list, unlike the
  // missing marker below, which gives no value at all.
  d.languages = {{"t", "[END_ERROR_ECU]", "a", "[ERROR_ECU_max_255]"}};
  EXPECT_EQ(E::ElencoErrori(d, 0), std::vector<std::string>{});
  d.languages = {{"t", "[ERROR_ECU_max_255]", "a"}};
  EXPECT_FALSE(E::ElencoErrori(d, 0).has_value());
  d.languages = {{"t", "a", "[END_ERROR_ECU]"}};
  EXPECT_FALSE(E::ElencoErrori(d, 0).has_value());
}

TEST(ModErrori, StateTextPerValue) {
  const std::array<std::string, 3> s{" OK", " open", " short"};
  struct Caso {
    int guasto;
    int32_t valore;
    std::string atteso;
  };
  // For an ordinary fault, 1 and 2 pick the second and third text and any other value the first.
  // Fault 21 reads its value as an injector number from 1 to 8, so 2 there means injector 2 open,
  // not a short; 0, 9 and -1 fall back to the first text.
  const Caso casi[] = {
      {1, 0, " OK"},   {1, 1, " open"},  {1, 2, " short"}, {1, 3, " OK"},       {1, -1, " OK"},
      {20, 3, " OK"},  {22, 2, " short"}, {21, 3, " Inj 3 open"}, {21, 1, " Inj 1 open"},
      {21, 8, " Inj 8 open"}, {21, 0, " OK"}, {21, 9, " OK"},  {21, 2, " Inj 2 open"}, {21, -1, " OK"},
  };
  for (const auto& c : casi) EXPECT_EQ(E::TestoStato(c.guasto, c.valore, s), c.atteso) << c.guasto << "/" << c.valore;
  // Nothing is put between the number and the state text.
  EXPECT_EQ(E::TestoStato(21, 5, {"ok", "open", "x"}), " Inj 5open");
}

TEST(ModErrori, FlagToggleNeverLeavesBitOneWithoutBitZero) {
  struct Caso {
    int32_t prima;
    int colonna;
    int32_t dopo;
  };
  // Column 8 toggles bit 0 and column 7 bit 1. Clearing bit 0 takes bit 1 with it (3 becomes 0),
  // and setting bit 1 sets bit 0 too (0 becomes 3). Higher bits survive, as 0x80 becoming 0x83
  // shows, and other columns change nothing.
  const Caso casi[] = {
      {3, 8, 0}, {0, 8, 1}, {1, 8, 0}, {2, 8, 1}, {0, 7, 3}, {3, 7, 1}, {1, 7, 3}, {2, 7, 0},
      {0x40 | 3, 8, 0x40}, {0x80, 7, 0x83}, {5, 2, 5},
  };
  for (const auto& c : casi) EXPECT_EQ(E::FlagDopoClic(c.prima, c.colonna), c.dopo) << c.prima << "/" << c.colonna;
}

TEST(ModErrori, RowLabelsAndColumnWidths) {
  EXPECT_EQ(E::EtichettaRiga(1), "Err 00");
  EXPECT_EQ(E::EtichettaRiga(21), "Err 20");
  EXPECT_EQ(E::EtichettaRiga(101), "Err 00");
  // The unit is the width in thousands, with halves rounded to the even number: 1.5 and 2.5 both
  // give 2, 3.5 gives 4.
  for (auto [twips, w] : {std::pair{500.0, 0}, {1500.0, 2}, {2500.0, 2}, {3500.0, 4}, {10920.0, 11}})
    EXPECT_EQ(E::UnitaColonne(twips), w) << twips;
  // Each width is a fixed factor times the unit, such as 265 * 2 = 530. The zero-width columns are
  // where the page keeps the state texts.
  EXPECT_EQ(E::LarghezzeColonne(2), (std::array<double, 9>{190, 530, 380, 380, 0, 0, 0, 180, 180}));
}

TEST(ModErrori, HourAndServiceTexts) {
  EXPECT_EQ(E::TestoOre(12 * 60 + 5), " 12.05");
  EXPECT_EQ(E::TestoOre(0), " 0.00");
  EXPECT_EQ(E::TestoOre(125), " 2.05");
  EXPECT_EQ(E::TestoOre(65535LL * 60 + 59), " 65535.59");
  // Arguments are interval, hours and minutes: 250 h less 249 h 30 min leaves 0.30. Once overdue,
  // the minus precedes the absolute difference, so 100 h less 101 h 30 min reads - 1.30.
  EXPECT_EQ(E::TestoAlTagliando(250, 249, 30), " 0.30");
  EXPECT_EQ(E::TestoAlTagliando(250, 251, 0), " - 1.00");
  EXPECT_EQ(E::TestoAlTagliando(100, 101, 30), " - 1.30");
  EXPECT_EQ(E::TestoAlTagliando(250, 250, 0), " 0.00");
  EXPECT_EQ(E::TestoAlTagliando(0, 999, 59), " - - ");
}

TEST(ModErrori, ServiceChoiceFollowsTheIntervalAsText) {
  const std::vector<std::string> voci{"Off", "250", "500", "1000"};
  EXPECT_EQ(E::VoceServizio(voci, 0), 0);
  EXPECT_EQ(E::VoceServizio(voci, 500), 2);
  EXPECT_EQ(E::VoceServizio(voci, 750), -1);
  // With duplicate items the last match is chosen.
  EXPECT_EQ(E::VoceServizio({"Off", "500", "500"}, 500), 2);
  EXPECT_EQ(E::VoceServizio({}, 0), -1);
  // Item 0 is never matched by its text.
  EXPECT_EQ(E::VoceServizio({"7", "8"}, 7), -1);
}

TEST(ModErrori, ChosenIntervalWritesWithTheRestartBit) {
  // The restart bit is 32768, added to the interval: 1000 + 32768 = 33768. Item 0 or no selection
  // writes the bit alone.
  EXPECT_EQ(E::ValoreIntervallo(3, "1000"), 33768);
  EXPECT_EQ(E::ValoreIntervallo(0, "Off"), 32768);
  EXPECT_EQ(E::ValoreIntervallo(-1, ""), 32768);
  EXPECT_EQ(E::ValoreIntervallo(1, "0"), 32768);
  EXPECT_EQ(E::ValoreIntervallo(1, "32767"), 65535);
  // Only plain digits up to 32767 are accepted; 32768 would already occupy the restart bit.
  for (const char* t : {"", "12.5", "-5", " 500", "abc", "32768", "999999", "1e3"})
    EXPECT_FALSE(E::ValoreIntervallo(1, t).has_value()) << t;
}

TEST(ModErrori, ServiceSectionsOfTheConfigurationLines) {
  // A section's value is the line right after its marker, and a later section replaces an earlier
  // one. The closing marker has no line after it, so "50|100" stays.
  auto l = E::LeggiListeServizio({"[CmbService]", "250|500", "x", "[CmbServiceLOW]", "50|100", "[CmbService]",
                                  "100|200|300", "[CmbServiceLOW]"});
  EXPECT_EQ(l.Servizio, "100|200|300");
  EXPECT_EQ(l.ServizioBasso, "50|100");
  l = E::LeggiListeServizio({"[CmbService]"});
  EXPECT_FALSE(l.Servizio.has_value());
  // Markers must match exactly: a leading blank or different case hides the section.
  l = E::LeggiListeServizio({" [CmbService]", "1|2", "[cmbservice]", "3"});
  EXPECT_FALSE(l.Servizio.has_value());
  l = E::LeggiListeServizio({});
  EXPECT_FALSE(l.ServizioBasso.has_value());
}
