// The scan tool's three definition files: line kinds, keys, the append
// rule, grouping, and failures reported while the reading goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "diagnosis/ModTesterDefinizioni.h"
#include "platform/TextFile.h"

namespace {

namespace T = diagnosis::ModTester;
using diagnosis::DefinizioneInfoObd;
using diagnosis::DefinizionePid;
using diagnosis::ErroreLettura;

// Outcome of one reading. Only the error numbers are kept, in the order they were reported, so a
// test can compare the whole sequence and notice an extra or missing report.
struct LetturaPid {
  std::vector<DefinizionePid> tabella;
  std::vector<long> errori;
};

// Each call starts from a fresh table and error list. The callback appends to l.errori while the
// text is being read, so a failure does not have to end the reading to be seen here.
LetturaPid leggiPid(const std::string& testo) {
  LetturaPid l;
  T::LeggiPidDaTesto(testo, l.tabella, [&](const ErroreLettura& e) { l.errori.push_back(e.Numero); });
  return l;
}

// The table still gets one entry, with default values, so index 0 can be used even for a file
// without sections. The info reader differs: its table ends up empty in that case.
TEST(ModTesterPidFile, NoSectionGivesOneEmptyDefinition) {
  const auto l = leggiPid("_____VERSIONE\r\n1.00\r\n\r\nrandom text\r\n");
  ASSERT_EQ(l.tabella.size(), 1u);
  EXPECT_TRUE(l.tabella[0].Nomi.empty());
  EXPECT_TRUE(l.tabella[0].Stati.empty());
  EXPECT_EQ(l.tabella[0].Pid, 0);
  EXPECT_EQ(l.tabella[0].StatoGruppo, 0);
  EXPECT_TRUE(l.errori.empty());
}

// A number may be decimal or hexadecimal with &H in either case: &H0C is 0 * 16 + 12 = 12. Text
// that is no number gives error 13, a number outside the range gives 6, and in both cases the
// previous value stays.
TEST(ModTesterPidFile, KeysAndTheirValues) {
  struct Caso {
    const char* righe;
    int pid;
    std::vector<long> errori;
  };
  const Caso casi[] = {
      {"PID=12", 12, {}},
      {"PID=&H0C", 12, {}},
      {"PID=&h0c", 12, {}},
      {"pid=12", 0, {}},     // keys are exact
      {"PID =12", 0, {}},    // a blank before "=" is part of the key
      {"PID=256", 0, {6}},   // out of range: reported, left at 0
      {"PID=-1", 0, {6}},
      {"PID=abc", 0, {13}},
      {"PID=", 0, {13}},
      {"PID=12\r\nPID=x", 12, {13}},  // a failed line keeps the value
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.righe);
    // The header comes first because a key line without an open section has no definition to go
    // into.
    const auto l = leggiPid(std::string("[A]\r\n") + c.righe + "\r\n");
    ASSERT_EQ(l.tabella.size(), 1u);
    EXPECT_EQ(l.tabella[0].Pid, c.pid);
    EXPECT_EQ(l.errori, c.errori);
  }
}

// The value is cut at commas into kind, offset and factor. 100/255 is worked out as a quotient,
// 0.39215687, and 1/4/9 uses just the first two numbers, giving 0.25. Each missing part is
// reported on its own, so RAP_INT alone gives error 9 twice and RAP_INT,0 gives it once.
TEST(ModTesterPidFile, FunctionKindOffsetAndFactor) {
  struct Caso {
    const char* valore;
    int32_t tipo;
    float offset, fattore;
    std::vector<long> errori;
  };
  // This setting is global and decides how the numbers below are read, so it is set before the
  // first reading and put back to a point at the end for the tests that follow.
  ModMain::SeparatoreDecimale = ".";
  const Caso casi[] = {
      {"RAP_INT,-40,1", 2, -40, 1, {}},
      {"RAP_SNG,0,100/255", 3, 0, 0.39215687f, {}},
      {"RAP_BIT,0,x", 0, 0, 1, {}},
      {"RAP_DTC,0,1", 1, 0, 1, {}},
      {"rap_int,0,1", 0, 0, 1, {}},
      {" RAP_INT,0,1", 0, 0, 1, {}},
      {"RAP_INT,0,0,25", 2, 0, 0, {}},         // the factor is the third part only
      {"RAP_INT,1.5,2.25", 2, 1.5f, 2.25f, {}},  // the user's separator
      {"RAP_INT,x,2", 2, 0, 2, {}},            // an offset that is no number is kept
      {"RAP_INT,0,1/0", 2, 0, 0, {11}},        // division by zero reported, factor kept
      {"RAP_INT,0,a/2", 2, 0, 0, {13}},
      {"RAP_INT,0", 2, 0, 0, {9}},
      {"RAP_INT", 2, 0, 0, {9, 9}},
      {"RAP_INT,3,1/4/9", 2, 3, 0.25f, {}},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.valore);
    const auto l = leggiPid(std::string("[A]\r\nFNCT=") + c.valore + "\r\n");
    EXPECT_EQ(l.tabella[0].Rappresentazione, c.tipo);
    EXPECT_FLOAT_EQ(l.tabella[0].Offset, c.offset);
    EXPECT_FLOAT_EQ(l.tabella[0].Fattore, c.fattore);
    EXPECT_EQ(l.errori, c.errori);
  }
  // With a comma as the user's separator a point is no decimal mark.
  ModMain::SeparatoreDecimale = ",";
  // The offset 1.5 stays at 0, while the factor 3 has no decimal mark and reads the same under
  // either setting.
  const auto l = leggiPid("[A]\r\nFNCT=RAP_INT,1.5,3\r\n");
  EXPECT_FLOAT_EQ(l.tabella[0].Offset, 0);
  EXPECT_FLOAT_EQ(l.tabella[0].Fattore, 3);
  ModMain::SeparatoreDecimale = ".";
}

