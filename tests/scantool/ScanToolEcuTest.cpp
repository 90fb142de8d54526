// The scan tool end to end: the window and the main window's executor
// against the real bridge and the simulated ECU and its car. A PID switched
// on reaches block 19 and its value shows; targets and priorities are
// written; freeze frame, codes and vehicle information of a CAN and a
// K-line car; the clear and the block-2 erase; a silent, refusing or
// confused car, a car answering another service, a car gone to another
// protocol, each outcome readable inside the window; a link lost in the
// freeze-frame loop and a bridge killed.
// The screenshots of the scan tool are saved here.
#include <QDir>
#include <QTest>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "support/ControlloEcusim.h"
#include "support/FineBridge.h"
#include "support/FinestraSenzaCollegamento.h"
#include "ScanToolFixture.h"
#include "core/ModGlobFunct.h"
#include "core/ModPipe.h"
#include "ecu/ModBlckProcedure.h"
#include "gui/Keyboard.h"
#include "integration/BridgeRig.h"
#include "platform/Pty.h"
#include "support/TestStage.h"

namespace {

using namespace scantest;
using diagnosis::FrmTester;

// The main window without its own connection and poll: the test connects
using MDIFrmScan = kvrtest::MDIFrmSenzaCollegamento;

struct AutoObd {
  int protocollo;
  std::vector<int> intestazione;  // the engine ECU's four address bytes
};
const AutoObd kCan{6, {0x00, 0x00, 0x07, 0xE8}};
const AutoObd kKLine{3, {0x48, 0x6B, 0x10, 0x00}};

class ScanToolEcuTest : public ScanToolTest, public kvrtest::ControlloEcusim {
 protected:
  void SetUp() override { ScanToolTest::SetUp(); }
  void TearDown() override {
    ModBlck::PausaProcedura = nullptr;
    if (mdi) {
      if (auto* t = mdi->FinestraCaricata("FrmTester")) delete t;
    }
    mdi.reset();
    kvrtest::ChiudiBridge();
    ModMain::StatoConnessione = 0;
    ScanToolTest::TearDown();
  }
  std::unique_ptr<mainwindow::MDIFrm> NuovaFinestra(const mainwindow::OpzioniMDIFrm& o) override {
    return std::make_unique<MDIFrmScan>(o);
  }

