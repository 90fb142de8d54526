// Offline operation codes and their effect on the image, and the offline
// configuration-file loader fed small files (complete, short sections,
// duplicates, unknown keys, bad input).
#include <QTemporaryDir>
#include <fstream>
#include <random>

#include "MainWindowTestSupport.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "mainwindow/ModBlckImmagine.h"
#include "platform/TextFile.h"

using namespace mwtest;
using ModBlck::BlocchiEcu;
using V = std::vector<std::string>;

namespace {

// An ECU answer frame as hex text: 42 01 length command 00 data XOR.
std::string trama(uint8_t comando, const std::string& dati) {
  // The length byte counts from itself to the XOR, that is the data plus 4: 32 data bytes give
  // 0x24 in a frame of 38 bytes. The zero is appended as a char, since an empty-looking string
  // literal would add nothing. The XOR is computed over all the bytes before it, then the whole
  // frame becomes hex text.
  std::string t;
  t += '\x42';
  t += '\x01';
  t += static_cast<char>(dati.size() + 4);
  t += static_cast<char>(comando);
  t += '\x00';
  t += dati;
  t += static_cast<char>(ModBlck::CalcolaXor(t));
  return ModGlobFunct::StringaInHex(t);
}

// Gives n consecutive byte values starting at primo, wrapping after 255: byte(3, 5) is 05 06 07.
// Neighbouring bytes differ, so data copied from a wrong offset does not compare equal.
std::string byte(size_t n, uint8_t primo) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>(primo + i);
  return s;
}

// A prepared write frame: 41 02 length command payload XOR.
std::string scrittura(uint8_t comando, const std::string& payload) {
  // The result goes straight into the TramaScritturaBlocco strings, without the hex step that
  // trama() applies for file lines.
  return ModBlck::ComponiPacchetto(0x41, 0x02, comando, payload);
}

}  // namespace

// Offers two ways into the window: esegui() runs an operation code through a timer tick, with the
// steps common to offline operations, while carica() calls the file loader directly and skips the
// tick. file() and intero() produce the input for the loader.
class OfflineTest : public MainWindowTest {
 protected:
  // The state is set after the base SetUp(), which zeroes it. The tests index blocks up to 21,
  // hence at least 22; a failed assertion here keeps the test body from running.
  void SetUp() override {
    MainWindowTest::SetUp();
    ModMain::StatoConnessione = 4;
    ASSERT_GE(BlocchiEcu.size(), 22u);
    ASSERT_TRUE(dir.isValid());
  }
  // Writes a configuration file of the given lines (CR LF) and returns its path.
  std::string file(const std::vector<std::string>& righe, const std::string& nome = "prova.cqn") {
    // Binary mode keeps the CR LF pairs as written on every platform. The stream closes when the
    // function returns, so the caller can load the file at once. A second call with the same name
    // overwrites the first file.
    const std::string p = dir.filePath(QString::fromStdString(nome)).toStdString();
    std::ofstream f(p, std::ios::binary);
    for (const auto& r : righe) f << r << "\r\n";
    return p;
  }
  void carica(int32_t codice, std::string percorso) { mdi->CaricaFileConfigurazione(codice, percorso); }
  // A whole file of the image as it stands (the loader refuses a file that
  // lacks a section), with the value of `sezione` replaced when asked.
  static V intero(const std::string& sezione = {}, const std::string& valore = {}) {
    // Keys and values are on alternate lines, so the value of a key is the line after it; the loop
    // stops one line early to keep r[i + 1] in range. The lines reflect the image at the moment of
    // the call: later changes to blocks or vectors are not in them.
    V r = ModMain::RigheMemoria();
    for (size_t i = 0; i + 1 < r.size(); ++i)
      if (!sezione.empty() && r[i] == sezione) r[i + 1] = valore;
    return r;
  }
  // Runs the whole operation synchronously within one tick, so its effects can be checked as soon
  // as this returns.
  void esegui(int32_t codice) {
    ModMain::OperazioneRichiesta = codice;
    mdi->Timer1_Timer();
  }
  // Deletes the folder and the files in it when the fixture is destroyed.
  QTemporaryDir dir;
};

