// The settings page in the real main window: the port list and PortCom.ini,
// offline and search requests, the ECU information for the firmware page,
// the service panel of the production data and its write through operation
// 19, the replay of a recorded log, and a picture of the page.
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include "SetTestSupport.h"
#include "core/DevLister.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "platform/TextFile.h"
#include "gui/Frame.h"
#include "gui/KqButton.h"
#include "gui/OptionButton.h"
#include "gui/TextBox.h"
#include "shell/FrmMisc.h"
#include "support/TestStage.h"

using namespace settest;

namespace {

std::vector<ModMain::PortaCom> porte(std::initializer_list<std::pair<int, int>> l) {
  std::vector<ModMain::PortaCom> v;
  for (auto [n, t] : l) v.push_back({n, t});
  return v;
}

}  // namespace

TEST_F(SetTest, PortListIsSortedShownAndAChosenPortIsWrittenToPortCom) {
  ModMain::ListaPorte = porte({{7, 1}, {0, 0}, {3, 2}});
  auto* m = misc();
  m->ElencaPorteDisponibili();
  ASSERT_EQ(ModMain::ListaPorte.size(), 3u);
  EXPECT_EQ(ModMain::ListaPorte[0].Numero, 0);
  EXPECT_EQ(ModMain::ListaPorte[1].Numero, 3);
  EXPECT_EQ(ModMain::ListaPorte[2].Numero, 7);
  mdi->SelezioneScheda(10);
  for (int i = 0; i < 8; ++i) {
    auto* o = m->get<gui::OptionButton>("OptCom", i);
    if (i < 3) {
      EXPECT_TRUE(o->isVisible()) << i;
    } else {
      EXPECT_FALSE(o->isVisible()) << i;
      EXPECT_EQ(o->Tag(), "-1");
    }
  }
  // The USB interface has its own caption; a serial port shows its device
  // beside the number (the captions are checked in full below).
  EXPECT_EQ(m->get<gui::OptionButton>("OptCom", 0)->Caption(), "Usb");
  EXPECT_EQ(m->get<gui::OptionButton>("OptCom", 1)->Caption(), "Com 03 (BT)  /dev/rfcomm0");
  EXPECT_TRUE(m->get<gui::OptionButton>("OptCom", 2)->Caption().startsWith("Com 07  /dev/"));
  // A press on COM3 makes it the preferred port and asks for a search.
  const QPoint com3 = puntoDiClic(m->get<gui::OptionButton>("OptCom", 1));
  QTest::mousePress(m->get<gui::OptionButton>("OptCom", 1), Qt::LeftButton, {}, com3);
  EXPECT_EQ(leggi("PortCom.ini"), "3\r\n");
  EXPECT_EQ(ModMain::RichiestaConnessione, 1);
  EXPECT_TRUE(m->get<gui::OptionButton>("OptCom", 1)->Value());
  QTest::mouseRelease(m->get<gui::OptionButton>("OptCom", 1), Qt::LeftButton, {}, com3);

  // The search button empties the preference.
  ModMain::RichiestaConnessione = 0;
  QTest::mouseClick(m->get<gui::KqButton>("CmdSearchCom"), Qt::LeftButton);
  EXPECT_EQ(leggi("PortCom.ini"), "\r\n");
  EXPECT_EQ(ModMain::RichiestaConnessione, 1);

  QTest::mouseClick(m->get<gui::KqButton>("CmdRun"), Qt::LeftButton);
  EXPECT_EQ(ModMain::RichiestaOffline, 1);

  // The page shown selects the port of the last answer; a negative one
  // changes nothing.
  m->SettaPortaDiComunicazione(0);
  EXPECT_TRUE(m->get<gui::OptionButton>("OptCom", 0)->Value());
  EXPECT_FALSE(m->get<gui::OptionButton>("OptCom", 1)->Value());
  m->SettaPortaDiComunicazione(-1);
  EXPECT_TRUE(m->get<gui::OptionButton>("OptCom", 0)->Value());
  ModPipe::PortaCorrente = 7;
  mdi->SelezioneScheda(10);
  EXPECT_TRUE(m->get<gui::OptionButton>("OptCom", 2)->Value());
  ModPipe::PortaCorrente = 0;
}

