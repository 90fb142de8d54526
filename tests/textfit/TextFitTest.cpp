// Every page, strip, pop-up and side window of the main program at its
// design size, in English and in Italian, with the product's dictionary and
// the interface font: no label's text and no button's caption may be wider
// or taller than the place it is drawn in. The main window is given the size
// at which its page area is exactly the pages' design size; each page is
// reached through the page switch as the user reaches it, and the forms the
// switch never shows on its own (pop-ups) and the side windows are shown
// alone. A number a label shows must have the locale's separator. Pictures of every page go to the screenshots folder
// (walk-<page>-en/-it.png) for a look by eye.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/RegistroModuli.h"
#include "core/ClsLingue.h"
#include "core/MessageBoxSink.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "mainwindow/MDIFrm.h"
#include "shell/RegistroForm.h"
#include "support/DizionarioProdotto.h"
#include "support/FinestraSenzaCollegamento.h"
#include "support/TestStage.h"
#include "support/TestiTagliati.h"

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

class TestiCheEntrano : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    mwtest::AzzeraStato();
    ASSERT_TRUE(cartella.isValid());
    msgbox::setSink([](const msgbox::Request& r) { return msgbox::defaultAnswer(r.buttons); });
    salvato = ModMain::Dizionario;
    ModMain::Dizionario = ClsLingue();
    kvrtest::CaricaDizionarioProdotto(ModMain::Dizionario, kvrtest::CartellaStage(), cartella.path().toStdString());
    ModMain::Dizionario.SetIdLingua(static_cast<int16_t>(GetParam()));
    // The locale's separator does not follow the program's language: each
    // run takes the other one.
    separatoreSalvato = ModMain::SeparatoreDecimale;
    ModMain::SeparatoreDecimale = GetParam() == 0 ? "." : ",";
    // The interface font the program takes when no font was chosen.
    fontSalvato = ModLingue::NomeFont;
    ModLingue::NomeFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family().toStdString();
  }
  void TearDown() override {
    mdi.reset();
    ModMain::Dizionario = salvato;
    ModLingue::NomeFont = fontSalvato;
    ModMain::SeparatoreDecimale = separatoreSalvato;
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
      const std::string g = Chiave(nome, *c) + " shows \"" +
                            testo.toStdString() + "\" with the separator \"" + ModMain::SeparatoreDecimale + "\"";
      if (visti.insert(g).second) guasti.push_back(g);
    }
    for (const kvrtest::TestoTagliato& t : kvrtest::TestiTagliati(form)) {
      if (kEccezioni.count(Chiave(nome, *t.controllo))) continue;
      if (visti.insert(nome + "." + t.descrizione).second) guasti.push_back(nome + "." + t.descrizione);
    }
  }

  QTemporaryDir cartella;
  ClsLingue salvato;
  std::string fontSalvato, separatoreSalvato;
  std::unique_ptr<kvrtest::MDIFrmSenzaCollegamento> mdi;
  std::vector<std::string> guasti;
  std::set<std::string> visti;
};

TEST_P(TestiCheEntrano, EveryCaptionFitsItsBoxAtTheDesignSize) {
  const char* suffisso = GetParam() == 0 ? "en" : "it";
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
    kvrtest::Fotografa(mdi.get(), QString("walk-%1-%2").arg(id).arg(suffisso));
  }
  // The forms only a button opens, each alone as it first appears.
  for (const std::string& nome : mainwindow::MDIFrm::OrdineCreazione()) {
    mainwindow::PaginaMDI* f = mdi->Form(nome);
    if (!f || mostrate.count(nome)) continue;
    f->show();
    f->raise();
    QApplication::processEvents();
    controlla(*f, nome);
    kvrtest::Fotografa(f, QString::fromStdString("walk-" + nome + "-" + suffisso));
    f->hide();
  }
  for (const std::string& nome : laterali) {
    SCOPED_TRACE(nome);
    mainwindow::PaginaMDI* f = mdi->Finestra(nome);
    if (!f) continue;
    f->show();
    QApplication::processEvents();
    controlla(*f, nome);
    kvrtest::Fotografa(f, QString::fromStdString("walk-" + nome + "-" + suffisso));
    f->hide();
  }

  std::string elenco;
  for (const std::string& g : guasti) elenco += "\n  " + g;
  EXPECT_TRUE(guasti.empty()) << guasti.size() << " captions cut:" << elenco;
}

INSTANTIATE_TEST_SUITE_P(Lingue, TestiCheEntrano, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::string(i.param == 0 ? "English" : "Italian");
                         });

}  // namespace
