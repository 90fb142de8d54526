// The ECU procedures through the real bridge program and the simulated ECU:
// the link client starts Linkhop on pipes, Linkhop talks to ecusim on a
// pseudo-terminal. Two simulated ECUs with different contents sit on COM1
// and COM2, so a configuration saved from one can be loaded into the other.
#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "core/FileCodificati.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/EcuText.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "integration/BridgeRig.h"
#include "platform/Process.h"
#include "platform/Pty.h"
#include "platform/TextFile.h"
#include "platform/Wait.h"

namespace fs = std::filesystem;

namespace {

// Root of the staged programs: KVR_STAGE when it is set, otherwise "stage" under the current
// directory. Programs and SetObd.ini come from its bin folder, templates from lng.
fs::path stage()
{
    const char* s = std::getenv("KVR_STAGE");
    return s ? fs::path(s) : fs::current_path() / "stage";
}

// The test entry's application (the bridge client's waits run its events).
QApplication& app()
{
    return *qApp;
}

// Runs one ecusim process and learns from its output which pseudo-terminal it serves. The object
// owns the process, so it must live as long as the bridge uses that terminal.
class Simulatore {
public:
    // Returns true only when both the terminal line and the ready text have come, within about 30
    // seconds; pty is set only then. The extra arguments go after the fixed ones.
    bool avvia(const std::string& seme, const std::vector<std::string>& altri = {})
    {
        std::vector<std::string> args = {"--defs", (stage() / "bin" / "SetObd.ini").string(), "--seed", seme,
                                         "--set", "rx_gap_ms=1000", "--fast"};
        args.insert(args.end(), altri.begin(), altri.end());
        if (!p_.start((stage() / "bin" / "ecusim").string(), args))
            return false;
        std::string out;
        const auto fine = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Output may come in pieces, so it is gathered in out and searched as a whole each round:
        // "ECUSIM RE" followed by "ADY" is still found.
        while (out.find("ECUSIM READY") == std::string::npos && std::chrono::steady_clock::now() < fine) {
            // The wait is limited to 100 ms so that the deadline and an exit of the process are
            // noticed even when nothing is printed.
            if (p_.bytesAvailable() == 0)
                platform::waitReadable({p_.readFd()}, 100);
            out += p_.read(4096);
            // An exited process ends the loop only when no output is left to read, as its last
            // bytes may hold the text looked for.
            if (!p_.running() && p_.bytesAvailable() == 0)
                break;
        }
        const size_t a = out.find("ECUSIM PTY ");
        if (a == std::string::npos || out.find("ECUSIM READY") == std::string::npos)
            return false;
        // The path starts 11 characters after a, the length of "ECUSIM PTY ", and ends before the
        // line feed. With a = 0 and "/dev/pts/5", the line feed is at 21, so 21 - 0 - 11 = 10
        // characters are taken.
        pty = out.substr(a + 11, out.find('\n', a) - a - 11);
        return true;
    }
    ~Simulatore()
    {
        if (p_.pid() > 0)
            p_.kill(2000);
    }
    std::string pty;

private:
    platform::ChildProcess p_;
};

// The state under test sits in globals of ModMain, ModBlck and ModPipe that outlast a test, so
// SetUp puts back those it depends on. A test calls connetti before it uses the ECU image.
class ProcedureReali : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        // Messages are answered at once and their texts kept, so no test waits for a user and a
        // test can require that none appeared.
        msgbox::setSink([this](const msgbox::Request& r) {
            messaggi.push_back(r.text);
            return msgbox::Ok;
        });
        std::random_device rd;
        dir = fs::temp_directory_path() / ("kvr_proc_" + std::to_string(rd()));
        fs::create_directories(dir);
        const std::string lng = (stage() / "lng").string();
        ModMain::FileDefinizioniBlocchi = (stage() / "bin" / "SetObd.ini").string();
        ModMain::FileDefaultGpl = lng + "/06 LPG_ZR100-MAPPA.xqn";
        ModMain::FileDefaultMetano = lng + "/02 CNG_ZR200.xqn";
        ModMain::SuffissoModelloConfigurazione = ".xqn";
        ModMain::FileBackupConfigurazione = (dir / "qn.tmp").string();
        ModBlck::CaricaDefinizioniBlocchi(ModMain::FileDefinizioniBlocchi);
        ModBlck::DimenticaMappaConfermata();
        ModMain::EcuVerNewMka = -1;
        ModMain::EcuVerDatiIn = -1;
        ModMain::TipoHardware = 2;
        // The first ECU refuses the petrol-sample table write, which no
        // other test sends it.
        ASSERT_TRUE(a.avvia(ModMain::FileDefaultGpl, {"--fault", "status=0xFE cmd=0x89 always"}));
        ASSERT_TRUE(b.avvia(ModMain::FileDefaultMetano));
        platform::writeLines((dir / "SetCom.ini").string(), {"[LOG]", "1", "[AttesaGlobale_usec]", "1000000"});
        // Both simulators must have started by now, since their terminal paths are known only
        // after avvia succeeds.
        platform::writeLines((dir / "PortMap.ini").string(), {"[COM1]", a.pty, "[COM2]", b.pty});
        // The bridge runs from a copy in the test's own folder, beside the settings just written;
        // contaNelLog looks for its log there too.
        fs::copy_file(stage() / "bin" / "Linkhop", dir / "Linkhop", fs::copy_options::overwrite_existing);
        ModPipe::AvviaBridgeDa((dir / "Linkhop").string());
        ModMain::StatoConnessione = 0;
    }
    void TearDown() override
    {
        // The bridge is ended before the folder it runs from is removed. The message sink is
        // cleared because it holds a pointer to this fixture.
        ModPipe::InviaComando(1, {}, ModBlck::AttesaPipeUsec);
        ModPipe::TerminaBridge();
        msgbox::setSink(nullptr);
        ModMain::OperazioneRichiesta = 0;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Connects on the port and reads the whole image as the connection does.
    void connetti(int porta)
    {
        ModPipe::InviaComando(2, {}, ModBlck::AttesaPipeUsec);
        std::string ids;
        // Joins the non-empty entries with "//" between them: "A", "" and "B" give "A//B".
        for (const auto& id : ModBlck::TabellaFirmware)
            if (!id.empty())
                ids += (ids.empty() ? "" : "//") + id;
        ASSERT_EQ(ModPipe::InviaComando(10, ids, ModBlck::AttesaPipeUsec), 0);
        const auto insisti = [porta](const std::function<int()>& f) { return rig::Insisti(f, static_cast<uint8_t>(porta)); };
        ASSERT_EQ(rig::Connetti(static_cast<uint8_t>(porta)), 0);
        ModMain::StatoConnessione = 2;
        ASSERT_EQ(insisti([] { return ModBlck::InviaComandoSemplice(0x21); }), 0);
        const std::string& r = ModPipe::UltimaRisposta;
        // Block 0 is cut from the raw reply without its first 5 bytes and its last one: a reply of
        // 20 bytes leaves 14, from index 5 to 18. Since r is a reference and not a copy, the cut
        // is stored before another command goes out.
        ModBlck::BlocchiEcu[0].RispostaGrezza = r.substr(5, r.size() - 6);
        ModBlck::ModoDiretto modo;
        ASSERT_EQ(modo.Esito(), 0);
        // Starts at 1 because block 0 is already filled. These reads run while modo is in effect,
        // and its restore is checked before the tables are read.
        for (size_t i = 1; i < ModBlck::BlocchiEcu.size(); ++i)
            ASSERT_EQ(insisti([&] { return ModBlck::LeggiBloccoDaEcu(i); }), 0) << "block " << i;
        ASSERT_EQ(modo.Ripristina(), 0);
        ASSERT_EQ(insisti([&] { return ModBlck::LeggiMappa(ModBlck::MappaIniezione, ModBlck::ByteConfigurazione); }), 0);
        ASSERT_EQ(insisti([&] { return ModBlck::LeggiScriviTabelleAssi(ModBlck::VettoreRpm, ModBlck::VettoreTInj, false); }), 0);
        ASSERT_EQ(insisti([&] { return ModBlck::LeggiTabella64(ModBlck::TabellaTGasExt); }), 0);
        ASSERT_EQ(insisti([&] { return ModBlck::LeggiTabella66(ModBlck::TabellaTIstoExt); }), 0);
        ASSERT_EQ(insisti([&] { return ModBlck::LeggiScriviTabella65(ModBlck::TabellaTBenzExt, false, false); }), 0);
        ASSERT_EQ(insisti([&] { return ModBlck::LeggiScriviTabella67(ModBlck::TabellaTRisultExt, false, false); }), 0);
        ASSERT_EQ(insisti([&] { return ModBlck::LeggiScriviTabella84(ModBlck::MascheraCelleBloccate, false); }), 0);
        EXPECT_EQ(ModPipe::BancoCorrente, 0);
    }

    // What both ECUs must agree on after a load: the map, the configuration
    // bytes, the vectors, the adaptive result table, the lock mask and the
    // settings blocks the load writes whole.
    struct Immagine {
        std::string mappa, cfg, rpm, tinj, risultato, maschera;
        std::vector<std::string> blocchi;
        bool operator==(const Immagine&) const = default;
    };
    // Copies the program's globals and asks the ECU nothing, so it shows what the ECU holds only
    // right after connetti.
    Immagine immagine()
    {
        Immagine i;
        i.mappa = ModBlck::MappaInTesto(ModBlck::MappaIniezione);
        i.cfg.assign(ModBlck::ByteConfigurazione.begin(), ModBlck::ByteConfigurazione.end());
        i.rpm.assign(ModBlck::VettoreRpm.begin(), ModBlck::VettoreRpm.end());
        i.tinj.assign(ModBlck::VettoreTInj.begin(), ModBlck::VettoreTInj.end());
        i.risultato = ModBlck::TabellaTRisultExt;
        i.maschera = ModBlck::MascheraCelleBloccate;
        // The entries of blocchi follow this list, so a difference at index 3 means block 9.
        for (size_t n : {6, 7, 8, 9, 11, 13, 14, 16})
            i.blocchi.push_back(ModBlck::BlocchiEcu[n].RispostaGrezza);
        return i;
    }

    // Counts how often nome occurs in the bridge's log so far; a log that can't be read counts as
    // 0. The log covers the whole session, so a caller compares the counts from before and after a
    // step.
    size_t contaNelLog(const std::string& nome)
    {
        const std::string log = platform::readFileBytes((dir / "RxTx.TXT").string()).value_or("");
        size_t n = 0;
        for (size_t p = log.find(nome); p != std::string::npos; p = log.find(nome, p + 1))
            ++n;
        return n;
    }

    fs::path dir;
    Simulatore a, b;
    std::vector<std::string> messaggi;
};