namespace {

// The caption fits the option: its text needs no more than the room past
// the indicator.
bool entra(const gui::OptionButton* o) {
  return o->fontMetrics().horizontalAdvance(o->text()) <= o->captionWidth();
}

}  // namespace

TEST_F(SetTest, PortCaptionsShowTheDeviceAndFitTheOptionAtAnySizeAndLanguage) {
  // COM9 is not in the port table (gone since the search listed it).
  ModMain::ListaPorte = porte({{0, 0}, {1, 1}, {3, 2}, {7, 1}, {9, 1}});
  auto* m = misc();
  m->ElencaPorteDisponibili();
  mdi->SelezioneScheda(10);
  auto opzione = [m](int i) { return m->get<gui::OptionButton>("OptCom", i); };
  const QString lungo = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KQ2Z7-if00-port0";
  auto verifica = [&](const char* quando) {
    SCOPED_TRACE(quando);
    EXPECT_EQ(opzione(0)->Caption(), "Usb");
    EXPECT_EQ(opzione(1)->Caption(), "Com 01  /dev/ttyUSB0");
    EXPECT_EQ(opzione(2)->Caption(), "Com 03 (BT)  /dev/rfcomm0");
    EXPECT_EQ(opzione(4)->Caption(), "Com 09");
    // Too long for the option: shortened in the middle, both ends kept; the
    // whole path in the tool tip.
    const QString c = opzione(3)->Caption();
    EXPECT_TRUE(c.startsWith("Com 07  /dev/ser")) << c.toStdString();
    EXPECT_TRUE(c.endsWith("port0")) << c.toStdString();
    EXPECT_LT(c.size(), QString("Com 07  " + lungo).size()) << c.toStdString();
    EXPECT_TRUE(opzione(3)->toolTip().contains("COM7 (" + lungo + ")")) << opzione(3)->toolTip().toStdString();
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(entra(opzione(i))) << i << " " << opzione(i)->text().toStdString();
  };
  verifica("listed");
  const QString scalato = opzione(3)->Caption();

  // A language change reloads the page's texts: the ports keep their captions.
  QTest::mouseClick(m->get<gui::OptionButton>("OptLng", 1), Qt::LeftButton, {},
                    puntoDiClic(m->get<gui::OptionButton>("OptLng", 1)));
  ASSERT_EQ(ModMain::Dizionario.IdLingua(), 1);
  verifica("after the language change");

  // At the design size the option is narrower: less of the path is shown.
  m->setGeometryTwips(0, 0, gui::kPageSize.Width, gui::kPageSize.Height);
  verifica("at the design size");
  EXPECT_LT(opzione(3)->Caption().size(), scalato.size());
}

TEST_F(SetTest, SerialPortsOnlyHideTheUsbOption) {
  const int32_t tipo = ModBlck::TipoPorta;
  ModBlck::TipoPorta = 2;
  ModMain::ListaPorte = porte({{0, 0}, {4, 1}});
  misc()->ElencaPorteDisponibili();
  mdi->SelezioneScheda(10);
  EXPECT_FALSE(misc()->get<gui::OptionButton>("OptCom", 0)->isVisible());
  EXPECT_TRUE(misc()->get<gui::OptionButton>("OptCom", 1)->isVisible());
  ModBlck::TipoPorta = tipo;
}