// ---- Offline operation codes ----

TEST_F(OfflineTest, EngineParametersEditAppliesRebuildsAndClearsLiveData) {
  // An edit holds a value, an index and a third member: {1, 0, 0} puts 1 into Valori[0], while
  // {0x04, 2, 0x04} sets bit 0x04 of Valori[2]. The block 1 values are preset to non-zero so that
  // the clearing of live data shows, as does the survival of value 40.
  auto& b2 = BlocchiEcu[2];
  auto& b1 = BlocchiEcu[1];
  b1.Valori[37] = 0x07;
  b1.Valori[5] = 123;
  b1.Valori[40] = 44;
  ModBlck::ModificheBlocco2 = {ParametroScrittura{1, 0, 0}, ParametroScrittura{0x04, 2, 0x04}};
  esegui(27);
  EXPECT_EQ(b2.Valori[0], 1);
  EXPECT_EQ(b2.Valori[2] & 0x04, 0x04);
  ASSERT_GE(b2.RispostaGrezza.size(), 6u);
  EXPECT_EQ(static_cast<uint8_t>(b2.RispostaGrezza[3]), 0x0D);
  // A consumed list is not of size zero: it keeps one entry whose index is -1.
  EXPECT_EQ(ModBlck::ModificheBlocco2.size(), 1u);
  EXPECT_EQ(ModBlck::ModificheBlocco2[0].Indice, -1);
  EXPECT_EQ(b1.Valori[37], 0x06);  // only the ignition-key bit is cleared
  EXPECT_EQ(b1.Valori[5], 0);
  EXPECT_EQ(b1.Valori[40], 44);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
}

// The edits a connection's full read would replace: every offline code
// that changes the configuration marks them, a whole file loaded or a save
// of the image holds them, reads and the save's own code leave the mark.
// A whole file opened over marked edits offers them for saving first (the
// user saves them here into prima.cqn).
TEST_F(OfflineTest, ConfigurationEditsStayMarkedUntilAFileHoldsThem) {
  const QString prima = dir.filePath("prima.cqn");
  // Answers the choice of the save file with a fixed path, so no user is needed.
  mdi->ScegliFileModificheOffline = [prima](QWidget*) { return prima; };
  struct Caso {
    bool prima;
    int32_t codice;
    const char* file;  // FileConfigurazioneDaCaricare
    bool dopo;
  };
  // Written before any operation runs, so it is a complete file that code 18 accepts.
  const std::string esiste = file(intero());
  const Caso casi[] = {
      {false, 22, "", false},  {false, 7, "", true},    {true, 4, "", true},     {true, 18, "x", false},
      {false, 53, "x", true},  {true, 18, "", true},    {false, 27, "", true},   {false, 11, "", true},
      {false, 54, "", true},   {true, 8, "", true},     {false, 72, "", true},   {false, 71, "", true},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.codice);
    // Set afresh for each row, because the flag is global and would otherwise carry over from the
    // row before.
    ModMain::ModificheOfflineNonSalvate = c.prima;
    // An empty name in the table becomes the path of a file that does not exist, not an empty
    // path. This is how the two rows with code 18 differ: the existing file clears the mark, the
    // missing one leaves it.
    ModMain::FileConfigurazioneDaCaricare = *c.file ? esiste : dir.filePath("manca.cqn").toStdString();
    esegui(c.codice);
    EXPECT_EQ(ModMain::ModificheOfflineNonSalvate, c.dopo);
  }
  EXPECT_TRUE(ModGlobFunct::EsisteFile(prima.toStdString()));
  ASSERT_TRUE(ModMain::SalvaMemoriaSuFile(dir.filePath("salvato.cqn").toStdString()));
  EXPECT_FALSE(ModMain::ModificheOfflineNonSalvate);
  ModMain::ModificheOfflineNonSalvate = true;
  // The folder "manca" does not exist, so the save fails, and a failed save must leave the edits
  // marked.
  EXPECT_FALSE(ModMain::SalvaMemoriaSuFile(dir.filePath("manca/salvato.cqn").toStdString()));
  EXPECT_TRUE(ModMain::ModificheOfflineNonSalvate);
  // AzzeraStato() does not reset this flag, so it is lowered here to keep it out of the next test.
  ModMain::ModificheOfflineNonSalvate = false;
  ModMain::FileConfigurazioneDaCaricare.clear();
}

