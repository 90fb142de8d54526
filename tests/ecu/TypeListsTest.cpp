/*
 * Checks the readers that turn lines of a configuration file into the program's type lists. The
 * tests pass the lines in as vectors of strings, so no file is touched, and then look at the
 * static tables, the return values and the message boxes. Those tables are shared state that a
 * catalogue read fills afresh, while two path defaults keep their start-up value when the lines do
 * not name them. Damaged input is part of the contract: it is reported, or replaced by a neutral
 * value, and reading goes on.
 */
#include <gtest/gtest.h>

#include "EcuTestUtil.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "ecu/LiveData.h"
#include "ecu/ModBlckTipi.h"

namespace {

// Collects whole box requests and not just their texts, because the tests also check title and
// icon. The base path and the two default files get known values, so a test can tell a setting
// that was read from one that was left alone.
class TypeLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        msgbox::setSink([this](const msgbox::Request& r) {
            boxes.push_back(r);
            return msgbox::Ok;
        });
        ModMain::PercorsoBase = "/base";
        ModMain::FileDefaultGpl = "start-gpl";
        ModMain::FileDefaultMetano = "start-cng";
        ModBlck::SommaTempoIniezione = 0;
    }
    void TearDown() override
    {
        msgbox::setSink({});
        ModBlck::SommaTempoIniezione = 0;
    }
    std::vector<msgbox::Request> boxes;
};

// Builds one complete level sensor section: header, name, the id again, six thresholds, the value
// 32 and last the selector that decides which list the sensor joins.
std::vector<std::string> livello(const std::string& id, const std::string& elenco)
{
    return {"[GasLevel_" + id + "]", "Level " + id, id, "1", "2", "3", "4", "5", "6", "32", elenco};
}

