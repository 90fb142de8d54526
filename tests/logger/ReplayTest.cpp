// The replay of a recorded log: its pace on a fake clock, the answers it
// applies by their prefix, and the replay window opened from the settings
// page (unpaced play to the end, stop that only stops, closing during play).
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "LoggerTestSupport.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "ecu/ModBlckImmagine.h"
#include "gui/KqButton.h"
#include "gui/FormTimer.h"
#include "gui/Slider.h"
#include "logger/FrmReplay.h"
#include "logger/ModReplay.h"
#include "mainwindow/MDIFrm.h"
#include "platform/TextFile.h"
#include "shell/FrmMisc.h"
#include "shell/RegistroForm.h"
#include "support/TableDictionary.h"

void RegistraPagine_logger(mainwindow::OpzioniMDIFrm& o);

namespace {

namespace fs = std::filesystem;
using ModReplay::Motore;

TEST(Replay, PaceOnAFakeClock) {
  std::vector<std::string> r = {"", "a", "b", "c", "d"};
  std::vector<int32_t> t = {0, 100, 200, 400, 500};
  int32_t indice = 0;
  double ora = 1'000'000;
  int ritmo = 100;
  Motore m(r, t, indice);
  m.orologio = [&] { return ora; };
  m.ritmo = [&] { return ritmo; };
  ASSERT_TRUE(m.Avvia());
  EXPECT_DOUBLE_EQ(m.ProssimoIstante, ora + 100'000);
  EXPECT_EQ(m.Controlla(), Motore::Passo::Attesa);
  std::vector<int32_t> applicate;
  std::vector<double> quando;
  for (int giri = 0; giri < 2000; ++giri) {
    ora += 1000;
    const auto p = m.Controlla();
    if (p == Motore::Passo::Applicata) {
      applicate.push_back(m.Indice());
      quando.push_back(ora);
    }
    if (p == Motore::Passo::Fine) break;
    if (m.Indice() == 1) ritmo = 50;  // twice as fast from the second interval on
  }
  // The first answer of the file (after the placeholder) is applied, the
  // last only gives its interval; at the end the index is back at 0.
  EXPECT_EQ(applicate, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_DOUBLE_EQ(quando[1] - quando[0], 101'000);
  EXPECT_DOUBLE_EQ(quando[2] - quando[1], 101'000);  // half of the recorded 200 ms
  EXPECT_EQ(indice, 0);

  // Slider at 0: everything as fast as the checks come.
  ritmo = 0;
  ASSERT_TRUE(m.Avvia());
  ora += 200'000;
  EXPECT_EQ(m.Controlla(), Motore::Passo::Applicata);
  ora += 1;
  EXPECT_EQ(m.Controlla(), Motore::Passo::Applicata);
  // Stop, then play goes on after the last applied answer.
  EXPECT_EQ(indice, 2);
  ASSERT_TRUE(m.Avvia());
  EXPECT_DOUBLE_EQ(m.ProssimoIstante, ora + 200'000);

  // A single answer (after the placeholder): nothing to play.
  std::vector<std::string> r1 = {"", "a"};
  std::vector<int32_t> t1 = {0, 5};
  int32_t i1 = 0;
  Motore uno(r1, t1, i1);
  EXPECT_FALSE(uno.Avvia());
  std::vector<std::string> r0;
  std::vector<int32_t> t0;
  Motore vuoto(r0, t0, i1);
  EXPECT_FALSE(vuoto.Avvia());
}

TEST(Replay, AnswersByPrefix) {
  loggertest::CaricaBlocchi();
  auto& b = ModBlck::BlocchiEcu;
  EXPECT_EQ(ModReplay::PrefissoBlocco(b[1]), "4201630C");
  EXPECT_EQ(ModReplay::PrefissoBlocco(b[2]), "4201150D");  // 17 data bytes
  EXPECT_EQ(ModReplay::PrefissoBlocco(b[12]), "42015C44");
  using E = ModReplay::Effetto;
  const auto hex = [](const std::string& f) { return ModGlobFunct::StringaInHex(f); };

  EXPECT_EQ(ModReplay::ApplicaRisposta(hex(loggertest::Blocco1({{15, 321}}))), E::Blocco1);
  EXPECT_EQ(b[1].Valori[15], 321);
  EXPECT_EQ(ModReplay::ApplicaRisposta(hex(loggertest::Risposta(2, 0x0D, {{0, 9}}))), E::Blocco2);
  EXPECT_EQ(b[2].Valori[0], 9);
  EXPECT_EQ(ModReplay::ApplicaRisposta(hex(ModBlck::ComponiRisposta(0x0D, std::string(10, '\7')))), E::Nessuno);
  ModBlck::FattoreRpm = 1;
  EXPECT_EQ(ModReplay::ApplicaRisposta(hex(loggertest::Risposta(3, 0x0E, {{0, 4}, {1, 2}}))), E::Blocco3);
  EXPECT_FLOAT_EQ(ModBlck::FattoreRpm, ModBlck::CalcolaFattoreRpm(2, 4));
  const std::string tabella = ModBlck::ComponiRisposta(0x1B, std::string(121, '\x11'));
  EXPECT_EQ(ModReplay::ApplicaRisposta(hex(tabella)), E::Tabella);
  EXPECT_EQ(ModBlck::TabellaTBenz, tabella);
  // A table cut short is refused, the table kept.
  EXPECT_EQ(ModReplay::ApplicaRisposta(hex(tabella).substr(0, 60)), E::Nessuno);
  EXPECT_EQ(ModBlck::TabellaTBenz, tabella);
  EXPECT_EQ(ModReplay::ApplicaRisposta(hex(ModBlck::ComponiRisposta(0x1C, std::string(121, '\1')))), E::Tabella);
  EXPECT_EQ(ModBlck::TabellaTGas.size(), 127u);
  const std::string obd58 = ModBlck::ComponiRisposta(0x44, std::string(58, '\3'));
  EXPECT_EQ(hex(obd58).substr(0, 8), "42013E44");
  EXPECT_EQ(ModReplay::ApplicaRisposta(hex(obd58)), E::Blocco12Riga);
  EXPECT_EQ(ModReplay::RigaLogReplay(70, b[12]), "#70 #3 #3 #3 #3 #3 #3 #3 #3");
  EXPECT_EQ(ModReplay::ApplicaRisposta(hex(loggertest::Blocco12({{26, 5}}))), E::Blocco12);
  EXPECT_EQ(b[12].Valori[26], 5);
  // Damaged answers: short, bad hex, unknown; nothing read past their end.
  for (const std::string& s : {std::string("4201630C"), std::string("4201630C00ZZ"), std::string("42"),
                               std::string("42014F0E0001"), std::string("DEADBEEF00")})
    ModReplay::ApplicaRisposta(s);
  EXPECT_EQ(ModReplay::ApplicaRisposta("FFFFFFFF00"), E::Nessuno);
}

class ReplayWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    loggertest::CaricaBlocchi();
    base = ModMain::PercorsoBase;
    ModMain::PercorsoBase = tmp.path().toStdString();
    fs::create_directories(ModMain::PercorsoBase + "/bin");
    msgbox::setSink([](const msgbox::Request& r) { return msgbox::defaultAnswer(r.buttons); });
    std::vector<std::string> lingua(40, "-");
    dizionario.languages = {lingua};
    mainwindow::OpzioniMDIFrm o;
    o.timerReali = false;
    o.dizionario = &dizionario;
    shell::RegistraForm(o);
    RegistraPagine_logger(o);
    mdi = std::make_unique<mainwindow::MDIFrm>(o);
    mdi->resize(1200, 800);
    mdi->MDIForm_Load();
    mdi->show();
    ModMain::RichiestaConnessione = 0;
    ModMain::RichiestaOffline = 0;
  }
  void TearDown() override {
    mdi.reset();
    msgbox::setSink({});
    ModMain::PercorsoBase = base;
    ModMain::RichiestaOffline = 0;
    ModMain::RisposteReplay.clear();
    ModMain::TempiReplay.clear();
    ModMain::IndiceReplay = 0;
  }
  // The log chosen on the settings page, loaded there; the window it shows.
  logger::FrmReplay* apri(const std::string& log) {
    const std::string f = tmp.filePath("r.vfl").toStdString();
    EXPECT_TRUE(platform::writeFileBytes(f, log));
    auto* misc = dynamic_cast<shell::FrmMisc*>(mdi->Form("FrmMisc"));
    EXPECT_NE(misc, nullptr);
    if (!misc) return nullptr;
    misc->ScegliFileReplay = [f](QWidget*) { return QString::fromStdString(f); };
    misc->CmdReplay_Click();
    EXPECT_EQ(ModMain::RichiestaOffline, 1);
    return dynamic_cast<logger::FrmReplay*>(mdi->FinestraCaricata("FrmReplay"));
  }
  std::string logReplay() const {
    return platform::readFileBytes(ModMain::PercorsoBase + "/bin/LogReplay.txt").value_or("?");
  }

  QTemporaryDir tmp;
  std::string base;
  kvrtest::TableDictionary dizionario;
  std::unique_ptr<mainwindow::MDIFrm> mdi;
};

TEST_F(ReplayWindow, UnpacedPlayAppliesEveryAnswerButTheLastAndStopKeepsTheMap) {
  std::string log = loggertest::Intestazione();
  for (int i = 1; i <= 20; ++i) log += loggertest::Record(true, 50 * i, loggertest::Blocco1({{15, 100 + i}}));
  log += loggertest::Record(false, 1050, loggertest::Blocco12({{26, 7}}));
  log += loggertest::Record(true, 1100, loggertest::Blocco1({{15, 999}}));
  logger::FrmReplay* w = apri(log);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(ModMain::RisposteReplay.size(), 24u);  // placeholder, the empty first R line, 22 answers
  ModBlck::MappaIniezione[3][4] = 77;
  w->CmdSpeed_Click();
  EXPECT_FALSE(w->CmdSpeed()->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->CmdSpeed()->isEnabled(); }, 20000));
  EXPECT_EQ(ModMain::IndiceReplay, 0);
  EXPECT_EQ(ModBlck::BlocchiEcu[12].Valori[26], 7);  // the last but one answer
  EXPECT_EQ(ModBlck::BlocchiEcu[1].Valori[15], 120);  // not the last
  w->CmdS_Click();
  EXPECT_EQ(ModBlck::MappaIniezione[3][4], 77);
  // Only "42013E44" answers write lines.
  const std::string l = logReplay();
  EXPECT_NE(l.find("#Tempo #Pid03 #Pid06 #Pid07 #Pid08 #Pid09 #Pid11 #Pid14 #Pid15\r\n"), std::string::npos);
  EXPECT_EQ(std::count(l.begin(), l.end(), '\n'), 2);
}

TEST_F(ReplayWindow, PacedPlayWritesObdLinesAndClosingEndsUnpacedPlayAtOnce) {
  std::string log;
  for (int i = 1; i <= 4; ++i)
    log += "0 T x\r\n" + std::to_string(i) + " R " +
           ModGlobFunct::StringaInHex(ModBlck::ComponiRisposta(0x44, std::string(58, static_cast<char>(i)))) + "\r\n";
  logger::FrmReplay* w = apri(log);
  ASSERT_NE(w, nullptr);
  w->Slider1()->setValue(0);
  w->CmdP_Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Timer1()->Enabled(); }, 20000));
  EXPECT_EQ(ModMain::IndiceReplay, 0);
  const std::string l = logReplay();
  EXPECT_NE(l.find("\r\n#1 #1 #1 #1 #1 #1 #1 #1 #1\r\n#2 #2 "), std::string::npos) << l;
  EXPECT_EQ(l.find("#4 #4"), std::string::npos);

  // A long log played unpaced, the window closed during the play.
  std::vector<std::string> r = {""};
  std::vector<int32_t> t = {0};
  for (int i = 1; i <= 5000; ++i) {
    r.push_back(ModGlobFunct::StringaInHex(ModBlck::ComponiRisposta(0x44, std::string(58, '\5'))));
    t.push_back(i);
  }
  ModMain::RisposteReplay = r;
  ModMain::TempiReplay = t;
  ModMain::IndiceReplay = 0;
  QPointer<logger::FrmReplay> guardia(w);
  QTimer::singleShot(20, w, [w] { w->close(); });
  w->CmdSpeed_Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return guardia.isNull(); }, 20000));
  const int32_t alChiudere = ModMain::IndiceReplay;
  EXPECT_LT(alChiudere, 5000);
  QTest::qWait(50);
  EXPECT_EQ(ModMain::IndiceReplay, alChiudere);
  const std::string dopo = logReplay();
  QTest::qWait(20);
  EXPECT_EQ(logReplay(), dopo);
}

