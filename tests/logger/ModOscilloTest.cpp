// The logger's plain code: the recording file and rings, the channel and
// variable files, the decoder of saved logs, the export, the view's
// arithmetic and drawing, the live sweep and the cursor read-outs.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <filesystem>

#include "LoggerTestSupport.h"
#include "ecu/LiveData.h"
#include "logger/ModOscillo.h"
#include "platform/TextFile.h"

namespace {

using namespace ModOscillo;
namespace fs = std::filesystem;

// Splits a saved file at each CR LF. A file that cannot be read gives an empty list, and text
// after the last CR LF is left out of the list but fails the EXPECT, so a half-written last line
// shows up in each test that uses this helper.
std::vector<std::string> righe(const std::string& percorso) {
  auto t = platform::readFileBytes(percorso);
  std::vector<std::string> r;
  if (!t) return r;
  size_t i = 0;
  for (;;) {
    const size_t p = t->find("\r\n", i);
    if (p == std::string::npos) break;
    r.push_back(t->substr(i, p - i));
    i = p + 2;
  }
  EXPECT_EQ(i, t->size()) << "every line ends with CR LF";
  return r;
}

// A drawing surface that keeps what was drawn.
struct TelaFinta : Tela {
  // One entry for each drawing call, in the order of the calls: 'L' a line, 'P' a point (both ends
  // equal), 'B' a filled band. The tests read the entries by position, so the order matters.
  struct Tratto {
    double x1, y1, x2, y2;
    int32_t c;
    char tipo;
  };
  std::vector<Tratto> tratti;
  int pulizie = 0;
  double w = 8145, h = 5775;
  // Clearing empties the list as it would empty the plot, while the counter keeps rising. The live
  // sweep relies on the counter to show that it goes on without a full clear.
  void Pulisci() override {
    ++pulizie;
    tratti.clear();
  }
  void Linea(double x1, double y1, double x2, double y2, int32_t c) override { tratti.push_back({x1, y1, x2, y2, c, 'L'}); }
  void Punto(double x, double y, int32_t c) override { tratti.push_back({x, y, x, y, c, 'P'}); }
  void Riquadro(double x1, double y1, double x2, double y2, int32_t c) override { tratti.push_back({x1, y1, x2, y2, c, 'B'}); }
  double Larghezza() const override { return w; }
  double Altezza() const override { return h; }
  // Picks out one channel's trace by its colour. The tests therefore give the channel they look at
  // a colour of its own, and axis or grid strokes do not disturb the counts.
  std::vector<Tratto> diColore(int32_t c, char tipo = 'L') const {
    std::vector<Tratto> r;
    for (const auto& t : tratti)
      if (t.c == c && t.tipo == tipo) r.push_back(t);
    return r;
  }
};

class Oscillo : public ::testing::Test {
 protected:
  void SetUp() override {
    loggertest::CaricaBlocchi();
    ASSERT_TRUE(tmp.isValid());
    // With no earlier block-1 answer, the first record of a recording has an empty frame. A value
    // left by another test would change that record.
    ModBlck::Blocco1Precedente = BloccoEcu{};
    ModLogger::StatoLogger = 0;
    // The clock is in microseconds while recorded times are in milliseconds. A test sets this
    // member before a decode to choose the time of the sample.
    orologio = 5'000'000;
    ModLogger::OrologioMicrosecondi = [this] { return orologio; };
  }
  void TearDown() override {
    ModOscillo::FermaRegistrazione();
    // Stopping a recording leaves the state at 2, so the idle value has to be set after the stop.
    ModLogger::StatoLogger = 0;
    // The clock function captures this fixture, so it must be gone before the fixture is
    // destroyed.
    ModLogger::OrologioMicrosecondi = nullptr;
    ModLogger::DrawLineeRunMode = nullptr;
  }
  std::string percorso(const char* nome) const { return tmp.filePath(nome).toStdString(); }
  // A block-1 (or block-12) answer decoded as the poll decodes it.
  void decodifica(int b, const std::string& frame) {
    // The raw frame is put into the block before decoding, so code that runs during the decode
    // finds the frame and the values together. While a recording runs, this one call also writes
    // the record and fills the ring.
    auto& blocco = ModBlck::BlocchiEcu.at(static_cast<size_t>(b));
    blocco.RispostaGrezza = frame;
    ModBlck::DecodificaBlocco(frame, blocco);
  }

