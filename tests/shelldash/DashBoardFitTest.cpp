// The strip's texts fit their boxes at every size of the main window, from
// the smallest at which it lays its forms out to a full HD screen, in both
// languages of the product's dictionary and with the interface font: no
// caption or value wider or taller than its label, no two texts of a box
// over each other. Checked in the three looks the strip has: key off
// (dashes, the key-off state), key on with the OBD trims (negative values
// side by side, the OBD suffix on the lambda captions) and the instant
// corrections in place of the trims.
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "ShellDashTestSupport.h"
#include "core/ClsLingue.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "mainwindow/GlobaliFinestra.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "gui/Frame.h"
#include "gui/Label.h"
#include "mainwindow/MDIFrm.h"
#include "shell/FRM_KVRDashBoard.h"
#include "shell/RegistroForm.h"
#include "support/DizionarioProdotto.h"
#include "support/TestStage.h"
#include "support/TestiTagliati.h"

using dashtest::Imposta;
using dashtest::ImpostaFiltrato;
using shell::FRM_KVRDashBoard;

namespace {

struct Misura {
  int w, h;
};
// 780 x 400 is the smallest size at which the main window lays out its forms.
const std::vector<Misura> kMisure = {{780, 400}, {900, 600}, {1024, 700}, {1280, 800}, {1366, 768},
                                     {1440, 900}, {1600, 1000}, {1680, 1050}, {1920, 1080}, {1024, 700}};

void ChiaveOff() {
  dashtest::AzzeraImmagine();
}

void TrimObd() {
  dashtest::AzzeraImmagine();
  Imposta(1, 37, 0x03);
  Imposta(1, 44, 0x40);
  Imposta(2, 1, 3);
  Imposta(1, 32, 6750);
  Imposta(1, 15, 14320);
  Imposta(1, 7, 15180);
  Imposta(1, 42, 108);
  Imposta(1, 43, -24);
  ImpostaFiltrato(33, 1180);
  ImpostaFiltrato(48, 1420);
  Imposta(2, 2, 0x04);
  Imposta(12, 0, 1);
  for (size_t v : {18, 19, 20, 21, 22, 23, 24}) Imposta(12, v, 1);
  Imposta(12, 26, 0x02);
  Imposta(12, 46, 91);
  Imposta(12, 50, 180);
  Imposta(12, 30, 111);  // -13.3
  Imposta(12, 34, 106);  // -17.2
  Imposta(12, 38, 8);    // -93.8
  Imposta(12, 42, 106);
}

void CorrezioniIstantanee() {
  dashtest::AzzeraImmagine();
  Imposta(1, 37, 0x01);
  Imposta(2, 1, 3);
  Imposta(2, 5, 0x04);
  Imposta(1, 32, 900);
  ModBlck::MappaIniezione[0][0] = 255;
  ModMappette::LeggiCorrezioneCorrente = [] { return -128; };
}

// The value labels of the strip, each with the caption it stands beside.
struct Valore {
  const gui::Label* etichetta;
  const gui::Label* didascalia;
};
std::vector<Valore> ValoriStriscia(const FRM_KVRDashBoard& s) {
  return {{s.LABDXL(4), s.LABSXL(4)}, {s.LABDXH(0), s.LABSXH(0)}, {s.LABDXL(0), s.LABSXL(0)},
          {s.LABDXH(1), s.LABSXH(1)}, {s.LABDXL(1), s.LABSXL(1)}, {s.LABDXH(2), s.LABSXH(2)},
          {s.LABDXL(2), s.LABSXL(2)}, {s.LABDXH(3), s.LABSXH(3)}, {s.LABDXL(3), s.LABSXL(3)},
          {s.LABDXH(5), s.LABSXH(5)}, {s.LABDXH(6), s.LABSXH(5)}, {s.LABDXL(5), s.LABSXL(5)},
          {s.LABDXL(6), s.LABSXL(5)}, {s.LABDXH(7), s.LABSXH(6)}, {s.LABDXL(7), s.LABSXL(6)}};
}

bool MostraCifre(const gui::Label* l) { return l->text().contains(QRegularExpression("\\d")); }

// The values a look with the key on sets and the strip shows without
// digits (dashes, an empty label): a strip that lost its values would
// otherwise pass every measure. `trattini`: those the look leaves not
// available (the gas pressure while the key bit 0x02 is clear, the
// lambdas with no reading).
std::vector<std::string> ValoriMancanti(const FRM_KVRDashBoard& s, const std::vector<const gui::Label*>& trattini) {
  std::vector<std::string> m;
  for (const Valore& v : ValoriStriscia(s)) {
    if (!v.etichetta->isVisibleTo(&s) || MostraCifre(v.etichetta)) continue;
    if (std::find(trattini.begin(), trattini.end(), v.etichetta) != trattini.end()) continue;
    m.push_back(v.etichetta->Name() + "(" + std::to_string(v.etichetta->Index()) + ") \"" +
                v.etichetta->text().toStdString() + "\"");
  }
  return m;
}

// The labels each look leaves not available.
std::vector<const gui::Label*> TrattiniDi(const FRM_KVRDashBoard& s, void (*prepara)()) {
  if (prepara == CorrezioniIstantanee) return {s.LABDXH(2), s.LABDXH(3), s.LABDXL(3)};
  return {};
}

// The rectangle the label's text takes on the strip.
QRect RettangoloTesto(const gui::Label* l, const QWidget* strip) {
  const QRect dove = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
  const int flags = static_cast<int>(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
  const QRect r = QFontMetrics(l->font()).boundingRect(dove, flags, l->text());
  return QRect(l->mapTo(strip, r.topLeft()), r.size());
}

// Rows of the picture `strip` taken inside label `l` that hold text ink (a
// pixel far darker than the box): the rendered height of what it shows.
int AltezzaInchiostro(const QImage& strip, const gui::Label* l, const QWidget* s) {
  const QRect r(l->mapTo(s, QPoint(0, 0)), l->size());
  int primo = -1, ultimo = -1;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(strip.pixel(x, y)) < 110) {
        if (primo < 0) primo = y;
        ultimo = y;
        break;
      }
  return primo < 0 ? 0 : ultimo - primo + 1;
}

class DashBoardFitTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cartella.isValid());
    dashtest::AzzeraImmagine();
    using namespace ModMain;
    StatoConnessione = 0;
    RichiestaConnessione = RichiestaOffline = RichiestaAutoTuning = RichiestaFirmware = RichiestaUscita = 0;
    OperazioneRichiesta = 0;
    salvato = Dizionario;
    Dizionario = ClsLingue();
    kvrtest::CaricaDizionarioProdotto(Dizionario, kvrtest::CartellaStage(), cartella.path().toStdString());
    Dizionario.SetIdLingua(static_cast<int16_t>(GetParam()));
    fontSalvato = ModLingue::NomeFont;
    ModLingue::NomeFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family().toStdString();
  }
  void TearDown() override {
    mdi.reset();
    ModMain::Dizionario = salvato;
    ModLingue::NomeFont = fontSalvato;
    ModMappette::LeggiCorrezioneCorrente = nullptr;
    ModMain::AvviaIndicatoreOccupato = nullptr;
  }

  // Every fault of the strip as it shows now.
  std::vector<std::string> guasti(const FRM_KVRDashBoard& s) const {
    std::vector<std::string> g;
    for (const kvrtest::TestoTagliato& t : kvrtest::TestiTagliati(s)) g.push_back(t.descrizione);
    for (int n = 0; n < 7; ++n) {
      if (!s.FRM(n)->isVisibleTo(&s)) continue;
      std::vector<const gui::Label*> l;
      for (const gui::Control* c : s.controls())
        if (auto* lab = dynamic_cast<const gui::Label*>(c);
            lab && lab->parentWidget() == s.FRM(n) && lab->isVisibleTo(&s) && !lab->text().trimmed().isEmpty())
          l.push_back(lab);
      for (size_t i = 0; i < l.size(); ++i)
        for (size_t j = i + 1; j < l.size(); ++j)
          if (RettangoloTesto(l[i], &s).intersects(RettangoloTesto(l[j], &s)))
            g.push_back("\"" + l[i]->text().toStdString() + "\" over \"" + l[j]->text().toStdString() + "\"");
    }
    return g;
  }

  // The main window with the strip shown under it.
  FRM_KVRDashBoard* apriStriscia() {
    mainwindow::OpzioniMDIFrm o;
    o.timerReali = false;
    shell::RegistraFormCruscotto(o);
    mdi = std::make_unique<mainwindow::MDIFrm>(o);
    mdi->resize(1024, 700);
    mdi->MDIForm_Load();
    mdi->show();
    ModMain::RichiestaConnessione = 0;
    auto* s = dynamic_cast<FRM_KVRDashBoard*>(mdi->Form("FRM_KVRDashBoard"));
    if (s) s->show();
    return s;
  }

  QTemporaryDir cartella;
  ClsLingue salvato;
  std::string fontSalvato;
  std::unique_ptr<mainwindow::MDIFrm> mdi;
};

}  // namespace