// Starting from 0x07, with the two neighbouring bits also set, tells a cleared bit (0x06) from a
// zeroed value.
TEST_F(OfflineTest, KeyBitIsTheOnlyBitOfValue37Cleared) {
  BlocchiEcu[1].Valori[37] = 0x07;
  esegui(99);  // a code with only the common steps
  EXPECT_EQ(BlocchiEcu[1].Valori[37], 0x06);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
}

// Block 3 has a second copy in RiferimentoBlocco3, and an edit must reach both: after {6, 1, 0}
// the two value lists are compared whole, not just at index 1.
TEST_F(OfflineTest, BlockThreeEditKeepsItsReference) {
  ModBlck::ModificheBlocco3 = {ParametroScrittura{6, 1, 0}};
  esegui(7);
  EXPECT_EQ(BlocchiEcu[3].Valori[1], 6);
  EXPECT_EQ(static_cast<uint8_t>(BlocchiEcu[3].RispostaGrezza[3]), 0x0E);
  EXPECT_EQ(ModMain::RiferimentoBlocco3.Valori, BlocchiEcu[3].Valori);
}

// Differs from the other edit lists: after code 40 the entry still has index 0, where a consumed
// list would show -1.
TEST_F(OfflineTest, LambdaEmulationListIsAppliedButKept) {
  ModBlck::ModificheBlocco11 = {ParametroScrittura{3, 0, 0}};
  esegui(40);
  EXPECT_EQ(BlocchiEcu[11].Valori[0], 3);
  EXPECT_EQ(static_cast<uint8_t>(BlocchiEcu[11].RispostaGrezza[3]), 0x41);
  EXPECT_EQ(ModBlck::ModificheBlocco11[0].Indice, 0);
}

// Each row pairs an operation code with its edit list, the block it changes and the command byte
// expected in the rebuilt answer. The raw answers start empty, so a size of at least 6 already
// proves a rebuild, and it must be asserted before byte 3 is read.
TEST_F(OfflineTest, ListCodesRebuildTheirBlocks) {
  struct Caso {
    int32_t codice;
    std::vector<ParametroScrittura>* lista;
    size_t blocco;
    uint8_t comando;
  };
  const Caso casi[] = {{21, &ModBlck::ModificheBlocco12, 12, 0x44},
                       {49, &ModBlck::ModificheBlocco14, 14, 0x62},
                       {87, &ModBlck::ModificheBlocco19, 19, 0x92},
                       {54, &ModBlck::ModificheBlocco15, 15, 0x6E}};
  for (const Caso& c : casi) {
    *c.lista = {ParametroScrittura{1, 0, 0}};
    esegui(c.codice);
    EXPECT_EQ(BlocchiEcu[c.blocco].Valori[0], 1) << c.codice;
    ASSERT_GE(BlocchiEcu[c.blocco].RispostaGrezza.size(), 6u) << c.codice;
    EXPECT_EQ(static_cast<uint8_t>(BlocchiEcu[c.blocco].RispostaGrezza[3]), c.comando) << c.codice;
    EXPECT_EQ((*c.lista)[0].Indice, -1) << c.codice;
  }
}