TEST_F(SetTest, EcuInformationGoesToTheFirmwarePageWithTheConfigurationMark) {
  auto& b5 = ModBlck::BlocchiEcu.at(5).Valori;
  ASSERT_GE(b5.size(), 8u);
  for (size_t i = 0; i < 8; ++i) b5[i] = static_cast<int32_t>(10 + i);
  struct Caso {
    int32_t valore7;
    const char* segno;
  } casi[] = {{21, " [#]"}, {20, " [ ]"}, {5, " [#]"}};
  for (const Caso& c : casi) {
    b5[7] = c.valore7;
    misc()->VisualizzaDatiCentralina(std::string("\x05\x71\x12\x03\x20\x15xxxxxx", 12), "");
    const std::string& t = misc()->TestoInfo;
    EXPECT_EQ(misc()->TitoloInfo, "ECU information");
    const std::string riga2 = "Cylinders: 16 - Hardware: " + std::to_string(c.valore7) + c.segno + "\r\n";
    EXPECT_NE(t.find(riga2), std::string::npos) << t;
    EXPECT_EQ(t.rfind("S/N batch: 10, 11 - Week/Year: 12/13 - Client: 14 -  SL: 15\r\n", 0), 0u) << t;
    EXPECT_NE(t.find("ECU firmware: 05.71 - 12/03/2015\r\n"), std::string::npos) << t;
    EXPECT_NE(t.find("Firmware file: 00.00 - 00/00/0000\r\n"), std::string::npos) << t;
    EXPECT_EQ(misc()->get<gui::TextBox>("Text1", 7)->Text(), QString::number(c.valore7));
  }
  // Filling the fields does not mark them as edited.
  EXPECT_EQ(misc()->get<gui::TextBox>("Text1", 0)->BackColor(), 0x00FAD5C7u);
}

TEST_F(SetTest, ServicePanelTogglesWithTheGestureAndEscapeGoesHome) {
  mdi->SelezioneScheda(10);
  auto* lotto = misc()->get<gui::Frame>("FrmLotto");
  ASSERT_FALSE(lotto->isVisible());
  int x = 88;
  misc()->Form_KeyUp(x, 7);
  EXPECT_TRUE(lotto->isVisible());
  EXPECT_EQ(ModMain::ControlliNascostiVisibili, 1);
  int alt = 18;  // releasing a modifier of the gesture leaves it alone
  misc()->Form_KeyUp(alt, 7);
  EXPECT_TRUE(lotto->isVisible());
  misc()->Form_KeyUp(x, 7);
  EXPECT_FALSE(lotto->isVisible());
  EXPECT_EQ(ModMain::ControlliNascostiVisibili, 0);
  int esc = 27;
  misc()->Form_KeyUp(esc, 0);
  EXPECT_EQ(ModMain::SchedaCorrente, 16);
}

class ProduzioneTest : public SetTest {
 protected:
  void SetUp() override {
    SetTest::SetUp();
    auto& b5 = ModBlck::BlocchiEcu.at(5).Valori;
    for (size_t i = 0; i < 8; ++i) b5[i] = static_cast<int32_t>(i + 1);
    mdi->SelezioneScheda(10);
    int x = 88;
    misc()->Form_KeyUp(x, 7);
    campo = misc()->get<gui::TextBox>("Text1", 2);
    misc()->Text1_GotFocus(2);
    ASSERT_EQ(campo->Text(), "3");
  }
  // Types a digit as the user does: key down, the text, key up.
  void digita(const QString& nuovo, int codice) {
    int k = codice;
    misc()->Text1_KeyDown(2, k, 0);
    campo->setText(nuovo);
    misc()->Text1_KeyUp(2, k, 0);
  }
  void invio() {
    int k = 13;
    misc()->Text1_KeyUp(2, k, 0);
  }
  gui::TextBox* campo = nullptr;
};

TEST_F(ProduzioneTest, EnterQueuesTheBlock5WriteWithTheNewValue) {
  digita("39", '9');
  EXPECT_EQ(campo->BackColor(), 0x0000FFFFu);
  // A letter after the digits is undone.
  digita("39a", 'A');
  EXPECT_EQ(campo->Text(), "39");
  invio();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 19);
  BloccoEcu atteso = ModBlck::BlocchiEcu[5];
  atteso.Valori[2] = 39;
  std::string dati;
  ModBlck::CodificaBlocco(dati, atteso);
  EXPECT_EQ(ModBlck::TramaScritturaBlocco5, ModBlck::ComponiPacchetto(0x41, 0x02, 0x2C, dati));
  // The image waits for the ECU's answer.
  EXPECT_EQ(ModBlck::BlocchiEcu[5].Valori[2], 3);
  EXPECT_EQ(campo->BackColor(), gui::vbWindowBackground);
  EXPECT_EQ(misc()->TestoConfermato, "39");
  EXPECT_TRUE(scatole.empty());
}

