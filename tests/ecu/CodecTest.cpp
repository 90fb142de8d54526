#include <gtest/gtest.h>

#include <limits>

#include "EcuTestUtil.h"
#include "ecu/LiveData.h"

using namespace ecutest;

namespace {

// Decodes one value of the given type, position and multiplier.
int32_t decodifica(const std::string& tipo, int pos, int molt, const std::string& risposta, int32_t prima = 0)
{
    BloccoEcu b = blocco(7, {tipo}, {pos}, {molt}, {prima});
    ModBlck::DecodificaBlocco(risposta, b);
    return b.Valori[0];
}

std::string codifica(const std::string& tipo, int32_t valore, int32_t molt)
{
    BloccoEcu b = blocco(7, {tipo}, {6}, {molt}, {valore});
    std::string out = "junk";
    ModBlck::CodificaBlocco(out, b);
    return toHex(out);
}

}  // namespace

TEST(BlockCodec, DecodesEveryType)
{
    struct Caso { std::string tipo; int pos; int molt; std::string dati; int32_t atteso; };
    const Caso casi[] = {
        {"UB", 6, 10, "7F 35", 1270},
        {"UB", 7, 1, "7F 35", 0x35},
        {"SB", 6, 1, "80", -128},
        {"SB", 6, 1, "7F", 127},
        {"SB", 6, 3, "FF", -3},
        {"UW", 6, 1, "34 12", 4660},
        {"UW", 6, 2, "FF FF", 131070},
        {"SW", 6, 1, "FF FF", -1},
        {"SW", 6, 1, "00 80", -32768},
        {"SW", 6, -2, "FE FF", 4},
        {"SL", 5, 1, "12 34 56 78", 0x56781234},
        {"SL", 5, 1, "FF FF FF FF", -1},
        {"SL", 5, 1, "FF FE FF FF", -2},  // each half high byte first, lower half first
        {"SL", 5, 10, "00 05 00 00", 50},
        {"SL", 5, 4, "00 00 40 00", 0x40000000},  // product beyond 32 bits: raw reading kept
    };
    for (const Caso& c : casi) {
        const std::string risposta = hex("42 01 05 0C 00 " + c.dati);
        EXPECT_EQ(decodifica(c.tipo, c.pos, c.molt, risposta), c.atteso) << c.tipo << " " << c.dati;
    }
}

TEST(BlockCodec, UnknownTypesAndMultiplierZero)
{
    const std::string r = hex("42 01 05 0C 00 7F");
    EXPECT_EQ(decodifica("ub", 6, 1, r, 5), 5);   // codes compare exactly: not read
    EXPECT_EQ(decodifica("XX", 6, 3, r, 5), 5);   // not multiplied on every decode either
    for (const char* quasi : {"UL", "SX", "BU", "U", "SLX"})
        EXPECT_EQ(decodifica(quasi, 6, 1, r, 5), 5) << quasi;
    EXPECT_EQ(decodifica("UB", 6, 0, r, 5), 0);   // MULT 0 always decodes as 0
}