TEST_F(OfflineTest, PreparedFramesRebuildOnlyWhenLongEnough) {
  // Block 6 needs more than 6 bytes: exactly 6 is ignored and kept.
  ModBlck::TramaScritturaBlocco6 = std::string(6, '\x01');
  // A marker that no rebuild could produce: if it is still there, the frame was ignored.
  BlocchiEcu[6].RispostaGrezza = "old";
  esegui(14);
  EXPECT_EQ(BlocchiEcu[6].RispostaGrezza, "old");
  EXPECT_EQ(ModBlck::TramaScritturaBlocco6.size(), 6u);

  const std::string payload = byte(32, 1);
  ModBlck::TramaScritturaBlocco6 = scrittura(0x3B, payload);
  esegui(14);
  const std::string& r = BlocchiEcu[6].RispostaGrezza;
  ASSERT_EQ(r.size(), payload.size() + 6);
  // The answer is the write frame turned round: 41 02 becomes 42 01, the command goes from 0x3B to
  // 0x3C and a zero byte is inserted before the payload. The length is 32 + 4 = 0x24. The explicit
  // 5 is needed because the literal ends in a zero byte, where a plain conversion would stop.
  EXPECT_EQ(r.substr(0, 5), std::string("\x42\x01\x24\x3C\x00", 5));
  EXPECT_EQ(r.substr(5, payload.size()), payload);
  EXPECT_EQ(static_cast<uint8_t>(r.back()), ModBlck::CalcolaXor(r.substr(0, r.size() - 1)));
  EXPECT_TRUE(ModBlck::TramaScritturaBlocco6.empty());
}

// Choice 0 rebuilds every table with a long enough frame, choice 2 just block 7, and choice 5 none
// of them here.
TEST_F(OfflineTest, CompensationTablesChosenRebuildAndShortFramesStay) {
  struct Caso {
    int32_t scelta;
    std::vector<size_t> ricostruiti;
  };
  const Caso casi[] = {{0, {8, 7, 9, 13}}, {2, {7}}, {5, {}}};
  for (const Caso& c : casi) {
    // Prepared again on each pass, so no choice depends on what the previous one consumed.
    ModBlck::TramaScritturaBlocco8 = scrittura(0x39, byte(32, 2));
    ModBlck::TramaScritturaBlocco7 = scrittura(0x3A, byte(32, 3));
    ModBlck::TramaScritturaBlocco9 = scrittura(0x3E, byte(64, 4));
    ModBlck::TramaScritturaBlocco13 = scrittura(0x5E, byte(64, 5));
    ModBlck::TramaScritturaBlocco16 = std::string(5, '\x01');  // too short: kept
    for (size_t b : {8, 7, 9, 13, 16}) BlocchiEcu[b].RispostaGrezza = "old";
    ModBlck::TabellaCompensazioneScelta = c.scelta;
    esegui(15);
    for (size_t b : {8, 7, 9, 13, 16}) {
      // Blocks outside the expected list must keep the marker, so a rebuild too many fails just
      // like a missing one.
      const bool atteso = std::find(c.ricostruiti.begin(), c.ricostruiti.end(), b) != c.ricostruiti.end();
      EXPECT_EQ(BlocchiEcu[b].RispostaGrezza != "old", atteso) << "choice " << c.scelta << " block " << b;
    }
    EXPECT_EQ(ModBlck::TramaScritturaBlocco16.size(), 5u);
  }
}

