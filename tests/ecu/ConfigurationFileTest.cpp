// Configuration files: the writers, the load into the ECU through the
// recording fake bridge, the section readers, and files of bad content.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "EcuTestUtil.h"
#include "FintoBridge.h"
#include "QtApp.h"
#include "core/ConfigIni.h"
#include "core/FileCodificati.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "ecu/GlobaliProcedure.h"
#include "platform/TextFile.h"

using namespace ecutest;
using fintobridge::Bridge;
namespace fs = std::filesystem;

namespace {

std::string sorgente()
{
    const char* s = std::getenv("KVR_SOURCE_DIR");
    return s ? s : ".";
}

// The text with its CR LF line ends as LF alone.
std::string conFineLf(std::string testo)
{
    for (size_t i = 0; (i = testo.find("\r\n", i)) != std::string::npos;)
        testo.erase(i, 1);
    return testo;
}

// The text in the encoded form: the key line, then each of its CR LF lines
// encoded, the lines joined by `fine`.
std::string inFormaCodificata(const std::string& testo, const std::string& fine)
{
    std::string c = ModCript::CriptaRiga(ModCript::kParolaChiave);
    for (const std::string& r : ModBlck::DividiCrLf(testo))
        c += fine + ModCript::CriptaRiga(r);
    return c;
}

class FileConfigurazione : public ::testing::Test {
protected:
    void SetUp() override
    {
        ecuTestApp();
        fintobridge::caricaDefinizioni();
        msgbox::setSink([](const msgbox::Request&) { return msgbox::Ok; });
        cartella = fs::temp_directory_path() / ("kvr_cfg_" + std::to_string(::getpid()));
        fs::create_directories(cartella);
        ModMain::FileDefinizioniBlocchi = sorgente() + "/data/bin/SetObd.ini";
        ModMain::FileDefaultGpl = sorgente() + "/data/lng/06 LPG_ZR100-MAPPA.xqn";
        ModMain::FileDefaultMetano = sorgente() + "/data/lng/02 CNG_ZR200.xqn";
        ModMain::SuffissoModelloConfigurazione = ".xqn";
        ModMain::FileBackupConfigurazione = (cartella / "qn.tmp").string();
        ModMain::EcuVerNewMka = -1;
        ModMain::EcuVerDatiIn = -1;
        ModMain::TipoHardware = 2;
        ModMain::OperazioneRichiesta = 18;
        ModMain::NotaConfigurazione.clear();
        ModBlck::DimenticaMappaConfermata();
    }
    void TearDown() override
    {
        msgbox::setSink(nullptr);
        ModMain::OperazioneRichiesta = 0;
        fs::remove_all(cartella);
        resetImage();
    }
    std::string percorso(const std::string& nome) const { return (cartella / nome).string(); }
    static std::vector<std::string> righe(const std::string& p) { return platform::readLines(p).value_or(std::vector<std::string>{}); }
    // The image read from the fake ECU as the connection would.
    static void leggiTutto(Bridge& b)
    {
        for (size_t i = 1; i < ModBlck::BlocchiEcu.size(); ++i)
            ModBlck::LeggiBloccoDaEcu(i);
        ModBlck::BlocchiEcu[0].RispostaGrezza = b.ecu.identificazione;
        b.registro.clear();
    }
    fs::path cartella;
};

TEST_F(FileConfigurazione, OfflineSaveLayoutAndNote)
{
    ModMain::NotaConfigurazione = "first line\r\nsecond\n[BLK_2]";
    ModBlck::ByteConfigurazione[0] = 0xAB;
    const auto r = ModMain::RigheMemoria();
    ASSERT_GE(r.size(), 4u + 36u * 2u);
    EXPECT_EQ(r[0], "[INFO]");
    EXPECT_EQ(r[2], "[NOTE]");
    EXPECT_EQ(r[3], "first line second [BLK_2]");
    EXPECT_EQ(r.size(), 4u + 36u * 2u);
    // Rebuilt frames carry their own length byte.
    const auto s = ModMain::LeggiSezioni(r);
    EXPECT_EQ(s.at("[FW]"), "4201042100" "66");  // block 0 never read: no data
    EXPECT_EQ(s.at("[BLK_5]").substr(0, 12), "420114310" "0AB");
    EXPECT_EQ(s.at("[MAP_0]").substr(0, 6), "420172");
    EXPECT_EQ(s.at("[MAP_4]").substr(0, 6), "420174");
    EXPECT_EQ(s.at("[VET_RPM_1]").substr(0, 6), "420144");
    EXPECT_EQ(s.at("[VET_TINJ_0]").substr(0, 6), "42015E");
    EXPECT_EQ(s.count("[TGasExt]"), 0u);

    // A note that looks like a section is never read as one.
    ModMain::NotaConfigurazione = "[BLK_2]";
    const auto r2 = ModMain::RigheMemoria();
    EXPECT_EQ(r2[3], " [BLK_2]");
}

TEST_F(FileConfigurazione, OnlineSaveAdjustsCylindersAndWritesNothingOnFailure)
{
    Bridge b;
    leggiTutto(b);
    std::string& d3 = b.ecu.blocchi[0x0E];
    d3[16] = 2;  // frame position 22
    d3[17] = 0;  // frame position 23
    d3[21] = 0;  // frame position 27
    const std::string p = percorso("a.cqn");
    ASSERT_TRUE(ModMain::SalvaEcuSuFile(p));
    const auto r = righe(p);
    EXPECT_EQ(r.size(), 4u + 41u * 2u);
    const std::string f3 = ecutext::hexToBytes(ModMain::LeggiSezioni(r).at("[BLK_3]"));
    EXPECT_EQ(f3[21], 1);
    EXPECT_EQ(f3[22], 0);
    EXPECT_EQ(f3[26], 1);
    EXPECT_EQ(b.registro.back().istruzione, 4);
    // Its block-3 XOR is the ECU's, no longer the bytes': the file is still
    // whole to the check of every load.
    EXPECT_NE(ModBlck::CalcolaXor(f3.substr(0, f3.size() - 1)), static_cast<uint8_t>(f3.back()));
    EXPECT_EQ(ModMain::ControllaFileConfigurazione(ModBlck::LeggiFileTesto(p)).stato, ModMain::StatoFileConfigurazione::Integro);

    // A failure half way leaves the old file as it was.
    const std::string prima = *platform::readFileBytes(p);
    b.fallisciComando = 0x4E;
    EXPECT_FALSE(ModMain::SalvaEcuSuFile(p));
    EXPECT_EQ(*platform::readFileBytes(p), prima);
    EXPECT_EQ(b.registro.back().istruzione, 4);
    // No temporary file left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(cartella), fs::directory_iterator()), 1);
}

TEST_F(FileConfigurazione, OldFirmwareGetsAnEmptyMultiAirLine)
{
    Bridge b;
    leggiTutto(b);
    ModMain::EcuVerNewMka = 0;
    const std::string p = percorso("old.cqn");
    ASSERT_TRUE(ModMain::SalvaEcuSuFile(p));
    EXPECT_EQ(ModMain::LeggiSezioni(righe(p)).at("[COM_MULTIAIR]"), "");
    EXPECT_TRUE(b.con(0x76).empty());
}

// Save from one ECU, load into another with different contents: the second
// ends up with the first one's map, vectors, tables and settings.
TEST_F(FileConfigurazione, SaveThenLoadCopiesTheImage)
{
    const std::string p = percorso("copy.cqn");

    {
        Bridge a;
        for (size_t i = 0; i < 552; ++i)
            a.ecu.mappa[i] = static_cast<char>(i * 7);
        a.ecu.cfg = std::string(16, '\x11');
        a.ecu.ext[0x67] = std::string(240, '\x05');
        leggiTutto(a);
        ModBlck::TabellaTRisultExt = a.ecu.ext[0x67];
        ModBlck::MascheraCelleBloccate = std::string(30, '\x0F');
        ASSERT_TRUE(ModMain::SalvaEcuSuFile(p));
        Bridge b;
        leggiTutto(b);  // the image now shows the second ECU
        ASSERT_NE(b.ecu.mappa, a.ecu.mappa);
        ASSERT_TRUE(ModMain::ScriviFileSuEcu(p, false));
        EXPECT_EQ(b.ecu.mappa, a.ecu.mappa);
        EXPECT_EQ(b.ecu.cfg, a.ecu.cfg);
        EXPECT_EQ(b.ecu.rpm, a.ecu.rpm);
        EXPECT_EQ(b.ecu.tinj, a.ecu.tinj);
        EXPECT_EQ(b.ecu.ext[0x67], a.ecu.ext[0x67]);
        EXPECT_EQ(b.ecu.maschera, std::string(30, '\x0F'));
        for (int cmd : {0x3C, 0x36, 0x37, 0x38, 0x5D, 0x41, 0x62})
            EXPECT_EQ(b.ecu.blocchi[cmd], a.ecu.blocchi[cmd]) << cmd;
        // Ordinary file: the adaptive petrol samples are cleared, not loaded;
        // the flash save closes the load and the mode goes back.
        EXPECT_EQ(b.con(0x87).size(), 1u);
        EXPECT_TRUE(b.con(0x1D).empty());
        EXPECT_EQ(b.con(0x15).size(), 1u);
        EXPECT_EQ(b.registro.back().istruzione, 4);
    }
}

TEST_F(FileConfigurazione, MapResetWritesOnlyMapAndVectors)
{
    Bridge b;
    leggiTutto(b);
    const std::string p = percorso("m.cqn");
    ASSERT_TRUE(ModMain::SalvaEcuSuFile(p));
    b.registro.clear();
    ModMain::OperazioneRichiesta = 17;
    ASSERT_TRUE(ModMain::ScriviFileSuEcu(p, false));
    // What the ECU holds of each section read first (what it goes back on
    // if the load does not take), each write read back before the save to
    // flash, and all of it again after the save.
    const std::vector<int> letture{0x12, 0x12, 0x12, 0x12, 0x12, 0x4B, 0x4B, 0x4E, 0x4E};
    std::vector<int> attesi = letture;
    for (int c : {0x13, 0x13, 0x13, 0x13, 0x13, 0x4C, 0x4C, 0x4F, 0x4F}) attesi.push_back(c);
    attesi.insert(attesi.end(), letture.begin(), letture.end());
    attesi.push_back(0x15);
    attesi.insert(attesi.end(), letture.begin(), letture.end());
    EXPECT_EQ(b.comandi(), attesi);

    ModMain::OperazioneRichiesta = 53;
    b.registro.clear();
    ASSERT_TRUE(ModMain::ScriviFileSuEcu(p, false));
    EXPECT_EQ(b.comandi(), (std::vector<int>{0x37, 0x36, 0x38, 0x5D, 0x76, 0x3A, 0x39, 0x3B, 0x5E, 0x77, 0x37, 0x36, 0x38,
                                             0x5D, 0x76, 0x15, 0x37, 0x36, 0x38, 0x5D, 0x76}));
}

TEST_F(FileConfigurazione, ObdFlagIsClearedForTheSaveAndSetAfter)
{
    Bridge b;
    b.ecu.blocchi[0x0D][2] = 0x04;
    leggiTutto(b);
    const std::string p = percorso("obd.cqn");
    ASSERT_TRUE(ModMain::SalvaEcuSuFile(p));
    b.registro.clear();
    ASSERT_TRUE(ModMain::ScriviFileSuEcu(p, false));
    const auto w = b.con(0x10);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].payload()[2] & 0x04, 0);
    EXPECT_EQ(w[0].payload()[0], 0);
    EXPECT_EQ(w[1].payload()[2] & 0x04, 0x04);
}

