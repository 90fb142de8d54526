// Every page, strip, pop-up and side window of each of the three main
// programs, in English and in Italian, with the program's own dictionary and
// the interface font, at a handful of window sizes from the one at which the
// page area is exactly the pages' design size to a full HD screen: no
// label's text and no button's caption may be wider or taller than the
// place it is drawn in. Each page is reached through the page switch as the
// user reaches it, and the forms the switch never shows on its own (pop-ups)
// and the side windows are shown alone. A number a label shows must have
// the locale's separator. Pictures of every page at the design size and at
// 1920 x 1080 go to the screenshots folder
// (walk-<program>-<size>-<page>-en/-it.png) for a look by eye.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QTest>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/RegistroModuli.h"
#include "core/ClsLingue.h"
#include "core/MessageBoxSink.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "gui/FlexGrid.h"
#include "gui/Keyboard.h"
#include "gui/Label.h"
#include "mainwindow/MDIFrm.h"
#include "shell/RegistroForm.h"
#include "support/DizionarioProdotto.h"
#include "support/FinestraSenzaCollegamento.h"
#include "support/TestStage.h"
#include "support/TestiTagliati.h"
#include "support/ValoreImmagine.h"

// The main window's shared-state reset, reused as it is.
#include "mainwindow/MainWindowTestSupport.cpp"

namespace {

// The page ids the page switch knows, home page last so the walk ends where
// the program starts.
const std::vector<int32_t> kPagine = {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 16};

// Captions that are cut on purpose, as "Form.Control(index)", with the reason.
const std::map<std::string, std::string> kEccezioni = {};

// Texts whose numbers with a point are no decimal values, with the reason.
const std::map<std::string, std::string> kNonDecimali = {
    {"FrmFirmware.LblInfo", "firmware and program releases (\"00.00\", \"5.71.04\") are written with points"},
    {"FrmFirmware.LblRelEcu_Val", "the ECU's firmware release (\"00.00\") is written with a point"},
    {"FrmFirmware.LblRelFle_Val", "the firmware file's release (\"00.00\") is written with a point"},
};

std::string Chiave(const std::string& form, const gui::Control& c) {
  std::string k = form + "." + c.Name();
  if (c.Index() >= 0) k += "(" + std::to_string(c.Index()) + ")";
  return k;
}

// Twips of the main window whose page area is the pages' design size
// (page area: width - 345, height - 3225).
constexpr int kLarghezzaFinestraPx = (12000 + 345) / 15;
constexpr int kAltezzaFinestraPx = (7005 + 3225) / 15;

// The window sizes of the walk: the design size, then the common screens.
struct Misura {
  int w, h;
};
const std::vector<Misura> kMisure = {
    {kLarghezzaFinestraPx, kAltezzaFinestraPx}, {1280, 800}, {1600, 1000}, {1920, 1080}};

// The three programs and their dictionaries.
struct Programma {
  ModMain::Variante variante;
  const char* nome;
  const char* dizionario;
};
const Programma kProgrammi[] = {{ModMain::Variante::Principale, "obd", "dqn"},
                                {ModMain::Variante::Gemella, "vrx", "dvr"},
                                {ModMain::Variante::EdizionePrecedente, "mka", "diz"}};

class TestiCheEntrano : public ::testing::TestWithParam<std::tuple<int, int>> {
 protected:
  int lingua() const { return std::get<1>(GetParam()); }
  const Programma& programma() const { return kProgrammi[std::get<0>(GetParam())]; }

  void SetUp() override {
    ModMain::ImpostaNomiVariante(programma().variante);
    mwtest::AzzeraStato();
    ASSERT_TRUE(cartella.isValid());
    msgbox::setSink([](const msgbox::Request& r) { return msgbox::defaultAnswer(r.buttons); });
    salvato = ModMain::Dizionario;
    ModMain::Dizionario = ClsLingue();
    kvrtest::CaricaDizionarioProdotto(ModMain::Dizionario, kvrtest::CartellaStage(), cartella.path().toStdString(),
                                      programma().dizionario);
    ModMain::Dizionario.SetIdLingua(static_cast<int16_t>(lingua()));
    // The locale's separator does not follow the program's language: each
    // run takes the other one.
    separatoreSalvato = ModMain::SeparatoreDecimale;
    ModMain::SeparatoreDecimale = lingua() == 0 ? "." : ",";
    // The interface font the program takes when no font was chosen.
    fontSalvato = ModLingue::NomeFont;
    ModLingue::NomeFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family().toStdString();
  }
  void TearDown() override {
    mdi.reset();
    ModMain::Dizionario = salvato;
    ModLingue::NomeFont = fontSalvato;
    ModMain::SeparatoreDecimale = separatoreSalvato;
    ModMain::ImpostaNomiVariante(ModMain::Variante::Principale);
    msgbox::setSink({});
  }