  QTemporaryDir tmp;
  double orologio = 0;
};

TEST_F(Oscillo, ARecordingWritesEveryDecodedAnswerAsThreeLinesInOrder) {
  const std::string f = percorso("Logger.tmp");
  // The second argument is the start in milliseconds, and the times in the file count from it: the
  // clock at 5'050'400 us is 5050.4 ms, less 5000 gives the 50 of the first answer.
  ASSERT_TRUE(AvviaRegistrazione(f, 5000, "17/12/2026 10:00"));
  const std::string a1 = loggertest::Blocco1({{15, 1200}});
  const std::string a12 = loggertest::Blocco12({{0, 1}, {30, 64}, {34, 192}, {38, 128}, {42, 129}});
  orologio = 5'050'400;
  decodifica(1, a1);
  orologio = 5'070'000;
  decodifica(12, a12);
  orologio = 5'100'000;
  decodifica(1, a1);
  FermaRegistrazione();
  const auto r = righe(f);
  // One header line and four records of three lines: the record written at the start and the three
  // decoded answers, 1 + 4 * 3 = 13.
  ASSERT_EQ(r.size(), 13u);
  EXPECT_EQ(r[0].rfind("0 TimerApi_uSec 5000 Now 17/12/2026 10:00", 0), 0u);
  EXPECT_EQ(r[1], "CMD_READ_MEM1");
  EXPECT_EQ(r[2], "0 T 4102032161");
  EXPECT_EQ(r[3], "0 R ");  // no block 1 decoded before the start
  EXPECT_EQ(r[4], "CMD_READ_MEM1");
  EXPECT_EQ(r[5], "50 T 4102032161");
  EXPECT_EQ(r[6].rfind("50 R 4201630C00", 0), 0u);
  EXPECT_EQ(r[7], "CMD_READ_OBD_DATA");
  EXPECT_EQ(r[8], "70 T 4102034404");
  EXPECT_EQ(r[9], "70 R " + ModGlobFunct::StringaInHex(a12));
  EXPECT_EQ(r[10], "CMD_READ_MEM1");
  EXPECT_EQ(r[12].substr(0, 6), "100 R ");
  // The ring: slot 1 holds the block-12 sample with its trims in percent.
  const BloccoEcu& o = ModLogger::CampioniRunModeObd[1];
  // Both rings share one index. The first block-1 answer filled slot 0 and moved the index to 1,
  // so the block-12 answer lands in slot 1, beside the block-1 answer that follows it. Raw 64
  // gives (64 - 128) * 100 / 128 = -50.
  EXPECT_EQ(o.Valori[30], -50);
  EXPECT_EQ(o.Valori[34], 50);
  EXPECT_EQ(o.Valori[38], 0);
  EXPECT_EQ(o.Valori[42], 1);  // 0.78 rounds to 1
  EXPECT_EQ(ModLogger::CampioniRunMode[0].Valori[15], 1200);
  EXPECT_EQ(ModLogger::StatoLogger, 2);
}

TEST_F(Oscillo, StartAfterAnAnswerWritesItAsTheFirstRecordAndAnewFileEachTime) {
  const std::string f = percorso("Logger.tmp");
  ASSERT_TRUE(AvviaRegistrazione(f, 1, "x"));
  decodifica(1, loggertest::Blocco1({{7, 3}}));
  FermaRegistrazione();
  // The second start finds the answer decoded during the first recording and writes it as its own
  // first record with time 0. Four lines in the file, one header and one record, show that the
  // first recording was replaced and not appended to.
  ASSERT_TRUE(AvviaRegistrazione(f, 2, "y"));
  FermaRegistrazione();
  const auto r = righe(f);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].rfind("0 TimerApi_uSec 2 ", 0), 0u);
  EXPECT_EQ(r[3].rfind("0 R 4201630C00", 0), 0u);
}

TEST_F(Oscillo, AStartThatCannotCreateTheFileLeavesTheLoggerIdle) {
  // The folder does not exist, so the file cannot be opened. The state must stay 0 with the stream
  // closed, or later decodes would be taken for part of a recording.
  EXPECT_FALSE(AvviaRegistrazione(percorso("missing/folder/Logger.tmp"), 1, "x"));
  EXPECT_EQ(ModLogger::StatoLogger, 0);
  EXPECT_FALSE(ModLogger::FileLogger.is_open());
}

TEST_F(Oscillo, TheRingWrapsAndIsCompleteFromTheSecondSample) {
  ASSERT_TRUE(AvviaRegistrazione(percorso("Logger.tmp"), 1, "x"));
  const std::string a = loggertest::Blocco1({});
  decodifica(1, a);
  EXPECT_EQ(ModLogger::RunModeCompleto, 0);
  decodifica(1, a);
  EXPECT_EQ(ModLogger::RunModeCompleto, -1);
  // Two samples are in already and the loop adds 4999, which makes 5001, the number of slots. The
  // index is then back at 0 and the next sample overwrites the oldest.
  for (int i = 2; i < 5001; ++i) decodifica(1, a);
  EXPECT_EQ(ModLogger::IndiceRunMode, 0);
  orologio = 9'999'000;
  decodifica(1, a);  // the 5002nd
  EXPECT_EQ(ModLogger::IndiceRunMode, 1);
  // The ring keeps the clock's own milliseconds, 9'999'000 / 1000, without taking off the start
  // given above (1). The subtraction is left to the writing of the file and to the live read-out.
  EXPECT_EQ(ModLogger::CampioniRunMode[0].TempoMs, 9999);
}

TEST_F(Oscillo, TrimsInPercent) {
  struct Caso {
    int32_t grezzo, percento;
  };
  // The percentage is (raw - 128) * 100 / 128, rounded: 255 gives 99.2 and so 99, 129 gives 0.78
  // and so 1. Raw -16 gives -112.5, which rounds to the even -112 and is not limited to -100.
  for (const Caso& c : {Caso{128, 0}, Caso{0, -100}, Caso{64, -50}, Caso{255, 99}, Caso{129, 1}, Caso{127, -1},
                        Caso{160, 25}, Caso{-16, -112}}) {
    EXPECT_EQ(TrimPercento(c.grezzo), c.percento) << c.grezzo;
  }
}