TEST_F(FileConfigurazione, FailedLoadTogglesTheChangeoverBack)
{
    Bridge b;
    leggiTutto(b);
    const std::string p = percorso("g.cqn");
    ASSERT_TRUE(ModMain::SalvaEcuSuFile(p));
    ModBlck::BlocchiEcu[2].Valori[1] = 3;  // engine on gas
    b.registro.clear();
    b.fallisciComando = 0x13;
    EXPECT_FALSE(ModMain::ScriviFileSuEcu(p, false));
    // Two changeovers (each opens with a read of blocks 2 and 3 and reads
    // them again after its first write), the last after the failed write,
    // besides the reads of what the ECU held before the writes (blocks 2
    // and 3 first); no flash save.
    int aperture = 0;
    const auto c = b.comandi();
    for (size_t i = 0; i + 1 < c.size(); ++i)
        aperture += (c[i] == 0x0D && c[i + 1] == 0x0E) ? 1 : 0;
    EXPECT_EQ(aperture, 5);
    EXPECT_TRUE(b.con(0x15).empty());
    EXPECT_EQ(b.registro.back().istruzione, 4);
}

TEST_F(FileConfigurazione, EveryTemplateIsSoundAndAdaptedToTheCylinders)
{
    ModBlck::BlocchiEcu[5].Valori[6] = 6;
    int n = 0;
    for (const auto& e : fs::directory_iterator(sorgente() + "/data/lng")) {
        if (e.path().extension() != ".xqn")
            continue;
        SCOPED_TRACE(e.path().string());
        ++n;
        const auto piano = ModMain::PreparaCaricamento(ModBlck::LeggiFileTesto(e.path().string()), e.path().string(), false);
        ASSERT_TRUE(piano.valido) << piano.motivo;
        EXPECT_TRUE(piano.modello);
        const std::string& d3 = piano.voci[1].trama;
        ASSERT_GT(d3.size(), 26u);
        EXPECT_EQ(d3[4], 6);
        EXPECT_EQ(d3[5], 6);
        for (int k = 16; k <= 21; ++k)
            EXPECT_EQ(d3[static_cast<size_t>(4 + k)], 1) << k;
        EXPECT_EQ(d3[4 + 14], 0);
        EXPECT_EQ(d3[4 + 15], 0);
    }
    EXPECT_GT(n, 0);
}

