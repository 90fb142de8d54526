/*
 * Checks how queued edits reach a block's values, how an offline edit is turned back into an
 * answer frame, and two helpers beside it: reading the command out of a request and trimming the
 * injector mask. An edit holds a value, an index and a bit mask, in that order. The fixture resets
 * the global image around each test and counts page refreshes through a callback.
 */
#include <gtest/gtest.h>

#include "EcuTestUtil.h"

using namespace ecutest;

namespace {

class PendingEdits : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetImage();
        ModBlck::AggiornaPaginaDopoModifiche = [this] { ++refreshes; };
    }
    void TearDown() override
    {
        // The callback holds a pointer to this fixture, so it is removed before the fixture is
        // destroyed.
        ModBlck::AggiornaPaginaDopoModifiche = nullptr;
        resetImage();
    }
    int refreshes = 0;
};

// Value 2 starts as 0x12, with bit 4 clear, so the mask cases can show that bit being set while
// its neighbours stay.
BloccoEcu seiValori()
{
    return blocco(2, std::vector<std::string>(6, "UB"), {6, 7, 8, 9, 10, 11}, std::vector<int32_t>(6, 1),
                  {0, 0, 0x12, 0, 0, 0});
}

}  // namespace

TEST_F(PendingEdits, EmptyListChangesNothingButRefreshes)
{
    BloccoEcu b = seiValori();
    // An empty list still has one entry, whose index -1 marks it as nothing to apply; callers
    // cannot test for size 0.
    auto lista = ModBlck::ListaVuota();
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0].Indice, -1);
    ModBlck::ApplicaModifiche(b, lista);
    EXPECT_EQ(b.Valori, seiValori().Valori);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(PendingEdits, RuleOfWholeValuesAndMasks)
{
    struct Caso { std::vector<ParametroScrittura> lista; int indice; int32_t prima; int32_t dopo; };
    const Caso casi[] = {
        {{{5, 2, 0}}, 2, 0x12, 5},
        {{{5, 2, -3}}, 2, 0x12, 5},           // every mask below 1 stores the whole value
        {{{1, 2, 4}}, 2, 0x12, 0x16},
        {{{0, 2, 4}}, 2, 0x16, 0x12},
        {{{-1, 2, 4}}, 2, 0x12, 0x16},        // any non-zero value sets the bits
        {{{1, 5, 8}, {7, 5, 0}}, 5, 0, 7},    // list order: the later whole value wins
        {{{7, 5, 0}, {1, 5, 8}}, 5, 0, 15},
        {{{9, -1, 0}, {9, 6, 0}, {9, 600, 0}}, 0, 0, 0},  // skipped, and indices past the block
    };
    // Edits apply one after another to the same value: setting bit 8 and then storing 7 leaves 7,
    // while storing 7 and then setting bit 8 leaves 15.
    for (const Caso& c : casi) {
        BloccoEcu b = seiValori();
        b.Valori[static_cast<size_t>(c.indice)] = c.prima;
        auto lista = c.lista;
        ModBlck::ApplicaModifiche(b, lista);
        EXPECT_EQ(b.Valori[static_cast<size_t>(c.indice)], c.dopo) << c.indice;
        EXPECT_EQ(b.Valori.size(), 6u);
        EXPECT_EQ(lista.size(), c.lista.size());  // the list is not changed
    }
}

