/*
 * Checks what follows the decoding of a block's raw bytes: block 1 gets injection offsets,
 * millivolt scaling, engine speed and a smoothed copy, while blocks 3, 5 and 12 have steps of
 * their own. Most tests feed a hand-built answer frame to DecodificaBlocco, then look at the
 * block, the filtered values or the logger's rings. The state involved is global, so the fixture
 * loads definitions and neutral constants before each test and clears callbacks and logger state
 * afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "EcuTestUtil.h"
#include "ecu/LiveData.h"
#include "ecu/ModMainEcu.h"

using namespace ecutest;

namespace {

// Blocks 0 to 12; block 1 with 50 word values at positions 6, 8, ..., block 3
// with 52 byte values, block 5 with 8 and block 12 with 45 byte values.
std::vector<std::string> definizioni()
{
    // Items are "type,position,multiplier" joined by semicolons. Position 6 is the first data
    // byte, at offset 5 of the frame, so the 50 words of block 1 run from UW,6,1 to UW,104,1.
    auto layout = [](int n, const std::string& tipo, int passo) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += (i ? ";" : "") + tipo + "," + std::to_string(6 + i * passo) + ",1";
        return s;
    };
    std::vector<std::string> r;
    for (int i = 0; i <= 12; ++i) {
        // Blocks 1, 3, 5 and 12 need enough values for the indices the tests use, such as value 50
        // of block 3; the rest make do with one byte.
        std::string l = "UB,6,1";
        if (i == 1) l = layout(50, "UW", 2);
        if (i == 3) l = layout(52, "UB", 1);
        if (i == 5) l = layout(8, "UB", 1);
        if (i == 12) l = layout(45, "UB", 1);
        auto m = msg(i, "b" + std::to_string(i), "", "0", l);
        r.insert(r.end(), m.begin(), m.end());
    }
    return r;
}

class LiveData : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetImage();
        ModBlck::CaricaDefinizioniBlocchiDaRighe(definizioni());
        // Must follow the loading of the definitions, so that the smoothing history starts with
        // block 1's 50 values.
        ModBlck::Blocco1Precedente = ModBlck::BlocchiEcu[1];
        // Neutral settings: a constant of 10 lets readings through unsmoothed and a sum of 0 adds
        // no offset, so a test sees only the step it configures.
        ModBlck::KLambda = 10;
        ModBlck::KPressione = 10;
        ModBlck::SommaTempoIniezione = 0;
        ModLogger::StatoLogger = 0;
        ModLogger::OrologioMicrosecondi = [this] { return adesso; };
    }
    void TearDown() override
    {
        ModLogger::StatoLogger = 0;
        // The clock refers to this fixture and the drawing callback to a test's local counter;
        // neither may be called once the test has ended.
        ModLogger::OrologioMicrosecondi = nullptr;
        ModLogger::DrawLineeRunMode = nullptr;
        if (ModLogger::FileLogger.is_open())
            ModLogger::FileLogger.close();
        ModLogger::CampioniRunMode.clear();
        ModLogger::CampioniRunModeObd.clear();
        ModLogger::IndiceRunMode = 0;
        ModLogger::RunModeCompleto = 0;
        resetImage();
    }

    // A block-1 answer whose word values are given by index.
    static std::string risposta1(const std::map<int, int>& valori)
    {
        std::string dati(100, '\0');
        for (auto [k, v] : valori) {
            // Low byte first: 3000 (0x0BB8) at index 10 puts B8 at offset 20 and 0B at 21.
            dati[static_cast<size_t>(2 * k)] = static_cast<char>(v & 0xFF);
            dati[static_cast<size_t>(2 * k + 1)] = static_cast<char>((v >> 8) & 0xFF);
        }
        // 0x68 is 104, the 100 data bytes plus four. The closing byte is a plain zero, so these
        // tests rely on decoding not depending on the XOR.
        return hex("42 01 68 0C 00") + dati + std::string(1, '\0');
    }

    BloccoEcu& b1() { return ModBlck::BlocchiEcu[1]; }
    BloccoEcu& b3() { return ModBlck::BlocchiEcu[3]; }
    int32_t V(int k) { return b1().Valori[static_cast<size_t>(k)]; }

    double adesso = 0;
};

}  // namespace

TEST_F(LiveData, InjectionTimesGetTheOffset)
{
    // The half in 120.5 turns each shifted time into a tie, which exposes the rounding mode. The
    // raw 0 at index 9 stays 0 instead of taking the offset.
    ModBlck::SommaTempoIniezione = 120.5f;
    ModBlck::DecodificaBlocco(risposta1({{9, 0}, {10, 3000}, {11, 3001}, {15, 1}}), b1());
    EXPECT_EQ(V(9), 0);
    EXPECT_EQ(V(10), 3120);  // 3120.5 rounds to even
    EXPECT_EQ(V(11), 3122);  // 3121.5 rounds to even
    EXPECT_EQ(V(15), 122);   // 121.5
    EXPECT_EQ(V(16), 0);     // not an injection time
}

TEST_F(LiveData, LambdaSignalsInMillivolts)
{
    // Values 35 and 36 scale by 5000/1024, so 512 gives 2500; values 38 and 39 scale by 5000/255,
    // so 51 gives 1000.
    ModBlck::DecodificaBlocco(risposta1({{35, 512}, {36, 1023}, {38, 51}, {39, 255}}), b1());
    EXPECT_EQ(V(35), 2500);
    EXPECT_EQ(V(36), 4995);  // 4995.117
    EXPECT_EQ(V(38), 1000);
    EXPECT_EQ(V(39), 5000);
}

TEST_F(LiveData, EngineSpeed)
{
    struct Caso { int bit37; int periodo; int b3_33; int b3_42; float fattore; int atteso; };
    const Caso casi[] = {
        {0, 1500, 1, 2, 1.0f, 0},               // no signal: speed 0 whatever the period
        {1, 1500, 1, 2, 1.0f, 5000},            // dedicated signal: 15000000 \ (1500 * 2)
        {1, 1500, 1, 0, 1.0f, 1500},            // signal kind 0: division by zero leaves the period
        {1, 10000, 0, 0, 30000000.0f, 3000},    // factor \ period
        {1, 0, 0, 0, 30000000.0f, 0},           // zero period stays
        {1, 7, 0, 0, 100.0f, 14},               // integer division truncates
    };
    for (const Caso& c : casi) {
        // Decoding block 1 consults these two values of block 3 in the table, so they are set
        // first: a non-zero value 33 selects the dedicated signal, and value 42 then multiplies
        // the period in the divisor.
        b3().Valori[33] = c.b3_33;
        b3().Valori[42] = c.b3_42;
        ModBlck::FattoreRpm = c.fattore;
        ModBlck::DecodificaBlocco(risposta1({{37, c.bit37}, {32, c.periodo}}), b1());
        EXPECT_EQ(V(32), c.atteso) << c.periodo << " " << c.fattore;
    }
}

TEST_F(LiveData, SmoothingFollowsTheConstants)
{
    ModBlck::KLambda = 5;
    ModBlck::KPressione = 10;
    // Blocco1Precedente starts from 0: the first reading of 2000 mV shows 1000.
    ModBlck::DecodificaBlocco(risposta1({{35, 2048}, {33, 700}}), b1());
    EXPECT_EQ(V(35), 10000);  // the block itself is not smoothed
    // The constant is a weight in tenths: 2048 scales to 10000 mV, and 5 tenths of the way from 0
    // gives 5000.
    EXPECT_EQ(ModBlck::ValoriFiltrati()[35], 5000);
    EXPECT_EQ(ModBlck::ValoriFiltrati()[33], 700);  // K 10 passes the reading through

    // Writing through the returned reference seeds the history. 102 scales to 2000 mV, so each
    // reading halves the distance: 1000, 1500, 1750.
    ModBlck::ValoriFiltrati()[38] = 1000;
    ModBlck::DecodificaBlocco(risposta1({{38, 102}}), b1());  // 2000 mV
    EXPECT_EQ(ModBlck::ValoriFiltrati()[38], 1500);
    ModBlck::DecodificaBlocco(risposta1({{38, 102}}), b1());
    EXPECT_EQ(ModBlck::ValoriFiltrati()[38], 1750);
    EXPECT_EQ(&ModBlck::ValoriFiltrati(), &ModBlck::Blocco1Precedente.Valori);
}

TEST_F(LiveData, OtherBlocksSteps)
{
    BloccoEcu& b5 = ModBlck::BlocchiEcu[5];
    struct Caso { int prima; int dopo; };
    // Value 6 survives only as 4 or 6; the other inputs tried, below, between and above them,
    // become 8.
    for (Caso c : {Caso{4, 4}, Caso{6, 6}, Caso{0, 8}, Caso{5, 8}, Caso{7, 8}}) {
        ModBlck::DecodificaBlocco(hex("42 01 0C 2B 00 00 00 00 00 00 00") + std::string(1, static_cast<char>(c.prima)) +
                                      hex("00 00"),
                                  b5);
        EXPECT_EQ(b5.Valori[6], c.dopo) << c.prima;
    }

    std::string r3 = hex("42 01 38 0E 00") + std::string(52, '\0') + hex("00");
    // Value 50 of block 3 sets TickIniezione: 2 gives 64 and 1 gives 128. The global is zeroed
    // beforehand so that an old 64 cannot satisfy the first check.
    r3[5 + 50] = 0x02;
    ModMain::TickIniezione = 0;
    ModBlck::DecodificaBlocco(r3, b3());
    EXPECT_EQ(ModMain::TickIniezione, 64);
    r3[5 + 50] = 0x01;
    ModBlck::DecodificaBlocco(r3, b3());
    EXPECT_EQ(ModMain::TickIniezione, 128);
}

TEST_F(LiveData, ShortBlockOneIsSkippedStepByStep)
{
    // A block 1 with only 10 values: steps on missing values are skipped.
    BloccoEcu corto = blocco(1, std::vector<std::string>(10, "UB"), {6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                             std::vector<int32_t>(10, 1));
    ModBlck::SommaTempoIniezione = 1.0f;
    // The data bytes are 1 to 10, so values 8 and 9 arrive as 9 and 10 and still gain the offset
    // of 1. The history shrinks from 50 values to the 10 of this block.
    ModBlck::DecodificaBlocco(hex("42 01 0E 0C 00 01 02 03 04 05 06 07 08 09 0A 00"), corto);
    EXPECT_EQ(corto.Valori[8], 10);
    EXPECT_EQ(corto.Valori[9], 11);
    EXPECT_EQ(ModBlck::Blocco1Precedente.Valori.size(), 10u);
}

TEST_F(LiveData, RecordingSamplesWhileTheLoggerRecords)
{
    const auto dir = std::filesystem::temp_directory_path() / "kvr_ecu_logger_test";
    std::filesystem::create_directories(dir);
    const auto path = dir / "Logger.tmp";
    ModLogger::FileLogger.open(path, std::ios::binary | std::ios::trunc);
    // In milliseconds, unlike the clock: log lines show time since this start (1250 - 1000 = 250),
    // while samples keep the absolute 1250.
    ModLogger::InizioRegistrazione[0] = 1000;
    ModLogger::CampioniRunMode.assign(5001, BloccoEcu{});
    ModLogger::CampioniRunModeObd.assign(5001, BloccoEcu{});
    ModLogger::StatoLogger = 1;
    int disegni = 0;
    ModLogger::DrawLineeRunMode = [&] { ++disegni; };

    adesso = 1250400;  // 1250.4 ms
    // The log's R line is compared with RispostaGrezza, so the answer is stored in the block
    // before decoding.
    b1().RispostaGrezza = risposta1({{1, 7}});
    ModBlck::DecodificaBlocco(b1().RispostaGrezza, b1());
    EXPECT_EQ(ModLogger::IndiceRunMode, 1);
    EXPECT_EQ(ModLogger::RunModeCompleto, 0);

    BloccoEcu& b12 = ModBlck::BlocchiEcu[12];
    std::string r12 = hex("42 01 31 44 00") + std::string(45, '\0') + hex("00");
    // Trims are recorded as (raw - 128) * 100 / 128 without the fraction: 0 gives -100, 255 gives
    // 99 and 200 gives 56.
    r12[5 + 30] = static_cast<char>(128);
    r12[5 + 34] = 0;
    r12[5 + 38] = static_cast<char>(255);
    r12[5 + 42] = static_cast<char>(200);
    b12.RispostaGrezza = r12;
    adesso = 1300000;
    ModBlck::DecodificaBlocco(r12, b12);
    EXPECT_EQ(ModLogger::IndiceRunMode, 2);
    EXPECT_EQ(ModLogger::RunModeCompleto, -1);
    EXPECT_EQ(disegni, 2);

    // Both rings share one index, so this second sample sits in slot 1 although it is the first
    // from block 12.
    const BloccoEcu& obd = ModLogger::CampioniRunModeObd[1];
    EXPECT_EQ(obd.TempoMs, 1300);
    EXPECT_EQ(obd.Valori[30], 0);
    EXPECT_EQ(obd.Valori[34], -100);
    EXPECT_EQ(obd.Valori[38], 99);
    EXPECT_EQ(obd.Valori[42], 56);  // 56.25
    EXPECT_EQ(b12.Valori[38], 255);  // the image keeps the raw trim
    EXPECT_EQ(ModLogger::CampioniRunMode[0].TempoMs, 1250);
    EXPECT_EQ(ModLogger::CampioniRunMode[0].Valori[1], 7);

    // Closing flushes the stream; reading earlier could miss buffered lines. Binary mode on both
    // sides keeps the CRLF endings comparable.
    ModLogger::FileLogger.close();
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string atteso = "CMD_READ_MEM1\r\n250 T 4102032161\r\n250 R " + ecutext::bytesToHex(b1().RispostaGrezza) +
                               "\r\nCMD_READ_OBD_DATA\r\n300 T 4102034404\r\n300 R " + ecutext::bytesToHex(r12) +
                               "\r\n";
    EXPECT_EQ(ss.str(), atteso);
    std::filesystem::remove_all(dir);
}

TEST_F(LiveData, RingWrapsAfter5001Samples)
{
    ModLogger::StatoLogger = 1;
    ModLogger::CampioniRunMode.assign(5001, BloccoEcu{});
    ModLogger::CampioniRunModeObd.assign(5001, BloccoEcu{});
    // Slots 0 to 5000 are filled once, so the last sample, at 5000 ms, lands in slot 5000 and the
    // index returns to 0. The next one overwrites the oldest.
    for (int i = 0; i < 5001; ++i) {
        adesso = 1000.0 * i;
        ModLogger::RegistraCampione(b1(), ModBlck::BlocchiEcu[12], true);
    }
    EXPECT_EQ(ModLogger::IndiceRunMode, 0);
    EXPECT_EQ(ModLogger::CampioniRunMode[5000].TempoMs, 5000);
    adesso = 9999000;
    ModLogger::RegistraCampione(b1(), ModBlck::BlocchiEcu[12], true);
    EXPECT_EQ(ModLogger::CampioniRunMode[0].TempoMs, 9999);
    EXPECT_EQ(ModLogger::IndiceRunMode, 1);

    // Rings the logger never sized, and an index out of range, are mended.
    ModLogger::CampioniRunMode.clear();
    // An index beyond the ring restarts at 0: the sample takes the first slot and leaves the index
    // at 1.
    ModLogger::IndiceRunMode = 90000;
    ModLogger::RegistraCampione(b1(), ModBlck::BlocchiEcu[12], true);
    EXPECT_EQ(ModLogger::CampioniRunMode.size(), 5001u);
    EXPECT_EQ(ModLogger::IndiceRunMode, 1);
}