TEST_F(Oscillo, DecoderTakesSoundRecordsOnly) {
  const auto canali = CanaliPredefiniti();  // channel 0 shows value 15, channel 1 value 7
  const std::string b1a = loggertest::Blocco1({{15, 100}, {7, 5}});
  const std::string b1b = loggertest::Blocco1({{15, 200}, {7, 6}});
  const std::string b12 = loggertest::Blocco12({{0, 2}, {26, 18}, {27, 3}, {30, 64}, {34, 128}, {38, 192}, {42, 0}});
  std::string xorSbagliato = ModGlobFunct::StringaInHex(b1b);
  // The last hex digit belongs to the check byte that closes the frame. Changing it leaves length
  // and data intact, so only the check can reject the record.
  xorSbagliato.back() = xorSbagliato.back() == '0' ? '1' : '0';
  std::string lf = loggertest::Record(true, 50, b1a);
  for (size_t p; (p = lf.find("\r\n")) != std::string::npos;) lf.replace(p, 2, "\n");

  struct Caso {
    const char* nome;
    std::string testo;
    // Left empty when nothing can be decoded. The decoder then returns a single 0 and not an empty
    // vector, which callers have to tell apart from a sample of nine numbers.
    std::vector<std::vector<int32_t>> canali;  // time, ch0, ch1 of each sample
    // Time, values 26 and 27, the trims of 30, 34, 38 and 42 in percent, value 0, and a last
    // element that stays 0. Left empty while samples are expected, it means that everything after
    // the time must be 0.
    std::vector<std::vector<int32_t>> obd;     // the nine OBD elements
  };
  const std::vector<int32_t> obdVuoto(9, 0);
  // A block-12 record makes a sample of its own, and its values are carried into the block-1
  // samples after it. In the third case the sample at 50 repeats the trims read at 20, where raw
  // 64, 128, 192 and 0 became -50, 0, 50 and -100.
  const std::vector<Caso> casi = {
      {"header and empty first record only", loggertest::Intestazione(), {}, {}},
      {"two block-1 records", loggertest::Intestazione() + loggertest::Record(true, 50, b1a) + loggertest::Record(true, 100, b1b),
       {{50, 100, 5}, {100, 200, 6}}, {{50, 0, 0, 0, 0, 0, 0, 0, 0}, {100, 0, 0, 0, 0, 0, 0, 0, 0}}},
      {"OBD before block 1, then block 1 keeps the OBD",
       loggertest::Record(false, 20, b12) + loggertest::Record(true, 50, b1a),
       {{20, 0, 0}, {50, 100, 5}}, {{20, 18, 3, -50, 0, 50, -100, 2, 0}, {50, 18, 3, -50, 0, 50, -100, 2, 0}}},
      {"wrong check byte skipped",
       loggertest::Record(true, 50, b1a) + "CMD_READ_MEM1\r\n60 T 4102032161\r\n60 R " + xorSbagliato + "\r\n",
       {{50, 100, 5}}, {}},
      {"block-1 answer of another length skipped",
       "CMD_READ_MEM1\r\n5 T 4102032161\r\n5 R " + ModGlobFunct::StringaInHex(ModBlck::ComponiRisposta(0x0C, std::string(20, '\1'))) + "\r\n",
       {}, {}},
      {"truncated and bad hex lines skipped",
       "CMD_READ_MEM1\r\n5 T x\r\n5 R 4201630C00FF\r\nCMD_READ_MEM1\r\n6 T x\r\n6 R 4201630C00ZZ\r\n" +
           loggertest::Record(true, 50, b1a),
       {{50, 100, 5}}, {}},
      {"a time that is not a number gives 0",
       "CMD_READ_MEM1\r\n? T x\r\nabc R " + ModGlobFunct::StringaInHex(b1a) + "\r\n", {{0, 100, 5}}, {}},
      {"LF-only lines give nothing", lf + lf + lf, {}, {}},
      {"a command among the last two lines is not examined",
       "x\r\nCMD_READ_MEM1\r\n50 R " + ModGlobFunct::StringaInHex(b1a), {}, {}},
      {"binary garbage", std::string("\0\xff\r\nCMD_READ_MEM1\r\n\r\n\r\n", 23), {}, {}},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    Campioni s;
    CampioniObd o;
    DecodificaTestoLogger(s, o, c.testo, canali, ModBlck::BlocchiEcu[1], ModBlck::BlocchiEcu[12]);
    // Channel and OBD samples run in parallel, so one index serves both vectors. The cursor
    // read-out and the export depend on this.
    ASSERT_EQ(s.size(), o.size());
    const auto ps = loggertest::PerCampione(s);
    if (c.canali.empty()) {
      EXPECT_EQ(s, Campioni{0});
      continue;
    }
    ASSERT_EQ(ps.size(), c.canali.size());
    for (size_t k = 0; k < ps.size(); ++k) {
      EXPECT_EQ(ps[k][0], c.canali[k][0]);
      EXPECT_EQ(ps[k][1], c.canali[k][1]);
      EXPECT_EQ(ps[k][2], c.canali[k][2]);
    }
    const auto po = loggertest::PerCampione(o);
    for (size_t k = 0; k < c.obd.size(); ++k) EXPECT_EQ(po[k], c.obd[k]) << k;
    if (c.obd.empty()) {
      for (const auto& x : po) EXPECT_EQ(std::vector<int32_t>(x.begin() + 1, x.end()), std::vector<int32_t>(8, 0));
    }
  }
}