  // The simulated car on `a`, with the gas ECU's OBD link up, then the
  // program's image of the blocks the scan tool reads.
  void Avvia(const AutoObd& a, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--set", "car.protocol=" + std::to_string(a.protocollo), "--set",
                                     "car.dtc=P0420 P0171"};
    args.insert(args.end(), extra.begin(), extra.end());
    avviaEcuEBridge(cartella, ecu, args);
    if (HasFatalFailure()) return;
    for (const char* c : {"key on", "engine start"}) chiedi(c);
    chiedi("set 12:1=" + std::to_string(a.protocollo));
    for (int i = 0; i < 4; ++i) chiedi("set 12:" + std::to_string(14 + i) + "=" + std::to_string(a.intestazione[static_cast<size_t>(i)]));
    // The bitmaps the OBD initialisation copies from the car's PID 00, 20, 40 answers.
    const int bitmap[] = {0xBE, 0x3E, 0xB8, 0x13, 0x80, 0x02, 0x20};
    for (int i = 0; i < 7; ++i) chiedi("set 19:" + std::to_string(20 + i) + "=" + std::to_string(bitmap[i]));
    // The fixed PIDs the car supports in their slots, as the program's own
    // selection wrote them (the ECU keeps what it is sent).
    const int fissi[8] = {0x03, 0x06, 0x07, 0, 0, 0x04, 0, 0x01};
    for (int s = 0; s < 8; ++s) chiedi("set 19:" + std::to_string(s) + "=" + std::to_string(fissi[s]));
    chiedi("set 2:2=4");
    // The link comes up at the ECU's next OBD step.
    ASSERT_TRUE(Attendi([&] { return valoreEcu("12:0") > 0; })) << "OBD link not up";
    leggiBlocchi({1, 2, 12, 19});
    if (HasFatalFailure()) return;
    ModMain::StatoConnessione = 2;
    ModMain::RichiestaConnessione = 0;
  }
  long long valoreEcu(const std::string& bv) {
    const std::string r = comandi.request("get " + bv);
    return r.rfind("OK ", 0) == 0 ? std::stoll(r.substr(3)) : -1;
  }
  // Waits for a condition of the simulated ECU, generously.
  bool Attendi(const std::function<bool()>& fatto, int secondi = 20) {
    const auto fine = std::chrono::steady_clock::now() + std::chrono::seconds(secondi);
    while (!fatto()) {
      if (std::chrono::steady_clock::now() > fine) return false;
      QApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  // The tag pass queues the window's request; the executor runs it.
  void Servi(FrmTester* t) {
    t->GestioneRichieste();
    ASSERT_NE(ModMain::OperazioneRichiesta, 0);
    ModMain::StatoConnessione = 2;
    mdi->Timer1_Timer();
    EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
    t->GestioneRichieste();  // the refill of the boxes after it
  }
  void PauseRegistrate() {
    ModBlck::PausaProcedura = [this](double us) { pause.push_back(us); };
  }
  int rigaPid(FrmTester* t, int pid) const {
    for (int r = 1; r < t->GrdPid()->Rows(); ++r)
      if (cella(t, r, 0) == std::to_string(pid) + " " && t->GrdPid()->RowHeight(r) > 0) return r;
    return -1;
  }

  rig::Cartella cartella;
  rig::Ecusim ecu;
  std::vector<double> pause;
};

TEST_F(ScanToolEcuTest, PidSwitchedOnReachesBlock19AndTheValuesViewShowsLiveValues) {
  Avvia(kCan);
  PauseRegistrate();
  EXPECT_EQ(valoreEcu("19:0"), 0x03);
  FrmTester* t = Apri();
  ASSERT_NE(t, nullptr);
  t->GestioneRichieste();
  Fotografa(t, "scan-select.png");
  // Engine speed on, as a user does it: a click on its row, then Space.
  const size_t giri = definizioneDi(0x0C);
  gui::FlexGrid* g = t->GrdPid();
  const QRect nome = g->cellRect(rigaDefinizione(t, giri), 1);
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, nome.center());
  QTest::keyClick(g, Qt::Key_Space);
  t->GestioneRichieste();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 87);
  mdi->Timer1_Timer();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  const int slot = diagnosis::DefinizioniPid[giri].IndiceMonitor;
  ASSERT_GE(slot, 8);
  EXPECT_EQ(valoreEcu("19:" + std::to_string(slot)), 0x0C);
  // Read back by the write: the PID and the fixed slots the write kept.
  EXPECT_EQ(ModBlck::ValoreBlocco(19, slot), 0x0C);
  EXPECT_EQ(ModBlck::ValoreBlocco(19, 0), 0x03);
  EXPECT_EQ(ModBlck::ValoreBlocco(19, 7), 0x01);
  // The ECU streams the car's answers into block 18.
  const std::string v = "18:" + std::to_string(4 * slot + 3);
  ASSERT_TRUE(Attendi([&] { return valoreEcu(v) > 0 && valoreEcu("18:3") > 0; }));
  ASSERT_EQ(ModBlck::LeggiBloccoDaEcu(18), 0);
  QTest::mouseClick(t->Pulsante("CmdvalPid"), Qt::LeftButton, {}, t->Pulsante("CmdvalPid")->rect().center());
  t->AggiornaRealTime();
  const int r = rigaDefinizione(t, giri);
  ASSERT_GT(r, 0);
  const std::string testo = cella(t, r, 2);
  EXPECT_NE(testo.find(" rpm"), std::string::npos) << testo;
  EXPECT_GT(std::stod(testo), 300) << testo;
  // Every PID the view lists shows a value: the fixed ones too.
  std::set<int> pid;
  for (int k = 1; k < g->Rows(); ++k) {
    if (g->RowHeight(k) == 0) continue;
    pid.insert(std::stoi(cella(t, k, 0)));
    EXPECT_FALSE(ModGlobFunct::Trim(cella(t, k, 2)).empty()) << cella(t, k, 1);
  }
  EXPECT_EQ(pid, (std::set<int>{0x01, 0x03, 0x04, 0x06, 0x07, 0x0C}));
  // And they move with the engine.
  chiedi("rpm 2500");
  ASSERT_TRUE(Attendi([&] { return valoreEcu(v) * 256 + valoreEcu("18:" + std::to_string(4 * slot + 4)) > 2000 * 4; }));
  ASSERT_EQ(ModBlck::LeggiBloccoDaEcu(18), 0);
  t->AggiornaRealTime();
  EXPECT_GT(std::stod(cella(t, r, 2)), 2000) << cella(t, r, 2);
  // Warm and under full load the car runs in open loop: the longest status
  // text fits its column.
  chiedi("temp 90");
  chiedi("load 90");
  ASSERT_TRUE(Attendi([&] { return valoreEcu("18:3") == 0x04; }));
  ASSERT_EQ(ModBlck::LeggiBloccoDaEcu(18), 0);
  t->AggiornaRealTime();
  const int stato = rigaPid(t, 0x03);
  ASSERT_GT(stato, 0);
  const QString aperto = QString::fromStdString(cella(t, stato, 2)).trimmed();
  EXPECT_EQ(aperto, "Open loop, driving conditions");
  EXPECT_LE(g->fontMetrics().horizontalAdvance(aperto), g->cellRect(stato, 2).adjusted(2, 1, -3, -2).width());
  Fotografa(t, "scan-values.png");
}

