// The scan tool's requests on a recording fake bridge: frames in order, the
// grid and message boxes they fill, and the bridge's mode and answer wait
// given back on every way out.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/MessageBoxSink.h"
#include "diagnosis/ModTester.h"
#include "diagnosis/ModTesterGriglie.h"
#include "diagnosis/ModTesterRichieste.h"
#include "diagnosis/ModTesterSelezione.h"
#include "ecu/FintoBridge.h"
#include "ecu/ModBlck.h"
#include "gui/AnsiText.h"
#include "gui/FlexGrid.h"
#include "gui/TextBox.h"
#include "support/TableDictionary.h"

namespace {

namespace T = diagnosis::ModTester;
using fintobridge::Voce;

std::string ob(std::initializer_list<int> v) {
  std::string s;
  for (int x : v) s.push_back(static_cast<char>(x));
  return s;
}

const std::string kIntestazione = ob({0x00, 0x00, 0x07, 0xE8});
const std::string kAttesaLunga = ob({0xB8, 0x0B, 0, 0});    // 300 ms x 10
const std::string kAttesaNormale = ob({0x2C, 0x01, 0, 0});  // 300 ms

// A car behind the fake bridge: OBD bytes of a request to its answer data.
struct Auto {
  std::map<std::string, std::string> risposte;
  std::vector<std::string> richieste;  // OBD bytes of every 0x0B request
  std::string rispondi(const std::string& trama) {
    if (trama.size() < 5 || static_cast<uint8_t>(trama[3]) != 0x0B) return {};
    std::string p = trama.substr(4, trama.size() - 5);
    EXPECT_GE(p.size(), 4u);
    EXPECT_EQ(p.substr(p.size() - 4), kIntestazione);
    p.resize(p.size() - 4);
    richieste.push_back(p);
    const auto it = risposte.find(p);
    return fintobridge::frameRisposta(0x0B, it == risposte.end() ? ob({0x00, 0xFF, 0xFF}) : it->second);
  }
};

class RichiesteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fintobridge::caricaDefinizioni();
    ModBlck::AttesaGlobaleUsec = 300000;
    ModBlck::MolAttesaGlobale = 10;
    ModBlck::AttesaPipeUsec = 1000000;
    auto& b12 = ModBlck::BlocchiEcu[12].Valori;
    for (int i = 0; i < 4; ++i) b12[static_cast<size_t>(14 + i)] = static_cast<uint8_t>(kIntestazione[static_cast<size_t>(i)]);
    b12[1] = 6;
    auto& b19 = ModBlck::BlocchiEcu[19].Valori;
    std::fill(b19.begin(), b19.end(), 0);
    for (int p : {0x02, 0x05, 0x0C, 0x0D, 0x20}) b19[20 + static_cast<size_t>((p - 1) / 8)] |= 1 << (7 - (p - 1) % 8);

    std::vector<std::string> lingua(40);
    lingua[1] = "[FrmTestOBD]";
    for (int n = 0; n <= 30; ++n) lingua[static_cast<size_t>(2 + n)] = "t" + std::to_string(n);
    dizionario.languages = {lingua};
    diagnosis::BaseTestiTester = 2;
    diagnosis::ColonnaLinguaPid = 0;