TEST_F(ProcedureReali, OneMapCellWritesOnePiece)
{
    connetti(1);
    ModBlck::Mappa rif = ModBlck::MappaIniezione;
    // XOR with a nonzero value changes the cell whatever it held, for example 0x20 to 0x31, so the
    // map differs from rif in exactly this cell.
    ModBlck::MappaIniezione[5][10] ^= 0x11;
    const auto voluta = ModBlck::MappaIniezione;
    const size_t prima = contaNelLog("CMD_WRT_TBL_COR");
    ModBlck::Configurazione16 cfgRif = ModBlck::ByteConfigurazione;
    ASSERT_TRUE(ModBlck::ScriviMappa(ModBlck::MappaIniezione, rif, ModBlck::ByteConfigurazione, cfgRif, false));
    EXPECT_EQ(contaNelLog("CMD_WRT_TBL_COR") - prima, 1u);
    // Fresh variables receive the map, so the comparison is with what the ECU returns and not with
    // the program's edited copy.
    ModBlck::MappaGas letta{};
    ModBlck::Configurazione16 cfg{};
    ASSERT_EQ(ModBlck::LeggiMappa(letta, cfg), 0);
    EXPECT_EQ(letta, voluta);
    EXPECT_TRUE(messaggi.empty());
}

TEST_F(ProcedureReali, RefusedWriteGivesTheBridgeItsModeBack)
{
    connetti(1);
    const std::string prima = ModBlck::TabellaTBenzExt;
    std::string tab(240, '\5');
    EXPECT_EQ(ModBlck::LeggiScriviTabella65(tab, true, false), 4);
    // The refused write must leave the caller's buffer as it was.
    EXPECT_EQ(tab, std::string(240, '\5'));
    // The bridge answered the restore in its saved mode, not in direct mode.
    EXPECT_EQ(ModPipe::BancoCorrente, 0);
    EXPECT_EQ(ModPipe::IstruzioneRisposta, 4);
    // The bridge gave the link up with the refused frame; the program is
    // asked to connect again, and after that the ECU still has its table.
    EXPECT_EQ(ModMain::RichiestaConnessione, 1);
    // The test clears the request by hand and reconnects itself. connetti then reads the table
    // again, so the last check compares the ECU's content with that from before the refusal.
    ModMain::RichiestaConnessione = 0;
    connetti(1);
    EXPECT_EQ(ModBlck::TabellaTBenzExt, prima);
}