TEST_F(ScanToolEcuTest, TargetsAndPrioritiesAreWrittenAndReadBack) {
  Avvia(kCan);
  PauseRegistrate();
  FrmTester* t = Apri();
  t->GestioneRichieste();
  int p = 80;
  t->Form_KeyUp(p, 1);
  t->TxtTarget()->setText(QStringLiteral("11 12 13 14 15 16 17 18"));
  t->TxtPrio()->setText(QStringLiteral("1 2 3 4 5 6"));
  int invio = gui::vbKeyReturn;
  t->TxtTarget_KeyUp(invio, 0);
  Servi(t);
  EXPECT_EQ(valoreEcu("19:52"), 11);
  EXPECT_EQ(valoreEcu("19:59"), 18);
  EXPECT_EQ(valoreEcu("19:16"), 1);
  EXPECT_EQ(valoreEcu("19:61"), 6);
  // The boxes show what the block read back holds.
  EXPECT_EQ(gui::toAnsi(t->TxtTarget()->Text()), "11 12 13 14 15 16 17 18");
  EXPECT_EQ(gui::toAnsi(t->TxtPrio()->Text()), "1 2 3 4 5 6");
}

TEST_F(ScanToolEcuTest, FreezeFrameCodesAndVehicleInformationOfACanCar) {
  Avvia(kCan, {"--set", "car.vin_form=plain", "--set", "car.vin=WVWZZZ1JZXW000001"});
  FrmTester* t = Apri();
  t->GestioneRichieste();
  // The freeze frame with its real pauses between the PIDs.
  t->CmdFreeze_Click();
  Servi(t);
  EXPECT_TRUE(t->isEnabled());
  EXPECT_TRUE(t->TxtMsg(0)->isHidden());
  // (The car's bitmap leaves PID 2 out, so the code that stored the frame
  // has no row of its own.)
  ASSERT_GT(rigaPid(t, 12), 0);
  ASSERT_GT(rigaPid(t, 5), 0);
  EXPECT_NE(cella(t, rigaPid(t, 5), 2).find("C"), std::string::npos);
  EXPECT_NE(cella(t, rigaPid(t, 12), 2).find("rpm"), std::string::npos);
  EXPECT_EQ(rigaPid(t, 0x1F), -1);  // not in the freeze frame: hidden
  Fotografa(t, "scan-freeze.png");

  PauseRegistrate();
  t->CmdError_Click();
  Servi(t);
  ASSERT_EQ(t->GrdPid()->Rows(), 3);
  EXPECT_EQ(cella(t, 1, 0).rfind("P0420 ", 0), 0u) << cella(t, 1, 0);
  EXPECT_EQ(cella(t, 2, 0).rfind("P0171 ", 0), 0u) << cella(t, 2, 0);
  Fotografa(t, "scan-codes.png");

  t->CmdHide_Click();
  Servi(t);
  EXPECT_EQ(t->GrdPid()->Rows(), 2);
  EXPECT_EQ(cella(t, 1, 0), " ");  // no pending code

  t->CmdVin_Click();
  Servi(t);
  ASSERT_GE(t->GrdPid()->Rows(), 4);
  std::map<std::string, std::string> info;
  for (int r = 1; r < t->GrdPid()->Rows(); ++r) info[cella(t, r, 0)] = cella(t, r, 1);
  EXPECT_EQ(info["Vehicle identification number (VIN)"], "WVWZZZ1JZXW000001");  // 17, no check byte
  EXPECT_EQ(info["Calibration ID"], "SIMCAL000001");
  Fotografa(t, "scan-vin.png");
}