    std::string f =
        "[A]\r\nNOME_EN=Freeze code\r\nPID=2\r\nMASK=&HFFFF0000\r\nFNCT=RAP_DTC,0,1\r\nMETRIC=5_\r\n"
        "[B]\r\nNOME_EN=Coolant\r\nPID=5\r\nMASK=&HFF000000\r\nFNCT=RAP_INT,-40,1\r\nMETRIC=3_C\r\n"
        "[C]\r\nNOME_EN=Speed\r\nPID=12\r\nMASK=&HFFFF0000\r\nFNCT=RAP_INT,0,1/4\r\nMETRIC=5_rpm\r\n"
        "[D]\r\nNOME_EN=Vehicle speed\r\nPID=13\r\nMASK=&HFF000000\r\nFNCT=RAP_INT,0,1\r\nMETRIC=3_km/h\r\n"
        "[E]\r\nNOME_EN=Supported 21-40\r\nPID=&H20\r\nMASK=&HFFFFFFFF\r\nFNCT=RAP_BIT,0,1\r\nSTATO_0=X\r\nMETRIC=1_\r\n";
    T::LeggiPidDaTesto(f, diagnosis::DefinizioniPid);
    T::LeggiDescrizioniDtcDaTesto("P0420 Catalyst below threshold\r\nP01XX Air metering\r\n", diagnosis::DescrizioniDtc);
    T::LeggiInfoObdDaTesto(
        "[1]\r\nNOME_EN=VIN count\r\n[2]\r\nNOME_EN=VIN\r\n[3]\r\nNOME_EN=CAL count\r\n[4]\r\nNOME_EN=CAL ID\r\n"
        "[5]\r\nNOME_EN=CVN count\r\n[6]\r\nNOME_EN=CVN\r\n",
        diagnosis::DefinizioniInfoObd);

    griglia = std::make_unique<gui::FlexGrid>();
    griglia->setFixedCols(0);
    griglia->setBox({60, 660, 9435, 5415});
    messaggio = std::make_unique<gui::TextBox>();
    cornice = std::make_unique<gui::TextBox>();
    messaggio->setBackColor(0x00404040);
    messaggio->setVisible(false);
    cornice->setVisible(false);
    superficie = {griglia.get(), messaggio.get(), cornice.get(), &dizionario};

    nuovoBridge();
    msgbox::setSink([](const msgbox::Request& r) { return msgbox::defaultAnswer(r.buttons); });
  }
  // A bridge of its own, its request count from 0.
  void nuovoBridge() {
    bridge.reset();
    bridge = std::make_unique<fintobridge::Bridge>();
    bridge->sostituisci = [this](const std::string& t) { return car.rispondi(t); };
  }
  void TearDown() override {
    bridge.reset();
    msgbox::setSink({});
    diagnosis::DefinizioniPid.clear();
  }

  // The envelope around the procedure's own frames: direct mode, long
  // wait, the 100 ms pause; at the end the normal wait and the saved mode.
  void controllaInvolucro() const {
    const auto& r = bridge->registro;
    ASSERT_GE(r.size(), 5u);
    EXPECT_EQ(r[0].istruzione, 4);
    EXPECT_EQ(r[0].dati, ob({0x02}));
    EXPECT_EQ(r[1].istruzione, 8);
    EXPECT_EQ(r[1].dati, kAttesaLunga);
    EXPECT_EQ(r[2].istruzione, -1);
    EXPECT_EQ(r[2].dati, "100000");
    controllaRipristino();
  }
  void controllaRipristino() const {
    const auto& r = bridge->registro;
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(r[r.size() - 2].istruzione, 8);
    EXPECT_EQ(r[r.size() - 2].dati, kAttesaNormale);
    EXPECT_EQ(r.back().istruzione, 4);
    EXPECT_EQ(r.back().dati, ob({0x00}));
    EXPECT_EQ(bridge->modo, 0);
    EXPECT_TRUE(messaggio->isHidden());
    EXPECT_TRUE(cornice->isHidden());
  }
  std::vector<std::string> pause() const {
    std::vector<std::string> p;
    for (const auto& v : bridge->registro)
      if (v.istruzione == -1) p.push_back(v.dati);
    return p;
  }
  std::string cella(int r, int c) const { return gui::toAnsi(griglia->TextMatrix(r, c)); }
  void grigliaRisultati() {
    T::SegnaPidSupportati(ModBlck::BlocchiEcu[19], diagnosis::DefinizioniPid);
    T::CompilaGrigliaRisultati(*griglia, diagnosis::DefinizioniPid, {"PID", "Name", 0, {}, {}});
  }
  int rigaDi(int pid) const {
    for (int r = 1; r < griglia->Rows(); ++r)
      if (cella(r, 0) == std::to_string(pid) + " ") return r;
    return -1;
  }

  kvrtest::TableDictionary dizionario;
  std::unique_ptr<gui::FlexGrid> griglia;
  std::unique_ptr<gui::TextBox> messaggio, cornice;
  T::SuperficieTester superficie;
  std::unique_ptr<fintobridge::Bridge> bridge;
  Auto car;
};