  // The cut captions of a form shown now, and its numbers written with the
  // other separator, once each.
  void controlla(const gui::Page& form, const std::string& nome) {
    const QRegularExpression altro(QStringLiteral("(?<![\\d.,])\\d+%1\\d+(?![\\d]|[.,]\\d)")
                                       .arg(ModMain::SeparatoreDecimale == "." ? "," : "\\."));
    for (const gui::Control* c : form.controls()) {
      QString testo;
      if (auto* l = dynamic_cast<const gui::Label*>(c)) testo = l->text();
      else if (auto* b = dynamic_cast<const gui::KqButton*>(c)) testo = b->Caption();
      else if (auto* k = dynamic_cast<const gui::CheckBox*>(c)) testo = k->Caption();
      else if (auto* o = dynamic_cast<const gui::OptionButton*>(c)) testo = o->Caption();
      if (!altro.match(testo).hasMatch() || kNonDecimali.count(Chiave(nome, *c))) continue;
      const std::string g = dove + Chiave(nome, *c) + " shows \"" +
                            testo.toStdString() + "\" with the separator \"" + ModMain::SeparatoreDecimale + "\"";
      if (visti.insert(g).second) guasti.push_back(g);
    }
    for (const kvrtest::TestoTagliato& t : kvrtest::TestiTagliati(form)) {
      if (kEccezioni.count(Chiave(nome, *t.controllo))) continue;
      const std::string g = dove + nome + "." + t.descrizione;
      if (visti.insert(g).second) guasti.push_back(g);
    }
  }