TEST_F(OfflineTest, CylinderChangeCopiesPreparedValuesOrKeepsTheCount) {
  auto& v3 = BlocchiEcu[3].Valori;
  // Nothing prepared (an injector test queued first): the count stays, the
  // enables follow it and the pages are refreshed.
  v3[1] = 4;
  esegui(13);
  EXPECT_EQ(v3[1], 4);
  // The enables run backwards, from index 16 for the first cylinder down to 9 for the eighth. With
  // a count of 4, indices 16 to 13 are 1 and 12 to 9 are 0.
  for (int i = 0; i <= 7; ++i) EXPECT_EQ(v3[static_cast<size_t>(16 - i)], i < 4 ? 1 : 0) << i;
  EXPECT_EQ(static_cast<uint8_t>(BlocchiEcu[3].RispostaGrezza[3]), 0x0E);
  EXPECT_EQ(chiamateDi({"FrmInjSetPopUp", "FRM_KVRCommutazione", "FRM_KVRSensori"}),
            (V{"FrmInjSetPopUp.AggiornaSelezioni(1)", "FRM_KVRCommutazione.AggiornaSelezioni(1)",
               "FRM_KVRSensori.AggiornaSelezioni(1)"}));
  // Prepared values replace the first two of the block, so the count becomes 6 and the enables at
  // indices 16 to 11 are on.
  ModBlck::ValoriBlocco3Cilindri = {2, 6};
  esegui(13);
  EXPECT_EQ(v3[0], 2);
  EXPECT_EQ(v3[1], 6);
  for (int i = 0; i <= 7; ++i) EXPECT_EQ(v3[static_cast<size_t>(16 - i)], i < 6 ? 1 : 0) << i;
}

// The count is bounded at both ends: -3 switches on none and 12 switches on all eight. The sum
// over indices 9 to 16 gives the number of enables that are on.
TEST_F(OfflineTest, CylinderEnablesFollowTheCount) {
  auto& v3 = BlocchiEcu[3].Valori;
  for (auto [n, accesi] : {std::pair{0, 0}, {-3, 0}, {4, 4}, {8, 8}, {12, 8}}) {
    v3[1] = n;
    mdi->AggiornaCilindriAbilitati();
    int c = 0;
    for (int i = 9; i <= 16; ++i) c += v3[static_cast<size_t>(i)];
    EXPECT_EQ(c, accesi) << n;
  }
}

// Byte 15 decides the page: bit 0x04 leads to page 2, 0x08 to page 19 and neither to page 12.
TEST_F(OfflineTest, LineAndMapConversionsSwitchToTheMapPageOfTheMode) {
  esegui(51);
  EXPECT_EQ(ModBlck::ByteConfigurazione[15] & 0x04, 0x04);
  EXPECT_EQ(ModMain::SchedaCorrente, 2);
  ModBlck::ByteConfigurazioneScrittura[15] = 0x08;
  esegui(50);
  // Equality with 0x08 also shows that code 50 replaces the byte: the 0x04 left by code 51 is
  // gone.
  EXPECT_EQ(ModBlck::ByteConfigurazione[15], 0x08);
  EXPECT_EQ(ModMain::SchedaCorrente, 19);
  ModBlck::ByteConfigurazioneScrittura[15] = 0;
  esegui(50);
  EXPECT_EQ(ModMain::SchedaCorrente, 12);
}

// Code 99 has no work of its own, so the two calls can come only from the steps common to offline
// operations.
TEST_F(OfflineTest, MapPagesGetTheirButtonsBackAfterEveryOfflineOperation) {
  ModMain::SchedaCorrente = 12;
  esegui(99);
  EXPECT_EQ(chiamateDi({"FrmMatrix", "FRM_KVRCarburazione"}),
            (V{"FrmMatrix.AbilitaTasti", "FRM_KVRCarburazione.AbilitaTasti"}));
}

// ---- The configuration-file loader ----

