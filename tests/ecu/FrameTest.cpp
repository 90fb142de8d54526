/*
 * Pins the exact bytes of request frames, their XOR and size limit, and the command names of the
 * traffic log, by calling the ModBlck functions directly without loading any block definitions.
 */
#include <gtest/gtest.h>

#include "EcuTestUtil.h"

using namespace ecutest;

TEST(EcuFrame, BuildsRequestsWithLengthAndXor)
{
    // The length byte counts itself, the command, the payload and the XOR: one payload byte gives
    // 04, and 41^02^04^5C^07 closes with 1C.
    struct Caso { int cmd; std::string payload; std::string atteso; };
    const Caso casi[] = {
        {0x21, "", "41 02 03 21 61"},
        {0x14, "", "41 02 03 14 54"},
        {0x5C, hex("07"), "41 02 04 5C 07 1C"},
        {0x132, hex("01 02"), "41 02 05 32 01 02 77"},  // only the low byte of the command
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(toHex(ModBlck::ComponiPacchetto(0x41, 2, c.cmd, c.payload)), c.atteso) << c.cmd;
    }
}

TEST(EcuFrame, PayloadLimitIs252Bytes)
{
    // 252 payload bytes plus three make 255, the most one length byte can hold; a longer payload
    // yields an empty string, not a wrapped length.
    const std::string f = ModBlck::ComponiPacchetto(0x41, 2, 0x13, std::string(252, '\xAA'));
    ASSERT_EQ(f.size(), 257u);
    EXPECT_EQ(static_cast<uint8_t>(f[2]), 255);
    EXPECT_EQ(ModBlck::CalcolaXor(f), 0);  // a sound frame XORs to 0
    EXPECT_EQ(ModBlck::ComponiPacchetto(0x41, 2, 0x13, std::string(253, '\xAA')), "");
}

TEST(EcuFrame, XorOfBytes)
{
    EXPECT_EQ(ModBlck::CalcolaXor(hex("42 01 04 21 00")), 0x66);
    EXPECT_EQ(ModBlck::CalcolaXor(""), 0);
    EXPECT_EQ(ModBlck::CalcolaXor(hex("42 01 04 21 00 66")), 0);
}

TEST(EcuFrame, CommandNamesOfTheTrafficLog)
{
    EXPECT_EQ(ModBlck::NomeComando(0x21), "CMD_READ_FIRMWARE");
    EXPECT_EQ(ModBlck::NomeComando(1), "CMD_GET_ADR_VAR");
    EXPECT_EQ(ModBlck::NomeComando(0x84), "CMD_ECUM_GEN");
    EXPECT_EQ(ModBlck::NomeComando(0x0E), "CMD_READ_MEM3");
    EXPECT_EQ(ModBlck::NomeComando(0), " XXXXXXXXXX ");
    EXPECT_EQ(ModBlck::NomeComando(0x85), " XXXXXXXXXX ");
}