  // A service panel (the changeover page's raw flags, the injector pop-up's
  // driving parameters), opened and closed with its key (Shift, Ctrl and Alt
  // held, X) as the service technician opens it.
  void mostraPannelloNascosto(mainwindow::PaginaMDI* pagina, const QString& radice,
                              const std::string& pannello = "Frame1") {
    ASSERT_NE(pagina, nullptr);
    // The program's key preview hands the page its keys.
    gui::KeyPreviewFilter anteprima;
    qApp->installEventFilter(&anteprima);
    pagina->setFocus();
    const auto tasto = [&] {
      QTest::keyClick(pagina, Qt::Key_X, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
      QApplication::processEvents();
    };
    tasto();
    ASSERT_TRUE(pagina->control(pannello)->Visible());
    controlla(*pagina, pagina->objectName().toStdString());
    if (!radice.isEmpty())
      kvrtest::Fotografa(pagina, radice + QString::fromStdString(pannello + "-") + (lingua() == 0 ? "en" : "it"));
    tasto();
    qApp->removeEventFilter(&anteprima);
    ASSERT_FALSE(pagina->control(pannello)->Visible());
  }

  // The OBD page with the link data of a CAN car (its address the longest
  // line), as the display tick shows them.
  void mostraCollegamentoObd(mainwindow::PaginaMDI* pagina, const QString& radice) {
    ASSERT_NE(pagina, nullptr);
    const std::vector<BloccoEcu> salvati = ModBlck::BlocchiEcu;
    kvrtest::ValoreImmagine(2, 2, 0x04);
    for (auto [i, v] : {std::pair<int, int32_t>{0, 1}, {1, 6}, {14, 0}, {15, 0}, {16, 7}, {17, 0xE8}, {50, 0}})
      kvrtest::ValoreImmagine(12, i, v);
    mdi->Timer2_Timer();
    QApplication::processEvents();
    EXPECT_TRUE(pagina->get<gui::Label>("LblNumEcuObd")->Caption().contains("000007E8")) << dove;
    controlla(*pagina, "FrmObd");
    if (!radice.isEmpty()) kvrtest::Fotografa(mdi.get(), radice + "obd-link-" + (lingua() == 0 ? "en" : "it"));
    ModBlck::BlocchiEcu = salvati;
    mdi->Timer2_Timer();
    QApplication::processEvents();
  }

  // Every cell of a grid that is laid out to show all of them lies inside
  // it: a row cut at the bottom scrolls the grid when it becomes current.
  void grigliaIntera(const gui::FlexGrid* g) {
    ASSERT_NE(g, nullptr);
    const QRect vista = g->viewport()->rect();
    for (int r = 0; r < g->Rows(); ++r)
      EXPECT_TRUE(vista.contains(g->cellRect(r, g->Cols() - 1)))
          << dove << g->Name() << " row " << r << " " << g->cellRect(r, g->Cols() - 1).right() << "," << g->cellRect(r, g->Cols() - 1).bottom() << " in " << vista.width() << "x" << vista.height();
  }

  // The changeover delay panel, opened with its button: its texts fit, and
  // a click on the last breakpoint's column leaves the first one in sight.
  void mostraRitardi(mainwindow::PaginaMDI* pagina, const QString& radice) {
    ASSERT_NE(pagina, nullptr);
    auto* apri = pagina->get<gui::KqButton>("CmdSwtchRitardo");
    QTest::mouseClick(apri, Qt::LeftButton, {}, apri->rect().center());
    QApplication::processEvents();
    auto* g = pagina->get<gui::FlexGrid>("GrdTemp");
    ASSERT_TRUE(g->isVisible());
    controlla(*pagina, "FRM_KVRCommutazione");
    const QRect ultima = g->cellRect(0, 8).intersected(g->viewport()->rect());
    ASSERT_FALSE(ultima.isEmpty());
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, ultima.center());
    QApplication::processEvents();
    EXPECT_EQ(g->LeftCol(), 1) << dove;
    EXPECT_TRUE(g->viewport()->rect().contains(g->cellRect(0, 1))) << dove;
    EXPECT_TRUE(g->viewport()->rect().contains(g->cellRect(1, 8))) << dove;
    if (!radice.isEmpty())
      kvrtest::Fotografa(pagina, radice + QString("delay-grid-%1").arg(lingua() == 0 ? "en" : "it"));
    auto* chiudi = pagina->get<gui::KqButton>("CMD_Close");
    QTest::mouseClick(chiudi, Qt::LeftButton, {}, chiudi->rect().center());
    ASSERT_FALSE(g->isVisible());
  }