// Names are stored by order of arrival, not by their language suffix. An empty name is dropped
// while the list is still empty, so in [B] "First" lands at index 0; after a first name it is
// kept, so in [C] the empty text holds index 1 and "Three" stays at index 2. The key is accepted
// in lower case here, unlike PID.
TEST(ModTesterPidFile, NamesFollowTheAppendRule) {
  const auto l = leggiPid(
      "[A]\r\nnome_xx=Alpha\r\nNOME_IT=Beta\r\n"
      "[B]\r\nNOME_EN=\r\nNOME_IT=First\r\n"
      "[C]\r\nNOME_EN=One\r\nNOME_IT=\r\nNOME_FR=Three\r\n");
  ASSERT_EQ(l.tabella.size(), 3u);
  EXPECT_EQ(l.tabella[0].Nomi, (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(l.tabella[1].Nomi, (std::vector<std::string>{"First"}));
  EXPECT_EQ(l.tabella[2].Nomi, (std::vector<std::string>{"One", "", "Three"}));
}

// Each STATO_ line opens a state and each POS_ line adds a text to the state its digit names,
// which must already exist. The first POS_1_EN comes when only state 0 is there, so "lost" is
// reported and not stored; the same key after stato_1 works.
TEST(ModTesterPidFile, StatesAndTheirTexts) {
  const auto l = leggiPid(
      "[A]\r\nSTATO_0=X & &H01 V == 1\r\nPOS_0_EN=On\r\nPOS_1_EN=lost\r\nstato_1=X\r\nPOS_1_EN=Off\r\nPOS_1_IT=Spento\r\n"
      "POS_12=twelve\r\nPOS_=none\r\nPOS_x=bad\r\nPOS_5=missing\r\n");
  ASSERT_EQ(l.tabella.size(), 1u);
  const auto& s = l.tabella[0].Stati;
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].Condizione, "X & &H01 V == 1");
  EXPECT_EQ(s[0].Testi, (std::vector<std::string>{"On"}));
  EXPECT_EQ(s[1].Condizione, "X");
  // POS_12 addresses state 1: only the fifth character counts.
  EXPECT_EQ(s[1].Testi, (std::vector<std::string>{"Off", "Spento", "twelve"}));
  // POS_1 before the second state, POS_ and POS_x, POS_5: each reported.
  EXPECT_EQ(l.errori, (std::vector<long>{9, 13, 13, 9}));
}

// Four lines precede the first section but only two reports are expected, so not every early line
// counts as a failure. None of them creates an entry, and PID=3 leaves no trace in [A].
TEST(ModTesterPidFile, KeyLinesBeforeTheFirstSectionAreReported) {
  const auto l = leggiPid("NOME_EN=x\r\nPID=3\r\nREADNES=1\r\nOTHER=2\r\n[A]\r\nPID=4\r\n");
  ASSERT_EQ(l.tabella.size(), 1u);
  EXPECT_EQ(l.tabella[0].Pid, 4);
  EXPECT_EQ(l.errori, (std::vector<long>{9, 9}));
}

// Since [B] is consumed as the version text, no second section opens and PID=2 overwrites the 1
// already stored in [A].
TEST(ModTesterPidFile, VersionMarkerSwallowsTheNextLine) {
  auto l = leggiPid("[A]\r\nPID=1\r\n_____VERSIONE\r\n[B]\r\nPID=2\r\n");
  ASSERT_EQ(l.tabella.size(), 1u);  // the header was taken as the version
  EXPECT_EQ(l.tabella[0].Pid, 2);
  // The marker is the last line here, so there is no next line to take, and that is reported as
  // error 62.
  l = leggiPid("[A]\r\n_____VERSIONE");
  EXPECT_EQ(l.errori, (std::vector<long>{62}));
}

