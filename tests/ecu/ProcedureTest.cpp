// The ECU request procedures against the recording fake bridge: the exact
// frames and their order, what the image holds after success and failure,
// and that the bridge always gets its mode back.
#include <gtest/gtest.h>

#include "EcuTestUtil.h"
#include "FintoBridge.h"
#include "QtApp.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModMainModelli.h"

using namespace ecutest;
using fintobridge::Bridge;

namespace {

// Fixture for the tests below, and the base of Iniettori. The program keeps its image, version
// fields and hooks in statics that outlive a test, so the fixture sets a known start before each
// test and cleans up after it. The fake bridge is not a member: a test that talks to it builds its
// own Bridge, whose registro then records that test's requests.
class Procedure : public ::testing::Test {
protected:
    void SetUp() override
    {
        ecuTestApp();
        fintobridge::caricaDefinizioni();
        // The sink answers Ok at once, so no box waits for a user, and the texts collect in
        // messaggi for tests that count them. The lambda holds this, which is why TearDown must
        // take it out before the fixture is destroyed.
        msgbox::setSink([this](const msgbox::Request& r) {
            messaggi.push_back(r.text);
            return msgbox::Ok;
        });
        ModBlck::DimenticaMappaConfermata();
        ModMain::EcuVerNewMka = -1;
        ModMain::EcuVerDatiIn = -1;
    }
    void TearDown() override
    {
        msgbox::setSink(nullptr);
        resetImage();
    }
    std::string frame(int cmd, const std::string& payload = {})
    {
        // A frame is 0x41, 0x02, a length, the command, the payload and a checksum. The length is
        // the payload size plus 3, and the checksum is the XOR of the bytes before it. Command
        // 0x14 without payload gives 41 02 03 14 and 41^02^03^14 = 54.
        return ModBlck::ComponiPacchetto(0x41, 0x02, cmd, payload);
    }
    // The last request to the bridge gave its mode back.
    static void modoRipristinato(const Bridge& b, int salvato)
    {
        // The assertion guards back() against an empty record. In a helper it leaves just the
        // helper, so the calling test goes on after the failure is reported.
        ASSERT_FALSE(b.registro.empty());
        EXPECT_EQ(b.registro.back().istruzione, 4);
        EXPECT_EQ(b.registro.back().dati, std::string(1, static_cast<char>(salvato)));
    }
    std::vector<std::string> messaggi;
};

// Pins the whole conversation of a successful clear: mode 2 requested, fault command 0x14, a wait,
// the read 0x1A, then the saved mode. The wait stands in the record as instruction -1 with its
// length as decimal text, so its place between the two frames is checked too.
TEST_F(Procedure, ClearingFaultsSendsItsStepsInOrder)
{
    Bridge b;
    // The saved mode is 1, unlike the direct mode 2 that the procedure asks for, so the last
    // request can be told apart from the first one.
    ModPipe::BancoCorrente = 1;
    ASSERT_TRUE(ModBlck::CancellaErroriEcu());
    ASSERT_EQ(b.registro.size(), 5u);
    EXPECT_EQ(b.registro[0].istruzione, 4);
    EXPECT_EQ(b.registro[0].dati, std::string(1, '\x02'));
    EXPECT_EQ(toHex(b.registro[1].dati), "41 02 03 14 54");
    EXPECT_EQ(b.registro[2].istruzione, -1);
    EXPECT_EQ(b.registro[2].dati, "250000");
    EXPECT_EQ(ecutext::bytesToHex(b.registro[3].dati), "4102031A5A");
    modoRipristinato(b, 1);
    // The answer to 0x1A must end up in block 4 of the image as the raw frame, so that the image
    // shows the faults as they are after the clear.
    EXPECT_EQ(ModBlck::BlocchiEcu[4].RispostaGrezza, fintobridge::frameRisposta(0x1A, b.ecu.blocchi[0x1A]));
}

// With 0x14 refused the procedure must stop: no 0x1A goes out and block 4 keeps its earlier raw
// answer. The mode had already been switched by then, so giving it back is still due.
TEST_F(Procedure, FailedClearReadsNothingAndGivesTheModeBack)
{
    Bridge b;
    ModPipe::BancoCorrente = 0;
    b.fallisciComando = 0x14;
    const std::string prima = ModBlck::BlocchiEcu[4].RispostaGrezza;
    EXPECT_FALSE(ModBlck::CancellaErroriEcu());
    EXPECT_EQ(b.comandi(), std::vector<int>{0x14});
    EXPECT_EQ(ModBlck::BlocchiEcu[4].RispostaGrezza, prima);
    modoRipristinato(b, 0);
}

TEST_F(Procedure, SilentBridgeGetsNoRestoreRequest)
{
    Bridge b;
    b.sostituisci = [](const std::string&) { return std::string(); };
    // This hook takes the requests itself and therefore has to add them to registro by hand. It
    // acknowledges instruction 4 and answers anything else with an empty string, so the switch
    // succeeds and the frame after it meets silence.
    ModPipe::SostitutoBridge = [&](int32_t istr, const std::string& d) {
        b.registro.push_back({istr, d});
        return istr == 4 ? fintobridge::pacchetto(4, 1, 2, d) : std::string();
    };
    EXPECT_FALSE(ModBlck::CancellaErroriEcu());
    // Switch, then the unanswered frame; a restore could not reach the bridge.
    EXPECT_EQ(b.registro.size(), 2u);
}

// Every procedure that switches the bridge to direct mode, with what its
// result is when only the restore of the saved mode fails.
struct ProceduraDiretta {
    const char* nome;
    std::function<bool()> esegui;  // true on success
    bool riuscitaSenzaRipristino;  // the result stands when only the restore fails
};

// Wraps each procedure as a bool function, since some return bool, some return 0 for success and
// one returns nothing. The buffers are static so that the lambdas can use them without a capture
// and after this function has returned. Their contents therefore carry over from one run to the
// next, in this list and between tests.
std::vector<ProceduraDiretta> procedureDirette()
{
    static ModBlck::MappaGas mappa{}, rif{};
    static ModBlck::Configurazione16 cfg{}, cfgRif{};
    static std::array<uint8_t, 128> rpm{};
    static std::array<uint8_t, 180> tinj{};
    static std::string t1, t2, t3, t4, tab, risposta;
    return {
        {"clear faults", [] { return ModBlck::CancellaErroriEcu(); }, true},
        {"sample tables", [] { return ModBlck::LeggiTabelleCampioni(t1, t2, t3, t4) == 0; }, false},
        {"map read", [] { return ModBlck::LeggiMappa(mappa, cfg) == 0; }, false},
        {"map write", [] { return ModBlck::ScriviMappa(mappa, rif, cfg, cfgRif, true); }, true},
        {"axis write", [] { return ModBlck::LeggiScriviTabelleAssi(rpm, tinj, true) == 0; }, true},
        {"table 64", [] { return ModBlck::LeggiTabella64(tab) == 0; }, false},
        {"table 65 write", [] { tab.assign(240, '\1'); return ModBlck::LeggiScriviTabella65(tab, true, false) == 0; }, false},
        {"lock mask", [] { tab.assign(30, '\1'); return ModBlck::LeggiScriviTabella84(tab, true) == 0; }, true},
        {"changeover", [] { return ModBlck::InvertiComandoCommutazione(); }, true},
        {"injector",
         [] {
             // These three inputs are set again on each run because a completed procedure consumes
             // them: it leaves ComandoIniettori at 0 and ValoreIniettore at -1, and with command 0
             // the next run would send nothing.
             ModBlck::ComandoIniettori = 1;
             ModBlck::IniettoreScelto = 0;
             ModBlck::ValoreIniettore = 3;
             return ModBlck::EseguiTestIniettore();
         },
         true},
        {"sequence", [] { return ModBlck::AcquisisciSequenza(0x5C, 4, risposta); }, true},
        {"block 4",
         [] {
             // LeggiBlocco4 returns nothing, so success is read from the image. Clearing the raw
             // answer first keeps one left by an earlier run from passing for a new one.
             ModBlck::BlocchiEcu[4].RispostaGrezza.clear();
             ModMain::LeggiBlocco4();
             return !ModBlck::BlocchiEcu[4].RispostaGrezza.empty();
         },
         true},
        {"lambda emulation", [] { return ModEmula::AggiornaEmulazioneLambda(); }, false},
    };
}

// Runs the 13 procedures through three outcomes each, 39 runs in all, with a new Bridge for each
// run so that no failure setting carries over. A new procedure that switches the mode is covered
// once it has a row in procedureDirette().
TEST_F(Procedure, EveryDirectModeProcedureGivesTheModeBack)
{
    enum class Esito { Riuscita, RifiutoEcu, GuastoBridge };
    for (const ProceduraDiretta& p : procedureDirette()) {
        for (Esito e : {Esito::Riuscita, Esito::RifiutoEcu, Esito::GuastoBridge}) {
            SCOPED_TRACE(std::string(p.nome) + " / case " + std::to_string(static_cast<int>(e)));
            Bridge b;
            ModPipe::BancoCorrente = 1;
            if (e == Esito::RifiutoEcu)
                b.fallisciAlla = 0;  // the bridge gave the first frame up
            if (e == Esito::GuastoBridge)
                b.guastaAlla = 0;  // the bridge's answer to it cannot be read
            EXPECT_EQ(p.esegui(), e == Esito::Riuscita);
            // Proves that a frame was sent, so that the failure happened after the switch to
            // direct mode. A procedure that gave up earlier would otherwise satisfy the check of
            // the returned mode without testing anything.
            ASSERT_FALSE(b.comandi().empty());
            modoRipristinato(b, 1);
        }
    }
}

TEST_F(Procedure, FailedRestoreIsNeverLost)
{
    // State 3 stands for a program that is connected. The failed restore is expected to raise
    // RichiestaConnessione, so that flag is set to 0 before each procedure, or the request of the
    // previous one would hide a missing one.
    ModMain::StatoConnessione = 3;
    for (const ProceduraDiretta& p : procedureDirette()) {
        SCOPED_TRACE(p.nome);
        Bridge b;
        ModPipe::BancoCorrente = 1;
        b.ripristinoGuasto = true;
        ModMain::RichiestaConnessione = 0;
        // Where the result depends on the restore it fails; elsewhere it
        // stands, and the reconnect request sets the bridge's mode afresh.
        EXPECT_EQ(p.esegui(), p.riuscitaSenzaRipristino);
        EXPECT_EQ(ModMain::RichiestaConnessione, 1);
    }
    // A program already going offline is not sent to connect again.
    Bridge b;
    b.ripristinoGuasto = true;
    ModMain::RichiestaConnessione = 0;
    // With the offline request pending the clear still reports success, yet RichiestaConnessione
    // has to stay 0. The two lines at the end put the statics back, since SetUp does not touch
    // them.
    ModMain::RichiestaOffline = 1;
    EXPECT_TRUE(ModBlck::CancellaErroriEcu());
    EXPECT_EQ(ModMain::RichiestaConnessione, 0);
    ModMain::RichiestaOffline = 0;
    ModMain::StatoConnessione = 0;
}

TEST_F(Procedure, CompensationBlocksBySelectorAndFirmware)
{
    // The write frames are prepared in advance and the procedure sends them as they stand. All
    // five are filled, so a block missing from the record was left out by the selector, the
    // firmware or a failure, and not for want of a frame.
    ModBlck::TramaScritturaBlocco8 = frame(0x3A, std::string(32, '\1'));
    ModBlck::TramaScritturaBlocco7 = frame(0x39, std::string(32, '\1'));
    ModBlck::TramaScritturaBlocco9 = frame(0x3B, std::string(64, '\1'));
    ModBlck::TramaScritturaBlocco13 = frame(0x5E, std::string(64, '\1'));
    ModBlck::TramaScritturaBlocco16 = frame(0x77, std::string(64, '\1'));
    {
        Bridge b;
        // Selector 5 with firmware value 0 leaves nothing to write. That counts as success, and
        // not even a mode request reaches the bridge.
        ModBlck::TabellaCompensazioneScelta = 5;
        ModMain::EcuVerNewMka = 0;
        EXPECT_TRUE(ModBlck::ScriviBlocchiCompensazione());
        EXPECT_TRUE(b.registro.empty());
    }
    {
        Bridge b;
        ModBlck::TabellaCompensazioneScelta = 0;
        ModMain::EcuVerNewMka = -1;
        // The refusal of 0x3B ends the chain. The first two writes, 0x3A and 0x39, are followed by
        // 0x37 and 0x36, but after 0x3B nothing more is sent, so the frames with 0x5E and 0x77 do
        // not appear.
        b.fallisciComando = 0x3B;
        EXPECT_FALSE(ModBlck::ScriviBlocchiCompensazione());
        EXPECT_EQ(b.comandi(), (std::vector<int>{0x3A, 0x37, 0x39, 0x36, 0x3B}));
    }
    ModBlck::TabellaCompensazioneScelta = 0;
}

TEST_F(Procedure, SingleCommandsClearTheirTableOnlyOnSuccess)
{
    Bridge b;
    ModBlck::TabellaTRisult = "x";
    ASSERT_EQ(ModBlck::InviaComandoEcu40(), 0);
    ASSERT_EQ(b.registro.size(), 1u);
    // The payload is 120 zero bytes, so the frame has 120 + 5 = 125 bytes and its length byte says
    // 120 + 3 = 123. The record holds this one request, which shows that the command goes out
    // without a mode switch around it.
    EXPECT_EQ(b.registro[0].dati.size(), 125u);
    EXPECT_EQ(static_cast<uint8_t>(b.registro[0].dati[2]), 123);
    EXPECT_EQ(b.registro[0].payload(), std::string(120, '\0'));
    EXPECT_TRUE(ModBlck::TabellaTRisult.empty());

    int sbiancato = 0;
    ModBlck::SbiancaObdMobile = [&] { ++sbiancato; };
    ModBlck::TabellaTBenz = "x";
    b.fallisciComando = 0x1D;
    // On a refusal both effects of the command must be missing: the table keeps its text and the
    // SbiancaObdMobile hook is not called. The hook refers to the local counter, so it has to be
    // removed before the test ends.
    EXPECT_NE(ModBlck::InviaComandoEcu1D(), 0);
    EXPECT_EQ(ModBlck::TabellaTBenz, "x");
    EXPECT_EQ(sbiancato, 0);
    ModBlck::SbiancaObdMobile = nullptr;
}

// The four tables come from separate frames but are handed over together. A failure at index 2,
// the third frame, must leave all four strings as they were, including those whose answers had
// already arrived.
TEST_F(Procedure, SampleTablesAllOrNothing)
{
    Bridge b;
    std::string t[4] = {"a", "b", "c", "d"};
    b.fallisciAlla = 2;
    EXPECT_NE(ModBlck::LeggiTabelleCampioni(t[0], t[1], t[2], t[3]), 0);
    EXPECT_EQ(t[0] + t[1] + t[2] + t[3], "abcd");
    modoRipristinato(b, 0);
    b.fallisciAlla = -1;
    ASSERT_EQ(ModBlck::LeggiTabelleCampioni(t[0], t[1], t[2], t[3]), 0);
    // Index 3 is where a frame carries its command, so the strings hold whole answer frames and
    // not bare payloads. The third comes from 0x20 and the fourth from 0x1F, an order that is
    // easily swapped by mistake.
    EXPECT_EQ(static_cast<uint8_t>(t[2][3]), 0x20);
    EXPECT_EQ(static_cast<uint8_t>(t[3][3]), 0x1F);
}

// ---- Gas map ----

TEST_F(Procedure, MapReadSendsTheFivePiecesThenTheConfiguration)
{
    // The map is 23 by 24 cells, 552 bytes, read in five pieces. Each payload is the offset, low
    // byte first, and the length: 4A 01 6E is offset 330 and 110 bytes. The last piece takes 112
    // bytes, because 440 + 112 = 552.
    Bridge b;
    ModBlck::MappaGas m{};
    ModBlck::Configurazione16 c{};
    b.ecu.cfg[3] = 9;
    ASSERT_EQ(ModBlck::LeggiMappa(m, c), 0);
    std::vector<std::string> payload;
    for (const auto& v : b.con(0x12))
        payload.push_back(toHex(v.payload()));
    EXPECT_EQ(payload, (std::vector<std::string>{"00 00 6E", "6E 00 6E", "DC 00 6E", "4A 01 6E", "B8 01 70"}));
    EXPECT_EQ(b.comandi().back(), 0x31);
    modoRipristinato(b, 0);
    // The bytes run down the 23 rows of one column before the next column starts, so cell
    // [row][column] is byte column * 23 + row. Cell [5][10] is 10 * 23 + 5 = 235 and the last
    // cell, [22][23], is 23 * 23 + 22 = 551.
    EXPECT_EQ(m[5][10], static_cast<uint8_t>(b.ecu.mappa[235]));
    EXPECT_EQ(m[22][23], static_cast<uint8_t>(b.ecu.mappa[551]));
    EXPECT_EQ(c[3], 9);
}

// A changed cell is mapped to its piece, and just that piece is written with 0x13 and read back
// with 0x12. Row 5, column 10 is byte 235 and falls in the piece at 220; the last cell, byte 551,
// falls in the one at 440.
TEST_F(Procedure, MapWriteSendsOnlyTheChangedPieces)
{
    struct Caso {
        const char* nome;
        int riga, colonna;
        bool forza;
        std::vector<int> pezzi;  // offsets written
    };
    const Caso casi[] = {
        {"unchanged", -1, -1, false, {}},
        {"row 5 column 10", 5, 10, false, {220}},
        {"last cell", 22, 23, false, {440}},
        {"forced", -1, -1, true, {0, 110, 220, 330, 440}},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        Bridge b;
        ModBlck::MappaGas m{}, rif{};
        ModBlck::Configurazione16 c{}, crif{};
        // The read comes first so that the program knows what the ECU holds and can tell changed
        // pieces from unchanged ones. Its frames are then dropped from the record, which leaves
        // those of the write.
        ASSERT_EQ(ModBlck::LeggiMappa(m, c), 0);
        b.registro.clear();
        if (caso.riga >= 0)
            m[static_cast<size_t>(caso.riga)][static_cast<size_t>(caso.colonna)] ^= 1;
        ASSERT_TRUE(ModBlck::ScriviMappa(m, rif, c, crif, caso.forza));
        std::vector<int> scritti, letti;
        // The casts matter because char may be signed. Offset 440 travels as B8 01: taken as
        // unsigned it is 184 + 256 = 440, while a negative low byte would give 184.
        for (const auto& v : b.con(0x13))
            scritti.push_back(static_cast<uint8_t>(v.payload()[0]) + 256 * static_cast<uint8_t>(v.payload()[1]));
        for (const auto& v : b.con(0x12))
            letti.push_back(static_cast<uint8_t>(v.payload()[0]) + 256 * static_cast<uint8_t>(v.payload()[1]));
        EXPECT_EQ(scritti, caso.pezzi);
        EXPECT_EQ(letti, caso.pezzi);
        EXPECT_EQ(b.con(0x32).size(), caso.forza ? 1u : 0u);
        if (caso.pezzi.empty() && !caso.forza) {
            // With nothing to send, the two requests left are the switch to direct mode and the
            // return to the saved one.
            EXPECT_EQ(b.registro.size(), 2u);
        }
        if (caso.riga == 22) {
            EXPECT_EQ(b.con(0x13)[0].payload().size(), 3u + 112u);
        }
        // MappaInTesto lays the cells out in the ECU's byte order, so this one comparison shows
        // that the edited map and the memory of the fake ECU agree after the write.
        EXPECT_EQ(ModBlck::MappaInTesto(m), b.ecu.mappa);
    }
}

TEST_F(Procedure, MapWriteRefusedIsSentAgainByTheNextWrite)
{
    Bridge b;
    ModBlck::MappaGas m{}, rif{};
    ModBlck::Configurazione16 c{}, crif{};
    ASSERT_EQ(ModBlck::LeggiMappa(m, c), 0);
    // The editor's undo copy already holds the edit: it must not hide it.
    m[5][10] = 7;
    rif = m;
    b.fallisciComando = 0x13;
    // Just the first 0x13 is refused, so the second call of ScriviMappa can succeed on the same
    // bridge.
    b.fallisciVolte = 1;
    const uint8_t ecu = static_cast<uint8_t>(b.ecu.mappa[235]);
    EXPECT_FALSE(ModBlck::ScriviMappa(m, rif, c, crif, false));
    modoRipristinato(b, 0);
    // The map shows what the ECU holds; the edit made again goes out.
    EXPECT_EQ(m[5][10], ecu);
    // Pieces are reported by index and not by offset: byte 235 lies in piece 235 / 110 = 2.
    EXPECT_EQ(ModBlck::UltimaVerificaMappa.pezziMappa, std::vector<int>{2});
    m[5][10] = 7;
    b.registro.clear();
    ASSERT_TRUE(ModBlck::ScriviMappa(m, rif, c, crif, false));
    ASSERT_EQ(b.con(0x13).size(), 1u);
    EXPECT_EQ(b.ecu.mappa[235], 7);
}

TEST_F(Procedure, MapWriteReadBackOtherwiseThanWrittenFailsAndKeepsWhatTheEcuHolds)
{
    Bridge b;
    ModBlck::MappaGas m{}, rif{};
    ModBlck::Configurazione16 c{}, crif{};
    ASSERT_EQ(ModBlck::LeggiMappa(m, c), 0);
    m[0][0] = 1;
    // The ECU clips what it stores.
    b.sostituisci = [&](const std::string& f) {
        // The map data starts at index 7 of the frame, after four header bytes and three of offset
        // and length. Byte 0 is stored as 5 whatever was sent, and the other 109 bytes are copied
        // from index 8 on. The write is still acknowledged, so just the read-back can reveal the
        // difference.
        if (static_cast<uint8_t>(f[3]) == 0x13)
            b.ecu.mappa[0] = 5, b.ecu.mappa.replace(1, 109, f.substr(8, 109));
        return static_cast<uint8_t>(f[3]) == 0x13 ? fintobridge::frameRisposta(0x13, {}) : std::string();
    };
    // A piece read back otherwise than written did not take: the write
    // fails, and the map holds what the ECU stored.
    EXPECT_FALSE(ModBlck::ScriviMappa(m, rif, c, crif, false));
    EXPECT_EQ(m[0][0], 5);
    EXPECT_EQ(ModBlck::UltimaVerificaMappa.pezziMappa, std::vector<int>{0});
    // The read-back itself worked, and that is reported apart from a piece that differs. Both
    // cases make ScriviMappa return false, so this flag is what tells them apart.
    EXPECT_FALSE(ModBlck::UltimaVerificaMappa.letturaFallita);

    // A failure reading back piece 3 leaves the pieces the ECU acked as
    // they were sent.
    b.sostituisci = nullptr;
    m[0][20] ^= 1;  // piece 3 (byte 460 is piece 4; byte 20*23 = 460)
    m[14][15] ^= 1; // byte 15*23+14 = 359: piece 3
    // The copy is taken after the edits. The later comparison therefore demands that the edited
    // cells stay as sent when 0x12 fails, instead of going back to their earlier values.
    const auto prima = m;
    b.fallisciComando = 0x12;
    EXPECT_FALSE(ModBlck::ScriviMappa(m, rif, c, crif, false));
    EXPECT_EQ(m, prima);
    modoRipristinato(b, 0);
}

// ---- Axes ----

TEST_F(Procedure, AxesAndVectorsConvertBothWays)
{
    // The long vectors, 128 and 180 entries, hold for each position the index of the axis point in
    // force there. The short ones are the axes themselves, 24 and 23 points. The last argument of
    // VerificaAssi picks the direction: false builds the vectors from the axes, true the axes from
    // the vectors.
    std::array<uint8_t, 128> vr{};
    std::array<uint8_t, 180> vt{};
    std::array<uint8_t, 24> ar{};
    std::array<uint8_t, 23> at{};
    for (int k = 0; k < 24; ++k)
        ar[static_cast<size_t>(k)] = static_cast<uint8_t>(2 * k);
    for (int k = 0; k < 23; ++k)
        at[static_cast<size_t>(k)] = static_cast<uint8_t>(3 * k);
    ASSERT_TRUE(ModBlck::VerificaAssi(vr, vt, ar, at, false));
    EXPECT_EQ(vr[0], 0);
    // Point k lies at 2 * k, so point 22 is at 44 and point 23 at 46. Entry 45 still belongs to
    // point 22, entry 46 is the first of point 23, and the last point holds up to entry 127.
    EXPECT_EQ(vr[45], 22);
    EXPECT_EQ(vr[46], 23);
    EXPECT_EQ(vr[127], 23);
    std::array<uint8_t, 24> ar2{};
    std::array<uint8_t, 23> at2{};
    ASSERT_TRUE(ModBlck::VerificaAssi(vr, vt, ar2, at2, true));
    EXPECT_EQ(ar2, ar);
    EXPECT_EQ(at2, at);

    // A point on the last entry survives the round trip.
    ar[23] = 127;
    ASSERT_TRUE(ModBlck::VerificaAssi(vr, vt, ar, at, false));
    ASSERT_TRUE(ModBlck::VerificaAssi(vr, vt, ar2, at2, true));
    EXPECT_EQ(ar2[23], 127);
}

TEST_F(Procedure, BadAxesAndVectorsChangeNothing)
{
    std::array<uint8_t, 128> vr{};
    std::array<uint8_t, 180> vt{};
    std::array<uint8_t, 24> ar{};
    std::array<uint8_t, 23> at{};
    for (int k = 0; k < 24; ++k)
        ar[static_cast<size_t>(k)] = static_cast<uint8_t>(2 * k);
    for (int k = 0; k < 23; ++k)
        at[static_cast<size_t>(k)] = static_cast<uint8_t>(3 * k);
    ASSERT_TRUE(ModBlck::VerificaAssi(vr, vt, ar, at, false));
    const auto vr0 = vr;
    const auto vt0 = vt;
    auto arBad = ar;
    // Points 0 and 1 now share position 0. An axis has to rise strictly, since two points in one
    // place would leave the first without any entry in the vector.
    arBad[1] = 0;
    EXPECT_FALSE(ModBlck::VerificaAssi(vr, vt, arBad, at, false));
    EXPECT_EQ(vr, vr0);
    auto vtBad = vt;
    vtBad[2] = 2;  // 0, 0, 2: a jump by two
    auto ar3 = ar;
    EXPECT_FALSE(ModBlck::VerificaAssi(vr, vtBad, ar3, at, true));
    EXPECT_EQ(ar3, ar);
    EXPECT_EQ(vt, vt0);
    // Each of the two refusals shows one message, and the accepted conversion before them shows
    // none.
    EXPECT_EQ(messaggi.size(), 2u);
}

// Writes both tables and then reads them back: 128 bytes in two halves of 64 with 0x4C and 0x4B,
// 180 bytes in two halves of 90 with 0x4F and 0x4E. The caller's arrays must end with the bytes
// that were read, even where they differ from those sent.
TEST_F(Procedure, AxisWriteEndsWithWhatTheEcuReturns)
{
    Bridge b;
    std::array<uint8_t, 128> vr{};
    std::array<uint8_t, 180> vt{};
    vr.fill(1);
    b.sostituisci = [](const std::string& f) {
        // The ECU answers 0x4B with its own bytes whatever was written.
        if (static_cast<uint8_t>(f[3]) == 0x4B)
            return fintobridge::frameRisposta(0x4B, std::string(64, '\x09'));
        return std::string();
    };
    ASSERT_EQ(ModBlck::LeggiScriviTabelleAssi(vr, vt, true), 0);
    EXPECT_EQ(b.comandi(), (std::vector<int>{0x4C, 0x4C, 0x4F, 0x4F, 0x4B, 0x4B, 0x4E, 0x4E}));
    // The second half starts at offset 90, low byte first, and has 90 bytes, hence 5A 00 5A.
    EXPECT_EQ(toHex(b.con(0x4F)[1].payload().substr(0, 3)), "5A 00 5A");
    // Entry 100 was sent as 1 and lies in the second half of 64, so the value 9 shows that this
    // half too was replaced by the answer.
    EXPECT_EQ(vr[100], 9);
    EXPECT_EQ(vt[179], static_cast<uint8_t>(b.ecu.tinj[179]));
}

// ---- Configuration tables ----

TEST_F(Procedure, ConfigurationBytesTakeTheEcuAnswer)
{
    // ScriviTabella16 sends the bytes with 0x32 and reads them back with 0x31. The value 0x33 goes
    // out and 0x44 comes back, and both the working copy and the stored one must take 0x44.
    Bridge b;
    ModBlck::Configurazione16 scr{}, cfg{};
    scr[2] = 0x33;
    b.sostituisci = [](const std::string& f) {
        return static_cast<uint8_t>(f[3]) == 0x31 ? fintobridge::frameRisposta(0x31, std::string(16, '\x44')) : std::string();
    };
    ASSERT_TRUE(ModBlck::ScriviTabella16(scr, cfg));
    EXPECT_EQ(b.comandi(), (std::vector<int>{0x32, 0x31}));
    EXPECT_EQ(b.con(0x32)[0].payload()[2], 0x33);
    EXPECT_EQ(cfg[2], 0x44);
    EXPECT_EQ(scr[2], 0x44);

    // A read-back of another length is no copy of the bytes: nothing changes.
    for (size_t n : {15u, 17u}) {
        // One byte too few and one too many are both refused, so the length has to be exactly 16.
        // After each failure the two copies still hold 0x44 and no part of the new answer.
        SCOPED_TRACE(n);
        b.sostituisci = [n](const std::string& f) {
            return static_cast<uint8_t>(f[3]) == 0x31 ? fintobridge::frameRisposta(0x31, std::string(n, '\x55')) : std::string();
        };
        EXPECT_FALSE(ModBlck::ScriviTabella16(scr, cfg));
        EXPECT_EQ(cfg[2], 0x44);
        EXPECT_EQ(scr[0], 0x44);
    }
}

TEST_F(Procedure, AdaptiveTablesOfTheWrongSizeAreAFailure)
{
    Bridge b;
    std::string t = "old";
    // The answer arrives as a well-formed frame but carries 120 bytes, which is not the size
    // expected for 0x64. It must count as a failure and leave the caller's old text alone.
    b.sostituisci = [](const std::string& f) {
        return static_cast<uint8_t>(f[3]) == 0x64 ? fintobridge::frameRisposta(0x64, std::string(120, '\1')) : std::string();
    };
    EXPECT_NE(ModBlck::LeggiTabella64(t), 0);
    EXPECT_EQ(t, "old");
    b.sostituisci = nullptr;
    b.ecu.ext[0x66][200] = 5;
    ASSERT_EQ(ModBlck::LeggiTabella66(t), 0);
    ASSERT_EQ(t.size(), 240u);
    // Position 200 lies beyond the first 120 bytes, so the value 5 shows that the later part of
    // the table lands at its right place in the 240.
    EXPECT_EQ(t[200], 5);
}

TEST_F(Procedure, ResultTableWriteAndClear)
{
    Bridge b;
    std::string t(240, '\3');
    ASSERT_EQ(ModBlck::LeggiScriviTabella67(t, true, false), 0);
    EXPECT_EQ(b.comandi(), (std::vector<int>{0x68, 0x68, 0x67, 0x67}));
    // The 240 bytes travel as two halves of 120, each preceded by its number, 0 or 1. The read
    // requests carry just that number, so the second one is the single byte 01.
    EXPECT_EQ(b.con(0x68)[1].payload(), std::string(1, '\1') + std::string(120, '\3'));
    EXPECT_EQ(toHex(b.con(0x67)[1].payload()), "01");

    // A clear the ECU did not take leaves the table as the ECU still has it.
    b.fallisciComando = 0x68;
    // The second flag asks for a clear. The string may become zeros just when the ECU has taken
    // the write; until then it goes on showing the values the ECU still holds.
    EXPECT_EQ(ModBlck::LeggiScriviTabella67(t, true, true), 4);
    EXPECT_EQ(t, std::string(240, '\3'));
    modoRipristinato(b, 0);
    b.fallisciComando = -1;
    ASSERT_EQ(ModBlck::LeggiScriviTabella67(t, true, true), 0);
    EXPECT_EQ(t, std::string(240, '\0'));

    // A table of any other size is never cut into halves.
    std::string corta(10, '\1');
    b.registro.clear();
    EXPECT_NE(ModBlck::LeggiScriviTabella65(corta, true, false), 0);
    // The size is checked before anything is sent, so not even the mode switch is on record.
    EXPECT_TRUE(b.registro.empty());
}

TEST_F(Procedure, LockMask)
{
    Bridge b;
    std::string m;
    ASSERT_EQ(ModBlck::LeggiScriviTabella84(m, false), 0);
    EXPECT_EQ(b.comandi(), std::vector<int>{0x85});
    // One frame between the mode switch and its return makes three requests, and the mask read has
    // 30 bytes.
    EXPECT_EQ(b.registro.size(), 3u);
    EXPECT_EQ(m.size(), 30u);

    // Here the switch to direct mode itself is refused. No ECU command may follow it, because the
    // bridge would still be in its old mode.
    b.fallisciModo = true;
    b.registro.clear();
    EXPECT_EQ(ModBlck::LeggiScriviTabella84(m, true), 4);
    EXPECT_TRUE(b.comandi().empty());
}

// ---- Changeover and sequence ----

TEST_F(Procedure, ChangeoverFromPetrolToGas)
{
    Bridge b;
    // Block 2 as the ECU reports it: asked 0, reported 0, bit clear; the
    // ECU follows the request on the second poll.
    int letture = 0;
    // Counts the reads of block 2. The first two belong to the preparation of the writes and the
    // third is the first poll, so the ECU reports 3 from the fourth read on. An empty string
    // leaves the other commands to the normal answers of the fake.
    b.sostituisci = [&](const std::string& f) {
        if (static_cast<uint8_t>(f[3]) != 0x0D)
            return std::string();
        std::string d = b.ecu.blocchi[0x0D];
        ++letture;
        if (letture >= 4)
            d[1] = 3;
        return fintobridge::frameRisposta(0x0D, d);
    };
    b.ecu.blocchi[0x0D].assign(b.ecu.blocchi[0x0D].size(), '\0');
    ASSERT_TRUE(ModBlck::InvertiComandoCommutazione());
    EXPECT_EQ(b.comandi(), (std::vector<int>{0x0D, 0x0E, 0x10, 0x0D, 0x0E, 0x10, 0x0D, 0x0D, 0x10}));
    const auto scritture = b.con(0x10);
    // The three writes of 0x10 have different tasks: the first sets bit 0 of byte 2, the second
    // asks for 3 in byte 0, and the last clears the bit again once the polls have seen the change.
    EXPECT_EQ(scritture[0].payload()[2] & 1, 1);
    EXPECT_EQ(scritture[1].payload()[0], 3);
    EXPECT_EQ(scritture[2].payload()[2] & 1, 0);
    modoRipristinato(b, 0);
}

TEST_F(Procedure, ChangeoverThatNeverComesPollsEightTimes)
{
    Bridge b;
    b.ecu.blocchi[0x0D].assign(b.ecu.blocchi[0x0D].size(), '\0');
    int n = 0;
    b.sostituisci = [&](const std::string& f) {
        // The left side of the && is tested first, so n counts just the reads of 0x0D. From the
        // second one on the bit is set, but the reported value stays 0 and the changeover never
        // shows.
        if (static_cast<uint8_t>(f[3]) == 0x0D && n++ >= 1) {
            std::string d = b.ecu.blocchi[0x0D];
            d[2] |= 1;
            return fintobridge::frameRisposta(0x0D, d);
        }
        return std::string();
    };
    ASSERT_TRUE(ModBlck::InvertiComandoCommutazione());
    // Two reads come before the writes, then eight polls, ten in all. The procedure ends after the
    // eighth poll instead of waiting on, and still returns true.
    EXPECT_EQ(b.con(0x0D).size(), 2u + 8u);
}

TEST_F(Procedure, SequenceAcquisitionFrames)
{
    Bridge b;
    ModBlck::AttesaGlobaleUsec = 250000;
    ModBlck::MolAttesaGlobale = 20;
    std::string risposta;
    ASSERT_TRUE(ModBlck::AcquisisciSequenza(0x5C, 4, risposta));
    ASSERT_EQ(b.registro.size(), 6u);
    // The wait is stretched for the slow answer: 250000 / 1000 = 250, times 20 = 5000, which is
    // 0x1388 and travels low byte first. After the frame the normal 250, or FA, is set again,
    // before 0x6E is sent and the mode is returned.
    EXPECT_EQ(toHex(b.registro[1].dati), "88 13 00 00");
    EXPECT_EQ(toHex(b.registro[2].dati), toHex(hex("41 02 04 5C 04") + std::string(1, static_cast<char>(0x41 ^ 0x02 ^ 0x04 ^ 0x5C ^ 0x04))));
    EXPECT_EQ(toHex(b.registro[3].dati), "FA 00 00 00");
    EXPECT_EQ(b.registro[4].comando(), 0x6E);
    modoRipristinato(b, 0);
    EXPECT_EQ(risposta, fintobridge::frameRisposta(0x5C, {}));

    // A failed normal wait keeps the new answer, and the mode still goes back.
    b.registro.clear();
    b.fallisciAttesa = 1;
    risposta.clear();
    EXPECT_FALSE(ModBlck::AcquisisciSequenza(0x5C, 1, risposta));
    EXPECT_FALSE(risposta.empty());
}

TEST_F(Procedure, SequencePreparation)
{
    auto& b3 = ModBlck::BlocchiEcu[3].Valori;
    auto& b15 = ModBlck::BlocchiEcu[15].Valori;
    ASSERT_GT(b15.size(), 81u);
    // The test sets block values of the image directly: 4 cylinders, and the firing order 0, 2, 3,
    // 1 in values 78 to 81. The size check above keeps these writes inside the vector.
    b3[1] = 4;
    b15[77] = 0;
    b15[78] = 0, b15[79] = 2, b15[80] = 3, b15[81] = 1;
    ASSERT_TRUE(ModBlck::PreparaSequenza());
    std::vector<int> valori, indici;
    for (const auto& e : ModBlck::ModificheBlocco15)
        valori.push_back(e.Valore), indici.push_back(e.Indice);
    // The first four values name the cylinder that follows each one in the order 0, 2, 3, 1: after
    // 0 comes 2, after 1 the order wraps to 0, after 2 comes 3 and after 3 comes 1. Places 4 to 7
    // have no cylinder and keep their own number.
    EXPECT_EQ(valori, (std::vector<int>{2, 0, 3, 1, 4, 5, 6, 7}));
    EXPECT_EQ(indici, (std::vector<int>{6, 7, 8, 9, 10, 11, 12, 13}));

    std::vector<uint8_t> t;
    ModBlck::OrdinaSequenza(t, {0, 2, 3, 1}, false, 3);
    // With false the table names the cylinder before each one: 1 before 0, 3 before 1, 0 before 2
    // and 2 before 3. The last argument is the highest cylinder index, so the table gets one entry
    // more than that.
    EXPECT_EQ(t, (std::vector<uint8_t>{1, 3, 0, 2}));
    // Indices beyond the last cylinder are ignored, not written past the table.
    ModBlck::OrdinaSequenza(t, {0, 9, 1}, true, 2);
    EXPECT_EQ(t.size(), 3u);

    int mostrato = 0;
    ModBlck::MostraSequenzaImpossibile = [&] { ++mostrato; };
    b15[77] = 1;
    EXPECT_FALSE(ModBlck::PreparaSequenza());
    EXPECT_EQ(mostrato, 1);
    // A refusal does not leave the eight changes of the earlier success behind. The list shrinks
    // to a single entry with index -1.
    ASSERT_EQ(ModBlck::ModificheBlocco15.size(), 1u);
    EXPECT_EQ(ModBlck::ModificheBlocco15[0].Indice, -1);
    ModBlck::MostraSequenzaImpossibile = nullptr;
}

// The six version bytes may contain 0x20, which is also the space character. The product word must
// therefore be looked for behind them, not after the first space found. The cases place 0x20 in
// the day and in both halves of the year, and also fix how two versions compare.
TEST_F(Procedure, ProductWordAfterTheVersionBytes)
{
    const std::vector<std::string> righe = {
        "[TESTER]", ecutext::bytesToHex(fintobridge::frameRisposta(0x21, hex("05 71 03 03 20 15") + " KVRQ QN MKB   ")),
    };
    struct Caso {
        const char* nome;
        std::string bcd;
        bool atteso;
    };
    const Caso casi[] = {
        {"same", "05 71 03 03 20 15", true},
        {"built on the 20th", "05 71 20 03 20 15", true},
        {"built in 2020", "05 71 01 01 20 20", true},
        {"older year", "05 71 03 03 20 14", false},
        {"newer major", "06 00 01 01 20 10", true},
        {"character 3 lower", "05 71 02 03 20 15", false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(ModMain::VersioneFirmwareMinimaDaRighe(righe, hex(c.bcd) + " KVRQ QN MKB ", "[TESTER]"), c.atteso);
    }
    EXPECT_FALSE(ModMain::VersioneFirmwareMinimaDaRighe(righe, hex("05 71 03 03 20 15") + " OTHER QN MKB", "[TESTER]"));
}

}  // namespace

namespace {

// Adds helpers for the injector procedure, which steers the injectors through slots in block 3.
// The tests set up the state on the ECU side, run the procedure and then decode the slots from
// each 0x11 write.
class Iniettori : public Procedure {
protected:
    // Block 3's slot values as each 0x11 write carried them.
    std::vector<std::vector<int32_t>> scritture(const Bridge& b, std::initializer_list<int> slot)
    {
        std::vector<std::vector<int32_t>> r;
        for (const auto& v : b.con(0x11)) {
            // Decoding goes into a copy, so the image under test stays untouched. The decoder
            // expects an answer frame, so the written payload is first wrapped as if it had been
            // the answer to 0x0E.
            BloccoEcu c = ModBlck::BlocchiEcu[3];
            DecodificaIn(fintobridge::frameRisposta(0x0E, v.payload()), c);
            std::vector<int32_t> s;
            for (int i : slot)
                s.push_back(c.Valori[static_cast<size_t>(i)]);
            r.push_back(s);
        }
        return r;
    }
    static void DecodificaIn(const std::string& f, BloccoEcu& c) { ModBlck::DecodificaBlocco(f, c); }
    // The ECU moves the block-3 value written as 2 on to 3 by itself.
    static void passaDa2A3(Bridge& b, int valore)
    {
        // Posizioni is 6 ahead of the payload index, and in a request the payload starts at index
        // 4. The slot's byte is therefore f[4 + dato] in the frame and p[dato] once the header and
        // the checksum are cut off.
        const size_t dato = static_cast<size_t>(ModBlck::BlocchiEcu[3].Posizioni[static_cast<size_t>(valore)] - 6);
        b.sostituisci = [&b, dato](const std::string& f) {
            if (static_cast<uint8_t>(f[3]) != 0x11 || static_cast<uint8_t>(f[4 + dato]) != 2)
                return std::string();
            std::string p = f.substr(4, f.size() - 5);
            p[dato] = 3;
            b.ecu.blocchi[0x0E] = p;
            return fintobridge::frameRisposta(0x11, {});
        };
    }
    // Sets block 2 value 1 (the reported fuel) and block 3 slots in the ECU.
    void prepara(Bridge& b, int carburante, std::vector<std::pair<int, int>> slot)
    {
        // Just the fake ECU is changed here; the image learns these values when the procedure
        // reads the blocks. Block 3 is encoded from a zeroed copy with 4 cylinders, so slots that
        // are not named start at 0.
        std::string& d2 = b.ecu.blocchi[0x0D];
        d2.assign(d2.size(), '\0');
        d2[1] = static_cast<char>(carburante);
        BloccoEcu c = ModBlck::BlocchiEcu[3];
        c.Valori.assign(c.Valori.size(), 0);
        c.Valori[1] = 4;
        for (auto [i, v] : slot)
            c.Valori[static_cast<size_t>(i)] = v;
        std::string enc;
        ModBlck::CodificaBlocco(enc, c);
        b.ecu.blocchi[0x0E] = enc;
    }
};

TEST_F(Iniettori, NothingToDo)
{
    Bridge b;
    ModBlck::ComandoIniettori = 0;
    ModBlck::ValoreIniettore = 3;
    EXPECT_FALSE(ModBlck::EseguiTestIniettore());
    EXPECT_TRUE(b.registro.empty());
    // With no command pending the requested value stays at 3. It is reset to -1 just when a
    // command has been carried out.
    EXPECT_EQ(ModBlck::ValoreIniettore, 3);
}

TEST_F(Iniettori, SwitchOnOneInjectorOnGas)
{
    Bridge b;
    prepara(b, 3, {{14, 0}});
    passaDa2A3(b, 14);
    ModBlck::ComandoIniettori = 1;
    ModBlck::IniettoreScelto = 2;
    ModBlck::ValoreIniettore = 3;
    ASSERT_TRUE(ModBlck::EseguiTestIniettore());
    // Injector i uses slot 16 - i, so injector 2 is slot 14. Switching on from 0 takes the writes
    // 1 and 2; the step to 3 is made by the ECU and is seen when the block is read again.
    EXPECT_EQ(scritture(b, {14}), (std::vector<std::vector<int32_t>>{{1}, {2}}));
    EXPECT_EQ(ModBlck::BlocchiEcu[3].Valori[14], 3);
    EXPECT_EQ(ModBlck::ComandoIniettori, 0);
    EXPECT_EQ(ModBlck::ValoreIniettore, -1);
    modoRipristinato(b, 0);
}

// One injector (cylinder 0, slot 16) by the wanted state, the fuel the ECU
// reports and the slot's state: the slot values written, in order, and the
// state block 3 of the image ends with.
TEST_F(Iniettori, OneInjectorByWantedState)
{
    struct Caso {
        int carburante, voluto, da;
        std::vector<int32_t> scritti;
        int32_t fine;
    };
    // On gas, going from 0 to 4 writes 1 and 2, lets the ECU reach 3 and then writes 4; starting
    // at 1 skips the first write. Combinations with an empty list leave the slot as it is, even
    // when it differs from the wanted state, such as wanted 3 from 1.
    const Caso casi[] = {
        {3, 0, 3, {0}, 0},        {3, 0, 4, {0}, 0},       {3, 0, 0, {}, 0},     {3, 0, 1, {}, 1},
        {3, 0, 2, {}, 2},         {3, 3, 0, {1, 2}, 3},    {3, 3, 4, {3}, 3},    {3, 3, 1, {}, 1},
        {3, 3, 3, {}, 3},         {3, 4, 0, {1, 2, 4}, 4}, {3, 4, 1, {2, 4}, 4}, {3, 4, 3, {4}, 4},
        {3, 4, 2, {}, 2},         {3, 4, 4, {}, 4},
        // On petrol block 3 is written once, changed or not (a slot written
        // as 2 the ECU moves on to 3).
        {0, 0, 1, {0}, 0},        {0, 0, 2, {2}, 3},       {0, 3, 0, {1}, 1},    {0, 4, 0, {0}, 0},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE("fuel " + std::to_string(c.carburante) + ", wanted " + std::to_string(c.voluto) + ", from " +
                     std::to_string(c.da));
        Bridge b;
        prepara(b, c.carburante, {{16, c.da}});
        passaDa2A3(b, 16);
        ModBlck::ComandoIniettori = 1;
        ModBlck::IniettoreScelto = 0;
        ModBlck::ValoreIniettore = static_cast<int16_t>(c.voluto);
        ASSERT_TRUE(ModBlck::EseguiTestIniettore());
        std::vector<int32_t> scritti;
        for (const auto& v : scritture(b, {16}))
            scritti.push_back(v[0]);
        EXPECT_EQ(scritti, c.scritti);
        EXPECT_EQ(ModBlck::BlocchiEcu[3].Valori[16], c.fine);
        EXPECT_EQ(ModBlck::ValoreIniettore, -1);
        modoRipristinato(b, 0);
    }
}

TEST_F(Iniettori, CylinderCountChangeStepsEverySlot)
{
    Bridge b;
    prepara(b, 3, {{16, 0}, {15, 0}, {14, 4}, {13, 3}});
    ModBlck::ValoriBlocco3Cilindri.clear();
    ModBlck::ComandoIniettori = 2;
    ModBlck::IniettoreScelto = 4;
    ModBlck::ValoreIniettore = 3;
    ASSERT_TRUE(ModBlck::EseguiTestIniettore());
    // Slots 16 and 15 climb from 0 through 1 to 2, slot 14 goes from 4 straight to 3, and slot 13
    // is already there. The helper that moves 2 on to 3 is not installed here, so the third write
    // finds the slots still at 2 and repeats them.
    EXPECT_EQ(scritture(b, {16, 15, 14, 13}),
              (std::vector<std::vector<int32_t>>{{1, 1, 3, 3}, {2, 2, 3, 3}, {2, 2, 3, 3}}));
}

TEST_F(Iniettori, NeitherFuelWithLiveFlagWritesNothing)
{
    Bridge b;
    // Fuel 1 is neither petrol, 0, nor gas, 3. With value 37 of block 1 set, the procedure reads
    // the blocks, ending with 0x0E, and returns true without writing a slot.
    prepara(b, 1, {{16, 0}});
    ModBlck::BlocchiEcu[1].Valori[37] = 1;
    ModBlck::ComandoIniettori = 1;
    ModBlck::IniettoreScelto = 0;
    ModBlck::ValoreIniettore = 3;
    ASSERT_TRUE(ModBlck::EseguiTestIniettore());
    EXPECT_TRUE(b.con(0x11).empty());
    EXPECT_EQ(b.comandi().back(), 0x0E);
}

}  // namespace