TEST_F(PendingEdits, AppliedOfflineAndRebuiltTheAnswerFollows)
{
    // The offline branch of the main window: apply, reset the list, rebuild
    // the answer with the block's read command; reading it back gives the
    // edited image.
    ModBlck::CaricaDefinizioniBlocchiDaRighe([] {
        std::vector<std::string> r;
        for (int i = 0; i < 4; ++i) {
            auto m = msg(i, "b", "", "0", i == 3 ? "UB,6,1;UB,7,1;UW,8,1;SB,10,1;UB,11,1" : "UB,6,1");
            r.insert(r.end(), m.begin(), m.end());
        }
        return r;
    }());
    BloccoEcu& b3 = ModBlck::BlocchiEcu[3];
    ModBlck::DecodificaBlocco(hex("42 01 0A 0E 00 02 04 10 27 FB 01 00"), b3);
    ASSERT_EQ(b3.Valori, (std::vector<int32_t>{2, 4, 10000, -5, 1}));

    // In turn: store 3 in value 1, clear bit 1 of value 4 (1 becomes 0), and store -7 in value 3,
    // which must survive the signed byte.
    ModBlck::ModificheBlocco3 = {{3, 1, 0}, {0, 4, 1}, {-7, 3, 0}};
    b3.Richiesta = "4102030E4E";
    ASSERT_EQ(ModBlck::ComandoLettura(b3), 0x0E);
    ModBlck::ApplicaModificheOffline(b3, ModBlck::ModificheBlocco3, ModBlck::ComandoLettura(b3));
    ASSERT_EQ(ModBlck::ModificheBlocco3.size(), 1u);
    EXPECT_EQ(ModBlck::ModificheBlocco3[0].Indice, -1);
    EXPECT_EQ(refreshes, 1);

    BloccoEcu letto = b3;
    ModBlck::DecodificaBlocco(letto.RispostaGrezza, letto);
    EXPECT_EQ(letto.Valori, (std::vector<int32_t>{2, 3, 10000, -7, 0}));
    // Six data bytes plus four give length 0A again, and the command comes from the request, 0E.
    EXPECT_EQ(toHex(b3.RispostaGrezza.substr(0, 5)), "42 01 0A 0E 00");
}

TEST(ReadCommand, FromTheRequestFrame)
{
    BloccoEcu b;
    // Outer blanks are accepted, but a missing command byte or a bad hex digit anywhere gives -1.
    // The closing byte plays no part in the result.
    for (auto [richiesta, comando] : std::vector<std::pair<std::string, int>>{
             {"4102030D4D", 0x0D}, {" 4102039292 ", 0x92}, {"", -1}, {"410203", -1}, {"41020X0D4D", -1}}) {
        b.Richiesta = richiesta;
        EXPECT_EQ(ModBlck::ComandoLettura(b), comando) << richiesta;
    }
}

TEST_F(PendingEdits, InjectorMaskFollowsTheCylinderCount)
{
    ModBlck::CaricaDefinizioniBlocchiDaRighe([] {
        std::vector<std::string> r;
        for (int i = 0; i < 4; ++i) {
            auto m = msg(i, "b", "", "0", "UB,6,1;UB,7,1");
            r.insert(r.end(), m.begin(), m.end());
        }
        return r;
    }());
    struct Caso { uint8_t prima; int32_t cilindri; uint8_t dopo; };
    const Caso casi[] = {{0xFF, 4, 0x0F}, {0xFF, 8, 0xFF}, {0x00, 3, 0x00}, {0xFF, 1, 0x01},
                         {0xFF, 7, 0x7F}, {0xFF, 0, 0xFF}, {0xFF, -2, 0xFF}, {0xFF, 200, 0xFF}};
    // Value 1 of block 3 is the cylinder count n, and counts from 1 to 7 keep only the lowest n
    // bits: 4 turns FF into 0F. Bits are never added, and 0, negative counts and 200 leave the
    // mask alone.
    for (const Caso& c : casi) {
        ModBlck::ByteConfigurazione[14] = c.prima;
        ModBlck::BlocchiEcu[3].Valori[1] = c.cilindri;
        ModBlck::LimitaMascheraIniettori();
        EXPECT_EQ(ModBlck::ByteConfigurazione[14], c.dopo) << c.cilindri;
    }
    // Without block 3 in the table the count is unknown: the mask stays.
    resetImage();
    // Set after resetImage, which also clears the configuration bytes.
    ModBlck::ByteConfigurazione[14] = 0xFF;
    ModBlck::LimitaMascheraIniettori();
    EXPECT_EQ(ModBlck::ByteConfigurazione[14], 0xFF);
}
