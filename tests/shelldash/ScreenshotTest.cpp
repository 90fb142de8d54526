// Pictures of the LED bar and of the dashboard strip drawn offscreen, kept in
// the build folder (shelldash-screens/) so the look can be checked by eye;
// a few pixels are checked here so a control that draws nothing fails.
#include <QImage>
#include <QPixmap>
#include <algorithm>

#include "ShellDashTestSupport.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "mainwindow/MDIFrm.h"
#include "gui/Label.h"
#include "shell/RegistroForm.h"
#include "ecu/ModBlckImmagine.h"
#include "gui/Twips.h"
#include "shell/FRM_KVRDashBoard.h"
#include "shell/SlideIndicatore.h"

using dashtest::Imposta;
using dashtest::ImpostaFiltrato;

namespace {

QColor pixelAlCentro(const QImage& img, const gui::TwipsRect& b, double dpi) {
  const double k = dpi / gui::kTwipsPerInch;
  return img.pixelColor(static_cast<int>((b.Left + b.Width / 2) * k), static_cast<int>((b.Top + b.Height / 2) * k));
}

}  // namespace

TEST(Schermate, LedBarInBothLooks) {
  shell::SlideIndicatore led;
  led.setSL_STRTit("Lambda 1");
  led.setSL_STRLef("0 V");
  led.setSL_STRRig("5 V");
  led.setSL_ValMin(0);
  led.setSL_ValMax(5);
  led.setSL_ValOre(3.4f);
  led.setSL_STRVal("3.40 V");
  led.setSL_BARRA_Color(0xE0E0E0);
  led.setSL_BACK_Color(0x303030);
  const QImage a = led.grab().toImage();
  ASSERT_FALSE(a.isNull());
  EXPECT_TRUE(a.save(QString::fromStdString(dashtest::CartellaSchermate() + "/slide-led.png")));
  const double dpi = gui::logicalDpi(&led);
  // LED 10 (first red) is lit and LED 12 dim at 3.4 of 0..5; LED 2 dim green.
  EXPECT_EQ(pixelAlCentro(a, led.SHP_IND(9).box, dpi), gui::fromBgr(0x00FFFF));
  EXPECT_EQ(pixelAlCentro(a, led.SHP_IND(12).box, dpi), gui::fromBgr(0x000080));
  EXPECT_EQ(pixelAlCentro(a, led.SHP_IND(2).box, dpi), gui::fromBgr(0x008000));

  // At the size and in the colours the live-data page gives its lambda bars.
  led.setSL_BACK_Color(gui::RGB(181, 181, 181));
  led.setSL_BARRA_Color(gui::RGB(255, 255, 255));
  led.setSL_BORDER_Color(gui::RGB(153, 153, 153));
  led.setSL_TITLEFont_Nome("Comic Sans MS");
  led.setSL_OTHERFont_Nome("Comic Sans MS");
  led.Move(0, 0, 4215, 1215);
  led.setSL_ValOre(0.9f);
  led.setSL_STRVal("0.90 V");
  const QImage p = led.grab().toImage();
  ASSERT_FALSE(p.isNull());
  EXPECT_TRUE(p.save(QString::fromStdString(dashtest::CartellaSchermate() + "/slide-led-page.png")));
  EXPECT_EQ(pixelAlCentro(p, led.SHP_IND(4).box, dpi), gui::fromBgr(0x00FF00));

  shell::SlideIndicatore banda;
  banda.setSL_LambTy(false);
  banda.setSL_STRTit("Nozzles");
  banda.setSL_STRLef("-2500");
  banda.setSL_STRRig("2500");
  banda.setSL_ValMin(-2500);
  banda.setSL_ValMax(2500);
  banda.setSL_ValOre(800.0f);
  banda.setSL_STRVal("800");
  banda.Move(0, 0, 3690, 690);  // half size: parts and fonts follow
  const QImage b = banda.grab().toImage();
  ASSERT_FALSE(b.isNull());
  EXPECT_TRUE(b.save(QString::fromStdString(dashtest::CartellaSchermate() + "/slide-band-half.png")));
  EXPECT_EQ(pixelAlCentro(b, banda.SHP_COLBAR(0).box, dpi), gui::fromBgr(0x0000C0));
  // The cursor is five pixels wide at this size: its middle is white but
  // for the smoothing of its border.
  const QColor cursore = pixelAlCentro(b, banda.SHP_CURSOR().box, dpi);
  EXPECT_GE(std::min({cursore.red(), cursore.green(), cursore.blue()}), 0xE0);
}