TEST_F(Oscillo, DecodingAFileLeavesTheLiveDecoderAndARecordingAlone) {
  const std::string f = percorso("Logger.tmp");
  ASSERT_TRUE(AvviaRegistrazione(f, 1, "x"));
  // Set after the start, because the start writes the previous answer as its first record. The
  // marker would be overwritten if decoding a file went through the live decoder's memory.
  ModBlck::Blocco1Precedente.RispostaGrezza = "keep";
  Campioni s;
  CampioniObd o;
  DecodificaTestoLogger(s, o, loggertest::Record(true, 5, loggertest::Blocco1({{15, 1}})) +
                                  loggertest::Record(false, 6, loggertest::Blocco12({})),
                        CanaliPredefiniti(), ModBlck::BlocchiEcu[1], ModBlck::BlocchiEcu[12]);
  EXPECT_EQ(s.size(), 18u);
  EXPECT_EQ(ModLogger::IndiceRunMode, 0);
  EXPECT_EQ(ModBlck::Blocco1Precedente.RispostaGrezza, "keep");
  FermaRegistrazione();
  // Header and first record only: the two samples decoded from text reached neither the ring nor
  // the running recording.
  EXPECT_EQ(righe(f).size(), 4u);
}

TEST_F(Oscillo, ChannelSettingsFile) {
  auto canali = CanaliPredefiniti();
  canali[2].Visibile = 0;
  canali[5].Colore = 0x00FF00;
  canali[7].ZoomPercento = 2000;
  const std::string f = percorso("OsciSetQN.ini");
  ASSERT_TRUE(ScriviSettaggiCanali(f, canali));
  const auto r = righe(f);
  ASSERT_EQ(r.size(), 8u + 8 * 8);
  EXPECT_EQ(r[0], "[Desc]");
  EXPECT_EQ(r[7], "");
  EXPECT_EQ(r[8], "[Var]");
  EXPECT_EQ(r[8 + 2 * 8 + 3], "0");  // channel 2 hidden
  std::vector<CanaleLogger> letti = CanaliPredefiniti();
  // A zoom of 1 differs from what was written, so equal zooms below prove that the values came
  // from the file and not from the defaults.
  for (auto& c : letti) c.ZoomPercento = 1;
  LeggiSettaggiCanali(f, letti);
  for (size_t k = 0; k < 8; ++k) {
    EXPECT_EQ(letti[k].Visibile, canali[k].Visibile);
    EXPECT_EQ(letti[k].Colore, canali[k].Colore);
    EXPECT_EQ(letti[k].ZoomPercento, canali[k].ZoomPercento);
  }

  // A short or damaged file: what it holds is taken, the rest keeps its value.
  auto c2 = CanaliPredefiniti();
  // Each value is taken or refused by itself: "abc" leaves the colour alone but 33 and 250 after
  // it are still read. Spaces around numbers and around [Var] are ignored. The text stops inside
  // channel 1, so channels 2 to 7 keep all their settings.
  LeggiSettaggiCanaliDaTesto("[Desc]\r\n[Var]\r\n0\r\n42\r\n -1 \r\nabc\r\n33\r\n 250 \r\n\r\n  [Var]  \r\n1\r\nx\r\nTrue\r\n", c2);
  ASSERT_EQ(c2.size(), 8u);
  EXPECT_EQ(c2[0].IdVariabile, 42);
  EXPECT_EQ(c2[0].Visibile, -1);
  EXPECT_EQ(c2[0].Colore, 0);  // not a number: kept
  EXPECT_EQ(c2[0].OffsetPercento, 33);
  EXPECT_EQ(c2[0].ZoomPercento, 250);
  EXPECT_EQ(c2[1].IdVariabile, 7);
  EXPECT_EQ(c2[1].Visibile, 0);  // "True" is not -1
  EXPECT_EQ(c2[7].IdVariabile, 32);
  auto c3 = CanaliPredefiniti();
  LeggiSettaggiCanali(percorso("none.ini"), c3);
  EXPECT_EQ(c3[3].IdVariabile, 48);
}

TEST_F(Oscillo, VariableListAndBinding) {
  std::vector<VariabileLogger> v;
  LeggiElencoVariabiliDaTesto(
      "[Var]\r\nEngine speed,Giri motore\r\n32\r\n1\r\nrpm\r\n"
      "[Var]\r\nBad id\r\nx\r\n1\r\nu\r\n"
      "[Var]\r\nZero\r\n5\r\n0\r\nu\r\n"
      "[Var]\r\nBad divisor\r\n6\r\nabc\r\nu\r\n"
      "[Var]\r\nScale below a float\r\n7\r\n1e60\r\nu\r\n"
      "[Var]\r\nPetrol time\r\n15\r\n1000\r\nms\r\n"
      "[Var]\r\nHalf,Meta\r\n15\r\n0,5\r\nx2\r\n"
      "[Var]\r\nCut\r\n",
      v);
  // Engine speed, petrol time and "Half" remain. An entry is dropped when its id or divisor is not
  // a number, its divisor is 0, its scale 1 / 1e60 is too small for a float, or its lines are cut
  // short.
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].Id, 32);
  EXPECT_FLOAT_EQ(v[1].Scala, 0.001f);
  // The scale is the inverse of the divisor in the file, and a decimal comma is accepted: "0,5"
  // gives 1 / 0.5 = 2.
  EXPECT_FLOAT_EQ(v[2].Scala, 2.0f);
  EXPECT_EQ(NomeInLingua("Engine speed,Giri motore", 1), "Giri motore");
  EXPECT_EQ(NomeInLingua("Engine speed", 1), "");
  EXPECT_EQ(NomeInLingua("A,B,C", 0), "A");
  auto canali = CanaliPredefiniti();
  // Channel 0 shows value 15, which two entries of the list describe. Language 1 picks the second
  // of the names separated by commas.
  LegaCanali(canali, v, 1);
  EXPECT_EQ(canali[0].Didascalia, "Meta");  // the last of equal Ids wins
  EXPECT_EQ(canali[0].Unita, "x2");
  EXPECT_EQ(canali[7].Didascalia, "Giri motore");
  EXPECT_FLOAT_EQ(canali[1].Scala, 0.0f);  // value 7: no variable
  EXPECT_EQ(canali[1].Didascalia, "");
}