TEST_F(OfflineTest, CompleteDefaultFileFillsTheWholeImage) {
  const std::string p = CartellaStage() + "/lng/06 LPG_ZR100-MAPPA.xqn";
  auto righe = platform::readLines(p);
  ASSERT_TRUE(righe);
  // Reads the value of a key independently of the loader, as raw bytes, to have something to
  // compare the image with. It returns the first match, or an empty string if the key is absent.
  auto valore = [&](const std::string& k) {
    for (size_t i = 0; i + 1 < righe->size(); ++i)
      if ((*righe)[i] == k) {
        std::string h = (*righe)[i + 1];
        return ModGlobFunct::HexInStringa(h);
      }
    return std::string();
  };
  carica(18, p);
  const std::string fw = valore("[FW]");
  // Block 0 keeps just the data, without the 5 head bytes and the final XOR, hence size minus 6.
  // The blocks checked next keep their whole frame.
  EXPECT_EQ(BlocchiEcu[0].RispostaGrezza, fw.substr(5, fw.size() - 6));
  EXPECT_EQ(BlocchiEcu[2].RispostaGrezza, valore("[BLK_2]"));
  EXPECT_EQ(BlocchiEcu[6].RispostaGrezza, valore("[RIT_COM]"));
  EXPECT_EQ(BlocchiEcu[21].RispostaGrezza, valore("[OBD_INFO_ERR]"));
  // The map has 23 rows by 24 columns, 552 cells, spread over five sections whose data starts at
  // byte 5. The second column therefore starts at 5 + 23 of the first section. The last cell is
  // number 23 * 23 + 22 = 551; the first four sections hold 110 each, 440 in all, which leaves
  // offset 111 in the fifth.
  const std::string m0 = valore("[MAP_0]"), m4 = valore("[MAP_4]");
  // Column by column, 23 rows each.
  EXPECT_EQ(ModBlck::MappaIniezione[0][0], static_cast<uint8_t>(m0[5]));
  EXPECT_EQ(ModBlck::MappaIniezione[1][0], static_cast<uint8_t>(m0[6]));
  EXPECT_EQ(ModBlck::MappaIniezione[0][1], static_cast<uint8_t>(m0[5 + 23]));
  EXPECT_EQ(ModBlck::MappaIniezione[22][23], static_cast<uint8_t>(m4[5 + 111]));
  const std::string c5 = valore("[BLK_5]");
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(ModBlck::ByteConfigurazione[i], static_cast<uint8_t>(c5[i + 5]));
  EXPECT_EQ(ModBlck::TabellaTGasExt, valore("[TGasExt]"));
  EXPECT_EQ(ModBlck::MascheraCelleBloccate.size(), 30u);
  const std::string r0 = valore("[VET_RPM_0]");
  EXPECT_EQ(ModBlck::VettoreRpm[63], static_cast<uint8_t>(r0[5 + 63]));
  // Axis element k is the first vector index holding k.
  for (size_t k = 0; k < ModBlck::AsseRpm.size(); ++k) {
    const auto& v = ModBlck::VettoreRpm;
    const auto it = std::find(v.begin(), v.end(), k);
    // Values that do not occur in the vector have no first index, so their axis elements are not
    // checked.
    if (it != v.end()) {
      EXPECT_EQ(ModBlck::AsseRpm[k], it - v.begin()) << k;
    }
  }
  EXPECT_FLOAT_EQ(ModBlck::FattoreRpm,
                  ModBlck::CalcolaFattoreRpm(ModBlck::ValoreBlocco(3, 1), ModBlck::ValoreBlocco(3, 0)));
  EXPECT_EQ(chiamateDi({"FrmError", "FrmInjSetPopUp", "FrmSeqInj"}),
            (V{"FrmError.VisualizzaErrori", "FrmError.AggiornaVisualizzazioni(1)",
               "FrmInjSetPopUp.AggiornaSelezioni(1)", "FrmSeqInj.AggiornaSelezioni(1)"}));
  EXPECT_TRUE(scatole.empty());
}

TEST_F(OfflineTest, CompensationRestoreTakesOnlyItsBlocks) {
  // A copy, not a reference, so it still holds the raw answers from before the load.
  const auto prima = BlocchiEcu;
  // Markers in parts of the image that code 53 must not touch; a load of the whole file would
  // overwrite them.
  ModBlck::MappaIniezione[3][3] = 77;
  ModBlck::ByteConfigurazione[0] = 99;
  ModBlck::TabellaTGas = "keep";
  carica(53, CartellaStage() + "/lng/06 LPG_ZR100-MAPPA.xqn");
  for (size_t b = 0; b < BlocchiEcu.size(); ++b) {
    const bool suo = b == 7 || b == 8 || b == 9 || b == 12 || b == 13 || b == 14 || b == 16;
    EXPECT_EQ(BlocchiEcu[b].RispostaGrezza != prima[b].RispostaGrezza, suo) << b;
  }
  EXPECT_EQ(ModBlck::MappaIniezione[3][3], 77);
  EXPECT_EQ(ModBlck::ByteConfigurazione[0], 99);
  EXPECT_EQ(ModBlck::TabellaTGas, "keep");
  // A partial restore refreshes these pages with as many calls as a whole file does.
  EXPECT_EQ(chiamateDi({"FrmError", "FrmInjSetPopUp", "FrmSeqInj"}).size(), 4u);
}