TEST_F(FileConfigurazione, UnsoundFilesAreRefusedBeforeAnyWrite)
{
    Bridge b;
    leggiTutto(b);
    const std::string buono = percorso("good.cqn");
    ASSERT_TRUE(ModMain::SalvaEcuSuFile(buono));
    const auto base = righe(buono);
    auto con = [&](const std::string& sezione, const std::string& dati) {
        auto r = base;
        for (size_t i = 0; i + 1 < r.size(); ++i)
            if (r[i] == sezione)
                r[i + 1] = dati;
        return r;
    };
    auto senza = [&](const std::string& sezione) {
        std::vector<std::string> r;
        for (size_t i = 0; i < base.size(); ++i) {
            if (base[i] == sezione) {
                ++i;
                continue;
            }
            r.push_back(base[i]);
        }
        return r;
    };
    const std::string map0 = ModMain::LeggiSezioni(base).at("[MAP_0]");
    struct Caso {
        const char* nome;
        std::vector<std::string> righe;
    };
    const std::vector<Caso> casi = {
        {"odd hex", con("[MAP_0]", map0.substr(1))},
        {"not hex", con("[BLK_2]", "42ZZ")},
        {"truncated piece", con("[MAP_0]", map0.substr(0, 100))},
        {"length byte lies", con("[MAP_2]", "4201FF120000")},
        {"wrong table size", con("[TRisultExt]", "0102")},
        {"missing block 2", senza("[BLK_2]")},
        {"truncated file", std::vector<std::string>(base.begin(), base.begin() + 9)},
        {"binary", {std::string("\x00\xFF[BLK_2]\x01", 11), "\x80\x81", "[BLK_3]"}},
        {"empty", {}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const std::string p = percorso("bad.cqn");
        ASSERT_TRUE(platform::writeLines(p, c.righe));
        b.registro.clear();
        EXPECT_FALSE(ModMain::ScriviFileSuEcu(p, false));
        EXPECT_TRUE(b.registro.empty());
    }
    // Unknown sections are passed over.
    auto extra = base;
    extra.push_back("[SOMETHING_NEW]");
    extra.push_back("0102");
    extra.push_back("");
    EXPECT_TRUE(ModMain::PreparaCaricamento(extra, buono, false).valido) << ModMain::PreparaCaricamento(extra, buono, false).motivo;
}

// The whole file is checked before anything of it is used: every section's
// frame, and every section a whole file of this product (or of the earlier
// edition) holds.
TEST_F(FileConfigurazione, TheWholeFileIsCheckedBeforeItsFirstWrite)
{
    using S = ModMain::StatoFileConfigurazione;
    const std::string lpg = sorgente() + "/data/lng/06 LPG_ZR100-MAPPA.xqn";
    const auto base = ModBlck::LeggiFileTesto(lpg);
    // The file cut after its line `riga` and `piu` lines more (with their
    // line breaks); a negative count cuts the line after it that many
    // characters short, with no line break after.
    auto finoA = [&](const std::string& riga, int piu) {
        const auto it = std::find(base.begin(), base.end(), riga);
        EXPECT_NE(it, base.end()) << riga;
        std::vector<std::string> r(base.begin(), it + 1 + std::max(piu, 0));
        r.push_back(piu < 0 ? (it + 1)->substr(0, (it + 1)->size() + static_cast<size_t>(piu)) : "");
        return r;
    };
    auto senza = [&](std::initializer_list<const char*> sezioni) {
        std::vector<std::string> r;
        for (size_t i = 0; i < base.size(); ++i) {
            if (std::find(sezioni.begin(), sezioni.end(), base[i]) != sezioni.end()) {
                ++i;
                continue;
            }
            r.push_back(base[i]);
        }
        return r;
    };
    auto cambia = [&](const std::string& sezione, size_t cifra) {
        auto r = base;
        auto it = std::find(r.begin(), r.end(), sezione) + 1;
        (*it)[cifra] = (*it)[cifra] == '0' ? '1' : '0';
        return r;
    };
    struct Caso {
        const char* nome;
        std::vector<std::string> righe;
        S stato;
        const char* sezione;
    };
    const Caso casi[] = {
        {"the template", base, S::Integro, ""},
        // The earlier edition saves none of this edition's sections and
        // tables: its file is whole without them.
        {"the earlier edition's file",
         senza({"[TRisultExt]", "[TGasExt]", "[TBenzExt]", "[TIstoExt]", "[BitBloccaMappa]", "[BLK_DINST]",
                "[OBD_DATA_DAT3]", "[OBD_DATA_VAR]", "[OBD_ERR]", "[OBD_INFO_ERR]"}),
         S::Integro, ""},
        {"saved offline: no adaptive tables",
         senza({"[TRisultExt]", "[TGasExt]", "[TBenzExt]", "[TIstoExt]", "[BitBloccaMappa]"}), S::Integro, ""},
        {"cut after [BLK_6]", finoA("[BLK_6]", 1), S::Troncato, "[MAP_0]"},
        {"cut after [MAP_1]", finoA("[MAP_1]", 1), S::Troncato, "[MAP_2]"},
        {"cut before [TBenz]", finoA("[EMULA_LAMBDA]", 1), S::Troncato, "[TBenz]"},
        {"cut inside the line of [TBenz]", finoA("[TBenz]", -7), S::Troncato, "[TBenz]"},
        {"cut after a section's name", finoA("[TGas]", 0), S::Troncato, "[TGas]"},
        {"one adaptive table missing", senza({"[TGasExt]"}), S::Troncato, "[TGasExt]"},
        {"one section of this edition missing", senza({"[OBD_ERR]"}), S::Troncato, "[OBD_ERR]"},
        {"adaptive tables without this edition's sections",
         senza({"[BLK_DINST]", "[OBD_DATA_VAR]", "[OBD_DATA_DAT3]", "[OBD_ERR]", "[OBD_INFO_ERR]"}), S::Troncato,
         "[BLK_DINST]"},
        {"an XOR that does not match", cambia("[COM_GAS]", 20), S::Danneggiato, "[COM_GAS]"},
        {"a length byte that does not match", cambia("[RIT_COM]", 5), S::Danneggiato, "[RIT_COM]"},
        {"a start byte that is no answer's", cambia("[BLK_2]", 1), S::Danneggiato, "[BLK_2]"},
        {"the sibling product's template", ModBlck::LeggiFileTesto(sorgente() + "/data/lng/06 LPG_ZR100-MAPPA.xvx"), S::AltroProdotto,
         "[FW]"},
        {"cut after its head", finoA("[INFO]", 1), S::Troncato, "[FW]"},
        {"the sibling product's template cut short",
         [&] {
             auto r = ModBlck::LeggiFileTesto(sorgente() + "/data/lng/06 LPG_ZR100-MAPPA.xvx");
             r.resize(30);
             return r;
         }(),
         S::AltroProdotto, "[FW]"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const auto esito = ModMain::ControllaFileConfigurazione(c.righe);
        EXPECT_EQ(esito.stato, c.stato);
        EXPECT_EQ(esito.sezione, c.sezione);
    }

    // The load into the ECU: a refused file sends nothing, not even the
    // changeover off gas, and says why; the next load forgets it.
    Bridge b;
    leggiTutto(b);
    ModBlck::BlocchiEcu[2].Valori[1] = 3;  // on gas
    const std::string p = percorso("cut.cqn");
    ASSERT_TRUE(platform::writeLines(p, finoA("[MAP_1]", 1)));
    b.registro.clear();
    EXPECT_FALSE(ModMain::ScriviFileSuEcu(p, false));
    EXPECT_TRUE(b.registro.empty());
    EXPECT_EQ(ModMain::UltimoFileRifiutato.stato, S::Troncato);
    EXPECT_EQ(ModMain::UltimoFileRifiutato.sezione, "[MAP_2]");
    ModBlck::BlocchiEcu[2].Valori[1] = 0;
    EXPECT_TRUE(ModMain::ScriviFileSuEcu(lpg, false));
    EXPECT_EQ(ModMain::UltimoFileRifiutato.stato, S::Integro);
}

// A file that is no configuration to check section by section is named
// for what it is, from one read of it.
TEST_F(FileConfigurazione, WhatARefusedFileIsIsNamed)
{
    using S = ModMain::StatoFileConfigurazione;
    const std::string lpg = sorgente() + "/data/lng/06 LPG_ZR100-MAPPA.xqn";
    const std::string testo = *platform::readFileBytes(lpg);
    std::string casuali;
    for (uint32_t x = 12345; casuali.size() < 8192;) {
        x = x * 1103515245u + 12345u;
        casuali.push_back(static_cast<char>(x >> 16));
    }
    std::string utf16 = "\xFF\xFE";
    for (char c : testo)
        utf16 += std::string{c, '\0'};
    const std::string lf = conFineLf(testo);
    const std::string codificato = inFormaCodificata(testo, "\n");
    struct Caso {
        const char* nome;
        std::string bytes;
        S stato;
    };
    const Caso casi[] = {
        {"no bytes", "", S::Vuoto},
        {"blank lines", "\r\n  \r\n\t\n", S::Vuoto},
        {"NUL-filled", std::string(8192, '\0'), S::NonConfigurazione},
        {"random bytes", casuali, S::NonConfigurazione},
        {"UTF-16", utf16, S::NonConfigurazione},
        {"a data log", "0 TimerApi_uSec 1000 Now 01/02/2024 10:00:00\r\nCMD_READ_MEM1\r\n0 T 4102032161\r\n0 R 42010C\r\n",
         S::NonConfigurazione},
        {"LF-ended", lf, S::Integro},
        {"encoded with LF ends", codificato, S::Integro},
    };
    const std::string p = percorso("kind.cqn");
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(platform::writeFileBytes(p, c.bytes));
        const auto esito = ModMain::ControllaFileConfigurazione(ModMain::LeggiFileConfigurazione(p));
        EXPECT_EQ(esito.stato, c.stato);
        EXPECT_EQ(esito.sezione, "");
    }
    // Far larger than any configuration: refused from its size alone.
    ASSERT_TRUE(platform::writeFileBytes(p, testo));
    fs::resize_file(p, 300ull << 20);
    const ModBlck::FileTesto grande = ModMain::LeggiFileConfigurazione(p);
    EXPECT_EQ(grande.esito, ModBlck::FileTesto::Esito::TroppoGrande);
    EXPECT_EQ(ModMain::ControllaFileConfigurazione(grande).stato, S::NonConfigurazione);
    Bridge b;
    leggiTutto(b);
    EXPECT_FALSE(ModMain::ScriviFileSuEcu(p, false));
    EXPECT_TRUE(b.registro.empty());
    EXPECT_EQ(ModMain::UltimoFileRifiutato.stato, S::NonConfigurazione);
}

// The lines checked are the lines written: a file with LF line ends, or
// encoded, sends the very requests its plain CR LF twin sends.
TEST_F(FileConfigurazione, LfEndedAndEncodedTwinsWriteWhatThePlainFileWrites)
{
    Bridge b;
    leggiTutto(b);
    const std::string plain = percorso("plain.cqn");
    ASSERT_TRUE(ModMain::SalvaEcuSuFile(plain));
    const std::string testo = *platform::readFileBytes(plain);
    const std::string lf = conFineLf(testo);
    const std::string codificato = inFormaCodificata(testo, "\r\n");
    auto scrivi = [&](const std::string& p) {
        b.registro.clear();
        EXPECT_TRUE(ModMain::ScriviFileSuEcu(p, false)) << p;
        std::vector<std::string> r;
        for (const auto& v : b.registro)
            r.push_back(std::to_string(v.istruzione) + ":" + ecutext::bytesToHex(v.dati));
        return r;
    };
    const auto attese = scrivi(plain);
    ASSERT_GT(attese.size(), 30u);
    for (const auto& [nome, bytes] : {std::pair<const char*, std::string>{"lf.cqn", lf}, {"enc.cqn", codificato}}) {
        SCOPED_TRACE(nome);
        ASSERT_TRUE(platform::writeFileBytes(percorso(nome), bytes));
        EXPECT_EQ(scrivi(percorso(nome)), attese);
    }
}

TEST_F(FileConfigurazione, MapPiecesKeepTheirPlace)
{
    Bridge b;
    leggiTutto(b);
    const std::string p = percorso("map.cqn");
    ASSERT_TRUE(ModMain::SalvaEcuSuFile(p));
    auto r = righe(p);
    for (size_t i = 0; i + 1 < r.size(); ++i)
        if (r[i] == "[MAP_2]")
            r.erase(r.begin() + static_cast<long>(i), r.begin() + static_cast<long>(i) + 2);
    ASSERT_TRUE(platform::writeLines(p, r));
    ModBlck::MappaGas m{};
    for (auto& riga : m)
        riga.fill(0xEE);
    std::vector<int32_t> retta;
    EXPECT_FALSE(ModMain::LeggiMappeDaFile(p, m, retta));
    const std::string t = ModBlck::MappaInTesto(m);
    EXPECT_EQ(t.substr(0, 220), b.ecu.mappa.substr(0, 220));
    EXPECT_EQ(t.substr(220, 110), std::string(110, '\xEE'));
    EXPECT_EQ(t.substr(330), b.ecu.mappa.substr(330));
    EXPECT_EQ(retta.size(), 176u);
    EXPECT_EQ(retta[0], static_cast<uint8_t>(t[0]));
    EXPECT_EQ(retta[175], static_cast<uint8_t>(t[350]) + 256 * static_cast<uint8_t>(t[351]));
}

TEST_F(FileConfigurazione, SectionReaders)
{
    const std::string p = percorso("s.cqn");
    ASSERT_TRUE(platform::writeLines(p, {"[INFO]", "x", "[NOTE]", "[BLK_6]", "[BLK_6]", "4201056E0000", "[BLK_6]", "second", "[blk_6]", "case"}));
    std::string l;
    EXPECT_TRUE(ModMain::LeggiValoreSezione(p, "[BLK_6]", l));
    EXPECT_EQ(l, "4201056E0000");
    EXPECT_FALSE(ModMain::LeggiValoreSezione(p, "[BLK_6] ", l));
    EXPECT_EQ(l, "");
    EXPECT_FALSE(ModMain::LeggiValoreSezione(percorso("none"), "[BLK_6]", l));
    EXPECT_EQ(ModMain::LeggiSezioni(ModBlck::LeggiFileTesto(p)).at("[BLK_6]"), "second");

    const std::string modello = sorgente() + "/data/lng/02 CNG_ZR200.xqn";
    int32_t id = -1;
    const auto prima = ModBlck::BlocchiEcu[15].Valori;
    EXPECT_TRUE(ModMain::LeggiSezioneInBlocco(15, modello, "[BLK_6]", 47, id));
    EXPECT_EQ(ModBlck::BlocchiEcu[15].Valori, prima);
    EXPECT_FALSE(ModMain::LeggiSezioneInBlocco(99, modello, "[BLK_6]", 47, id));
}

TEST_F(FileConfigurazione, AxesFromAFile)
{
    Bridge b;
    leggiTutto(b);
    const std::string p = percorso("ax.cqn");
    ASSERT_TRUE(ModMain::SalvaEcuSuFile(p));
    b.registro.clear();
    ASSERT_TRUE(ModMain::ScriviAssiSuEcu(p));
    EXPECT_EQ(b.comandi(), (std::vector<int>{0x4C, 0x4C, 0x4F, 0x4F, 0x4B, 0x4B, 0x4E, 0x4E}));
    EXPECT_EQ(ModBlck::AsseRpm[1], 5);

    // A write that fails makes the result false even though the read-back works.
    b.fallisciComando = 0x4F;
    b.fallisciVolte = 1;
    EXPECT_FALSE(ModMain::ScriviAssiSuEcu(p));
    // Without vector sections: nothing written, the vectors still read back.
    ASSERT_TRUE(platform::writeLines(p, {"[INFO]", "x"}));
    b.registro.clear();
    EXPECT_TRUE(ModMain::ScriviAssiSuEcu(p));
    EXPECT_EQ(b.comandi(), (std::vector<int>{0x4B, 0x4B, 0x4E, 0x4E}));
}

}  // namespace