TEST_F(Oscillo, ExportLines) {
  auto canali = CanaliPredefiniti();
  for (size_t k = 0; k < 8; ++k) canali[k].Didascalia = "C" + std::to_string(k);
  Campioni s;
  CampioniObd o;
  const std::string b1 = loggertest::Blocco1({{15, 7}});
  DecodificaTestoLogger(s, o, loggertest::Record(true, 10, b1) + loggertest::Record(true, 60, b1), canali,
                        ModBlck::BlocchiEcu[1], ModBlck::BlocchiEcu[12]);
  const std::string t = TestoEsportazione(s, o, canali);
  const auto r = [&] {
    std::vector<std::string> v;
    for (size_t i = 0, p; (p = t.find("\r\n", i)) != std::string::npos; i = p + 2) v.push_back(t.substr(i, p - i));
    return v;
  }();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0], "Tempo # C0 # C1 # C2 # C3 # C4 # C5 # C6 # C7 # pid 03 # pid 06 # pid 07 # pid 11 # STAPOPEN ");
  // Fourteen fields: the time, eight channels and five OBD columns. The decoded OBD sample holds
  // more elements than are exported.
  EXPECT_EQ(r[1], "10 # 7 # 0 # 0 # 0 # 0 # 0 # 0 # 0 # 0 # 0 # 0 # 0 # 0");
  EXPECT_EQ(r[2].substr(0, 6), "60 # 7");
  // A decode that found nothing is the single 0. It must export as the header line alone, so the
  // first CR LF is also the end of the text.
  EXPECT_EQ(TestoEsportazione(Campioni{0}, CampioniObd{0}, canali).find("\r\n") + 2,
            TestoEsportazione(Campioni{0}, CampioniObd{0}, canali).size());
}

TEST_F(Oscillo, TimeScaleChannelZoomAndHeights) {
  std::vector<int32_t> giu;
  // Zooming in goes round, from 10 back to 100, while zooming out stops at 100.
  for (int32_t s = 100; giu.size() < 4;) giu.push_back(s = ScalaZoomIn(s));
  EXPECT_EQ(giu, (std::vector<int32_t>{50, 20, 10, 100}));
  EXPECT_EQ(ScalaZoomOut(10), 20);
  EXPECT_EQ(ScalaZoomOut(20), 50);
  EXPECT_EQ(ScalaZoomOut(50), 100);
  EXPECT_EQ(ScalaZoomOut(100), 100);

  struct Caso {
    int32_t id, da;
    bool dentro;
    int32_t a;
  };
  // Steps and limits depend on the variable. For 42 a step in adds 2000 up to 20000, so 18100
  // gives 20000 and not 20100; for 15 it adds 10 up to 1000. Zooming out does not mirror zooming
  // in: for 42 both 3000 and 2100 end at 2000.
  for (const Caso& c : {Caso{42, 100, true, 2100}, Caso{42, 18100, true, 20000}, Caso{43, 20000, true, 20000},
                        Caso{42, 3000, false, 2000}, Caso{42, 2100, false, 2000}, Caso{36, 900, true, 1000},
                        Caso{36, 1000, true, 1000}, Caso{36, 140, false, 100}, Caso{35, 149, false, 100},
                        Caso{34, 150, false, 50}, Caso{15, 100, true, 110}, Caso{15, 995, true, 1000},
                        Caso{15, 15, false, 10}, Caso{15, 30, false, 20}}) {
    EXPECT_EQ(c.dentro ? ZoomCanaleIn(c.da, c.id) : ZoomCanaleOut(c.da, c.id), c.a) << c.id << " " << c.da;
  }
  EXPECT_EQ(AltezzaSu(0), 0);
  EXPECT_EQ(AltezzaSu(5), 4);
  EXPECT_EQ(AltezzaGiu(98), 98);
  EXPECT_EQ(AltezzaGiu(97), 98);

  auto canali = CanaliPredefiniti();
  ReimpostaAltezze(canali);
  // Eight visible channels share the height in nine parts: 100 / 9 gives 11, and channel k gets k
  // + 1 of them.
  for (size_t k = 0; k < 8; ++k) EXPECT_EQ(canali[k].OffsetPercento, 11 * static_cast<int32_t>(k + 1));
  for (size_t k = 3; k < 8; ++k) canali[k].Visibile = 0;
  ReimpostaAltezze(canali);
  EXPECT_EQ(canali[0].OffsetPercento, 25);
  // Three visible channels make steps of 100 / 4 = 25. The offset still follows the channel's
  // number and not its place among the visible ones, so hidden channel 7 gets 8 * 25 = 200, below
  // the plot.
  EXPECT_EQ(canali[7].OffsetPercento, 200);
}