TEST_F(ProduzioneTest, WhileAnotherOperationIsPendingTheFieldStaysUnsavedAndSaysSo) {
  ModMain::OperazioneRichiesta = 7;
  ModBlck::TramaScritturaBlocco5 = "queued before";
  digita("39", '9');
  invio();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 7);
  EXPECT_EQ(ModBlck::TramaScritturaBlocco5, "queued before");
  EXPECT_EQ(campo->BackColor(), 0x0000FFFFu);
  EXPECT_EQ(misc()->TestoConfermato, "3");
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_NE(scatole[0].text.find("busy"), std::string::npos);
  // Leaving the field drops the unsaved edit.
  misc()->Text1_LostFocus(2);
  EXPECT_EQ(campo->Text(), "3");
  EXPECT_EQ(campo->BackColor(), gui::vbWindowBackground);
  ModMain::OperazioneRichiesta = 0;
}

TEST_F(ProduzioneTest, LeavingWithoutEnterRestoresAndATooLargeNumberIsNotSent) {
  digita("37", '7');
  misc()->Text1_LostFocus(2);
  EXPECT_EQ(campo->Text(), "3");
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  misc()->Text1_GotFocus(2);
  digita("99999999999", '9');
  invio();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(campo->Text(), "3");
}

TEST_F(ProduzioneTest, TypedKeysAndEnterReachTheFieldHandlers) {
  auto* editor = campo->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setCursorPosition(editor->text().size());
  QTest::keyClicks(editor, "4x2");
  EXPECT_EQ(campo->Text(), "342");
  EXPECT_EQ(campo->BackColor(), 0x0000FFFFu);
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 19);
  EXPECT_EQ(misc()->TestoConfermato, "342");
  EXPECT_EQ(campo->BackColor(), gui::vbWindowBackground);
  ModMain::OperazioneRichiesta = 0;
}

// ---- Replay ----

namespace {

std::string logGrezzo(int campioni, bool intestazione) {
  std::string s;
  if (intestazione) s += "KVR LOG 5.71.04 17/12/2026\r\n";
  for (int i = 0; i < campioni; ++i) {
    const std::string t = std::to_string(1000 + 50 * i);
    s += "LIVE\r\n";
    s += t + " T 41020301" + "\r\n";
    s += t + " R 4201" + std::to_string(10 + i % 80) + "\r\n";
  }
  return s;
}

}  // namespace

TEST(LeggiLogReplay, EverySampleIsKeptWithOrWithoutAHeaderLine) {
  for (bool intestazione : {true, false}) {
    const auto d = shell::LeggiLogReplay(logGrezzo(300, intestazione));
    ASSERT_TRUE(d) << intestazione;
    ASSERT_EQ(d->risposte.size(), 301u);
    ASSERT_EQ(d->tempi.size(), 301u);
    EXPECT_EQ(d->risposte[0], "");
    EXPECT_EQ(d->risposte[1], "420110");
    EXPECT_EQ(d->tempi[1], 1000);
    EXPECT_EQ(d->tempi[300], 1000 + 50 * 299);
  }
  // A file that starts with a sample line (no header at all).
  const auto d = shell::LeggiLogReplay("10 R AA\r\n20 R BB\r\n30 R CC\r\n");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->risposte, (std::vector<std::string>{"", "AA", "BB", "CC"}));
  EXPECT_EQ(d->tempi, (std::vector<int32_t>{0, 10, 20, 30}));
}

