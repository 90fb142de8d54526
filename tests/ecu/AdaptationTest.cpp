/*
 * Exercises the self-adaptation logic against an in-memory ECU image: wizard error texts, flag
 * bits in block 2, a default set turned into pending edits, and the guard that runs before a map
 * edit. The fixture loads fifteen blocks of 52 byte values, so a test can write block values by
 * index. The functions under test work on namespace globals and on hooks stored there, so a test
 * sets its inputs first and puts the globals back afterwards. The protocol test at the end needs
 * none of this state and runs without the fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EcuTestUtil.h"
#include "core/ClsLingue.h"
#include "core/ConfigIni.h"
#include "core/ModMain.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModBlckTipi.h"
#include "ecu/ModKvr.h"
#include "ecu/ModMainModelli.h"

using namespace ecutest;

namespace {

// TearDown restores the dictionary and the edit lists of blocks 3 and 14. The hooks and the edit
// list of block 2 are not covered here, so a test that changes those has to restore them itself.
class Adaptation : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetImage();
        std::vector<std::string> r;
        for (int i = 0; i < 15; ++i) {
            std::string l;
            // Value k sits at position 6 + k with multiplier 1, so index 51 is at position 57. The
            // tests reach index 51 of block 3, hence 52 values.
            for (int k = 0; k < 52; ++k)
                l += (k ? ";" : "") + std::string("UB,") + std::to_string(6 + k) + ",1";
            auto m = msg(i, "b", "", "0", l);
            r.insert(r.end(), m.begin(), m.end());
        }
        ModBlck::CaricaDefinizioniBlocchiDaRighe(r);
    }
    void TearDown() override
    {
        resetImage();
        ModMain::Dizionario = ClsLingue();
        ModBlck::ModificheBlocco3 = ModBlck::ListaVuota();
        ModBlck::ModificheBlocco14 = ModBlck::ListaVuota();
    }

    // A dictionary of two languages; language 1 is current.
    void dizionario(bool conMarcatore)
    {
        dir = std::filesystem::temp_directory_path() / "kvr_ecu_adapt_test";
        std::filesystem::create_directories(dir);
        // Within a language, "zero" is entry 0, the marker entry 1 and the first numbered text
        // entry 2. The Italian section carries a filler "x" where the English one has the marker,
        // which keeps the numbering of both sections equal.
        std::string diz = "###\r\n#English\r\nzero\r\n";
        if (conMarcatore)
            diz += "[KVR_Err2]\r\n";
        for (int i = 0; i < 12; ++i)
            diz += "en" + std::to_string(i) + "\r\n";
        diz += "###\r\n#Italiano\r\nzero\r\n";
        if (conMarcatore)
            diz += "x\r\n";
        for (int i = 0; i < 12; ++i)
            diz += "it" + std::to_string(i) + "\r\n";
        // The unnamed streams close at the end of their statements, so both files are complete on
        // disk before LoadDizionario reads them. Binary mode keeps the CR LF pairs as written.
        std::ofstream(dir / "d.diz", std::ios::binary) << diz;
        std::ofstream(dir / "d.con", std::ios::binary) << "1\r\n";
        ModMain::Dizionario = ClsLingue();
        ModMain::Dizionario.SetPathDizionario((dir / "d.diz").string());
        ModMain::Dizionario.SetPathAttualeLingua((dir / "d.con").string());
        ModMain::Dizionario.LoadDizionario();
    }
    std::filesystem::path dir;
};

}  // namespace

TEST_F(Adaptation, SelfTestErrorTexts)
{
    dizionario(true);
    // The texts are counted from the entry after the marker: code -1 takes the first, it0, at
    // entry 2, which is also the value BaseErroriWizard must show.
    EXPECT_EQ(ModKvr::TestoErroreWizard(-1, 0, 0, 0), "it0");
    EXPECT_EQ(ModKvr::BaseErroriWizard, 2);
    EXPECT_EQ(ModKvr::TestoErroreWizard(-2, 0, 0, 0), "it1");
    // Code -3 gives a heading plus a detail line chosen by the second argument: 0 picks it3, -1
    // picks it4. Code -4 chooses its detail by the third argument instead, where 1 picks it7.
    EXPECT_EQ(ModKvr::TestoErroreWizard(-3, -1, 0, 0), "it2\r\nit4");
    EXPECT_EQ(ModKvr::TestoErroreWizard(-3, 0, 0, 0), "it2\r\nit3");
    EXPECT_EQ(ModKvr::TestoErroreWizard(-4, 0, 1, 0), "it5\r\nit7");
    EXPECT_EQ(ModKvr::TestoErroreWizard(-5, 0, 0, 0), "it8");
    EXPECT_EQ(ModKvr::TestoErroreWizard(-6, 0, 0, 0), "it9\r\nit10");
    EXPECT_EQ(ModKvr::TestoErroreWizard(3, 0, 0, 0), "");

    // With no marker in the dictionary the base must fall from 2 to -1 and the text must be empty.
    // A base kept from the first dictionary would point at unrelated entries.
    dizionario(false);
    EXPECT_EQ(ModKvr::TestoErroreWizard(-1, 0, 0, 0), "");
    EXPECT_EQ(ModKvr::BaseErroriWizard, -1);
    std::filesystem::remove_all(dir);
}

TEST_F(Adaptation, SelfAdaptationFlags)
{
    EXPECT_FALSE(ModKvr::AdattamentoAttivo());
    auto& b2 = ModBlck::BlocchiEcu[2].Valori;
    // Bit 0x08 of value 2 drives the first flag and bit 0x20 the second; neither may turn the
    // other on.
    b2[2] = 0x08;
    EXPECT_TRUE(ModKvr::AdattamentoAttivo());
    EXPECT_FALSE(ModKvr::AdattamentoObdAttivo());
    b2[2] = 0x20;
    EXPECT_FALSE(ModKvr::AdattamentoAttivo());
    EXPECT_TRUE(ModKvr::AdattamentoObdAttivo());
    // Value 5 with bit 0x10 is a second, independent source for the OBD flag, so value 2 is
    // cleared first to prove it works alone.
    b2[2] = 0;
    b2[5] = 0x10;
    EXPECT_TRUE(ModKvr::AdattamentoObdAttivo());
    // The reset shrinks the block list, so b2 no longer refers to a live entry and must not be
    // used below this point.
    resetImage();  // before block 2 exists: off
    EXPECT_FALSE(ModKvr::AdattamentoAttivo());
    EXPECT_FALSE(ModKvr::AdattamentoObdAttivo());
}

TEST_F(Adaptation, DefaultSetBecomesPendingEdits)
{
    // Distinct start values show which configuration bytes are carried over: byte 11 must stay 111
    // and byte 14 must stay 114, while 12 and 13 are replaced.
    for (size_t i = 0; i < 16; ++i)
        ModBlck::ByteConfigurazione[i] = static_cast<uint8_t>(100 + i);
    ModKvr::PreparaModificheObd(ModMain::kDefaultAdattamentoObd);

    // Applied offline, the lists give the values the defaults name.
    ModBlck::ApplicaModifiche(ModBlck::BlocchiEcu[3], ModBlck::ModificheBlocco3);
    ModBlck::ApplicaModifiche(ModBlck::BlocchiEcu[14], ModBlck::ModificheBlocco14);
    EXPECT_EQ(ModBlck::BlocchiEcu[3].Valori[49], 30);
    EXPECT_EQ(ModBlck::BlocchiEcu[3].Valori[51], 5);
    EXPECT_EQ(ModBlck::BlocchiEcu[14].Valori[1], 3);
    const std::vector<int32_t> attesi{2, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5};
    // Indices 30 to 44 are compared, fifteen values; the end iterator at 45 is excluded.
    EXPECT_EQ(std::vector<int32_t>(ModBlck::BlocchiEcu[14].Valori.begin() + 30,
                                   ModBlck::BlocchiEcu[14].Valori.begin() + 45),
              attesi);
    EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[12], 3);
    EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[13], 0);
    EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[11], 111);
    EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[14], 114);

    // Entry 16 of the set goes to byte 13 and entry 18 to byte 12. Values outside a byte are
    // clamped, not wrapped: 300 becomes 255 (wrapping would give 44) and -4 becomes 0.
    auto fuori = ModMain::kDefaultAdattamentoObd;
    fuori[16] = 300;
    fuori[18] = -4;
    ModKvr::PreparaModificheObd(fuori);
    EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[13], 255);
    EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[12], 0);
}

// The guard before a map edit: when it asks, what the answer does, and the
// wait for the dialog's answer.
TEST_F(Adaptation, MapEditGuard)
{
    auto& b2 = ModBlck::BlocchiEcu[2].Valori;
    auto& b3 = ModBlck::BlocchiEcu[3].Valori;
    int mostrato = 0, griglia = 0, pause = 0;
    uint8_t risposta = 0;
    int pauseAllaRisposta = 0;
    // With pauseAllaRisposta at 0 the dialog answers at once; otherwise the answer comes from the
    // pause hook, at the pause of that number.
    ModMain::MostraDialogoAdattamento = [&] {
        ++mostrato;
        if (pauseAllaRisposta == 0)
            ModMain::RispostaAbilAutoAdat = risposta;
    };
    ModMain::ColoraMatriceVuota = [&] { ++griglia; };
    // The dialog answers while the guard waits, serving events.
    ModBlck::PausaProcedura = [&](double us) {
        EXPECT_EQ(us, 150000);
        if (++pause == pauseAllaRisposta)
            ModMain::RispostaAbilAutoAdat = risposta;
    };
    struct Caso {
        const char* nome;
        int16_t finestra, sospesa;
        int32_t adattamento, blocco3;
        uint8_t risposta;
        bool atteso, chiesto;
        int32_t modo;
    };
    const Caso casi[] = {
        {"window setting off", 0, 0, 0x04, 0, 2, false, false, 0},
        {"declined before", -1, 1, 0x04, 0, 2, false, false, 0},
        {"no self-adaptation", -1, 0, 0x08, 0, 2, false, false, 0},
        {"adaptation locked", -1, 0, 0x04, 0x01, 2, false, false, 0},
        {"switched off", -1, 0, 0x24, 0, 2, true, true, 4},
        {"kept on", -1, 0, 0x20, 0, 1, true, true, 32},
    };
    // Everything the guard may change is reset for each row, so a saved mode or a request from one
    // row cannot satisfy the next.
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        mostrato = 0;
        ModBlck::FinestraDisabilitaAdattamento = c.finestra;
        ModMain::DomandaAdattamentoSospesa = c.sospesa;
        b2[2] = c.adattamento;
        b3[50] = c.blocco3;
        risposta = c.risposta;
        ModMain::ModoAdattamentoSalvato = 0;
        ModMain::OperazioneRichiesta = 0;
        ModBlck::ModificheBlocco2 = ModBlck::ListaVuota();
        EXPECT_EQ(ModMain::VerificaAutoAdattamento(), c.atteso);
        EXPECT_EQ(mostrato, c.chiesto ? 1 : 0);
        EXPECT_EQ(ModMain::ModoAdattamentoSalvato, c.modo);
        // Only answer 2 to a question that was really asked switches adaptation off. The first
        // four rows also carry answer 2, yet must request nothing.
        const bool spento = c.chiesto && c.risposta == 2;
        EXPECT_EQ(ModMain::OperazioneRichiesta, spento ? 27 : 0);
        // An empty list still holds one placeholder entry, so size 1 means no edits. Two edits
        // give size 2 because the first takes the placeholder's place; for 0x24 they cover bits 4
        // and 32 separately.
        ASSERT_EQ(ModBlck::ModificheBlocco2.size(), spento ? 2u : 1u);
        if (spento) {
            EXPECT_EQ(ModBlck::ModificheBlocco2[0].Indice, 2);
            EXPECT_EQ(ModBlck::ModificheBlocco2[0].Maschera, 4);
            EXPECT_EQ(ModBlck::ModificheBlocco2[1].Maschera, 32);
            EXPECT_EQ(ModBlck::ModificheBlocco2[1].Valore, 0);
        }
    }
    EXPECT_EQ(griglia, 0);

    // On the gas-map page the grid goes blank; an earlier answer is not
    // taken for this one: the guard waits for the new one.
    ModMain::SchedaCorrente = 12;
    ModMain::DomandaAdattamentoSospesa = 0;
    // The old answer is 2 and the new one 1, so taking the old one would show up as request 27
    // instead of 0.
    ModMain::RispostaAbilAutoAdat = 2;
    risposta = 1;
    pauseAllaRisposta = 3;
    ModMain::OperazioneRichiesta = 0;
    EXPECT_TRUE(ModMain::VerificaAutoAdattamento());
    EXPECT_EQ(griglia, 1);
    EXPECT_EQ(pause, 3);
    EXPECT_EQ(ModMain::OperazioneRichiesta, 0);

    // No dialog to ask with: the edit is dropped without waiting.
    ModMain::MostraDialogoAdattamento = nullptr;
    pause = 0;
    EXPECT_TRUE(ModMain::VerificaAutoAdattamento());
    EXPECT_EQ(pause, 0);

    // The hooks capture local variables by reference and must be cleared before the test returns,
    // or a later call would reach variables that no longer exist.
    ModMain::SchedaCorrente = 16;
    ModMain::ColoraMatriceVuota = nullptr;
    ModBlck::PausaProcedura = nullptr;
    ModBlck::FinestraDisabilitaAdattamento = 0;
    ModMain::RispostaAbilAutoAdat = 0;
    ModBlck::ModificheBlocco2 = ModBlck::ListaVuota();
}

TEST(ObdProtocols, StepsAndNames)
{
    struct Caso { uint8_t da; uint8_t a; std::string byte; };
    // The code is passed by reference and moves to the next protocol, whose number is also the
    // middle byte returned. Code 1 goes straight to 3, 8 wraps to 1, and 0, 9 and 255 all start at
    // 4.
    const Caso casi[] = {{255, 4, "04 04 01"}, {8, 1, "01 01 01"}, {2, 3, "01 03 01"}, {1, 3, "01 03 01"},
                         {3, 4, "04 04 01"},   {7, 8, "04 08 01"}, {0, 4, "04 04 01"}, {9, 4, "04 04 01"}};
    for (const Caso& c : casi) {
        uint8_t codice = c.da;
        EXPECT_EQ(toHex(ModEvoObd::ProtocolloSuccessivo(codice)), c.byte) << int(c.da);
        EXPECT_EQ(codice, c.a);
    }
    EXPECT_EQ(ModEvoObd::NomeProtocollo(1), "ISO KL 5BAUD 9141");
    EXPECT_EQ(ModEvoObd::NomeProtocollo(11), "GENERIC");
    EXPECT_EQ(ModEvoObd::NomeProtocollo(0), "");
    EXPECT_EQ(ModEvoObd::NomeProtocollo(12), "");
}