TEST_F(Oscillo, CoordinatesPagingAndTexts) {
  StatoVista v;
  v.TempoInizioVista = 1000;
  // The plot begins at x 150 and the scale is the number of milliseconds to a twip: 150 + (2000 -
  // 1000) / 1 = 1150.
  EXPECT_EQ(XDaTempo(2000, v), 1150);
  v.ScalaTempo = 10;
  EXPECT_EQ(XDaTempo(2005, v), 250);  // 100.5 rounds to even
  EXPECT_DOUBLE_EQ(TempoDaX(250, v), 2000);
  CanaleLogger c;
  c.OffsetPercento = 50;
  EXPECT_DOUBLE_EQ(Y0Canale(c, 5775), 2887.5 - 112.5 + 135);
  // A value is drawn upwards from the zero line by value * zoom / 1000, so 1000 at zoom 100 rises
  // by 100.
  EXPECT_DOUBLE_EQ(YDaValore(1000, 100, 1000), 900);
  EXPECT_DOUBLE_EQ(YDaValore(1000, 100, -25), 1002);  // 2.5 rounds to even

  // Samples every 500 ms from 10000 ms.
  Campioni s;
  for (int k = 0; k < 20; ++k) {
    s.push_back(10000 + 500 * k);
    s.insert(s.end(), 8, k);
  }
  StatoVista p;
  p.TempoInizioVista = 12300;
  p.FineAsseTempi = 7150;
  PaginaAvanti(p, s);
  EXPECT_EQ(p.TempoInizioVista, 15000);
  EXPECT_EQ(p.IndiceInizioVista, 9 * 11);  // first sample after 15000: 15500
  PaginaIndietro(p, s);
  EXPECT_EQ(p.TempoInizioVista, 11000);
  // After a page back the index names the sample at the new start itself, (11000 - 10000) / 500 =
  // 2. After a page forward it was the first sample later than the start. Both starts fall on
  // whole seconds.
  EXPECT_EQ(p.IndiceInizioVista, 9 * 2);
  PaginaIndietro(p, s);
  EXPECT_EQ(p.TempoInizioVista, 10000);  // never before the first sample
  EXPECT_EQ(p.IndiceInizioVista, 0);
  p.TempoInizioVista = 25000;
  PaginaAvanti(p, s);
  // The index equals the size of the vector here, so it must be compared with the size before it
  // is used to read a sample.
  EXPECT_EQ(p.IndiceInizioVista, 9 * 20);  // past the end

  // A scroll step is 90 numbers, ten samples of nine, and 179 / 90 = 1.99 is rounded to 2.
  EXPECT_EQ(MassimoScorrimento(s), 2);  // 179 / 90
  EXPECT_EQ(TestoScorrimento(s, 90), "0'00");
  Campioni lungo = {305000, 0, 0, 0, 0, 0, 0, 0, 0};
  // The scroll text is hours and minutes: 305 s is 0 h 5 min, and 3725 s below is 1 h 2 min. The
  // second argument is an index into the numbers, and one past the end gives an empty text.
  EXPECT_EQ(TestoScorrimento(lungo, 0), "0'05");
  lungo[0] = 3'725'000;
  EXPECT_EQ(TestoScorrimento(lungo, 0), "1'02");
  EXPECT_EQ(TestoScorrimento(lungo, 9), "");
  EXPECT_EQ(TestoTempo(83456), "Time: 1'23\"456");
  EXPECT_EQ(TestoTempo(0), "Time: 0'0\"0");

  const std::array<std::string, 4> t = {"Bank 1", "Bank 2", "closed", "open"};
  // The last number is 0 here, and both banks read as dashes although trims are given. The next
  // call, with 1 in that place, shows the trims.
  EXPECT_EQ(TestoObd({18, 1, -3, 4, 5, 6, 0}, t), "Bank 1\r\n -- ; -- ; -- \r\nBank 2\r\n -- ; -- ; -- ");
  EXPECT_EQ(TestoObd({2, 1, -3, 4, 5, 6, 1}, t), "Bank 1\r\nclosed ; -3 ; 4\r\nBank 2\r\nopen ; 5 ; 6");
  EXPECT_EQ(TestoObd({16, 8, 0, 0, 0, 0, 3}, t).substr(8, 6), "closed");

  CanaleLogger v34;
  v34.IdVariabile = 34;
  v34.Scala = 1;
  v34.Didascalia = "Battery";
  v34.Unita = "V";
  // Variable 34 has a conversion of its own: with a scale of 1 a plain product would read 401 and
  // not 13,16. The last argument is the decimal separator.
  EXPECT_EQ(TestoCanale(v34, 401, ","), "Battery [x100]\r\n13,16 V");
  CanaleLogger ms;
  ms.IdVariabile = 15;
  ms.Scala = 0.001f;
  ms.Unita = "ms";
  ms.ZoomPercento = 20;
  EXPECT_EQ(TestoCanale(ms, 4500, "."), " [x20]\r\n4.5 ms");
}

