/*
 * Checks how the block definition text is turned into blocks, wait times, port type and firmware
 * tables. Lines pass through parseBlockDefinitions, which fills a structure, or through the Carica
 * functions, which replace the globals in ModBlck; plain and encoded files are both covered. The
 * cases centre on damaged input: missing values, bad numbers, cut-off entries and excessive counts
 * must end in defined defaults. Since the loaders write globals, the fixture resets the image
 * before and after each of its tests. A last test checks the engine speed factors and needs no
 * definitions.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "EcuTestUtil.h"
#include "core/FileCodificati.h"

using namespace ecutest;

namespace {

// Joins the groups in the order given. Order matters because a key takes its values from the lines
// that follow it, and one test patches lines by index.
std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parti)
{
    std::vector<std::string> out;
    for (const auto& p : parti)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A small definition file in the product's shape: three blocks, the waits,
// the port type, two firmware versions and a boot identity.
std::vector<std::string> fixture()
{
    // The layout of "Live" mixes widths without overlap: UB at 6 takes one byte, UW at 7 takes
    // two, and SL at 9 takes four.
    return concat({
        {"; block definitions for the tests", "[AttesaPipe_usec]", "7000000", "[AttesaGlobale_usec]", "250000",
         "[MolAttesaGlobale]", "20", "[TipoPort]", "1"},
        msg(0, "Identification", "4102032161", "0", "UB,6,1;UB,7,1"),
        msg(1, "Live", "4102030C4C", "0", "UB,6,1;UW,7,1;SL,9,10"),
        msg(2, "Settings", "4102030D4D", "1", ""),
        {"[FIRMWARE]", "420104210066", "0", "[FIRMWARE]", "4201042101", "1", "[VersioneEcuFault]",
         " 420104210066 ", "2", "[TESTER]", "4201"},
    });
}

class BlockDefinitions : public ::testing::Test {
protected:
    void SetUp() override { resetImage(); }
    void TearDown() override { resetImage(); }
};

}  // namespace

TEST_F(BlockDefinitions, LoadsEntriesWaitsAndTables)
{
    ModBlck::CaricaDefinizioniBlocchiDaRighe(fixture());
    const auto& b = ModBlck::BlocchiEcu;
    // The three entries fill the list exactly; the single blank entry present after a reset does
    // not remain in front of them.
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[1].Id, 1);
    EXPECT_EQ(b[1].Nome, "Live");
    EXPECT_EQ(b[1].Richiesta, "4102030C4C");
    EXPECT_EQ(b[1].TipiVariabili, (std::vector<std::string>{"UB", "UW", "SL"}));
    EXPECT_EQ(b[1].Posizioni, (std::vector<int32_t>{6, 7, 9}));
    EXPECT_EQ(b[1].Moltiplicatori, (std::vector<int32_t>{1, 1, 10}));
    EXPECT_EQ(b[1].Valori, (std::vector<int32_t>{0, 0, 0}));
    // The flag line is not stored as written: "0" loads as 0, while "1" loads as -1, so code
    // should not compare Ciclico with 1.
    EXPECT_EQ(b[1].Ciclico, 0);
    EXPECT_EQ(b[2].Ciclico, -1);
    EXPECT_TRUE(b[2].Valori.empty());  // empty layout: no values at all
    EXPECT_TRUE(b[2].TipiVariabili.empty());

    EXPECT_EQ(ModBlck::AttesaPipeUsec, 7000000);
    EXPECT_EQ(ModBlck::AttesaGlobaleUsec, 250000);
    EXPECT_EQ(ModBlck::MolAttesaGlobale, 20);
    EXPECT_EQ(ModBlck::TipoPorta, 1);
    ASSERT_EQ(ModBlck::TabellaFirmware.size(), 2u);
    // Identifications are kept as raw bytes, not as hex text: twelve digits become six bytes. The
    // number line after each goes into the parallel Hw table at the same index, so both tables
    // must grow together.
    EXPECT_EQ(ModBlck::TabellaFirmware[0], hex("42 01 04 21 00 66"));
    EXPECT_EQ(ModBlck::TabellaFirmware[1], hex("42 01 04 21 01"));
    EXPECT_EQ(ModBlck::TabellaFirmwareHw, (std::vector<int32_t>{0, 1}));
    ASSERT_EQ(ModBlck::TabellaIdentitaBoot.size(), 1u);
    EXPECT_EQ(ModBlck::TabellaIdentitaBoot[0], hex("42 01 04 21 00 66"));  // trimmed first
    EXPECT_EQ(ModBlck::TabellaIdentitaBootHw[0], 2);
}

TEST_F(BlockDefinitions, KeysIgnoreLetterCaseButNotBlanks)
{
    // Each msg() call yields nine lines with its key first, so the keys of the second and third
    // entries are at indices 9 and 18.
    auto righe = concat({msg(0, "a", "", "0", "UB,6,1"), msg(1, "b", "", "0", "UB,6,1"),
                         msg(2, "c", "", "0", "UB,6,1")});
    righe[9] = "[msg]";     // second entry in small letters: recognised
    righe[18] = "[Msg] ";   // third with a trailing blank: not a key
    ModBlck::CaricaDefinizioniBlocchiDaRighe(righe);
    // The unrecognised third key starts no entry, and the lines below it must not alter the second
    // one, whose name stays "b".
    ASSERT_EQ(ModBlck::BlocchiEcu.size(), 2u);
    EXPECT_EQ(ModBlck::BlocchiEcu[1].Nome, "b");

    // Values are trimmed although keys are not: " 1 " is read as 1. The text "USB" gives 2, and a
    // key with nothing after it gives 0.
    ModBlck::CaricaDefinizioniBlocchiDaRighe({"[tipoport]", " 1 "});
    EXPECT_EQ(ModBlck::TipoPorta, 1);
    ModBlck::CaricaDefinizioniBlocchiDaRighe({"[TIPOPORT]", "USB"});
    EXPECT_EQ(ModBlck::TipoPorta, 2);
    ModBlck::CaricaDefinizioniBlocchiDaRighe({"[TipoPort]"});  // value missing at the end
    EXPECT_EQ(ModBlck::TipoPorta, 0);
}

TEST_F(BlockDefinitions, LayoutsWithBadItems)
{
    struct Caso {
        std::string layout;
        std::vector<std::string> tipi;
        std::vector<int32_t> pos, molt;
    };
    // However damaged an item is, it still yields one type, one position, one multiplier and one
    // value, so the four arrays stay the same length and can share an index. For example, ";;"
    // splits into three items with empty types and zeros.
    const Caso casi[] = {
        {"UB,6,1;", {"UB", ""}, {6, 0}, {1, 0}},                  // trailing ";" adds an empty value
        {" UW , 7 , 3 ", {"UW"}, {7}, {3}},                        // fields trimmed
        {"UB,6", {"UB"}, {6}, {0}},                                // missing multiplier
        {"UB", {"UB"}, {0}, {0}},                                  // type alone
        {"ub,x,1;SW,8,y", {"ub", "SW"}, {0, 8}, {1, 0}},           // not numbers: 0
        {"UB,99999999999,1", {"UB"}, {0}, {1}},                    // out of 32 bits
        {";;", {"", "", ""}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Caso& c : casi) {
        ModBlck::CaricaDefinizioniBlocchiDaRighe(msg(0, "x", "", "0", c.layout));
        ASSERT_EQ(ModBlck::BlocchiEcu.size(), 1u);
        const BloccoEcu& b = ModBlck::BlocchiEcu[0];
        EXPECT_EQ(b.TipiVariabili, c.tipi) << c.layout;
        EXPECT_EQ(b.Posizioni, c.pos) << c.layout;
        EXPECT_EQ(b.Moltiplicatori, c.molt) << c.layout;
        EXPECT_EQ(b.Valori.size(), c.tipi.size()) << c.layout;
    }
}

TEST_F(BlockDefinitions, MissingOrEmptyFileLeavesOneEmptyEntry)
{
    // Full definitions are loaded first so that the next call has something to replace: a path
    // that cannot be read must not leave the old three blocks in force.
    ModBlck::CaricaDefinizioniBlocchiDaRighe(fixture());
    ModBlck::CaricaDefinizioniBlocchi("/nonexistent/SetObd.ini");
    ASSERT_EQ(ModBlck::BlocchiEcu.size(), 1u);
    // The blank entry has one value of empty type. This differs from a real entry with an empty
    // layout, which has no values at all.
    EXPECT_EQ(ModBlck::BlocchiEcu[0].Valori.size(), 1u);
    EXPECT_EQ(ModBlck::TabellaFirmware.size(), 1u);
    EXPECT_EQ(ModBlck::TabellaIdentitaBoot.size(), 1u);

    resetImage();
    ModBlck::CaricaDefinizioniBlocchiDaRighe({});
    ASSERT_EQ(ModBlck::BlocchiEcu.size(), 1u);
    EXPECT_EQ(ModBlck::BlocchiEcu[0].TipiVariabili, (std::vector<std::string>{""}));
    EXPECT_EQ(ModBlck::TabellaFirmware, (std::vector<std::string>{""}));
    EXPECT_EQ(ModBlck::AttesaPipeUsec, 7000000);  // the pipe time-out alone has a default
}

TEST_F(BlockDefinitions, PipeTimeOutDefaultsToTheProductValueWhenTheFileLacksIt)
{
    ModBlck::BlockDefinitions d;
    ModBlck::parseBlockDefinitions({"[AttesaGlobale_usec]", "250000", "[MSG]", "0", "Id", "4102032161"}, d);
    EXPECT_EQ(d.AttesaPipeUsec, 7000000);
    EXPECT_EQ(d.AttesaGlobaleUsec, 250000);
    // The structure is emptied between cases, so a time-out accepted by an earlier parse cannot
    // pass for the default.
    d = {};
    ModBlck::parseBlockDefinitions({"[AttesaPipe_usec]", "0"}, d);
    EXPECT_EQ(d.AttesaPipeUsec, 7000000);  // no time-out at all is no setting either
    d = {};
    ModBlck::parseBlockDefinitions({"[AttesaPipe_usec]", "3000000"}, d);
    EXPECT_EQ(d.AttesaPipeUsec, 3000000);  // a value given is kept

    // A zero already in the global counts as not set: loading a file without the key replaces it
    // with 7000000.
    ModBlck::AttesaPipeUsec = 0;
    ModBlck::CaricaDefinizioniBlocchiDaRighe({"[TipoPort]", "1"});
    EXPECT_EQ(ModBlck::AttesaPipeUsec, 7000000);
}

TEST_F(BlockDefinitions, EntriesCutShortAndBadNumbers)
{
    // A number that is no number leaves the value; an entry cut short by the
    // end of the file keeps what it has and counts as cyclic.
    ModBlck::CaricaDefinizioniBlocchiDaRighe({"[AttesaPipe_usec]", "7000000"});
    ModBlck::CaricaDefinizioniBlocchiDaRighe({"[AttesaPipe_usec]", "seven", "[MSG]", "x1", "Nome"});
    EXPECT_EQ(ModBlck::AttesaPipeUsec, 7000000);
    ASSERT_EQ(ModBlck::BlocchiEcu.size(), 1u);
    EXPECT_EQ(ModBlck::BlocchiEcu[0].Nome, "Nome");
    EXPECT_EQ(ModBlck::BlocchiEcu[0].Ciclico, -1);

    // The bad digit G spoils the whole identification, not just its byte. The boot key has no
    // lines after it and still leaves a table of one entry.
    ModBlck::CaricaDefinizioniBlocchiDaRighe({"[FIRMWARE]", "4G01", "x", "[VersioneEcuFault]"});
    EXPECT_EQ(ModBlck::TabellaFirmware, (std::vector<std::string>{""}));  // bad hex: empty identification
    EXPECT_EQ(ModBlck::TabellaIdentitaBoot.size(), 1u);
}

TEST_F(BlockDefinitions, ReadsTheFileFromDisk)
{
    const auto dir = std::filesystem::temp_directory_path() / "kvr_ecu_defs_test";
    std::filesystem::create_directories(dir);
    const auto path = (dir / "SetObd.ini").string();
    {
        // The inner scope closes the stream, so the file is flushed before it is loaded.
        std::ofstream f(path, std::ios::binary);
        for (const auto& r : fixture())
            f << r << "\r\n";
    }
    ModBlck::CaricaDefinizioniBlocchi(path);
    EXPECT_EQ(ModBlck::BlocchiEcu.size(), 3u);
    // The lines were written with CR LF, so matching positions also show that the line ends do not
    // disturb the parsing.
    EXPECT_EQ(ModBlck::BlocchiEcu[1].Posizioni, (std::vector<int32_t>{6, 7, 9}));
    std::filesystem::remove_all(dir);
}

TEST_F(BlockDefinitions, ReadsTheEncodedForm)
{
    // The encoded form opens with the encoded key word. Each line is encoded separately and the
    // line breaks stay plain, so the bytes can be split into lines before decoding.
    std::string bytes = ModCript::CriptaRiga(ModCript::kParolaChiave) + "\r\n";
    for (const auto& r : fixture())
        bytes += ModCript::CriptaRiga(r) + "\r\n";
    ModBlck::BlockDefinitions d;
    ModBlck::parseBlockDefinitionBytes(bytes, d);
    ASSERT_EQ(d.Blocchi.size(), 3u);
    EXPECT_EQ(d.Blocchi[1].Posizioni, (std::vector<int32_t>{6, 7, 9}));
    EXPECT_EQ(d.TipoPorta, 1);

    const auto dir = std::filesystem::temp_directory_path() / "kvr_ecu_defs_enc_test";
    std::filesystem::create_directories(dir);
    const auto path = (dir / "SetObd.ini").string();
    // The same bytes then go through a file, which must give the globals what the structure
    // received. The unnamed stream closes at the end of this statement, before the load.
    std::ofstream(path, std::ios::binary) << bytes;
    ModBlck::CaricaDefinizioniBlocchi(path);
    EXPECT_EQ(ModBlck::BlocchiEcu.size(), 3u);
    EXPECT_EQ(ModBlck::TabellaFirmwareHw, (std::vector<int32_t>{0, 1}));
    std::filesystem::remove_all(dir);
}

TEST_F(BlockDefinitions, ParserFillsAStructureWithoutTheGlobals)
{
    ModBlck::BlockDefinitions d;
    ModBlck::parseBlockDefinitions(fixture(), d);
    EXPECT_EQ(d.Blocchi.size(), 3u);
    EXPECT_EQ(d.AttesaGlobaleUsec, 250000);
    // The count of 1 is the blank entry left by the reset in SetUp; a parser that wrote to the
    // globals would make it 3.
    EXPECT_EQ(ModBlck::BlocchiEcu.size(), 1u);  // globals untouched
}

TEST_F(BlockDefinitions, HugeCountsAreBounded)
{
    // Every line is a key, so each could open an entry of its own. The count must stop at 256 at
    // most instead of growing with the file.
    std::vector<std::string> righe(20000, "[MSG]");
    ModBlck::CaricaDefinizioniBlocchiDaRighe(righe);
    EXPECT_LE(ModBlck::BlocchiEcu.size(), 256u);
    std::string layout;
    // With the trailing semicolon this layout has 5001 items, far above the limit of 1024 values
    // in one block.
    for (int i = 0; i < 5000; ++i)
        layout += "UB,6,1;";
    ModBlck::CaricaDefinizioniBlocchiDaRighe(msg(0, "x", "", "0", layout));
    EXPECT_LE(ModBlck::BlocchiEcu[0].Valori.size(), 1024u);
}

TEST(EngineSpeedFactor, FactorAndSignalConstant)
{
    // The factor depends on both codes: 0 or 9 as the first, or 9 as the second, falls back to 1,
    // not to 0.
    EXPECT_FLOAT_EQ(ModBlck::CalcolaFattoreRpm(2, 4), 30000000.0f);
    EXPECT_FLOAT_EQ(ModBlck::CalcolaFattoreRpm(0, 4), 1.0f);
    EXPECT_FLOAT_EQ(ModBlck::CalcolaFattoreRpm(9, 4), 1.0f);
    EXPECT_FLOAT_EQ(ModBlck::CalcolaFattoreRpm(2, 9), 1.0f);
    // The signal constant is halved for 2 alone among the three codes tried; 1 and 3 share the
    // full 15000000.
    EXPECT_EQ(ModBlck::FattoreRpmSegnale(1), 15000000);
    EXPECT_EQ(ModBlck::FattoreRpmSegnale(3), 15000000);
    EXPECT_EQ(ModBlck::FattoreRpmSegnale(2), 7500000);
}