TEST_F(ScanToolEcuTest, CodesAndVehicleInformationOfAKLineCarInItalian) {
  Avvia(kKLine);
  PauseRegistrate();
  dizionario.lingua = 1;
  FrmTester* t = Apri();
  t->GestioneRichieste();
  EXPECT_EQ(diagnosis::ColonnaLinguaPid, 1);
  EXPECT_EQ(gui::toAnsi(t->Pulsante("CmdSelPid")->Caption()), "Scelta PID");
  Fotografa(t, "scan-select-it.png");
  t->CmdError_Click();
  Servi(t);
  EXPECT_EQ(t->GrdPid()->Rows(), 3);
  t->CmdVin_Click();
  Servi(t);
  std::map<std::string, std::string> info;
  for (int r = 1; r < t->GrdPid()->Rows(); ++r) info[cella(t, r, 0)] = cella(t, r, 1);
  ASSERT_FALSE(info.empty());
  bool vin = false;
  for (const auto& [nome, valore] : info) vin |= valore == "KVRSIM0ECU0000001";
  EXPECT_TRUE(vin);
  Fotografa(t, "scan-vin-it.png");
  // The values view of the fixed PIDs the K-line car's bitmap marks.
  ASSERT_TRUE(Attendi([&] { return valoreEcu("18:3") > 0; }));
  ASSERT_EQ(ModBlck::LeggiBloccoDaEcu(18), 0);
  QTest::mouseClick(t->Pulsante("CmdvalPid"), Qt::LeftButton, {}, t->Pulsante("CmdvalPid")->rect().center());
  t->AggiornaRealTime();
  ASSERT_GT(rigaPid(t, 4), 0);
  EXPECT_NE(cella(t, rigaPid(t, 4), 2).find("%"), std::string::npos) << cella(t, rigaPid(t, 4), 2);
  Fotografa(t, "scan-values-it.png");
}

TEST_F(ScanToolEcuTest, ClearEmptiesTheCarsCodesAfterItsBlink) {
  Avvia(kCan);
  FrmTester* t = Apri();
  t->GestioneRichieste();
  const auto inizio = std::chrono::steady_clock::now();
  t->CmdClearMil_Click();
  Servi(t);
  EXPECT_GE(std::chrono::steady_clock::now() - inizio, std::chrono::milliseconds(5000));
  EXPECT_TRUE(t->isEnabled());
  PauseRegistrate();
  t->CmdError_Click();
  Servi(t);
  EXPECT_EQ(t->GrdPid()->Rows(), 2);
  EXPECT_EQ(cella(t, 1, 0), " ");
}