TEST_F(Oscillo, TimeAxisLabelsAndEnd) {
  TelaFinta tela;
  StatoVista v;
  Campioni s = {1000, 0, 0, 0, 0, 0, 0, 0, 0};
  v.TempoInizioVista = 13500;
  auto e = DisegnaAsseTempi(tela, v, s, true, ",");
  ASSERT_EQ(e.size(), 8u);
  // The first label counts from the first sample of the log: 13500 - 1000 ms is 12.5 s. The others
  // are distances from that label.
  EXPECT_EQ(e[0].testo, "12s");  // 12.5 rounds to even
  EXPECT_EQ(e[1].testo, "+1s");
  EXPECT_EQ(e[7].testo, "+7s");
  // Labels stand 1000 twips apart at this scale, so the eighth is at 150 + 7 * 1000. Paging uses
  // this x as the end of the time axis.
  EXPECT_EQ(v.FineAsseTempi, 7150);
  v.ScalaTempo = 20;
  e = DisegnaAsseTempi(tela, v, s, true, ",");
  EXPECT_EQ(e[1].testo, "+5s");
  EXPECT_EQ(e[2].testo, "+10s");
  v.ScalaTempo = 50;
  tela.tratti.clear();
  e = DisegnaAsseTempi(tela, v, s, false, ",");
  EXPECT_TRUE(tela.tratti.empty());  // nothing drawn while a recording is shown
  EXPECT_EQ(v.FineAsseTempi, 7150);
}

TEST_F(Oscillo, FileViewDrawsEachSampleAsAStepAndNeverTheLast) {
  auto canali = CanaliPredefiniti();
  for (size_t k = 1; k < 8; ++k) canali[k].Visibile = 0;
  canali[0].Colore = 0x0000FF;
  canali[0].OffsetPercento = 50;
  Campioni s;
  for (int32_t k : {0, 1, 2}) {
    s.push_back(1000 + 100 * k);
    s.push_back(1000 * (k + 1));
    s.insert(s.end(), 7, 0);
  }
  StatoVista v;
  v.TempoInizioVista = 1000;
  TelaFinta tela;
  const auto esito = DisegnaTracce(tela, v, s, canali, true, ",");
  EXPECT_TRUE(esito.fineDati);
  EXPECT_EQ(tela.pulizie, 1);
  const double y0 = Y0Canale(canali[0], tela.h);
  const auto linee = tela.diColore(0x0000FF);
  // Three samples give one step only, since the last is left out. Each value covers the time up to
  // its own sample: 2000, recorded at 1100 ms, is drawn from x 150 to 250.
  ASSERT_EQ(linee.size(), 3u);  // the first level, then one step (two lines)
  EXPECT_DOUBLE_EQ(linee[0].x1, 150);
  EXPECT_DOUBLE_EQ(linee[0].x2, 150);  // the first sample lies at the left edge
  EXPECT_DOUBLE_EQ(linee[0].y1, y0 - 100);
  EXPECT_DOUBLE_EQ(linee[1].x1, 150);
  EXPECT_DOUBLE_EQ(linee[1].x2, 250);
  EXPECT_DOUBLE_EQ(linee[1].y1, y0 - 200);
  EXPECT_EQ(v.XPunti, (std::vector<int32_t>{150, 150}));
  EXPECT_FALSE(tela.diColore(0x0000FF, 'P').empty());  // dotted zero line

  // The cursor reads the sample whose step covers it.
  CampioniObd o(s.size(), 0);
  // Element 7 of sample 1. The read-out drops the time in element 0, so it comes back as obd[6].
  o[9 + 7] = 1;
  Lettura l = LetturaFile(200, v, s, o, canali);
  EXPECT_FALSE(l.trovata);  // right of the last drawn point
  // With a third point at 250, x 200 lies between points 1 and 2 and belongs to sample 1. Its time
  // is the cursor's own, 1050 ms less the first sample's 1000.
  v.XPunti = {150, 150, 250};
  l = LetturaFile(200, v, s, o, canali);
  ASSERT_TRUE(l.trovata);
  EXPECT_EQ(l.grezzi[0], 2000);
  EXPECT_EQ(l.T, 50);
  EXPECT_EQ(l.obd[6], 1);
  EXPECT_FALSE(LetturaFile(100, v, s, o, canali).trovata);
}