#include "ecu/ModMainModelli.h"

namespace {

TEST_F(FileConfigurazione, TemplatesAndDefaultFile)
{
    ModMain::PercorsoBase = sorgente() + "/data";
    int32_t id = 0;
    ASSERT_TRUE(ModMain::LeggiSezioneInBlocco(15, ModMain::PercorsoBase + "/lng/02 CNG_ZR200.xqn", "[BLK_6]", 47, id));
    // Two templates of one id: the one listed last wins; a deleted one is passed over.
    const std::vector<std::string> nomi = {"06 LPG_ZR100-MAPPA", "02 CNG_ZR200", "gone"};
    const std::vector<int32_t> ids = {id, id, id + 1};
    ModBlck::BlocchiEcu[15].Valori[47] = id;
    EXPECT_EQ(ModMain::FileConfigurazioneDefault(nomi, ids), ModMain::PercorsoBase + "/lng/02 CNG_ZR200.xqn");
    ModBlck::BlocchiEcu[15].Valori[47] = id + 1;
    ModBlck::BlocchiEcu[3].Valori[33] = 0x20;
    EXPECT_EQ(ModMain::FileConfigurazioneDefault(nomi, ids), ModMain::FileDefaultMetano);
    // Without arguments: the start routine's lists.
    ModMain::NomiConfigurazioniSistema = nomi;
    ModMain::IdConfigurazioniSistema = ids;
    ModBlck::BlocchiEcu[15].Valori[47] = id;
    EXPECT_EQ(ModMain::FileConfigurazioneDefault(), ModMain::PercorsoBase + "/lng/02 CNG_ZR200.xqn");
    ModMain::NomiConfigurazioniSistema.clear();
    ModMain::IdConfigurazioniSistema.clear();
    EXPECT_EQ(ModMain::FileConfigurazioneDefault(), ModMain::FileDefaultMetano);

    std::array<uint8_t, 128> r{};
    std::array<uint8_t, 180> t{};
    ASSERT_TRUE(ModMain::CaricaAssiDefault(r, t, ModMain::FileDefaultGpl));
    EXPECT_EQ(r[0], 0);
    EXPECT_GT(r[127], 0);
    std::array<uint8_t, 128> r2 = r;
    EXPECT_FALSE(ModMain::CaricaAssiDefault(r2, t, percorso("none")));
    EXPECT_EQ(r2, r);
    // A half whose length byte does not match its bytes is no sound frame.
    auto sezione = [](int cmd, size_t n, char v) { return ecutext::bytesToHex(ModBlck::ComponiRisposta(cmd, std::string(n, v))); };
    std::string storta = ModBlck::ComponiRisposta(0x4B, std::string(64, '\2'));
    storta[2] = static_cast<char>(storta[2] + 1);
    platform::writeLines(percorso("assi.cqn"), {"[VET_RPM_0]", sezione(0x4B, 64, 1), "[VET_RPM_1]", ecutext::bytesToHex(storta),
                                                "[VET_TINJ_0]", sezione(0x4E, 90, 1), "[VET_TINJ_1]", sezione(0x4E, 90, 2)});
    EXPECT_FALSE(ModMain::CaricaAssiDefault(r2, t, percorso("assi.cqn")));
    EXPECT_EQ(r2, r);
}

TEST_F(FileConfigurazione, MapRescaling)
{
    ModMain::Coefficienti c;
    std::array<std::array<int32_t, 24>, 23> m{};
    for (auto& riga : m)
        riga.fill(100);
    const auto prima = m;
    ModMain::ScalaMappa(m, c);  // divisor 0
    EXPECT_EQ(m, prima);
    c.div_fact = 4;
    for (auto& riga : c.m_mappa)
        riga.fill(3);
    for (auto& riga : c.q_mappa)
        riga.fill(2);
    ModMain::ScalaMappa(m, c);
    EXPECT_EQ(m[0][0], 76);  // 300 / 4 + 2 / 4 = 75.5 -> 76
}

TEST_F(FileConfigurazione, LambdaEmulationWrite)
{
    Bridge b;
    ModBlck::ModificheBlocco11 = {ParametroScrittura{5, 0, 0}};
    ASSERT_TRUE(ModEmula::AggiornaEmulazioneLambda());
    EXPECT_EQ(b.comandi(), (std::vector<int>{0x41, 0x42, 0x41}));
    EXPECT_EQ(ModBlck::BlocchiEcu[11].Valori[0], 5);
    EXPECT_EQ(ModBlck::ModificheBlocco11.size(), 1u);
    EXPECT_EQ(ModBlck::ModificheBlocco11[0].Indice, -1);
}

TEST_F(FileConfigurazione, LambdaEmulationWriteRefusedKeepsWhatTheEcuHolds)
{
    Bridge b;
    BloccoEcu ecu = ModBlck::BlocchiEcu[11];
    ModBlck::DecodificaBlocco(fintobridge::frameRisposta(0x41, b.ecu.blocchi[0x41]), ecu);
    ASSERT_NE(ecu.Valori[0], 5);
    ModBlck::ModificheBlocco11 = {ParametroScrittura{5, 0, 0}, ParametroScrittura{1, 1, 0x40}};
    b.fallisciComando = 0x42;
    EXPECT_FALSE(ModEmula::AggiornaEmulazioneLambda());
    EXPECT_EQ(ModBlck::BlocchiEcu[11].Valori, ecu.Valori);
    ASSERT_EQ(ModBlck::ModificheBlocco11.size(), 2u);
    EXPECT_EQ(ModBlck::ModificheBlocco11[0].Valore, 5);
    EXPECT_EQ(b.registro.back().istruzione, 4);
}

TEST_F(FileConfigurazione, MultiAirLineByThreshold)
{
    std::string predefinita;
    ASSERT_TRUE(ModMain::LeggiValoreSezione(ModMain::FileDefaultGpl, "[COM_MULTIAIR]", predefinita));
    ASSERT_FALSE(predefinita.empty());
    auto file = [&](const std::string& nome, const std::string& testo) {
        platform::writeFileBytes(percorso(nome), testo);
        return percorso(nome);
    };
    const std::string p = file("comp.ini", "[COM_MULTIAIR]\r\n#120\r\nAAAA\r\n[COM_MULTIAIR]\r\n#140\r\nBBBB\r\n"
                                           "[COM_MULTIAIR]\r\n#200\r\n");
    struct Caso {
        int32_t valore;
        std::string atteso;
    };
    // The first threshold at least the value; an entry without its data
    // line at the end of the file does not count.
    const Caso casi[] = {{100, "AAAA"}, {120, "AAAA"}, {121, "BBBB"}, {140, "BBBB"}, {141, predefinita}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.valore);
        EXPECT_EQ(ModMain::LeggiCompensazioneMultiAir(c.valore, p), c.atteso);
    }
    EXPECT_EQ(ModMain::LeggiCompensazioneMultiAir(0, percorso("missing.ini")), predefinita);
    EXPECT_EQ(ModMain::LeggiCompensazioneMultiAir(0, file("bad.ini", "[COM_MULTIAIR]\r\n#x\r\nAAAA\r\n")), predefinita);
    // A threshold line needs its "#"; the section is passed over without it.
    EXPECT_EQ(ModMain::LeggiCompensazioneMultiAir(0, file("nohash.ini", "[COM_MULTIAIR]\r\n120\r\nAAAA\r\n")), predefinita);
    // A CNG image takes the CNG default's line.
    ModBlck::BlocchiEcu[3].Valori[33] = 0x20;
    std::string metano;
    ASSERT_TRUE(ModMain::LeggiValoreSezione(ModMain::FileDefaultMetano, "[COM_MULTIAIR]", metano));
    EXPECT_EQ(ModMain::LeggiCompensazioneMultiAir(0, percorso("missing.ini")), metano);
}

}  // namespace