  QTemporaryDir cartella;
  ClsLingue salvato;
  std::string fontSalvato, separatoreSalvato;
  std::unique_ptr<kvrtest::MDIFrmSenzaCollegamento> mdi;
  std::vector<std::string> guasti;
  std::set<std::string> visti;
  // The window size the faults found now are found at.
  std::string dove;
};

TEST_P(TestiCheEntrano, EveryCaptionFitsItsBoxAtEveryWindowSize) {
  const char* suffisso = lingua() == 0 ? "en" : "it";
  mainwindow::OpzioniMDIFrm o;
  o.timerReali = false;
  shell::RegistraForm(o);
  ModMain::RegistraModuliPagine(o);
  std::vector<std::string> laterali;
  for (const auto& [nome, fabbrica] : o.finestreLaterali) laterali.push_back(nome);
  mdi = std::make_unique<kvrtest::MDIFrmSenzaCollegamento>(o);
  mdi->resize(kLarghezzaFinestraPx, kAltezzaFinestraPx);
  mdi->MDIForm_Load();
  mdi->show();
  ModMain::RichiestaConnessione = 0;
  ModMain::OperazioneRichiesta = 0;

  for (const Misura& m : kMisure) {
    const std::string dimensione = std::to_string(m.w) + "x" + std::to_string(m.h);
    SCOPED_TRACE(dimensione);
    dove = dimensione + " ";
    mdi->resize(m.w, m.h);
    QApplication::processEvents();
    ASSERT_EQ(mdi->size(), QSize(m.w, m.h));
    // Pictures at the design size and at the largest.
    const bool foto = &m == &kMisure.front() || &m == &kMisure.back();
    const QString radice = QString("walk-%1-%2-").arg(programma().nome, QString::fromStdString(dimensione));
    std::set<std::string> mostrate;
    for (int32_t id : kPagine) {
      SCOPED_TRACE(testing::Message() << "page " << id);
      mdi->SelezioneScheda(id);
      ModMain::OperazioneRichiesta = 0;
      QApplication::processEvents();
      for (const std::string& nome : mainwindow::MDIFrm::OrdineCreazione()) {
        mainwindow::PaginaMDI* f = mdi->Form(nome);
        if (!f || f->isHidden()) continue;
        mostrate.insert(nome);
        controlla(*f, nome);
      }
      if (foto) kvrtest::Fotografa(mdi.get(), radice + QString("%1-%2").arg(id).arg(suffisso));
      if (id == 7) mostraCollegamentoObd(mdi->Form("FrmObd"), foto ? radice : QString());
      if (id == 17) {
        mostraPannelloNascosto(mdi->Form("FRM_KVRCommutazione"), foto ? radice : QString());
        mostraRitardi(mdi->Form("FRM_KVRCommutazione"), foto ? radice : QString());
      }
    }
    // The forms only a button opens, each alone as it first appears.
    for (const std::string& nome : mainwindow::MDIFrm::OrdineCreazione()) {
      mainwindow::PaginaMDI* f = mdi->Form(nome);
      if (!f || mostrate.count(nome)) continue;
      f->show();
      f->raise();
      QApplication::processEvents();
      controlla(*f, nome);
      if (foto) kvrtest::Fotografa(f, radice + QString::fromStdString(nome + "-" + suffisso));
      f->hide();
    }
    // The compensation tables of an ECU with the MultiAir rule: its grid and
    // thresholds in place of the pressure table.
    if (mainwindow::PaginaMDI* f = mdi->Form("FrmCompensa")) {
      const int32_t tipo = ModMain::TipoHardware;
      const int32_t flag = ModBlck::BlocchiEcu[3].Valori.size() > 50 ? ModBlck::BlocchiEcu[3].Valori[50] : 0;
      ModMain::TipoHardware = 0;
      kvrtest::ValoreImmagine(3, 50, flag | 0x10);
      mdi->SelezioneScheda(8);
      ModMain::OperazioneRichiesta = 0;
      QApplication::processEvents();
      EXPECT_TRUE(f->control("FrmGrdMultiAir")->Visible()) << dove;
      controlla(*f, "FrmCompensa");
      if (foto) kvrtest::Fotografa(f, radice + "FrmCompensa-multiair-" + suffisso);
      mdi->SelezioneScheda(16);
      ModMain::OperazioneRichiesta = 0;
      QApplication::processEvents();
      kvrtest::ValoreImmagine(3, 50, flag);
      ModMain::TipoHardware = tipo;
    }
    // The injector pop-up's driving parameters, which only its key shows.
    if (mainwindow::PaginaMDI* f = mdi->Form("FrmInjSetPopUp")) {
      const bool nascosto = f->isHidden();
      f->show();
      f->raise();
      QApplication::processEvents();
      mostraPannelloNascosto(f, foto ? radice : QString(), "FrmPilotaggioInj");
      if (nascosto) f->hide();
    }
    for (const std::string& nome : laterali) {
      SCOPED_TRACE(nome);
      mainwindow::PaginaMDI* f = mdi->Finestra(nome);
      if (!f) continue;
      f->show();
      QApplication::processEvents();
      controlla(*f, nome);
      if (nome == "FrmMappetta") grigliaIntera(f->get<gui::FlexGrid>("GrdMappetta"));
      if (foto) kvrtest::Fotografa(f, radice + QString::fromStdString(nome + "-" + suffisso));
      f->hide();
    }
  }

  std::string elenco;
  for (const std::string& g : guasti) elenco += "\n  " + g;
  EXPECT_TRUE(guasti.empty()) << guasti.size() << " captions cut:" << elenco;
}

std::string NomeCaso(const ::testing::TestParamInfo<std::tuple<int, int>>& i) {
  static const char* const kNomi[] = {"CorvidOBD", "CorvidVRX", "KVRMKA"};
  return std::string(kNomi[std::get<0>(i.param)]) + (std::get<1>(i.param) == 0 ? "English" : "Italian");
}
INSTANTIATE_TEST_SUITE_P(ProgrammiELingue, TestiCheEntrano,
                         ::testing::Combine(::testing::Values(0, 1, 2), ::testing::Values(0, 1)), NomeCaso);

}  // namespace