TEST_F(RichiesteTest, StoredCodesWithDescriptions) {
  car.risposte[ob({0x03})] = ob({0x43, 0x04, 0x20, 0x01, 0x23, 0x00, 0x00, 0x05, 0x55});
  T::LeggiDtc(superficie, 91);
  controllaInvolucro();
  EXPECT_EQ(car.richieste, std::vector<std::string>{ob({0x03})});
  const auto frame = bridge->con(0x0B);
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_EQ(static_cast<uint8_t>(frame[0].dati[2]), 0x08);  // length byte
  EXPECT_EQ(frame[0].dati.size(), 10u);
  ASSERT_EQ(griglia->Rows(), 4);
  EXPECT_EQ(cella(0, 0), "t10");
  EXPECT_EQ(cella(1, 0), "P0420 Catalyst below threshold");
  EXPECT_EQ(cella(2, 0), "P01XX Air metering");
  EXPECT_EQ(cella(3, 0), "");  // P0555: no line describes it
  EXPECT_EQ(gui::toAnsi(messaggio->Text()), "t11");
}

TEST_F(RichiesteTest, CodeAnswersThatAreNoList) {
  struct Caso {
    int codice;
    std::string risposta;
    std::string riga1;
  };
  const Caso casi[] = {
      {91, ob({0x43, 0, 0, 0, 0, 0, 0}), " "},  // no code: row 1 keeps its blank
      {91, ob({0x00, 0xFF, 0xFF}), "t12"},
      {91, ob({0x7F, 0x03, 0x11}), "t13"},
      {91, ob({0x47, 0x01, 0x23}), "t14"},      // pending answer to the stored request
      {95, ob({0x43, 0x01, 0x23}), "t14"},
      {95, ob({0x47, 0x04, 0x20}), "P0420 Catalyst below threshold"},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.riga1);
    bridge->registro.clear();
    car.risposte.clear();
    car.richieste.clear();
    car.risposte[ob({c.codice == 91 ? 0x03 : 0x07})] = c.risposta;
    T::LeggiDtc(superficie, c.codice);
    controllaInvolucro();
    EXPECT_EQ(griglia->Rows(), 2);
    EXPECT_EQ(cella(1, 0), c.riga1);
  }
  // No well-formed answer at all: the request failed, not "no codes".
  for (int codice : {91, 95}) {
    SCOPED_TRACE(codice);
    bridge->registro.clear();
    bridge->fallisciComando = 0x0B;
    T::LeggiDtc(superficie, codice);
    controllaInvolucro();
    EXPECT_EQ(griglia->Rows(), 2);
    EXPECT_EQ(cella(1, 0), "t27");
  }
}

TEST_F(RichiesteTest, ClearBlinksForFiveSeconds) {
  struct Caso {
    std::string risposta;
    std::string testo;
  };
  const Caso casi[] = {{ob({0x44}), "t19"}, {ob({0x00, 0xFF, 0xFF}), "t16"}, {ob({0x7F, 0x04, 0x22}), "t17"}, {ob({0x41}), "t18"}};
  for (const auto& c : casi) {
    SCOPED_TRACE(c.testo);
    bridge->registro.clear();
    car.risposte[ob({0x04})] = c.risposta;
    T::CancellaDtc(superficie);
    controllaInvolucro();
    EXPECT_EQ(gui::toAnsi(messaggio->Text()), c.testo);
    const auto p = pause();
    ASSERT_EQ(p.size(), 21u);
    for (size_t i = 1; i < p.size(); ++i) EXPECT_EQ(p[i], "250000");
    EXPECT_EQ(messaggio->BackColor(), 0x00404040u);  // the colour back after the blink
  }
  // The request lost: its failure blinks, never the progress text as if
  // the clear were still under way.
  bridge->registro.clear();
  bridge->fallisciComando = 0x0B;
  T::CancellaDtc(superficie);
  controllaInvolucro();
  EXPECT_EQ(gui::toAnsi(messaggio->Text()), "t27");
  EXPECT_EQ(pause().size(), 21u);
}