namespace {

// The default file a load takes sections from is checked whole before the
// first write, as the file itself: the LPG default for the sections of the
// OBD scan and error lists a file lacks, the fuel's default for the
// conversion of a file saved by another firmware. Either cut short, nothing
// is sent and the refusal names the default file.
TEST_F(FileConfigurazione, ADefaultFileTheLoadTakesSectionsFromIsCheckedWholeFirst)
{
    const std::string lpg = ModMain::FileDefaultGpl;
    const auto base = ModBlck::LeggiFileTesto(lpg);
    std::vector<std::string> tagliato(base.begin(), std::find(base.begin(), base.end(), "[MAP_2]"));
    const std::string difettoso = percorso("default-cut.xqn");
    ASSERT_TRUE(platform::writeLines(difettoso, tagliato));
    // The earlier edition's file: none of this edition's sections and tables.
    const std::set<std::string> nuove{"[TRisultExt]", "[TGasExt]", "[TBenzExt]", "[TIstoExt]", "[BitBloccaMappa]",
                                      "[BLK_DINST]",  "[OBD_DATA_DAT3]", "[OBD_DATA_VAR]", "[OBD_ERR]", "[OBD_INFO_ERR]"};
    std::vector<std::string> senzaObd;
    for (size_t i = 0; i < base.size(); ++i) {
        if (nuove.count(base[i])) {
            ++i;
            continue;
        }
        senzaObd.push_back(base[i]);
    }
    const int32_t soglia = ModMain::SogliaVerNewMka;
    struct Caso {
        const char* nome;
        std::vector<std::string> file;
        int32_t sogliaNuovo;  // above the file's firmware number: converted
        bool firmwareDelFile;  // the ECU runs the file's firmware (not the recording ECU's own)
    };
    const Caso casi[] = {
        {"a file without the OBD lists", senzaObd, soglia, true},
        {"a file of another firmware to convert", base, 0xFFFF, false},
    };
    Bridge b;
    leggiTutto(b);
    // The template's firmware, which has the OBD scan lists.
    const std::string fw = ModBlck::RispostaDaHex(*(std::find(base.begin(), base.end(), "[FW]") + 1));
    ASSERT_GT(fw.size(), 6u);
    ASSERT_TRUE(ModMain::VersioneFirmwareMinima(fw.substr(5, fw.size() - 6), "[TESTER]"));
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ModBlck::BlocchiEcu[0].RispostaGrezza = c.firmwareDelFile ? fw.substr(5, fw.size() - 6) : b.ecu.identificazione;
        const std::string p = percorso("car.cqn");
        ASSERT_TRUE(platform::writeLines(p, c.file));
        ModMain::SogliaVerNewMka = c.sogliaNuovo;
        // With a sound default the file goes in.
        EXPECT_TRUE(ModMain::ScriviFileSuEcu(p, false));
        // Either fuel's default, whichever the ECU's block 3 names.
        const std::string metano = ModMain::FileDefaultMetano;
        ModMain::FileDefaultGpl = ModMain::FileDefaultMetano = difettoso;
        b.registro.clear();
        EXPECT_FALSE(ModMain::ScriviFileSuEcu(p, false));
        EXPECT_TRUE(b.registro.empty());
        EXPECT_EQ(ModMain::UltimoFileRifiutato.predefinito, difettoso);
        EXPECT_EQ(ModMain::UltimoFileRifiutato.stato, ModMain::StatoFileConfigurazione::Troncato);
        ModMain::FileDefaultGpl = lpg;
        ModMain::FileDefaultMetano = metano;
    }
    ModMain::SogliaVerNewMka = soglia;
}

}  // namespace