std::vector<std::string> unisci(std::initializer_list<std::vector<std::string>> parti)
{
    std::vector<std::string> out;
    for (const auto& p : parti)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

TEST_F(TypeLists, ReadsTheCatalogues)
{
    ModBlck::LeggiTipo_Inj_SensLevel_Lambda(unisci({
        {"[InjType_007]", " Injector A ", "10", "30", "40", "500", "608", "700", "800", "2"},
        {"[Lambda_00]", "Narrow", "0", "1000", "100", "200", "300", "400"},
        {"[Lambda_01]", "Wide", "0", "5000", "1", "2", "3", "4"},
        {"[SensTemp_04]", "NTC", "17"},
        {"[SommaTempoInj_usec]", "120.5"},
        {"[Path Default]", "\\lng\\06 LPG.xqn", "[FinestraDisabilitaProcessoAdattativo]", "1"},
    }));
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(ModBlck::TabellaIniettori.size(), 1u);
    const ModelloIniettore& inj = ModBlck::TabellaIniettori[0];
    EXPECT_EQ(inj.Nome, "Injector A");
    EXPECT_EQ(inj.Id, 7);
    EXPECT_EQ(inj.ValoreB3_6, 10);
    EXPECT_EQ(inj.ValoreB3_8, 30);  // lines 3 and 4 go crosswise
    EXPECT_EQ(inj.ValoreB3_7, 40);
    EXPECT_EQ(inj.ValoreTaratura1, 500);
    EXPECT_EQ(inj.ValoreB3_36, 608);  // lines 6 and 7 too
    EXPECT_EQ(inj.ValoreTaratura2, 700);
    EXPECT_EQ(inj.ValoreB15_0, 800);
    EXPECT_EQ(inj.TipoGas, 2);

    ASSERT_EQ(ModBlck::TabellaSondeLambda.size(), 2u);
    EXPECT_EQ(ModBlck::TabellaSondeLambda[1].Nome, "Wide");
    EXPECT_EQ(ModBlck::TabellaSondeLambda[1].ScalaFine, 5000);
    EXPECT_EQ(ModBlck::TabellaSondeLambda[1].Soglie[3], 4);
    EXPECT_EQ(ModBlck::TrovaIndiceSonda(1), 1);
    // An id that is not in the list gives -1, so a caller must test the result before using it as
    // an index.
    EXPECT_EQ(ModBlck::TrovaIndiceSonda(9), -1);

    ASSERT_EQ(ModBlck::TabellaSensoriTemperatura.size(), 1u);
    EXPECT_EQ(ModBlck::TabellaSensoriTemperatura[0].Id, 4);
    EXPECT_EQ(ModBlck::TabellaSensoriTemperatura[0].Codice, 17);

    EXPECT_FLOAT_EQ(ModBlck::SommaTempoIniezione, 120.5f);
    EXPECT_EQ(ModMain::FileDefaultGpl, "/base/lng/06 LPG.xqn");
    EXPECT_EQ(ModMain::FileDefaultMetano, "start-cng");  // absent: keeps its start-up value
    EXPECT_EQ(ModBlck::FinestraDisabilitaAdattamento, -1);

    // Absent catalogues keep one blank row, not an empty list.
    ASSERT_EQ(ModBlck::TabellaSensoriLivello.size(), 1u);
    EXPECT_EQ(ModBlck::TabellaSensoriLivello[0].Nome, "");
    EXPECT_EQ(ModBlck::TabellaSensoriLivello[0].Id, 0);
}

// The selector works as follows: 0 puts the sensor in both lists, 1 in the general one, 2 in the
// Mkb one and 3 in neither. Of the sensors 10 to 13, the general list therefore gets 10 and 11,
// and the other gets 10 and 12.
TEST_F(TypeLists, LevelSensorsGoToTheListsTheirSelectorNames)
{
    ModBlck::LeggiTipo_Inj_SensLevel_Lambda(
        unisci({livello("10", "0"), livello("11", "1"), livello("12", "2"), livello("13", "3")}));
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(ModBlck::TabellaSensoriLivello.size(), 2u);
    ASSERT_EQ(ModBlck::TabellaSensoriLivelloMkb.size(), 2u);
    EXPECT_EQ(ModBlck::TabellaSensoriLivello[0].Id, 10);
    EXPECT_EQ(ModBlck::TabellaSensoriLivello[1].Id, 11);
    EXPECT_EQ(ModBlck::TabellaSensoriLivelloMkb[0].Id, 10);
    EXPECT_EQ(ModBlck::TabellaSensoriLivelloMkb[1].Id, 12);
    EXPECT_EQ(ModBlck::TabellaSensoriLivello[1].Soglie[5], 6);
    EXPECT_EQ(ModBlck::TabellaSensoriLivello[1].ValoreB3_26, 32);
    // The result is the position in the list and not the id: sensor 12 stands second, at index 1.
    // An id that was left out and an empty list both give -1.
    EXPECT_EQ(ModBlck::TrovaIndiceTipo(ModBlck::TabellaSensoriLivelloMkb, 12), 1);
    EXPECT_EQ(ModBlck::TrovaIndiceTipo(ModBlck::TabellaSensoriLivelloMkb, 13), -1);
    EXPECT_EQ(ModBlck::TrovaIndiceTipo({}, 0), -1);
}

TEST_F(TypeLists, BadSectionsAreReportedAndSkipped)
{
    // A two-digit injector id is read from three characters: one message,
    // id -1; a three-digit one reads cleanly.
    ModBlck::LeggiTipo_Inj_SensLevel_Lambda(
        {"[InjType_12]", "A", "1", "2", "3", "4", "5", "6", "7", "0", "[InjType_012]", "B", "1", "2", "3", "4",
         "5", "6", "7", "0"});
    // In the short header the three characters are 12 and the closing bracket, which is not a
    // number. The row is still added with id -1, and the section after it is read as usual.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Config sensor error");
    EXPECT_EQ(boxes[0].icon, msgbox::Icon::Critical);
    EXPECT_EQ(boxes[0].text.rfind("LeggiTipo_Inj_SensLevel_Lambda: ", 0), 0u);
    ASSERT_EQ(ModBlck::TabellaIniettori.size(), 2u);
    EXPECT_EQ(ModBlck::TabellaIniettori[0].Id, -1);
    EXPECT_EQ(ModBlck::TabellaIniettori[1].Id, 12);

    // A section cut short by the end of the file: the row keeps what it got;
    // a flood of failures shows only a few boxes.
    boxes.clear();
    ModBlck::LeggiTipo_Inj_SensLevel_Lambda({"[Lambda_02]", "Cut", "x"});
    ASSERT_EQ(ModBlck::TabellaSondeLambda.size(), 1u);
    EXPECT_EQ(ModBlck::TabellaSondeLambda[0].Nome, "Cut");
    EXPECT_EQ(ModBlck::TabellaSondeLambda[0].Id, 2);
    // Several fields fail here, one holding x and the rest missing. The upper limit keeps a badly
    // damaged file from burying the user in boxes.
    EXPECT_GE(boxes.size(), 1u);
    EXPECT_LE(boxes.size(), 3u);

    // A level sensor without a usable selector goes in neither list.
    boxes.clear();
    ModBlck::LeggiTipo_Inj_SensLevel_Lambda(livello("10", "both"));
    EXPECT_EQ(ModBlck::TabellaSensoriLivello.size(), 1u);
    // The single row left is the blank one that stands for an empty catalogue, so the sensor was
    // dropped and not stored with a guessed selector.
    EXPECT_EQ(ModBlck::TabellaSensoriLivello[0].Nome, "");
    EXPECT_EQ(boxes.size(), 1u);
}

// Both lookups return the number they were given when no usable row matches, so a missing table
// changes nothing. For the injector rows the last argument picks the column: with 5|7|9 and key 5,
// -1 gives 9 and 0 gives 7. The start key is found despite the blanks around it.
TEST_F(TypeLists, TranslationTables)
{
    const std::vector<std::string> ini = {"x", " [CorrInjSTART] ", "5|7|9", "bad|row", "6|1", "[CorrInjEND]",
                                          "8|1|2", "[CfgIndexSTART]", "3|4"};
    EXPECT_EQ(ModMain::LeggiCorrezioniIniettori(ini, 5, -1), 9);
    EXPECT_EQ(ModMain::LeggiCorrezioniIniettori(ini, 5, 0), 7);
    EXPECT_EQ(ModMain::LeggiCorrezioniIniettori(ini, 6, 0), 6);  // malformed row: no translation
    EXPECT_EQ(ModMain::LeggiCorrezioniIniettori(ini, 8, 0), 8);  // after the end key
    EXPECT_EQ(ModMain::LeggiIndiciConfigurazione(ini, 3), 4);    // table up to the last line
    EXPECT_EQ(ModMain::LeggiIndiciConfigurazione(ini, 0), 0);
    EXPECT_EQ(ModMain::LeggiIndiciConfigurazione({}, 42), 42);
}

// Names and values are separate lists split at the bar and matched by position, and each call
// replaces the previous items. One name against two values gives a single item, no with value 0.
// With three names the unreadable second value and the missing third both become 0.
TEST_F(TypeLists, ComboItemsFromTwoLists)
{
    ModBlck::RiempiElencoCombo("A | B", "1|2");
    ASSERT_EQ(ModBlck::ElencoVociCombo.size(), 2u);
    EXPECT_EQ(ModBlck::ElencoVociCombo[0].Nome, "A");
    EXPECT_EQ(ModBlck::ElencoVociCombo[1].Nome, "B");
    EXPECT_EQ(ModBlck::ElencoVociCombo[1].Valore, 2);

    ModBlck::RiempiElencoCombo("A", "1|2");
    ASSERT_EQ(ModBlck::ElencoVociCombo.size(), 1u);
    EXPECT_EQ(ModBlck::ElencoVociCombo[0].Nome, "no");
    EXPECT_EQ(ModBlck::ElencoVociCombo[0].Valore, 0);

    ModBlck::RiempiElencoCombo("A|B|C", "1|x");  // short or bad values: 0
    ASSERT_EQ(ModBlck::ElencoVociCombo.size(), 3u);
    EXPECT_EQ(ModBlck::ElencoVociCombo[1].Valore, 0);
    EXPECT_EQ(ModBlck::ElencoVociCombo[2].Valore, 0);
}