TEST_F(ScanToolEcuTest, OnGasTheEraseSetsTheBlock2Bit) {
  Avvia(kCan);
  PauseRegistrate();
  chiedi("set 2:0=3");
  ASSERT_EQ(ModBlck::LeggiBloccoDaEcu(2), 0);
  FrmTester* t = Apri();
  t->GestioneRichieste();
  t->CmdClearMil_Click();
  t->GestioneRichieste();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 27);
  EXPECT_TRUE(t->isEnabled());
  mdi->Timer1_Timer();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  t->GestioneRichieste();
  // The write read the block back with the request bit; the ECU then clears
  // the car's codes and the bit itself.
  EXPECT_NE(ModBlck::ValoreBlocco(2, 2) & 0x40, 0);
  EXPECT_TRUE(Attendi([&] { return (valoreEcu("2:2") & 0x40) == 0; }));
  chiedi("set 2:0=0");
  ASSERT_EQ(ModBlck::LeggiBloccoDaEcu(2), 0);
  t->AbilitazioneTasti();
  t->CmdError_Click();
  Servi(t);
  EXPECT_EQ(cella(t, 1, 0), " ");  // the car's codes went with the bit
}

TEST_F(ScanToolEcuTest, SilentRefusingAndConfusedCars) {
  Avvia(kCan);
  PauseRegistrate();
  FrmTester* t = Apri();
  t->GestioneRichieste();
  const std::pair<const char*, int> casi[] = {{"car=silent", 12}, {"car=negative", 13}, {"car=wrong-service", 14}};
  for (const auto& [guasto, testo] : casi) {
    SCOPED_TRACE(guasto);
    chiedi(std::string("fault ") + guasto);
    t->CmdError_Click();
    Servi(t);
    EXPECT_EQ(cella(t, 1, 0), diagnosis::ModTester::TestoTester(&dizionario, testo));
    EXPECT_TRUE(t->isEnabled());
    EXPECT_EQ(ModPipe::BancoCorrente, 0);
    chiedi("fault clear");
  }
}

TEST_F(ScanToolEcuTest, RepliesOfAnotherServiceAreNeverShownAsData) {
  Avvia(kCan);
  PauseRegistrate();
  FrmTester* t = Apri();
  t->GestioneRichieste();
  // The car answers every request with the next service's byte, the PID or
  // info type echoed as asked.
  chiedi("fault car=wrong-service");
  const std::string inattesa = diagnosis::ModTester::TestoTester(&dizionario, 14);
  auto clic = [&](const char* nome) {
    gui::KqButton* b = t->Pulsante(nome);
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    Servi(t);
  };
  // Freeze frame: only the row of the code that stored it, telling.
  clic("CmdFreeze");
  ASSERT_GT(rigaPid(t, 2), 0);
  EXPECT_EQ(cella(t, rigaPid(t, 2), 2), inattesa);
  int visibili = 0;
  for (int r = 1; r < t->GrdPid()->Rows(); ++r) visibili += t->GrdPid()->RowHeight(r) > 0;
  EXPECT_EQ(visibili, 1);
  // Vehicle information: the title row tells, no item is listed.
  clic("CmdVin");
  EXPECT_EQ(t->GrdPid()->Rows(), 1);
  EXPECT_EQ(cella(t, 0, 0), inattesa);
  EXPECT_TRUE(t->isEnabled());
  EXPECT_EQ(ModPipe::BancoCorrente, 0);
  // The car put right, the same requests give its data again.
  chiedi("fault clear");
  clic("CmdVin");
  EXPECT_GE(t->GrdPid()->Rows(), 4);
  clic("CmdFreeze");
  ASSERT_GT(rigaPid(t, 12), 0);
  EXPECT_NE(cella(t, rigaPid(t, 12), 2).find("rpm"), std::string::npos);
}