TEST_P(DashBoardFitTest, EveryTextFitsAtEveryWindowSize) {
  const char* lingua = GetParam() == 0 ? "en" : "it";
  FRM_KVRDashBoard* s = apriStriscia();
  ASSERT_NE(s, nullptr);
  const struct {
    const char* nome;
    void (*prepara)();
  } looks[] = {{"key-off", ChiaveOff}, {"obd-trims", TrimObd}, {"instant-corrections", CorrezioniIstantanee}};
  for (const Misura& m : kMisure) {
    mdi->resize(m.w, m.h);
    QApplication::processEvents();
    ASSERT_EQ(mdi->width(), m.w);
    for (const auto& look : looks) {
      SCOPED_TRACE(testing::Message() << m.w << "x" << m.h << " " << look.nome);
      look.prepara();
      s->VisulizzaBarraVariabili();
      // With the key on, every value the look sets is there to be fitted.
      if (look.prepara != ChiaveOff) {
        EXPECT_EQ(ValoriMancanti(*s, TrattiniDi(*s, look.prepara)), std::vector<std::string>{});
      }
      const std::vector<std::string> g = guasti(*s);
      std::string elenco;
      for (const std::string& x : g) elenco += "\n  " + x;
      EXPECT_TRUE(g.empty()) << elenco;
      if (m.w == 1920 || m.w == 1280 || m.w == 780)
        kvrtest::Fotografa(s, QString("dashboard-%1x%2-%3-%4").arg(m.w).arg(m.h).arg(look.nome).arg(lingua));
    }
  }
}