TEST_F(ReplayWindow, GoingBackOnlineClosesTheWindowAndEndsItsPlay) {
  // The port search lists and may number the ports of the program's folder;
  // the search button forgets the preferred port in its file.
  const std::string cartella = ModMain::CartellaProgramma, porta = ModMain::FilePortaCom;
  ModMain::CartellaProgramma = tmp.path().toStdString();
  ModMain::FilePortaCom = tmp.filePath("PortCom.ini").toStdString();
  std::string log = loggertest::Intestazione();
  for (int i = 1; i <= 400; ++i) log += loggertest::Record(true, 20 * i, loggertest::Blocco1({{15, i}}));
  mdi->SelezioneScheda(10);
  auto* misc = dynamic_cast<shell::FrmMisc*>(mdi->Form("FrmMisc"));
  ASSERT_NE(misc, nullptr);
  const std::string f = tmp.filePath("r.vfl").toStdString();
  ASSERT_TRUE(platform::writeFileBytes(f, log));
  misc->ScegliFileReplay = [f](QWidget*) { return QString::fromStdString(f); };
  QTest::mouseClick(misc->get<gui::KqButton>("CmdReplay"), Qt::LeftButton);
  QPointer<logger::FrmReplay> w(dynamic_cast<logger::FrmReplay*>(mdi->FinestraCaricata("FrmReplay")));
  ASSERT_FALSE(w.isNull());
  mdi->Timer1_Timer();  // the offline request of the replay
  ASSERT_EQ(ModMain::StatoConnessione, 4);
  QTest::mouseClick(w->get<gui::KqButton>("CmdP"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([] { return ModMain::IndiceReplay >= 2; }, 20000));
  // The user asks for the ECU again: the next link tick closes the replay
  // before the search, so nothing more is played into the image.
  QTest::mouseClick(misc->get<gui::KqButton>("CmdSearchCom"), Qt::LeftButton);
  mdi->Timer1_Timer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 5000));
  const int32_t alChiudere = ModMain::IndiceReplay;
  const int32_t valore = ModBlck::BlocchiEcu[1].Valori[15];
  QTest::qWait(100);
  EXPECT_EQ(ModMain::IndiceReplay, alChiudere);
  EXPECT_EQ(ModBlck::BlocchiEcu[1].Valori[15], valore);
  EXPECT_EQ(mdi->FinestraCaricata("FrmReplay"), nullptr);
  ModMain::CartellaProgramma = cartella;
  ModMain::FilePortaCom = porta;
}

TEST_F(ReplayWindow, PlayWithoutANextAnswerDoesNothing) {
  logger::FrmReplay* w = apri("5 R " + ModGlobFunct::StringaInHex(loggertest::Blocco1({})) + "\r\n");
  ASSERT_NE(w, nullptr);
  w->CmdP_Click();
  EXPECT_FALSE(w->Timer1()->Enabled());
  w->CmdSpeed_Click();
  EXPECT_TRUE(w->CmdSpeed()->isEnabled());
}

}  // namespace