TEST(LeggiLogReplay, NoAnswerLinesOrABadTimeGiveNoReplay) {
  EXPECT_FALSE(shell::LeggiLogReplay("header\r\nLIVE\r\n100 T 4102\r\n"));
  EXPECT_FALSE(shell::LeggiLogReplay(""));
  EXPECT_FALSE(shell::LeggiLogReplay("10 R AA\r\nabc R BB\r\n"));
  EXPECT_FALSE(shell::LeggiLogReplay("99999999999 R AA\r\n"));
}

TEST_F(SetTest, ReplayButtonLoadsTheLogGoesOfflineAndShowsTheReplayWindow) {
  ASSERT_TRUE(platform::writeFileBytes(percorso("prova.vfl"), logGrezzo(5, true)));
  auto* m = misc();
  m->ScegliFileReplay = [this](QWidget*) { return QString::fromStdString(percorso("prova.vfl")); };
  mdi->SelezioneScheda(10);
  QTest::mouseClick(m->get<gui::KqButton>("CmdReplay"), Qt::LeftButton);
  EXPECT_EQ(ModMain::RisposteReplay.size(), 6u);
  EXPECT_EQ(ModMain::TempiReplay.size(), 6u);
  EXPECT_EQ(ModMain::IndiceReplay, 0);
  EXPECT_EQ(ModMain::RichiestaOffline, 1);
  ASSERT_TRUE(mdi->FinestraCaricata("FrmReplay"));
  EXPECT_TRUE(mdi->FinestraCaricata("FrmReplay")->isVisible());
  EXPECT_FALSE(QApplication::overrideCursor());

  // Cancelled, or a log without answers: nothing happens.
  ModMain::RichiestaOffline = 0;
  mdi->FinestraCaricata("FrmReplay")->hide();
  m->ScegliFileReplay = [](QWidget*) { return QString(); };
  m->CmdReplay_Click();
  ASSERT_TRUE(platform::writeFileBytes(percorso("vuoto.txt"), "no answers here\r\n"));
  m->ScegliFileReplay = [this](QWidget*) { return QString::fromStdString(percorso("vuoto.txt")); };
  m->CmdReplay_Click();
  EXPECT_EQ(ModMain::RichiestaOffline, 0);
  EXPECT_FALSE(mdi->FinestraCaricata("FrmReplay")->isVisible());
  EXPECT_EQ(ModMain::RisposteReplay.size(), 6u);
}

// ---- What the user sees ----

TEST_F(SetTest, PictureOfTheSettingsPage) {
  ModMain::ListaPorte = porte({{0, 0}, {1, 1}, {3, 2}, {7, 1}});
  for (const char* f : {"Quick guide English.pdf", "Guida rapida Italiano.pdf"})
    ASSERT_TRUE(platform::writeFileBytes(percorso(std::string("pdf/") + f), "%PDF"));
  misc()->ElencaPorteDisponibili();
  misc()->OtpSelLng_Click();
  ModPipe::PortaCorrente = 1;
  mdi->SelezioneScheda(10);
  const QString dove = kvrtest::CartellaFoto();
  // In both languages: the texts, and the ports (whose captions stay), must
  // fit their controls in each.
  for (const char* lingua : {"", "-it"}) {
    if (*lingua) {
      auto* italiano = misc()->get<gui::OptionButton>("OptLng", 1);
      QTest::mouseClick(italiano, Qt::LeftButton, {}, puntoDiClic(italiano));
      ASSERT_EQ(ModMain::Dizionario.IdLingua(), 1);
    }
    const QImage finestra = mdi->grab().toImage();
    const QImage pagina = misc()->grab().toImage();
    ASSERT_FALSE(pagina.isNull());
    // Not one flat colour: the panels, texts and flags are drawn.
    QSet<QRgb> colori;
    for (int y = 0; y < pagina.height(); y += 3)
      for (int x = 0; x < pagina.width(); x += 3) colori.insert(pagina.pixel(x, y));
    EXPECT_GT(colori.size(), 20);
    EXPECT_TRUE(pagina.save(dove + "/settings-page" + lingua + ".png"));
    EXPECT_TRUE(finestra.save(dove + "/settings-page-window" + lingua + ".png"));
  }
  ModPipe::PortaCorrente = 0;
}