TEST_F(RichiesteTest, FreezeFrameReadsEverySupportedPid) {
  grigliaRisultati();
  car.risposte[ob({0x02, 0x02, 0x00})] = ob({0x42, 0x02, 0x00, 0x04, 0x20});
  car.risposte[ob({0x02, 0x05, 0x00})] = ob({0x42, 0x05, 0x00, 0x7B});
  car.risposte[ob({0x02, 0x0C, 0x00})] = ob({0x42, 0x0C, 0x00, 0x1A, 0xF8});
  car.risposte[ob({0x02, 0x0D, 0x00})] = ob({0x7F, 0x02, 0x12});
  T::LeggiFreezeFrame(superficie);
  controllaInvolucro();
  // PID 2 first, then every supported PID in order; never the bitmap PID 0x20.
  EXPECT_EQ(car.richieste, (std::vector<std::string>{ob({2, 2, 0}), ob({2, 2, 0}), ob({2, 5, 0}), ob({2, 12, 0}), ob({2, 13, 0})}));
  EXPECT_EQ(static_cast<uint8_t>(bridge->con(0x0B)[0].dati[2]), 0x0A);
  EXPECT_EQ(pause(), (std::vector<std::string>{"100000", "25000", "25000", "25000", "25000"}));
  EXPECT_EQ(cella(rigaDi(2), 2), "P0420 ");
  EXPECT_EQ(cella(rigaDi(5), 2), "83 C");
  EXPECT_EQ(cella(rigaDi(12), 2), "1726 rpm");
  EXPECT_GT(griglia->RowHeight(rigaDi(12)), 0);
  EXPECT_EQ(cella(rigaDi(13), 2), "t13");  // a negative answer: its text, row hidden
  EXPECT_EQ(griglia->RowHeight(rigaDi(13)), 0);
  EXPECT_EQ(griglia->RowHeight(rigaDi(32)), 0);  // never read
}

TEST_F(RichiesteTest, NoFreezeFrameShowsOnlyTheCodeRow) {
  grigliaRisultati();
  car.risposte[ob({0x02, 0x02, 0x00})] = ob({0x42, 0x02, 0x00, 0x00, 0x00});
  T::LeggiFreezeFrame(superficie);
  controllaInvolucro();
  EXPECT_EQ(car.richieste.size(), 1u);
  EXPECT_EQ(cella(rigaDi(2), 2), "P0000 ");
  for (int r = 1; r < griglia->Rows(); ++r) EXPECT_EQ(griglia->RowHeight(r) > 0, r == rigaDi(2)) << r;
  // The car silent on PID 2: its no-data text, the row kept.
  bridge->registro.clear();
  car.risposte.clear();
  grigliaRisultati();
  T::LeggiFreezeFrame(superficie);
  EXPECT_EQ(cella(rigaDi(2), 2), "t12");
  EXPECT_GT(griglia->RowHeight(rigaDi(2)), 0);
  // PID 2 lost: the row says so, and nothing else is asked.
  bridge->registro.clear();
  car.richieste.clear();
  bridge->fallisciComando = 0x0B;
  grigliaRisultati();
  T::LeggiFreezeFrame(superficie);
  controllaInvolucro();
  EXPECT_EQ(bridge->con(0x0B).size(), 1u);
  EXPECT_EQ(cella(rigaDi(2), 2), "t27");
  EXPECT_GT(griglia->RowHeight(rigaDi(2)), 0);
}