TEST_F(ScanToolEcuTest, RequestsWithoutAWellFormedAnswerSayTheyFailed) {
  Avvia(kCan);
  PauseRegistrate();
  FrmTester* t = Apri();
  t->GestioneRichieste();
  const std::string errore = "Failed: the ECU did not answer";
  // The cell that tells: row 1 of the code lists, the title row of the
  // vehicle information, the row of the code that stored the frame (added:
  // this car's bitmap leaves PID 2 out).
  struct Richiesta {
    const char* pulsante;
    std::function<std::string()> esito;
  };
  const Richiesta richieste[] = {
      {"CmdError", [&] { return cella(t, 1, 0); }},
      {"CmdHide", [&] { return cella(t, 1, 0); }},
      {"CmdVin", [&] { return cella(t, 0, 0); }},
      {"CmdFreeze", [&] { return rigaPid(t, 2) > 0 ? cella(t, rigaPid(t, 2), 2) : std::string("(no row)"); }},
  };
  for (const char* guasto : {"bad-xor cmd=0x0B always", "status=0xFE cmd=0x0B always"}) {
    chiedi(std::string("fault ") + guasto);
    for (const auto& r : richieste) {
      SCOPED_TRACE(std::string(guasto) + ", " + r.pulsante);
      gui::KqButton* b = t->Pulsante(r.pulsante);
      QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
      Servi(t);
      EXPECT_EQ(r.esito(), errore);
      EXPECT_TRUE(t->isEnabled());
      EXPECT_EQ(ModPipe::BancoCorrente, 0);
    }
    chiedi("fault clear");
  }
  Fotografa(t, "scan-failed.png");
  // In Italian, the same for the stored codes: the window's texts follow
  // the language chosen, as after a language change.
  dizionario.lingua = 1;
  t->CaricaLingua();
  chiedi("fault bad-xor cmd=0x0B always");
  QTest::mouseClick(t->Pulsante("CmdError"), Qt::LeftButton, {}, t->Pulsante("CmdError")->rect().center());
  Servi(t);
  EXPECT_EQ(cella(t, 1, 0), "Fallita: la centralina non ha risposto");
  Fotografa(t, "scan-failed-it.png");
}

// What keeps the outcome at cell `dove` (row, column; -1 for none) from
// being read: a text other than the one expected, a cell out of the grid's view (partly or wholly past the
// window's edge) or too narrow for its text, a column the user would have
// to scroll to.
std::string LetturaEsito(FrmTester* t, std::pair<int, int> cellaDetta, const std::string& atteso) {
  gui::FlexGrid* g = t->GrdPid();
  const auto [r, c] = cellaDetta;
  if (r < 0) return "no row tells";
  const QString testo = g->TextMatrix(r, c);
  if (gui::toAnsi(testo) != atteso) return "\"" + gui::toAnsi(testo) + "\" in place of \"" + atteso + "\"";
  const QRect vista = g->viewport()->rect();
  const QRect dove = g->cellRect(r, c);
  if (!vista.contains(dove)) return "its cell lies out of the view";
  if (g->fontMetrics().horizontalAdvance(testo.trimmed()) > dove.width() - 4) return "its cell is too narrow";
  for (int k = 0; k < g->Cols(); ++k)
    if (g->ColWidth(k) > 0 && !vista.contains(g->cellRect(0, k)))
      return "column " + std::to_string(k) + " runs past the edge";
  return "";
}