TEST_F(Oscillo, LiveSweep) {
  auto canali = CanaliPredefiniti();
  for (size_t k = 1; k < 8; ++k) canali[k].Visibile = 0;
  canali[0].Colore = 0x00FF00;
  std::vector<BloccoEcu> anello(5001);
  for (size_t i = 0; i < anello.size(); ++i) {
    anello[i].Valori.assign(54, 0);
    anello[i].TempoMs = static_cast<int32_t>(50 * i);
    // Value 15 is the slot number, so a read-out tells which slot it came from.
    anello[i].Valori[15] = static_cast<int32_t>(i);
  }
  // The argument is the slot to be written next; the result is the newest slot and the one before
  // it, going round from 0 to 5000.
  EXPECT_EQ(SlotRecenti(0), (std::array<int32_t, 2>{5000, 4999}));
  EXPECT_EQ(SlotRecenti(1), (std::array<int32_t, 2>{0, 5000}));
  EXPECT_EQ(SlotRecenti(7), (std::array<int32_t, 2>{6, 5}));

  StatoVista v;
  TelaFinta tela;
  DrawLineeRunMode(tela, v, canali, anello, 1, 0);
  EXPECT_TRUE(tela.tratti.empty());  // one sample: nothing yet
  DrawLineeRunMode(tela, v, canali, anello, 2, -1);
  const auto linee = tela.diColore(0x00FF00);
  ASSERT_EQ(linee.size(), 2u);
  EXPECT_DOUBLE_EQ(linee[0].x1, 200);  // 150 + 50 ms at 1 twip a ms
  EXPECT_DOUBLE_EQ(linee[0].x2, 150);
  EXPECT_EQ(v.XRunMode, 200);
  EXPECT_EQ(v.NumeroPunti, 1);
  EXPECT_EQ(v.SlotPunti[0], 1);
  EXPECT_EQ(tela.diColore(0, 'B').size(), 1u);  // one band cleared ahead

  // A sweep of an 8000-twip plot, then the next sample starts at the left
  // edge without clearing.
  int32_t indice = 2;
  while (v.XRunMode <= tela.w) DrawLineeRunMode(tela, v, canali, anello, ++indice, -1);
  const int32_t puntiSweep = v.NumeroPunti;
  EXPECT_NEAR(puntiSweep * 50, 8000, 100);
  DrawLineeRunMode(tela, v, canali, anello, ++indice, -1);
  EXPECT_EQ(v.XRunMode, 200);
  EXPECT_EQ(v.NumeroPunti, 1);
  EXPECT_EQ(tela.pulizie, 0);
  // The points of the finished sweep stay in the list beyond the new one, as its trace stays on
  // the plot until the band cleared ahead reaches it.
  EXPECT_EQ(static_cast<int32_t>(v.XPunti.size()), puntiSweep);

  // Live read-out from the rings.
  std::vector<BloccoEcu> obd(5001);
  // The OBD ring is read at the slot of the block-1 sample under the cursor. Its trims are already
  // in percent, so -7 must come back unchanged.
  obd[indice - 1].Valori.assign(54, 0);
  obd[indice - 1].Valori[30] = -7;
  const Lettura l = LetturaLive(180, v, anello, obd, canali, 100);
  ASSERT_TRUE(l.trovata);
  EXPECT_EQ(l.grezzi[0], indice - 1);
  // The last argument is the start of the recording, taken off the ring's own time.
  EXPECT_EQ(l.T, 50 * (indice - 1) - 100);
  EXPECT_EQ(l.obd[2], -7);

  // A hidden channel draws nothing.
  canali[0].Visibile = 0;
  tela.tratti.clear();
  DrawLineeRunMode(tela, v, canali, anello, ++indice, -1);
  EXPECT_TRUE(tela.diColore(0x00FF00).empty());
  EXPECT_TRUE(tela.diColore(0x00FF00, 'P').empty());
}

TEST_F(Oscillo, SaveCopiesThroughATemporaryFileOfTheTargetFolder) {
  const std::string sorgente = percorso("Logger.tmp");
  ASSERT_TRUE(platform::writeFileBytes(sorgente, "a\r\nb\r\n"));
  const std::string buono = percorso("run.vfl");
  ASSERT_TRUE(platform::writeFileBytes(buono, "good\r\n"));
  EXPECT_FALSE(TrascriviFileLogger(percorso("none.tmp"), buono));
  // A failed copy must leave an earlier log at the target untouched.
  EXPECT_EQ(*platform::readFileBytes(buono), "good\r\n");
  EXPECT_FALSE(TrascriviFileLogger(sorgente, percorso("no/such/dir/x.vfl")));
  EXPECT_TRUE(TrascriviFileLogger(sorgente, buono));
  EXPECT_EQ(*platform::readFileBytes(buono), "a\r\nb\r\n");
  size_t file = 0;
  for (const auto& e : fs::directory_iterator(tmp.path().toStdString())) (void)e, ++file;
  EXPECT_EQ(file, 2u);  // no temporary file left behind
}

}  // namespace

// The shipped channel settings of both products draw every channel in a
// colour that reads on the plot's black: a contrast ratio to black of at
// least 4.5 (the relative luminance of sRGB), which pure blue (2.4) misses.
TEST(OscilloSpedito, EveryShippedChannelColourReadsOnBlack) {
  auto lineare = [](int c) {
    const double v = c / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  for (const char* nome : {"OsciSetQN.ini", "OsciSetVR.ini"}) {
    SCOPED_TRACE(nome);
    std::vector<CanaleLogger> canali = CanaliPredefiniti();
    // -1 marks a colour not yet read. The reader keeps the old value when a line is absent or not
    // a number, so the mark survives and the ASSERT names the channel.
    for (auto& c : canali) c.Colore = -1;
    LeggiSettaggiCanali(kvrtest::CartellaStage() + "/lng/" + nome, canali);
    for (const CanaleLogger& c : canali) {
      ASSERT_GE(c.Colore, 0) << "channel " << c.Id << " has no colour in the file";
      // Red is the lowest byte of the colour and blue the third.
      const int r = c.Colore & 0xFF, g = (c.Colore >> 8) & 0xFF, b = (c.Colore >> 16) & 0xFF;
      const double luminanza = 0.2126 * lineare(r) + 0.7152 * lineare(g) + 0.0722 * lineare(b);
      // Black has luminance 0, so its term is the bare 0.05. A ratio of 4.5 needs a luminance of
      // at least 4.5 * 0.05 - 0.05 = 0.175; pure red, 0.2126, passes with 5.25.
      EXPECT_GE((luminanza + 0.05) / 0.05, 4.5) << "channel " << c.Id << " colour " << c.Colore;
    }
  }
}