TEST_F(OfflineTest, ShortSectionsLeaveTheirTargetsUnchanged) {
  ModBlck::MappaIniezione[0][0] = 11;
  ModBlck::ByteConfigurazione[0] = 12;
  ModBlck::VettoreRpm.fill(0);
  ModBlck::VettoreRpm[100] = 7;  // would make a bad axis if the loader read it
  BlocchiEcu[0].RispostaGrezza = "id";
  BlocchiEcu[2].RispostaGrezza = "b2";
  BlocchiEcu[4].RispostaGrezza = "b4";
  // Each section is damaged in its own way. The [BLK_2] frame has 22 bytes, 44 hex digits, and is
  // cut to 30 digits, 15 bytes, while its length byte still announces more. The map sections hold
  // 110 + 110 + 109 + 110 + 112 = 551 bytes, one short of the 552 cells.
  std::vector<std::string> righe = {
      "[FW]", "42012A21",                                        // fewer than 6 bytes
      "[BLK_2]", trama(0x0D, byte(16, 0)).substr(0, 30),        // cut short: length says more
      "[BLK_5]", trama(0x31, byte(15, 1)),                      // 15 of 16 configuration bytes
      "[MAP_0]", trama(0x12, byte(110, 1)), "[MAP_1]", trama(0x12, byte(110, 1)),
      "[MAP_2]", trama(0x12, byte(109, 1)),                     // one byte missing
      "[MAP_3]", trama(0x12, byte(110, 1)), "[MAP_4]", trama(0x12, byte(112, 1)),
      "[VET_RPM_0]", "4201",                                    // shorter than a frame head
      "[ERROR_ECU]", "ZZ" + trama(0x1A, byte(60, 0)).substr(2),  // not hex
  };
  carica(18, file(righe));
  EXPECT_EQ(ModBlck::MappaIniezione[0][0], 11);
  EXPECT_EQ(ModBlck::ByteConfigurazione[0], 12);
  EXPECT_EQ(BlocchiEcu[0].RispostaGrezza, "id");
  EXPECT_EQ(BlocchiEcu[2].RispostaGrezza, "b2");
  EXPECT_EQ(BlocchiEcu[4].RispostaGrezza, "b4");
  EXPECT_EQ(ModBlck::VettoreRpm[0], 0);
}

TEST_F(OfflineTest, DuplicateKeysUnknownKeysAndKeyOnLastLine) {
  const std::string primo = trama(0x0D, byte(16, 0x10));
  const std::string secondo = trama(0x0D, byte(16, 0x20));
  std::vector<std::string> righe = intero();
  // The file already has a [BLK_2] from intero(), and three more valid ones follow. The last one,
  // secondo, must win, and the lookalike keys must not count as duplicates.
  righe.insert(righe.end(), {
      "[INFO]", "x",  // no key: passed over with its line
      "[NOTE]", "y",
      "[BLK_2]", primo,
      "[blk_2]", trama(0x0D, byte(16, 0x30)),  // other letter case: no key
      "[BLK_2] ", trama(0x0D, byte(16, 0x40)), // trailing blank: no key
      "[SOMETHING]", "1234",                   // unknown key
      "[BLK_2]", trama(0x0D, byte(16, 0x50)),  // replaced by the later one
      "[BLK_2]", secondo,
      "[COLL]", ""});                            // empty value
  // Set after intero() has taken its lines, so the file does not carry these markers and both must
  // survive the load.
  BlocchiEcu[4].RispostaGrezza = "b4";
  BlocchiEcu[5].RispostaGrezza = "b5";
  carica(18, file(righe));
  std::string atteso = secondo;
  EXPECT_EQ(BlocchiEcu[2].RispostaGrezza, ModGlobFunct::HexInStringa(atteso));
  EXPECT_EQ(BlocchiEcu[5].RispostaGrezza, "b5");
  EXPECT_EQ(BlocchiEcu[4].RispostaGrezza, "b4");
  // A key on the last line: the file is cut short, and nothing of it loads.
  righe.insert(righe.end(), {"[BLK_2]", primo, "[ERROR_ECU]"});
  carica(18, file(righe));
  // Had the loader applied the lines before the cut, block 2 would now hold primo, the latest
  // duplicate. Finding secondo shows that the file was refused before anything was stored.
  EXPECT_EQ(BlocchiEcu[2].RispostaGrezza, ModGlobFunct::HexInStringa(atteso));
}