TEST(Schermate, MainWindowWithTheStripUnderTheLivePage) {
  dashtest::AzzeraImmagine();
  using namespace ModMain;
  StatoConnessione = 4;
  RichiestaConnessione = RichiestaOffline = RichiestaAutoTuning = RichiestaFirmware = RichiestaUscita = 0;
  OperazioneRichiesta = 0;
  dashtest::TableDictionary dict;
  dict.languages = {{"KVR"}};
  mainwindow::OpzioniMDIFrm o;
  o.dizionario = &dict;
  o.timerReali = false;
  // The live-data page and the strip; the other forms keep their stand-ins.
  shell::RegistraFormDatiLive(o);
  shell::RegistraFormCruscotto(o);
  {
    mainwindow::MDIFrm mdi(o);
    mdi.resize(1366, 740);
    mdi.MDIForm_Load();
    RichiestaConnessione = 0;
    mdi.SelezioneScheda(0);
    mainwindow::PaginaMDI* strip = mdi.Form("FRM_KVRDashBoard");
    ASSERT_NE(strip, nullptr);
    strip->show();
    Imposta(1, 37, 0x01);
    Imposta(2, 1, 3);
    Imposta(1, 32, 1850);
    Imposta(1, 42, 82);
    Imposta(11, 69, 1);
    Imposta(11, 70, 1);
    ImpostaFiltrato(35, 3400);
    ImpostaFiltrato(36, 900);
    mdi.Timer2_Timer();
    const QImage img = mdi.grab().toImage();
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(img.save(QString::fromStdString(dashtest::CartellaSchermate() + "/main-window-page0.png")));
    EXPECT_EQ(dynamic_cast<shell::FRM_KVRDashBoard*>(strip)->LABDXL(4)->Caption(), "1850");
  }
  AvviaIndicatoreOccupato = nullptr;
}

TEST(Schermate, DashboardStripWithLiveValues) {
  dashtest::AzzeraImmagine();
  dashtest::TableDictionary dict;
  std::vector<std::string> en = {"KVR", "[Start_KVR_DASHBOARD]", "State", "Petrol", "Gas", "Contribution", "RPM",
                                 "TPetr (ms)", "TGas (ms)", "TRed (\xB0""C)", "TGas (\xB0""C)", "Press (bar)",
                                 "MAP (bar)", "Lam.#1 (V)", "Lam.#2 (V)", "Bank #1 (%)", "Bank #2 (%)", "Fast %",
                                 "Slow %", "Test", "Key off", "OBD", "Instant adapt. corr.", "Instant map corr."};
  dict.languages = {en};
  gui::FormsEnvironment env;
  env.dictionary = &dict;
  Imposta(1, 37, 0x03);
  Imposta(2, 1, 3);
  Imposta(1, 32, 2750);
  Imposta(1, 15, 4320);
  Imposta(1, 7, 5180);
  Imposta(1, 42, 78);
  Imposta(1, 43, 24);
  ImpostaFiltrato(33, 1180);
  ImpostaFiltrato(48, 420);
  ImpostaFiltrato(35, 812);
  Imposta(2, 2, 0x04);
  Imposta(12, 0, 1);
  Imposta(12, 24, 1);
  Imposta(12, 50, 91);
  Imposta(11, 69, 1);
  Imposta(12, 18, 1);
  Imposta(12, 26, 0x02);
  for (size_t v : {19, 20, 21, 22}) Imposta(12, v, 1);
  Imposta(12, 30, 134);
  Imposta(12, 34, 125);
  Imposta(12, 38, 8);
  Imposta(12, 42, 128);

  shell::FRM_KVRDashBoard strip(nullptr, env);
  strip.VisulizzaBarraVariabili();
  const QImage a = strip.grab().toImage();
  ASSERT_FALSE(a.isNull());
  EXPECT_TRUE(a.save(QString::fromStdString(dashtest::CartellaSchermate() + "/dashboard.png")));
  EXPECT_EQ(a.pixelColor(a.width() / 2, 3), gui::fromBgr(gui::RGB(221, 221, 221)));

  // As the main window places it on a 1366-pixel-wide screen, then with the
  // instant corrections in place of the trims.
  strip.setGeometryTwips(1590, 0, 1366 * 15 - 1815, 1650);
  Imposta(2, 2, 0);
  Imposta(2, 5, 0x04);
  ModBlck::MappaIniezione[0][0] = 131;
  strip.VisulizzaBarraVariabili();
  const QImage b = strip.grab().toImage();
  ASSERT_FALSE(b.isNull());
  EXPECT_TRUE(b.save(QString::fromStdString(dashtest::CartellaSchermate() + "/dashboard-wide.png")));
}