// The values are read from a step away: from 1280 x 800 up, the digits a
// value shows are at least 35 % of its box's height on screen, never
// smaller on a larger window, and the captions stay below the values.
TEST_P(DashBoardFitTest, ValuesGrowWithTheWindowAndStayAboveTheCaptions) {
  FRM_KVRDashBoard* s = apriStriscia();
  ASSERT_NE(s, nullptr);
  // Ink height at 1280 x 800 of each label and the text it shows there.
  std::map<std::pair<const gui::Label*, QString>, int> prima;
  for (const Misura m : {Misura{1280, 800}, Misura{1600, 1000}, Misura{1920, 1080}}) {
    mdi->resize(m.w, m.h);
    QApplication::processEvents();
    for (void (*prepara)() : {TrimObd, CorrezioniIstantanee}) {
      prepara();
      s->VisulizzaBarraVariabili();
      // Every value the look sets is there to be measured.
      EXPECT_EQ(ValoriMancanti(*s, TrattiniDi(*s, prepara)), std::vector<std::string>{}) << m.w << "x" << m.h;
      const QImage foto = s->grab().toImage();
      for (const Valore& v : ValoriStriscia(*s)) {
        // The dashes of a value not available are no digits to read.
        if (!v.etichetta->isVisibleTo(s) || !MostraCifre(v.etichetta)) continue;
        SCOPED_TRACE(testing::Message() << m.w << "x" << m.h << " " << v.etichetta->Name() << "("
                                        << v.etichetta->Index() << ") \"" << v.etichetta->text().toStdString()
                                        << "\"");
        const int alto = AltezzaInchiostro(foto, v.etichetta, s);
        EXPECT_GE(alto * 100, 35 * v.etichetta->height()) << alto << " px in " << v.etichetta->height();
        const auto chiave = std::make_pair(v.etichetta, v.etichetta->text());
        if (m.w == 1280) {
          prima[chiave] = alto;
        } else if (m.w == 1920) {
          EXPECT_GE(alto, prima.at(chiave));
        }
        EXPECT_LT(v.didascalia->font().pointSizeF(), v.etichetta->font().pointSizeF());
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lingue, DashBoardFitTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::string(i.param == 0 ? "English" : "Italian");
                         });