// StatoGruppo is 0 for a number used once, 1 for the first entry of a shared number and 3 for the
// later ones. Entries 3, 5 and 9 share 0x14 and get 1, 3, 3 although they are not neighbours; the
// others use 0x20 + i, which never equals 0x14. The two sections without a PID line both hold 0
// and so form a group as well.
TEST(ModTesterPidFile, GroupsOfOnePidNumber) {
  std::string f;
  for (int i = 0; i < 11; ++i) f += "[S" + std::to_string(i) + "]\r\nPID=" + std::to_string(i == 3 || i == 5 || i == 9 ? 0x14 : 0x20 + i) + "\r\n";
  f += "[NoPid1]\r\n[NoPid2]\r\n";
  const auto l = leggiPid(f);
  ASSERT_EQ(l.tabella.size(), 13u);
  std::vector<int> stati;
  for (const auto& d : l.tabella) stati.push_back(d.StatoGruppo);
  EXPECT_EQ(stati, (std::vector<int>{0, 0, 0, 1, 0, 3, 0, 0, 0, 3, 0, 1, 3}));
}

// The second reading must replace what the vector holds. If it appended, there would be four
// entries instead of two, and doubled names or states would show in the first one.
TEST(ModTesterPidFile, ReadingTwiceGivesTheSameTable) {
  const std::string f = "[A]\r\nNOME_EN=a\r\nPID=1\r\nSTATO_0=X\r\nPOS_0_EN=s\r\n[B]\r\nPID=1\r\n";
  std::vector<DefinizionePid> t;
  T::LeggiPidDaTesto(f, t);
  T::LeggiPidDaTesto(f, t);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].Nomi, std::vector<std::string>{"a"});
  EXPECT_EQ(t[0].Stati.size(), 1u);
  EXPECT_EQ(t[0].StatoGruppo, 1);
}

TEST(ModTesterPidFile, ShippedFileReadsCleanly) {
  const char* src = std::getenv("KVR_SOURCE_DIR");
  // Must stop the test here: building a std::string from a null pointer below would be undefined
  // behaviour.
  ASSERT_NE(src, nullptr);
  std::vector<DefinizionePid> t;
  std::vector<long> errori;
  std::string percorso = std::string(src) + "/data/lng/PIDs$01$02.ini";
  const std::string bytes = platform::readFileBytes(percorso).value_or("");
  // An unreadable file becomes empty text, which parses without errors, so it is caught before the
  // checks that follow.
  ASSERT_FALSE(bytes.empty());
  T::LeggiPidDaTesto(bytes, t, [&](const ErroreLettura& e) { errori.push_back(e.Numero); });
  EXPECT_TRUE(errori.empty());
  EXPECT_GT(t.size(), 90u);
  // Every fixed PID is defined, and PID 1 heads a group.
  for (int pid : {1, 3, 4, 6, 7, 8, 9}) {
    bool trovato = false;
    for (const auto& d : t) trovato |= d.Pid == pid;
    EXPECT_TRUE(trovato) << pid;
  }
  // Only the first entry with PID 1 is checked, because later entries with the same number would
  // carry 3.
  for (const auto& d : t)
    if (d.Pid == 1) {
      EXPECT_EQ(d.StatoGruppo, 1);
      break;
    }
  EXPECT_EQ(T::ColonnaLinguaDaTesto(bytes, "en"), 0);
  EXPECT_EQ(T::ColonnaLinguaDaTesto(bytes, "IT"), 1);
}

// The result is the number between the equals signs on the matching line, compared without regard
// to case, or 4 when nothing matches. In the fourth row the first line has x for a number, and the
// valid second line is not used instead. The fifth row has seven underscores rather than eight, so
// it is no language line.
TEST(ModTesterLanguageColumn, LanguageLines) {
  struct Caso {
    const char* testo;
    const char* sigla;
    int32_t colonna;
  };
  const Caso casi[] = {
      {"________=0=EN\r\n________=1=IT\r\n", "it", 1},
      {"________=0=EN\r\n________=1=IT\r\n", "FR", 4},
      {"________=0=EN\r\n________=1=IT\r\n", "", 0},  // an empty code matches the first line
      {"________=x=IT\r\n________=1=IT\r\n", "IT", 4},  // the first language line decides
      {"_______=1=IT\r\n", "IT", 4},
      {"", "IT", 4},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.testo);
    EXPECT_EQ(T::ColonnaLinguaDaTesto(c.testo, c.sigla), c.colonna);
  }
}