TEST_F(RichiesteTest, ACodeRowIsAddedWhenTheBitmapLeavesPid2Out) {
  // Most cars mark no PID 2 in their service 01 bitmap: the results grid
  // has no row for the code, and the answer about it must still show.
  ModBlck::BlocchiEcu[19].Valori[20] &= ~0x40;
  struct Caso {
    bool perso;
    std::string risposta;
    std::string testo;
  };
  const Caso casi[] = {{true, "", "t27"}, {false, ob({0x7F, 0x02, 0x12}), "t13"}, {false, ob({0x00, 0xFF, 0xFF}), "t12"}};
  for (const auto& c : casi) {
    SCOPED_TRACE(c.testo);
    bridge->registro.clear();
    bridge->fallisciComando = c.perso ? 0x0B : -1;
    car.risposte[ob({0x02, 0x02, 0x00})] = c.risposta;
    grigliaRisultati();
    ASSERT_EQ(rigaDi(2), -1);
    T::LeggiFreezeFrame(superficie);
    controllaInvolucro();
    const int r = rigaDi(2);
    ASSERT_GT(r, 0);
    EXPECT_EQ(r, griglia->Rows() - 1);
    EXPECT_EQ(cella(r, 1), " Freeze code");
    EXPECT_EQ(cella(r, 2), c.testo);
    EXPECT_GT(griglia->RowHeight(r), 0);
    for (int k = 1; k < r; ++k) EXPECT_EQ(griglia->RowHeight(k), 0) << k;
  }
  // No frame stored: the row says so, or the list would be empty.
  bridge->fallisciComando = -1;
  car.risposte[ob({0x02, 0x02, 0x00})] = ob({0x42, 0x02, 0x00, 0x00, 0x00});
  grigliaRisultati();
  T::LeggiFreezeFrame(superficie);
  ASSERT_GT(rigaDi(2), 0);
  EXPECT_EQ(cella(rigaDi(2), 2), "P0000 ");
  EXPECT_GT(griglia->RowHeight(rigaDi(2)), 0);
}

TEST_F(RichiesteTest, LinkLostInTheFreezeFrameLoop) {
  grigliaRisultati();
  car.risposte[ob({0x02, 0x02, 0x00})] = ob({0x42, 0x02, 0x00, 0x04, 0x20});
  car.risposte[ob({0x02, 0x05, 0x00})] = ob({0x42, 0x05, 0x00, 0x7B});
  bridge->fallisciAlla = 3;  // PID 2, PID 2 again, PID 5, then PID 12 is lost
  T::LeggiFreezeFrame(superficie);
  controllaInvolucro();
  EXPECT_EQ(cella(rigaDi(5), 2), "83 C");
  // Where the list was cut, it says so; what came after is not shown.
  EXPECT_EQ(cella(rigaDi(12), 2), "t27");
  EXPECT_GT(griglia->RowHeight(rigaDi(12)), 0);
  EXPECT_EQ(cella(rigaDi(13), 2), "");  // not read: no made-up value
  EXPECT_EQ(griglia->RowHeight(rigaDi(13)), 0);
  EXPECT_EQ(bridge->con(0x0B).size(), 4u);  // nothing after the lost request
}