TEST_F(ProcedureReali, SaveFromOneEcuLoadIntoAnother)
{
    connetti(1);
    // Something of this ECU's own that a copy must carry.
    ModBlck::MappaIniezione[0][0] = 77;
    ModBlck::Mappa rif = ModBlck::MappaIniezione;
    ModBlck::Configurazione16 cfgRif = ModBlck::ByteConfigurazione;
    ASSERT_TRUE(ModBlck::ScriviMappa(ModBlck::MappaIniezione, rif, ModBlck::ByteConfigurazione, cfgRif, true));
    std::string tab(240, '\0');
    // The values 0 to 6 repeat along the table, so a shifted or shortened copy would not match.
    for (size_t i = 0; i < 240; ++i)
        tab[i] = static_cast<char>(i % 7);
    ASSERT_EQ(ModBlck::LeggiScriviTabella67(tab, true, false), 0);
    // The write sent tab only, so the program's own copy is brought level with the ECU before the
    // save.
    ModBlck::TabellaTRisultExt = tab;
    const std::string file = (dir / "copy.cqn").string();
    ASSERT_TRUE(ModMain::SalvaEcuSuFile(file));
    // Reading everything again makes primaEcu what the first ECU really holds, not what the
    // program believes it wrote.
    connetti(1);
    const Immagine primaEcu = immagine();

    connetti(2);
    // If the two ECUs already agreed, the comparisons after the load would prove nothing.
    ASSERT_NE(immagine(), primaEcu);
    ModMain::OperazioneRichiesta = 18;
    ASSERT_TRUE(ModMain::ScriviFileSuEcu(file, false));
    // The second ECU is read afresh, so values that the load left in the globals cannot pass for
    // its content.
    connetti(2);
    const Immagine secondaEcu = immagine();
    // The parts are compared one by one so that a failure tells which of them was not carried
    // over.
    EXPECT_EQ(secondaEcu.mappa, primaEcu.mappa);
    EXPECT_EQ(secondaEcu.cfg, primaEcu.cfg);
    EXPECT_EQ(secondaEcu.rpm, primaEcu.rpm);
    EXPECT_EQ(secondaEcu.tinj, primaEcu.tinj);
    EXPECT_EQ(secondaEcu.risultato, primaEcu.risultato);
    EXPECT_EQ(secondaEcu.maschera, primaEcu.maschera);
    EXPECT_EQ(secondaEcu.blocchi, primaEcu.blocchi);
    EXPECT_TRUE(messaggi.empty());
}

TEST_F(ProcedureReali, EveryTemplateLoads)
{
    connetti(2);
    ModMain::OperazioneRichiesta = 18;
    int n = 0;
    // The templates are loaded one after another without reconnecting, so each load starts from
    // the state the one before it left.
    for (const auto& e : fs::directory_iterator(stage() / "lng")) {
        if (e.path().extension() != ".xqn")
            continue;
        SCOPED_TRACE(e.path().string());
        ++n;
        EXPECT_TRUE(ModMain::ScriviFileSuEcu(e.path().string(), false));
        EXPECT_EQ(ModPipe::BancoCorrente, 0);
    }
    // Without this check a folder holding no templates would pass.
    EXPECT_GT(n, 0);
    EXPECT_TRUE(messaggi.empty());
}

}  // namespace