// Kept lines are trimmed at both ends; the heading, the code followed by a dash and the short P010
// are dropped. P0102 therefore has no line of its own and falls back to P01XX.
TEST(ModTesterDtcFile, DescriptionLinesAndLookup) {
  std::vector<std::string> d;
  T::LeggiDescrizioniDtcDaTesto("; heading\r\n   P01XX Air group  \r\nP0101 Air flow\r\nP0102-Dash\r\nP010\r\np0300 lower\r\n", d);
  EXPECT_EQ(d, (std::vector<std::string>{"P01XX Air group", "P0101 Air flow", "p0300 lower"}));
  EXPECT_EQ(T::DescrizioneDtc("P0101", d), "P0101 Air flow");
  EXPECT_EQ(T::DescrizioneDtc("P0102", d), "P01XX Air group");
  EXPECT_EQ(T::DescrizioneDtc("P0300", d), "");  // the lower-case line is never found
  // Reading again replaces the list. With no usable line it holds one empty string rather than
  // being empty.
  T::LeggiDescrizioniDtcDaTesto("nothing here\r\n", d);
  EXPECT_EQ(d, std::vector<std::string>{""});
  EXPECT_EQ(T::DescrizioneDtc("P0101", d), "");
}

// The search goes from the exact code to wider patterns, whatever the order of lines. P0124 has no
// exact line, so P012X is taken although P0XXX stands earlier in the list.
TEST(ModTesterDtcFile, LongerPatternWinsOverAnEarlierShorterOne) {
  const std::vector<std::string> d = {"P0XXX Powertrain", "P012X Throttle", "X0123 odd line mentions P0123"};
  EXPECT_EQ(T::DescrizioneDtc("P0123", d), "X0123 odd line mentions P0123");  // found anywhere in a line
  EXPECT_EQ(T::DescrizioneDtc("P0124", d), "P012X Throttle");
  EXPECT_EQ(T::DescrizioneDtc("P0999", d), "P0XXX Powertrain");
  EXPECT_EQ(T::DescrizioneDtc("", d), "");
}

// Keys are exact here, so nome_IT is skipped without a report. The mask stays as text. &H300 is
// 768, too large for the field, so it gives error 6 and the type remains 0, yet the section still
// takes its name.
TEST(ModTesterInfoFile, SectionsKeysAndFailures) {
  std::vector<DefinizioneInfoObd> t;
  std::vector<long> errori;
  T::LeggiInfoObdDaTesto(
      "NOME_EN=early\r\n[T1]\r\nINFOTYPE=2\r\nMASK=&HFF\r\nNOME_EN=Count\r\nnome_IT=ignored\r\nNOME_IT=Conteggio\r\n"
      "[T2]\r\nINFOTYPE=&H300\r\nNOME_EN=VIN\r\n",
      t, [&](const ErroreLettura& e) { errori.push_back(e.Numero); });
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].TipoInfo, 2);
  EXPECT_EQ(t[0].Maschera, "&HFF");
  EXPECT_EQ(t[0].Nomi, (std::vector<std::string>{"Count", "Conteggio"}));
  EXPECT_EQ(t[1].TipoInfo, 0);
  EXPECT_EQ(t[1].Nomi, std::vector<std::string>{"VIN"});
  EXPECT_EQ(errori, (std::vector<long>{9, 6}));
  // The two earlier entries are cleared, and no default entry takes their place.
  T::LeggiInfoObdDaTesto("no sections\r\nNOME_EN=x\r\n", t);
  EXPECT_TRUE(t.empty());
}

}  // namespace

namespace {

// 200 failing lines lead to only 10 message boxes, but the limit applies to the boxes alone: the
// valid PID=7 after them is still stored. The process id in the file name keeps parallel runs
// apart.
TEST(ModTesterPidFile, AFileDamagedThroughoutShowsAHandfulOfBoxes) {
  const auto file = std::filesystem::temp_directory_path() / ("kvr_pid_boxes_" + std::to_string(::getpid()) + ".ini");
  std::string testo = "[A]\r\n";
  for (int i = 0; i < 200; ++i) testo += "PID=x\r\n";
  testo += "PID=7\r\n";
  platform::writeFileBytes(file.string(), testo);
  int scatole = 0;
  msgbox::setSink([&](const msgbox::Request&) {
    ++scatole;
    return msgbox::Ok;
  });
  std::vector<DefinizionePid> t;
  T::LeggiFilePid(file.string(), t);
  // The sink refers to the local counter, so it is removed before the counter goes out of scope.
  msgbox::setSink({});
  std::filesystem::remove(file);
  EXPECT_EQ(scatole, 10);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].Pid, 7);  // read on to the end
}

}  // namespace