TEST_F(RichiesteTest, VehicleInformationOfACanCar) {
  const std::string vin = "WVWZZZ1JZXW000001";
  car.risposte[ob({0x09, 0x00})] = ob({0x49, 0x00, 0x54, 0x00, 0x00, 0x00});  // types 2, 4, 6
  car.risposte[ob({0x09, 0x02})] = ob({0x49, 0x02, 0x01}) + vin;
  car.risposte[ob({0x09, 0x04})] = ob({0x49, 0x04, 0x01}) + "CAL<&>1" + std::string(9, '\0');
  car.risposte[ob({0x09, 0x06})] = ob({0x49, 0x06, 0x01, 0x0A, 0xB0, 0x00, 0xFF});
  T::LeggiInfoVeicolo(superficie);
  controllaInvolucro();
  EXPECT_EQ(car.richieste, (std::vector<std::string>{ob({9, 0}), ob({9, 2}), ob({9, 4}), ob({9, 6})}));
  EXPECT_EQ(static_cast<uint8_t>(bridge->con(0x0B)[0].dati[2]), 0x09);
  ASSERT_EQ(griglia->Rows(), 4);
  EXPECT_EQ(cella(0, 0), "t20");
  EXPECT_EQ(cella(1, 0), "VIN");
  EXPECT_EQ(cella(1, 1), vin);  // 17 characters, the XOR left out
  EXPECT_EQ(cella(2, 1), "CAL<&>1");
  EXPECT_EQ(cella(3, 0), "CVN");
  EXPECT_EQ(cella(3, 1), "0AB000FF");
}

TEST_F(RichiesteTest, VehicleInformationOfAKLineCarAndItsFailures) {
  ModBlck::BlocchiEcu[12].Valori[1] = 3;
  car.risposte[ob({0x09, 0x00})] = ob({0x49, 0x00, 0x01, 0xE0, 0x00, 0x00, 0x00});  // types 1, 2, 3
  car.risposte[ob({0x09, 0x01})] = ob({0x49, 0x01, 0x05});
  car.risposte[ob({0x09, 0x02})] = ob({0x7F, 0x09, 0x12});
  T::LeggiInfoVeicolo(superficie);
  controllaInvolucro();
  // Type 2 negative: its text over the last row's name, and the loop ends.
  EXPECT_EQ(car.richieste, (std::vector<std::string>{ob({9, 0}), ob({9, 1}), ob({9, 2})}));
  ASSERT_EQ(griglia->Rows(), 2);
  EXPECT_EQ(cella(1, 0), "t13");
  EXPECT_EQ(cella(1, 1), "5");
  // Type 0 lost: nothing else is asked, and the title row says it failed.
  bridge->registro.clear();
  car.richieste.clear();
  bridge->fallisciComando = 0x0B;
  T::LeggiInfoVeicolo(superficie);
  controllaInvolucro();
  EXPECT_EQ(griglia->Rows(), 1);
  EXPECT_EQ(cella(0, 0), "t27");
  EXPECT_EQ(bridge->con(0x0B).size(), 1u);
  // A later type lost: the rows read stay, the last one says where it ended.
  nuovoBridge();
  car.richieste.clear();
  bridge->fallisciAlla = 2;  // type 0, type 1, then type 2 is lost
  T::LeggiInfoVeicolo(superficie);
  controllaInvolucro();
  ASSERT_EQ(griglia->Rows(), 2);
  EXPECT_EQ(cella(1, 0), "t27");
  EXPECT_EQ(cella(1, 1), "5");
  EXPECT_EQ(bridge->con(0x0B).size(), 3u);
}

TEST_F(RichiesteTest, ModeAndWaitComeBackOnEveryExit) {
  // The mode switch refused: nothing else is sent, and the list says the
  // request failed.
  bridge->fallisciModo = true;
  T::LeggiDtc(superficie, 91);
  EXPECT_TRUE(bridge->con(0x0B).empty());
  EXPECT_EQ(bridge->modo, 0);
  EXPECT_EQ(cella(1, 0), "t27");
  bridge->fallisciModo = false;
  // The long wait refused: no request, the normal wait and the mode back.
  bridge->registro.clear();
  bridge->fallisciAttesa = 0;
  grigliaRisultati();
  T::LeggiFreezeFrame(superficie);
  EXPECT_TRUE(bridge->con(0x0B).empty());
  controllaRipristino();
  ASSERT_GT(rigaDi(2), 0);
  EXPECT_EQ(cella(rigaDi(2), 2), "t27");
}

}  // namespace