// A request the car or the gas ECU leaves without an answer, or answers
// with another service, says so in the row the user reads, inside the
// window, in either language: the freeze frame, the stored and pending
// codes and the vehicle information alike, on the buttons as the user
// clicks them.
TEST_F(ScanToolEcuTest, AFailedRequestSaysSoInsideTheWindow) {
  Avvia(kCan);
  PauseRegistrate();
  // The window opened in the language of the pass, as after a language
  // change: its names and captions are loaded with it.
  FrmTester* t = nullptr;
  auto apriIn = [&](int lingua) {
    t = ApriIn(lingua);
    t->GestioneRichieste();
  };
  const std::string errore[] = {"Failed: the ECU did not answer", "Fallita: la centralina non ha risposto"};
  struct Caso {
    const char* guasto;   // control-channel command
    const char* rimedio;  // the command that puts it right
    int testo;            // the window's text; 0: the request failed
  };
  // The gas ECU's silence comes last: its bridge gives the port up.
  const Caso casi[] = {{"fault car=silent", "fault clear", 12},
                       {"fault car=wrong-service", "fault clear", 14},
                       {"car protocol 7", "car protocol 6", 12},
                       {"fault silent cmd=0x0B always", "fault clear", 0}};
  // The progress box as it shows while a request is out.
  bool inCorso = false;
  ModBlck::PausaProcedura = [&](double us) {
    pause.push_back(us);
    if (inCorso || !t || t->TxtMsg(0)->isHidden()) return;
    inCorso = true;
    Fotografa(t, "scan-reading.png");
  };
  apriIn(0);
  QTest::mouseClick(t->Pulsante("CmdFreeze"), Qt::LeftButton, {}, t->Pulsante("CmdFreeze")->rect().center());
  Servi(t);
  EXPECT_TRUE(inCorso);
  for (const Caso& c : casi) {
    chiedi(c.guasto);
    for (int lingua : {0, 1}) {
      apriIn(lingua);
      for (const char* pulsante : {"CmdVin", "CmdError", "CmdHide", "CmdFreeze"}) {
        SCOPED_TRACE(std::string(c.guasto) + ", " + pulsante + (lingua ? ", Italian" : ", English"));
        gui::KqButton* b = t->Pulsante(pulsante);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        Servi(t);
        QApplication::processEvents();
        const std::string atteso =
            c.testo ? diagnosis::ModTester::TestoTester(&dizionario, c.testo) : errore[lingua];
        EXPECT_EQ(LetturaEsito(t, cellaEsito(t, pulsante), atteso), "");
        EXPECT_TRUE(t->TxtMsg(0)->isHidden());
        EXPECT_TRUE(t->isEnabled());
      }
      if (c.testo == 12 && lingua == 1) Fotografa(t, "scan-failed-freeze-it.png");
    }
    chiedi(c.rimedio);
  }
}

TEST_F(ScanToolEcuTest, LinkLostInTheFreezeFrameLoop) {
  Avvia(kCan);
  int n = 0;
  ModBlck::PausaProcedura = [&](double) {
    if (++n == 3) chiedi("unplug");
  };
  FrmTester* t = Apri();
  t->GestioneRichieste();
  t->CmdFreeze_Click();
  t->GestioneRichieste();
  ASSERT_EQ(ModMain::OperazioneRichiesta, 90);
  EXPECT_FALSE(t->isEnabled());
  mdi->Timer1_Timer();
  EXPECT_TRUE(t->isEnabled());
  EXPECT_TRUE(t->TxtMsg(0)->isHidden());
  EXPECT_TRUE(t->TxtMsg(1)->isHidden());
  EXPECT_EQ(ModPipe::BancoCorrente, 0);
  chiedi("replug");
}

TEST_F(ScanToolEcuTest, BridgeKilledDuringARequest) {
  Avvia(kCan);
  ModBlck::PausaProcedura = [](double) { ModPipe::TerminaBridge(); };
  FrmTester* t = Apri();
  t->GestioneRichieste();
  t->CmdError_Click();
  t->GestioneRichieste();
  mdi->Timer1_Timer();
  EXPECT_TRUE(t->isEnabled());
  EXPECT_TRUE(t->TxtMsg(0)->isHidden());
  EXPECT_EQ(t->GrdPid()->Rows(), 2);  // the title and its empty row only
}

}  // namespace