// Chunks are laid down one after the other, not at fixed places: with the first one empty, the
// second fills elements 0 to 63 and leaves 64 to 127 alone.
TEST_F(OfflineTest, OnlySecondRpmChunkLandsFromElementZero) {
  std::string pezzo(64, '\0');
  for (size_t i = 0; i < 64; ++i) pezzo[i] = static_cast<char>(i / 3);
  V righe = intero("[VET_RPM_0]", "");
  for (size_t i = 0; i + 1 < righe.size(); ++i)
    if (righe[i] == "[VET_RPM_1]") righe[i + 1] = trama(0x4B, pezzo);
  ModBlck::VettoreRpm.fill(0);
  // The old ramp rises every 4 elements and the new one every 3, so they can be told apart:
  // element 63 goes from 15 to 21, while element 64 keeps its 16.
  for (size_t i = 0; i < 128; ++i) ModBlck::VettoreRpm[i] = static_cast<uint8_t>(i / 4);
  const auto prima = ModBlck::VettoreRpm;
  carica(18, file(righe));
  for (size_t i = 0; i < 64; ++i) EXPECT_EQ(ModBlck::VettoreRpm[i], i / 3) << i;
  for (size_t i = 64; i < 128; ++i) EXPECT_EQ(ModBlck::VettoreRpm[i], prima[i]) << i;
}

TEST_F(OfflineTest, BadFilesNeverCrashAndKeepTheImage) {
  ModBlck::MappaIniezione[5][5] = 55;
  BlocchiEcu[3].RispostaGrezza = "b3";
  const auto prima = BlocchiEcu;
  carica(18, dir.filePath("missing.cqn").toStdString());
  carica(18, file({}, "empty.cqn"));
  carica(18, dir.path().toStdString());  // a folder
  // The fixed seed gives the same bytes on every run, so a failure can be reproduced.
  std::mt19937 rnd(7);
  std::string binario;
  for (int i = 0; i < 200000; ++i) binario += static_cast<char>(rnd() & 0xFF);
  // Mixes random bytes, which may contain line ends of their own, with an oversized but valid hex
  // value and a lone digit that makes half a byte.
  carica(18, file({binario, "[BLK_3]", binario.substr(0, 500), "[MAP_0]", binario.substr(0, 100000),
                   "[VET_TINJ_0]", std::string(300000, 'F'), "[BLK_5]", "4"},
                  "garbage.cqn"));
  carica(53, file({"[COM_GAS]", std::string(2000000, 'A')}, "long.cqn"));
  EXPECT_EQ(ModBlck::MappaIniezione[5][5], 55);
  EXPECT_EQ(BlocchiEcu[3].RispostaGrezza, "b3");
  // Block 8 is among those code 53 replaces, so it is the one to compare with the snapshot after
  // the overlong section.
  EXPECT_EQ(BlocchiEcu[8].RispostaGrezza, prima[8].RispostaGrezza);
}