TEST(BlockCodec, ShortAnswerLeavesMissingValuesUnchanged)
{
    BloccoEcu b = blocco(7, {"UB", "UW", "SL", "UB", "UB"}, {6, 7, 8, 0, -5}, {1, 1, 1, 1, 1},
                         {11, 22, 33, 44, 55});
    ModBlck::DecodificaBlocco(hex("42 01 05 0C 00 09 08"), b);
    // Only the first value lies inside; UW needs positions 7 and 8, SL 9 to
    // 12; positions 0 and below do not exist.
    EXPECT_EQ(b.Valori, (std::vector<int32_t>{9, 22, 33, 44, 55}));

    ModBlck::DecodificaBlocco("", b);
    EXPECT_EQ(b.Valori, (std::vector<int32_t>{9, 22, 33, 44, 55}));

    // Positions at the ends of the 32-bit range neither wrap nor read.
    const int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    BloccoEcu estremi = blocco(7, {"SL", "UW", "SL", "UB"}, {hi, hi, lo, lo}, {1, 1, 1, 1}, {1, 2, 3, 4});
    ModBlck::DecodificaBlocco(std::string(300, '\x11'), estremi);
    EXPECT_EQ(estremi.Valori, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(ModBlck::ComponiRispostaBlocco(estremi, 0x0D).size(), 6u);
}

TEST(BlockCodec, DecodeClearsTimeAndLeavesTheRawAnswer)
{
    BloccoEcu b = blocco(7, {"UB"}, {6}, {1});
    b.TempoMs = 1234;
    b.RispostaGrezza = "kept";
    ModBlck::DecodificaBlocco(hex("42 01 05 0C 00 01"), b);
    EXPECT_EQ(b.TempoMs, 0);
    EXPECT_EQ(b.RispostaGrezza, "kept");

    BloccoEcu vuoto;  // no value arrays: nothing to decode, no failure
    vuoto.Id = 9;
    vuoto.TempoMs = 5;
    ModBlck::DecodificaBlocco(hex("42 01 05 0C 00 01"), vuoto);
    EXPECT_EQ(vuoto.TempoMs, 0);
}

TEST(BlockCodec, EncodesEveryTypeWithHalvesToEven)
{
    struct Caso { std::string tipo; int32_t valore; int32_t molt; std::string atteso; };
    const Caso casi[] = {
        {"UB", 300, 1, "2C"},     // low byte only
        {"UB", 5, 2, "02"},       // 2.5 -> 2
        {"UB", 7, 2, "04"},       // 3.5 -> 4
        {"UB", -1, 1, "FF"},
        {"UB", 100000, 1, "FF"},  // beyond 16 bits: saturates instead of a leftover byte
        {"SB", -3, 2, "FE"},      // -1.5 rounded down to -2
        {"SB", 200, 1, "7F"},
        {"SB", -200, 1, "80"},
        {"SB", 5, 2, "02"},       // 2.5 rounded down
        {"UW", -1, 1, "FF FF"},
        {"UW", 4660, 1, "34 12"},
        {"UW", 5, 2, "02 00"},
        {"SW", -32768, 1, "00 80"},
        {"SW", -6, 4, "FE FF"},   // -1.5 -> -2
        {"SL", 1, 1, "01 00 00 00"},
        {"SL", 0x01020304, 1, "04 03 02 01"},
        {"SL", -20, 10, "FE FF FF FF"},
        {"SL", std::numeric_limits<int32_t>::min(), -1, "FF FF FF 7F"},  // quotient 2^31 saturates
        {"UB", 5, 0, "00"},       // no quotient with MULT 0: a zero of the value's width
        {"SL", 5, 0, "00 00 00 00"},
        {"xx", 5, 1, ""},         // not a value: nothing
    };
    for (const Caso& c : casi)
        EXPECT_EQ(codifica(c.tipo, c.valore, c.molt), c.atteso) << c.tipo << " " << c.valore << "/" << c.molt;
}

TEST(BlockCodec, EncodingPacksInLayoutOrderIgnoringPositions)
{
    BloccoEcu b = blocco(7, {"UB", "UW", "SB"}, {20, 6, 9}, {1, 1, 1}, {1, 0x0302, 4});
    std::string out;
    ModBlck::CodificaBlocco(out, b);
    EXPECT_EQ(toHex(out), "01 02 03 04");

    BloccoEcu vuoto;
    ModBlck::CodificaBlocco(out, vuoto);
    EXPECT_EQ(out, "");
}

TEST(BlockCodec, RebuiltAnswerOfAPackedBlock)
{
    BloccoEcu b = blocco(7, {"UB", "UB"}, {6, 7}, {1, 1}, {1, 2});
    const std::string f = ModBlck::ComponiRispostaBlocco(b, 0x0E);
    EXPECT_EQ(toHex(f), "42 01 06 0E 00 01 02 48");
    EXPECT_EQ(toHex(ModBlck::ComponiRispostaBlocco(BloccoEcu{}, 0x10E)), "42 01 04 0E 00 49");
}

TEST(BlockCodec, RebuiltAnswerDecodesToTheSameValues)
{
    // Every type, signed values, multipliers, values out of layout order and
    // a gap: the rebuilt answer puts each value at its own position in the
    // read byte order.
    BloccoEcu b = blocco(7, {"SL", "UB", "SW", "SB", "UW", "SL", "UB"}, {14, 6, 7, 9, 10, 20, 30},
                         {1, 10, 1, 2, 5, 100, 1}, {-123456789, 250, -2, -100, 65535 * 5, -4200, 255});
    const std::vector<int32_t> attesi = b.Valori;
    const std::string f = ModBlck::ComponiRispostaBlocco(b, 0x0D);
    ASSERT_EQ(f.size(), 31u);  // data up to position 30, then the XOR
    EXPECT_EQ(static_cast<uint8_t>(f[2]), 29);
    EXPECT_EQ(ModBlck::CalcolaXor(f), 0);

    BloccoEcu letto = b;
    letto.Valori.assign(attesi.size(), 0);
    ModBlck::DecodificaBlocco(f, letto);
    EXPECT_EQ(letto.Valori, attesi);
}

TEST(BlockCodec, RebuildKeepsBytesNoValueDescribes)
{
    BloccoEcu b = blocco(7, {"UB"}, {7}, {1}, {0x55});
    b.RispostaGrezza = hex("42 01 07 0D 00 AA BB CC 00");
    const std::string f = ModBlck::ComponiRispostaBlocco(b, 0x0D);
    EXPECT_EQ(toHex(f), "42 01 07 0D 00 AA 55 CC " + toHex(std::string(1, static_cast<char>(ModBlck::CalcolaXor(hex("42 01 07 0D 00 AA 55 CC"))))));
}

TEST(BlockCodec, RebuildSkipsValuesWithoutAPlace)
{
    // In the answer head, or beyond the largest frame: left out.
    BloccoEcu b = blocco(7, {"UB", "UW", "UB"}, {3, 256, 6}, {1, 1, 1}, {9, 9, 1});
    const std::string f = ModBlck::ComponiRispostaBlocco(b, 0x0D);
    EXPECT_EQ(toHex(f), "42 01 05 0D 00 01 4A");
}
