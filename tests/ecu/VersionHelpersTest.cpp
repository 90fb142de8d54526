/*
 * Checks the pure text parsing of an ECU identification string, then calculations that read the
 * static ECU image, and finally the filling of a combo box from records. The image tests share a
 * fixture that empties the image and loads a small block layout before each test, then empties it
 * again afterwards, because the image and the message hooks outlive a single test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>

#include "EcuTestUtil.h"
#include "QtApp.h"
#include "core/MessageBoxSink.h"
#include "ecu/ModBlckTipi.h"
#include "ecu/ModMainEcu.h"

using namespace ecutest;

TEST(VersionTexts, VersionAndDateFromTheIdentification)
{
    const std::string id = hex("01 23 17 03 20 15") + "  word3 word4 ";
    EXPECT_EQ(ModMain::VersioneInTesto(id), "01.23 - 17/03/2015");
    EXPECT_EQ(ModMain::VersioneInTesto(id.substr(0, 11)), "00.00 - 00/00/0000");
    EXPECT_EQ(ModMain::ValoreHexVersione(id), 2015);
    // Seven bytes, so the 0 comes from the digit A and not from the length: the six-byte prefix
    // below gives 0 although its digits are valid.
    EXPECT_EQ(ModMain::ValoreHexVersione(hex("01 23 17 03 2A 15 00")), 0);  // not BCD
    EXPECT_EQ(ModMain::ValoreHexVersione(id.substr(0, 6)), 0);

    struct Caso { size_t lunghezza; int32_t b1, b2, b3, b4; };
    // A byte is reported only once another follows it: with length 2 byte 1 reads 1, but byte 2
    // still reads 0. Values stay raw, so 0x23 means 35.
    for (Caso c : {Caso{1, 0, 0, 0, 0}, Caso{2, 1, 0, 0, 0}, Caso{3, 1, 0x23, 0, 0}, Caso{5, 1, 0x23, 0x17, 3}}) {
        const std::string t = id.substr(0, c.lunghezza);
        EXPECT_EQ(ModMain::ByteVersione1(t), c.b1);
        EXPECT_EQ(ModMain::ByteVersione2(t), c.b2);
        EXPECT_EQ(ModMain::ByteVersione3(t), c.b3);
        EXPECT_EQ(ModMain::ByteVersione4(t), c.b4);
    }
}

TEST(VersionTexts, WordsOfTheIdentification)
{
    EXPECT_EQ(ModMain::CampoVersione3("a b c d", 0), "c");
    EXPECT_EQ(ModMain::CampoVersione4("a b c d", 0), "d");
    EXPECT_EQ(ModMain::CampoVersione4("a b", 0), "");
    // Cut: the last character goes, then the first 10.
    EXPECT_EQ(ModMain::CampoVersione3("0123456789x y KVR 0105Z", -1), "KVR");
    EXPECT_EQ(ModMain::CampoVersione4("0123456789x y KVR 0105Z", -1), "0105");
    EXPECT_EQ(ModMain::CampoVersione3("short", -1), "");
    EXPECT_EQ(ModMain::CampoVersione3("", -1), "");
}

namespace {

class EcuState : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetImage();
        std::vector<std::string> r;
        for (int i = 0; i < 4; ++i) {
            std::string l;
            // 52 values per block, with the second field running 6, 8, up to 108. The tests index
            // as far as value 50, so a shorter list would put them out of range.
            for (int k = 0; k < 52; ++k)
                l += (k ? ";" : "") + std::string("UW,") + std::to_string(6 + 2 * k) + ",1";
            auto m = msg(i, "b", "", "0", l);
            r.insert(r.end(), m.begin(), m.end());
        }
        ModBlck::CaricaDefinizioniBlocchiDaRighe(r);
    }
    void TearDown() override { resetImage(); }
    // Looked up on each call, since resetImage() drops the values and a kept reference would not
    // survive it.
    std::vector<int32_t>& b1() { return ModBlck::BlocchiEcu[1].Valori; }
    std::vector<int32_t>& b3() { return ModBlck::BlocchiEcu[3].Valori; }
};

}  // namespace

TEST_F(EcuState, AverageOverActiveCylinders)
{
    b3()[1] = 4;
    EXPECT_EQ(ModMain::CalcolaMedia(), 0);  // none active
    b3()[16] = 1;  // cylinder 1 -> block 1 value 15
    b3()[15] = 1;  // cylinder 2 -> value 14
    b1()[15] = 101;
    b1()[14] = 102;
    EXPECT_EQ(ModMain::CalcolaMedia(), 102);  // 101.5 to even
    // (101 + 104) / 2 = 102.5 tells the rounding apart: half-up would give 103.
    b1()[14] = 104;
    EXPECT_EQ(ModMain::CalcolaMedia(), 102);  // 102.5 to even

    // A cylinder count from the ECU beyond the tables is clamped to 8.
    b3()[1] = 1000;
    EXPECT_EQ(ModMain::CalcolaMedia(), 102);
    b3()[1] = -5;
    EXPECT_EQ(ModMain::CalcolaMedia(), 0);
    resetImage();
    EXPECT_EQ(ModMain::CalcolaMedia(), 0);
}

TEST_F(EcuState, InjectionStepAndUpdateCheck)
{
    b3()[50] = 0x02;
    ModMain::AggiornaPassoIniezione();
    EXPECT_EQ(ModMain::TickIniezione, 64);
    // 0xFD is every bit except 0x02, so the other bits must not select 64.
    b3()[50] = 0xFD;
    ModMain::AggiornaPassoIniezione();
    EXPECT_EQ(ModMain::TickIniezione, 128);

    // Engine running: the firmware page gets its message and nothing is sent.
    std::vector<std::string> messaggi;
    ModMain::MostraMessaggioFirmware = [&](const std::string& m) { messaggi.push_back(m); };
    b1()[37] = 1;
    EXPECT_FALSE(ModMain::VerificaCondizioniAggiornamento());
    EXPECT_EQ(messaggi.size(), 1u);
    // The hook captures a local vector by reference, so it must be cleared before the test
    // returns.
    ModMain::MostraMessaggioFirmware = nullptr;

    // An image without block 1's values: the error box, false.
    std::vector<msgbox::Request> boxes;
    msgbox::setSink([&](const msgbox::Request& r) {
        boxes.push_back(r);
        return msgbox::Ok;
    });
    resetImage();
    EXPECT_FALSE(ModMain::VerificaCondizioniAggiornamento());
    msgbox::setSink({});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Error 009 - Update "), std::string::npos);
}

TEST(EcuCombo, NamedRecordsAtTheirPositions)
{
    ecuTestApp();
    QComboBox combo;
    combo.addItem("old");
    // The middle record keeps an empty name and is skipped, so "C" moves from index 2 to row 1;
    // the earlier "old" item is removed.
    std::vector<ModelloSensoreLivello> righe(3);
    righe[0].Nome = "A";
    righe[2].Nome = "C";
    ModMain::RiempiComboDaRecord(&combo, righe);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), "A");
    EXPECT_EQ(combo.itemText(1), "C");
    ModMain::RiempiComboDaRecord<ModelloSensoreLivello>(nullptr, righe);  // no combo: nothing
}
